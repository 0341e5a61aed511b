#pragma once
// The options of a conversion from the command line and those of the windowed commands, for
// the reading of each (main.cpp, Windows.cpp), which tells the other's options from options that
// do not exist; and how both say that the arguments are wrong.

#include "base/encodings/TextEncoding.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <string>

enum OptionId {
    kWidth = 256,
    kHeight,
    kSlides,
    kAutoAdvance,
    kNoAutoAdvance,
    kDebug,
    kLang,
    kYes,
    kOpen,
    kQuiet,
    kVersion,
    kImageQuality,
};

inline const option kCommandLineOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"width", required_argument, nullptr, kWidth},
    {"height", required_argument, nullptr, kHeight},
    {"slides", required_argument, nullptr, kSlides},
    {"auto-advance", required_argument, nullptr, kAutoAdvance},
    {"no-auto-advance", no_argument, nullptr, kNoAutoAdvance},
    {"debug", no_argument, nullptr, kDebug},
    {"lang", required_argument, nullptr, kLang},
    {"yes", no_argument, nullptr, kYes},
    {"open", no_argument, nullptr, kOpen},
    {"quiet", no_argument, nullptr, kQuiet},
    {"image-quality", required_argument, nullptr, kImageQuality},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

enum WindowsOptionId { kGuiOption = 300, kOptionsOption, kAboutOption, kLangOption, kSlidesOption };

inline const option kWindowsOptions[] = {
    {"gui", no_argument, nullptr, kGuiOption},
    {"options", no_argument, nullptr, kOptionsOption},
    {"about", no_argument, nullptr, kAboutOption},
    {"lang", required_argument, nullptr, kLangOption},
    {"slides", required_argument, nullptr, kSlidesOption},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

// The option getopt stopped at, as the user wrote it, for the message: `index` is optind after
// it, `shortOption` optopt.
inline std::string OffendingOption(int argc, char** argv, int index, int shortOption) {
    const std::string arg = index >= 1 && index <= argc ? argv[index - 1] : "";
    if (arg.rfind("--", 0) == 0) return arg.substr(0, arg.find('='));
    if (shortOption > 0 && shortOption < 128 && std::isprint(shortOption)) return std::string("-") + char(shortOption);
    return arg;
}

// Whether `name` ("--width") is the long form of one of `table`'s options.
inline bool NamesLongOption(const option* table, const std::string& name) {
    for (const option* known = table; known->name; ++known)
        if (name == std::string("--") + known->name) return true;
    return false;
}

// The option of `table` that takes no value, as "--name", when getopt_long refused it for one:
// `shortOption` (optopt) names it also when the user shortened it; `name`, as the user wrote it
// (OffendingOption), names one of a table getopt_long was not given (pass 0 for `shortOption`).
// Empty for any other option.
inline std::string NoValueOption(const option* table, int shortOption, const std::string& name) {
    for (const option* known = table; known->name; ++known)
        if (known->has_arg == no_argument && (known->val == shortOption || name == std::string("--") + known->name))
            return std::string("--") + known->name;
    return std::string();
}

// Whether `name` ("--width", "-o") is one of the conversion's options.
inline bool IsCommandLineOption(const std::string& name) {
    return name == "-o" || name == "-h" || NamesLongOption(kCommandLineOptions, name);
}

// Says what is wrong with the arguments on standard error, in one line: what the user typed in it
// is shown as a name is (base::encodings::ShownName). The exit status of bad arguments.
inline int BadArguments(const std::string& message) {
    std::fprintf(stderr, "brindlecast: %s (try --help)\n", base::encodings::ShownName(message).c_str());
    return 2;
}
