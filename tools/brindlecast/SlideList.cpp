#include "SlideList.h"

#include "base/encodings/TextEncoding.h"
#include "ui/ScriptedAnswers.h"

#include <algorithm>
#include <climits>
#include <set>

namespace {

constexpr int kBeyondAnyDeck = 100001;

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
    std::set<int> numbers;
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
        // No presentation has this many slides: a number past it is refused with the slide count
        // later, so a range is listed only that far and the list stays small whatever is given.
        numbers.insert(first);
        for (int n = first; n < std::min(last, kBeyondAnyDeck); ++n) numbers.insert(n + 1);
        start = comma + 1;
    }
    choice.numbers.assign(numbers.begin(), numbers.end());
    return !choice.numbers.empty();
}
