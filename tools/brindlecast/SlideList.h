#pragma once
// --slides LIST: which slides a run converts, read the same way for the command line and --gui.

#include <string>
#include <vector>

// Which slides: "all", "current", or "selected" with the slide numbers in presentation order.
struct SlideChoice {
    std::string mode = "all";
    std::string text;          // as given, for messages
    std::vector<int> numbers;  // 1-based, ascending, each once
};

// "all", "current", or numbers and ranges: "1,3,5-7". Every slide once, in presentation order,
// as a selection of slides is. False for anything else.
bool ParseSlides(const std::string& text, SlideChoice& choice);
