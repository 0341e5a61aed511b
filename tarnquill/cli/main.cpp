// tarnquill MOVIE.xml -o OUT.swf: compile a movie description from the command line.
#include "BcVersion.h"
#include "base/encodings/TextEncoding.h"
#include "base/system/StandardOutput.h"
#include "tarnquill/Compiler.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// --help sends this to stdout and exits with status 0; argument errors only point to it.
void Usage(FILE* to) {
    std::fputs(
        "usage: tarnquill MOVIE.xml -o OUT.swf [--schema FILE.xsd] [--ignore-errors]\n"
        "Compile a movie description into a Flash movie (SWF version 8).\n"
        "Files named by the description are read relative to the folder of MOVIE.xml.\n"
        "  -o, --output=FILE   the SWF file to write (required)\n"
        "  --schema=FILE       validate the description against this XML schema first\n"
        "  --ignore-errors     turn unreadable pictures into empty shapes instead of failing\n"
        "  -h, --help          show this help\n"
        "  --version           show the version\n"
        "Exit status: 0 on success, 1 when compiling or writing fails, 2 for wrong arguments.\n",
        to);
}

// The option as the user wrote it, for the message about it.
std::string Offending(char** argv) {
    // For a short option, or a long one whose value is a letter such as --output, optopt holds
    // that character and the message shows -o. Otherwise, as with --schema or an unknown long
    // option, the message shows the argument getopt_long last took.
    if (optopt > 0 && optopt < 128) return base::encodings::ShownName(std::string("-") + static_cast<char>(optopt));
    return base::encodings::ShownName(argv[optind - 1]);
}

}  // namespace

static int Main(int argc, char** argv) {
    std::string input, output;
    tarnquill::CompileOptions options;
    // Values from 256 upward cannot clash with a single-byte short option, so the switch tells the
    // long-only options apart.
    enum { kSchema = 256, kIgnoreErrors, kVersion };
    static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                      {"schema", required_argument, nullptr, kSchema},
                                      {"ignore-errors", no_argument, nullptr, kIgnoreErrors},
                                      {"help", no_argument, nullptr, 'h'},
                                      {"version", no_argument, nullptr, kVersion},
                                      {nullptr, 0, nullptr, 0}};
    // opterr 0 silences getopt's own messages. The leading ':' in the option string makes a
    // missing value return ':' instead of '?', so the two messages below can differ.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":ho:", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            Usage(stdout);
            return 0;
        case kVersion:
            std::printf("tarnquill %s\n", BC_VERSION_STRING);
            return 0;
        case 'o':
            output = optarg;
            break;
        case kSchema:
            options.schemaPath = optarg;
            break;
        case kIgnoreErrors:
            options.ignoreErrors = true;
            break;
        case ':':
            std::fprintf(stderr, "tarnquill: option %s needs a value (see --help)\n", Offending(argv).c_str());
            return 2;
        default:
            std::fprintf(stderr, "tarnquill: unknown option %s (see --help)\n", Offending(argv).c_str());
            return 2;
        }
    }
    // getopt_long moves non-options to the end by default, so the one description may come before
    // or after the options.
    if (optind < argc) input = argv[optind++];
    if (optind < argc) {
        std::fprintf(stderr, "tarnquill: more than one description given (see --help)\n");
        return 2;
    }
    // Both are required; without either, the exit status is 2, as the usage text states.
    if (input.empty() || output.empty()) {
        std::fprintf(stderr, "tarnquill: a description and -o OUT.swf are required (see --help)\n");
        return 2;
    }
    // Each message is one line: the names in it (the description's, a picture's, the movie's)
    // show their control characters and the bytes that are not UTF-8 as "\xFF".
    const std::string shown = base::encodings::ShownName(input);
    try {
        // Warnings are printed before the file is written, so they appear even when writing then
        // fails.
        tarnquill::CompileResult result = tarnquill::CompileFile(input, options);
        for (const std::string& warning : result.warnings)
            std::fprintf(stderr, "tarnquill: warning: %s: %s\n", shown.c_str(),
                         base::encodings::ShownName(warning).c_str());
        // Any std::exception from compiling or writing, including a CompileError here, becomes one
        // message and exit status 1.
        tarnquill::WriteFileAtomically(output, result.swf);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarnquill: %s: %s\n", shown.c_str(), base::encodings::ShownName(e.what()).c_str());
        return 1;
    }
    return 0;
}

// Main's exit status is passed to base::system::FlushStandardOutput along with the program name,
// and main returns what it gives back.
int main(int argc, char** argv) { return base::system::FlushStandardOutput("tarnquill", Main(argc, argv)); }
