#include "SlideList.h"

#include "base/encodings/TextEncoding.h"
#include "ui/ScriptedAnswers.h"

#include <algorithm>
#include <climits>

namespace {

bool ParseNumber(const std::string& text, int min, int max, int& value) {
    return ui::ParseWholeNumber(base::encodings::WideFromUtf8(text), value) && value >= min && value <= max;
}

}  // namespace

bool ParseSlides(const std::string& text, SlideChoice& choice) {
    choice = SlideChoice();
    choice.text = text;
    if (text == "all" || text == "current") {
        choice.mode = text;
        return true;
    }
    choice.mode = "selected";
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        const std::size_t dash = piece.find('-');
        int first = 0;
        int last = 0;
        if (!ParseNumber(piece.substr(0, dash), 1, INT_MAX, first)) return false;
        last = first;
        if (dash != std::string::npos && !ParseNumber(piece.substr(dash + 1), first, INT_MAX, last)) return false;
        // A range longer than any presentation is refused with the slide count later.
        if (last - first > 100000) last = first + 100000;
        for (int n = first; n <= last; ++n) choice.numbers.push_back(n);
        start = comma + 1;
    }
    std::sort(choice.numbers.begin(), choice.numbers.end());
    choice.numbers.erase(std::unique(choice.numbers.begin(), choice.numbers.end()), choice.numbers.end());
    return !choice.numbers.empty();
}
