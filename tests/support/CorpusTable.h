#pragma once
// What the corpus of real presentations (../shared/corpus/ppt) holds, deck by deck, as known
// apart from the readers under test: each deck's slides as its slide list names them (the
// reference renderings in ../shared/corpus/reference show as many pictures; no deck of the
// corpus has a hidden slide), and how each of the two readers takes it: the application's loader
// (LoadPresentation) and the parser's model (CStreamParser). The tests that sweep the corpus pin
// these sets instead of passing on whatever happens to load.

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace bctest {

// How a reader takes a deck: it reads it, or refuses it for this reason.
enum class Reads { kYes, kEncrypted, kOlderFormat, kNotPresentation, kDamaged };

const char* Describe(Reads reads);
// Failure texts show how a reader takes a deck in words, not as bytes.
void PrintTo(Reads reads, std::ostream* os);

struct CorpusDeck {
    const char* name;
    int slides;    // the slides of its slide list; -1 when no reader reads the deck
    Reads loader;  // the application's loader
    Reads parser;  // the parser's model
    // Words of the reason a refused deck is given (by the loader, or by the parser where only
    // the parser refuses it).
    const char* refusal = nullptr;
    int sounds = 0;  // the sounds its movie defines (shapes that play one)
};

// Test names and failure texts show the deck by its name.
void PrintTo(const CorpusDeck& deck, std::ostream* os);

// Every deck of the corpus, in name order.
const std::vector<CorpusDeck>& CorpusDecks();
// The deck of that file name, or nullptr.
const CorpusDeck* FindCorpusDeck(const std::string& name);

// The corpus folder, or empty when it is absent.
std::string CorpusFolder();
// The presentations (".ppt") in the folder, by file name.
std::set<std::string> PresentationsIn(const std::string& folder);

}  // namespace bctest
