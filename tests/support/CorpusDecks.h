#pragma once
// Every corpus deck the loader reads, as the corpus table (CorpusTable.h) pins them, handed over
// with its file name in name order. A deck the table says loads and that does not load is a
// failure, and so is a file of the folder that the table does not name: a sweep over the corpus
// never passes on fewer decks than it should.

#include "CorpusTable.h"
#include "powerpoint/loader/PptLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace bctest {

// Returns how many decks were read.
template <class Visit>
int ForEachLoadedDeck(const std::filesystem::path& folder, const Visit& visit,
                      const PowerPoint::Loader::LoadOptions& options = PowerPoint::Loader::LoadOptions()) {
    for (const std::string& name : PresentationsIn(folder.string()))
        if (!FindCorpusDeck(name))
            ADD_FAILURE() << name << ": a deck of the corpus that the corpus table does not name";
    int read = 0;
    for (const CorpusDeck& deck : CorpusDecks()) {
        if (deck.loader != Reads::kYes) continue;
        const std::filesystem::path path = folder / deck.name;
        PowerPoint::Loader::LoadResult loaded;
        try {
            loaded = PowerPoint::Loader::LoadPresentation(path.string(), options);
        } catch (const PowerPoint::Loader::CPptLoadError& e) {
            ADD_FAILURE() << deck.name << " does not load: " << e.what();
            continue;
        }
        ++read;
        visit(std::string(deck.name), loaded);
    }
    return read;
}

}  // namespace bctest
