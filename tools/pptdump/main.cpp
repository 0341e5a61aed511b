// pptdump FILE.ppt: parses a presentation and writes its model as the debug dump to stdout.

#include <getopt.h>

#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "BcVersion.h"
#include "base/encodings/TextEncoding.h"
#include "base/system/StandardOutput.h"
#include "libpptparser/PptParserException.h"
#include "libpptparser/PptStrings.h"
#include "libpptparser/Presentation.h"
#include "libpptparser/StreamParser.h"

namespace {

// Writes the full help to the given stream; --help sends it to stdout and exits 0, while wrong
// arguments get only a one-line hint on stderr.
void Usage(std::ostream& out) {
    out << "Usage: pptdump FILE.ppt\n"
           "Reads a PowerPoint 97-2003 presentation and writes what the parser found (slides,\n"
           "shapes, text frames and animations) as indented XML, in UTF-8, to standard output.\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "Exit status: 0 on success, 1 when the file cannot be read, 2 for wrong arguments.\n";
}

// The option as the user wrote it, for the message about it.
std::string Offending(char** argv) {
    // Values 1 to 127 in optopt are an unknown short option's character, shown as "-x". Otherwise,
    // for example an unknown long option, the element getopt_long just consumed, argv[optind - 1],
    // is shown as written.
    if (optopt > 0 && optopt < 128) return base::encodings::ShownName(std::string("-") + static_cast<char>(optopt));
    return base::encodings::ShownName(argv[optind - 1]);
}

}  // namespace

static int Main(int argc, char** argv) {
    // 256 is outside the range of any char, so this value cannot collide with a short option
    // letter.
    enum { kVersion = 256 };
    static const option kOptions[] = {
        {"help", no_argument, nullptr, 'h'}, {"version", no_argument, nullptr, kVersion}, {nullptr, 0, nullptr, 0}};
    // Stops getopt_long from printing its own error, so the message below is the only one.
    opterr = 0;
    // The leading ':' makes a missing option argument return ':' instead of '?'; both fall through
    // to the default case and exit 2.
    for (int c; (c = getopt_long(argc, argv, ":h", kOptions, nullptr)) != -1;) {
        switch (c) {
        case 'h':
            Usage(std::cout);
            return 0;
        case kVersion:
            std::cout << "pptdump " << BC_VERSION_STRING << "\n";
            return 0;
        default:
            std::cerr << "pptdump: unknown option " << Offending(argv) << " (see pptdump --help)\n";
            return 2;
        }
    }
    // Exactly one file operand must remain after the options, otherwise the exit status is 2.
    if (optind >= argc) {
        std::cerr << "pptdump: no file given (see pptdump --help)\n";
        return 2;
    }
    if (argc - optind > 1) {
        std::cerr << "pptdump: one file at a time (see pptdump --help)\n";
        return 2;
    }
    const std::string file = argv[optind];
    // Each message is one line: the file's name shows its control characters and the bytes that
    // are not UTF-8 as "\xFF".
    const std::string shown = base::encodings::ShownName(file);

    // Every failure from here on exits 1 with the file's shown name.
    try {
        libpptparser::CStreamParser parser(file);
        parser.Parse();
        const auto presentation = parser.GetPresentation();
        // A document of its own: declared, UTF-8, every value escaped.
        std::cout << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        libpptparser::CPresentationXmlVisitor visitor(std::cout, 0,
                                                      libpptparser::CPresentationXmlVisitor::TextForm::kUtf8);
        presentation->Accept(visitor);
        // Warnings go to stderr after the dump, so stdout holds only the XML.
        for (const auto& warning : presentation->GetWarnings())
            std::cerr << "pptdump: warning: " << base::encodings::Utf8FromWide(base::encodings::ShownName(warning))
                      << "\n";
        // Flushing before checking the stream makes a write error surface as exit 1 instead of a
        // silent success.
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "pptdump: cannot write the dump\n";
            return 1;
        }
    } catch (const libpptparser::CPptParserException& e) {
        std::cerr << "pptdump: " << shown << ": " << base::encodings::ShownName(e.what()) << "\n";
        return 1;
    } catch (const std::bad_alloc&) {
        std::cerr << "pptdump: " << shown << ": out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "pptdump: " << shown << ": " << base::encodings::ShownName(e.what()) << "\n";
        return 1;
    }
    return 0;
}

// Main's status and the tool's name go to FlushStandardOutput, whose result becomes the process's
// exit status.
int main(int argc, char** argv) { return base::system::FlushStandardOutput("pptdump", Main(argc, argv)); }
