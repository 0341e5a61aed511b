#include "CorpusTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace bctest {

namespace {

constexpr Reads kYes = Reads::kYes, kEncrypted = Reads::kEncrypted, kOlder = Reads::kOlderFormat;

// The slide counts come from the slide lists of the files (walked by hand, apart from both
// readers) and agree with the number of reference pictures wherever there are references, with
// two exceptions the references cannot show: empty.ppt has no slide (its reference is one blank
// page), and in clusterfuzz-...-5962760801091584 a record runs off the stream before the three
// slides its list names, which lie where its persist directory places them (its reference is one
// page: that renderer stopped at the damage).
// The sounds: of the whole corpus only sound.ppt keeps a sound collection, one WAV that its one
// sound object plays.
const std::vector<CorpusDeck> kDecks = {
    {"41246-1.ppt", 36, kYes, kYes},
    {"41246-2.ppt", 16, kYes, kYes},
    {"45543.ppt", 11, kYes, kYes},
    {"49541_symbol_map.ppt", 1, kYes, kYes},
    {"54880_chinese.ppt", 1, kYes, kYes},
    {"PPT95.ppt", -1, kOlder, kOlder, "PowerPoint 95"},
    {"Password_Protected-hello.ppt", -1, kEncrypted, kEncrypted, "encrypted"},
    {"PictureTypeZero.ppt", 12, kYes, kYes},
    {"SampleShow.ppt", 2, kYes, kYes},
    {"Single_Coloured_Page.ppt", 1, kYes, kYes},
    {"Single_Coloured_Page_With_Fonts_and_Alignments.ppt", 1, kYes, kYes},
    {"WithLinks.ppt", 2, kYes, kYes},
    {"WithMaster.ppt", 2, kYes, kYes},
    {"backgrounds.ppt", 4, kYes, kYes},
    {"badzip.ppt", 1, kYes, kYes},
    {"basic_test_ppt_file.ppt", 2, kYes, kYes},
    {"bug56240.ppt", 105, kYes, kYes},
    {"bullets.ppt", 2, kYes, kYes},
    {"clusterfuzz-testcase-minimized-POIFuzzer-5429732352851968.ppt", -1, kEncrypted, kEncrypted, "encrypted"},
    {"clusterfuzz-testcase-minimized-POIFuzzer-6411649193738240.ppt", -1, kEncrypted, kEncrypted, "encrypted"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4624961081573376.ppt", -1, kEncrypted, kEncrypted, "encrypted"},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-4630915954114560.ppt", 2, kYes, kYes},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5018229722382336.ppt", 2, kYes, kYes},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-5962760801091584.ppt", 3, kYes, kYes},
    {"clusterfuzz-testcase-minimized-POIHSLFFuzzer-6360479850954752.ppt", 0, kYes, kYes},
    {"empty.ppt", 0, kYes, kYes},
    {"empty_textbox.ppt", 2, kYes, kYes},
    {"headers_footers.ppt", 2, kYes, kYes},
    {"missing-moveto.ppt", 5, kYes, kYes},
    {"numbers.ppt", 2, kYes, kYes},
    {"ole2-embedding-2003.ppt", 1, kYes, kYes},
    {"pictures.ppt", 5, kYes, kYes},
    {"pp40only.ppt", -1, kOlder, kOlder, "PowerPoint 4.0"},
    {"ppt_with_embeded.ppt", 1, kYes, kYes},
    {"slide_master.ppt", 3, kYes, kYes},
    {"sound.ppt", 1, kYes, kYes, nullptr, 1},
    {"table_test.ppt", 1, kYes, kYes},
    {"text-margins.ppt", 1, kYes, kYes},
    {"text_shapes.ppt", 1, kYes, kYes},
    {"with_textbox.ppt", 1, kYes, kYes},
};

}  // namespace

const char* Describe(Reads reads) {
    switch (reads) {
    case Reads::kYes:
        return "reads it";
    case Reads::kEncrypted:
        return "refuses it as encrypted";
    case Reads::kOlderFormat:
        return "refuses it as an older format";
    case Reads::kNotPresentation:
        return "refuses it as no presentation";
    case Reads::kDamaged:
        return "refuses it as damaged";
    }
    return "?";
}

void PrintTo(Reads reads, std::ostream* os) { *os << Describe(reads); }

void PrintTo(const CorpusDeck& deck, std::ostream* os) { *os << deck.name; }

const std::vector<CorpusDeck>& CorpusDecks() { return kDecks; }

const CorpusDeck* FindCorpusDeck(const std::string& name) {
    for (const CorpusDeck& deck : kDecks)
        if (name == deck.name) return &deck;
    return nullptr;
}

std::string CorpusFolder() {
    struct stat info {};
    return ::stat(BC_CORPUS_DIR, &info) == 0 && S_ISDIR(info.st_mode) ? std::string(BC_CORPUS_DIR) : std::string();
}

std::set<std::string> PresentationsIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".ppt") names.insert(it->path().filename().string());
    return names;
}

}  // namespace bctest
