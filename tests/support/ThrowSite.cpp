#include "ThrowSite.h"

#include "base/encodings/TextEncoding.h"

#include <cctype>
#include <fstream>
#include <regex>
#include <vector>

namespace bctest {

namespace {

const std::string kInFile = " in file ", kAtLine = " at line ";

// A source file whole, with where each of its lines starts.
struct Source {
    bool read = false;
    std::string text;
    std::vector<std::size_t> starts;

    explicit Source(const std::string& path) {
        std::ifstream in(path);
        read = static_cast<bool>(in);
        for (std::string line; std::getline(in, line);) {
            starts.push_back(text.size());
            text += line + "\n";
        }
        starts.push_back(text.size());
    }
    std::size_t Lines() const { return starts.size() - 1; }
    std::string Line(std::size_t i) const { return text.substr(starts[i], starts[i + 1] - starts[i]); }
    std::size_t LineAt(std::size_t offset) const {
        std::size_t i = 0;
        while (i + 1 < starts.size() && starts[i + 1] <= offset) ++i;
        return i;
    }
    // Where the function that holds line i starts: the last line up to it that starts a
    // definition at the left margin. The sources are formatted so that only definitions (and
    // their closing braces) start there.
    std::size_t FunctionStart(std::size_t i) const {
        for (;; --i) {
            const std::string l = Line(i);
            if ((!std::isspace(static_cast<unsigned char>(l[0])) && l[0] != '}' && l[0] != '#' &&
                 l.compare(0, 2, "//") != 0) ||
                i == 0)
                return starts[i];
        }
    }
};

bool Throws(const std::string& text) {
    return text.find("throw") != std::string::npos || text.find("Throw") != std::string::npos ||
           text.find("THROW") != std::string::npos;
}

bool Names(const std::string& text, const std::string& call) {
    return call.empty() || std::regex_search(text, std::regex("\\b" + call + "\\b"));
}

// The bodies of the functions named `name` in text: from the brace after their parameters to
// the brace that closes it.
std::vector<std::string> Bodies(const std::string& text, const std::string& name) {
    std::vector<std::string> bodies;
    const std::regex definition("\\b" + name + "\\s*\\([^;{}]*\\)\\s*(const\\s*)?\\{");
    for (std::sregex_iterator m(text.begin(), text.end(), definition), end; m != end; ++m) {
        std::size_t at = static_cast<std::size_t>(m->position() + m->length());
        int depth = 1;
        const std::size_t from = at;
        while (at < text.size() && depth > 0) {
            if (text[at] == '{') ++depth;
            if (text[at] == '}') --depth;
            ++at;
        }
        bodies.push_back(text.substr(from, at - from));
    }
    return bodies;
}

// The text of the headers a source includes by a quoted name: beside it, or below a library's
// include folder ("genswf/ppt/Ppt.h" is genswf/include/genswf/ppt/Ppt.h).
std::string IncludedText(const std::string& file, const std::string& text) {
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    std::string included;
    const std::regex include("#include \"([^\"]+)\"");
    for (std::sregex_iterator m(text.begin(), text.end(), include), end; m != end; ++m) {
        const std::string name = (*m)[1];
        const std::string library = name.substr(0, name.find('/'));
        for (const std::string& candidate : {std::string(BC_SOURCE_DIR) + "/" + folder + name,
                                             std::string(BC_SOURCE_DIR) + "/" + library + "/include/" + name}) {
            const Source header(candidate);
            if (header.read) {
                included += header.text;
                break;
            }
        }
    }
    return included;
}

// True when the code calls `member` itself, or through a function of its file or of the headers
// it includes that calls it.
bool Calls(const std::string& code, const std::string& member, const std::string& file, const std::string& fileText) {
    if (Names(code, member)) return true;
    const std::string elsewhere = fileText + IncludedText(file, fileText);
    const std::regex call("\\b([A-Za-z_]\\w*)\\s*\\(");
    for (std::sregex_iterator m(code.begin(), code.end(), call), end; m != end; ++m)
        for (const std::string& body : Bodies(elsewhere, (*m)[1]))
            if (Names(body, member)) return true;
    return false;
}

}  // namespace

bool ParseThrowSite(const std::wstring& message, ThrowSite& site) {
    const std::string text = base::encodings::Utf8FromWide(message);
    const std::size_t in = text.find(kInFile);
    const std::size_t at = text.rfind(kAtLine);
    if (in == std::string::npos || at == std::string::npos || at < in) return false;
    const std::string number = text.substr(at + kAtLine.size());
    if (number.empty() || number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    site.lead = text.substr(0, in);
    site.file = text.substr(in + kInFile.size(), at - in - kInFile.size());
    site.line = std::stoi(number);
    return site.line > 0 && !site.file.empty();
}

std::string PptSourcePath(const std::string& source) {
    std::string file = source;
    if (file.find('.') == std::string::npos) file += ".cpp";
    if (file.find('/') == std::string::npos) return "genswf/src/ppt/" + file;
    return "genswf/" + file;
}

std::string ThrowSiteMismatch(const std::wstring& message, const std::string& lead, const std::string& file,
                              const std::string& call) {
    const std::string quoted = "\"" + base::encodings::Utf8FromWide(message) + "\"";
    ThrowSite site;
    if (!ParseThrowSite(message, site)) return quoted + " is not \"<text> in file <path> at line <n>\"";
    if (site.lead != lead) return quoted + " does not start with \"" + lead + "\"";
    if (site.file != file) return quoted + " names another file than " + file;
    const Source source(std::string(BC_SOURCE_DIR) + "/" + file);
    if (!source.read) return quoted + ": no source file " + file + " in " + BC_SOURCE_DIR;
    const std::string member = call.substr(call.find('.') == std::string::npos ? 0 : call.find('.') + 1);
    const std::string& text = source.text;

    // A throw that reports the line it stands on.
    const std::size_t physical = static_cast<std::size_t>(site.line) - 1;
    if (physical < source.Lines() && source.Line(physical).find("__LINE__") != std::string::npos &&
        Throws(source.Line(physical))) {
        const std::size_t from = source.FunctionStart(physical);
        if (Calls(text.substr(from, source.starts[physical + 1] - from), member, file, text)) return std::string();
        return quoted + ": the throw on that line is not in a function that calls " + member;
    }

    // A call that passes the number as its last argument, as the line a throw reports: a throw,
    // or a helper of the file that throws with the line it is given.
    std::vector<std::string> helpers;
    const std::regex helper("(\\w+)\\s*\\([^;{}]*\\bint line\\)");
    for (std::sregex_iterator m(text.begin(), text.end(), helper), end; m != end; ++m) helpers.push_back((*m)[1]);
    const std::regex last("[(,]\\s*" + std::to_string(site.line) + "\\s*\\)");
    // Every function with a throw that reports the line must call the member: a line reported
    // for two operations names neither. (One operation may report its line from several places.)
    std::vector<std::pair<std::size_t, bool>> throwsByFunction;  // function start, follows a call
    for (std::sregex_iterator m(text.begin(), text.end(), last), end; m != end; ++m) {
        const std::size_t at = static_cast<std::size_t>(m->position());
        const std::size_t matchEnd = at + static_cast<std::size_t>(m->length());
        const std::size_t statementStart =
            text.find_last_of(";{}", at) == std::string::npos ? 0 : text.find_last_of(";{}", at) + 1;
        const std::string statement = text.substr(statementStart, matchEnd - statementStart);
        bool throwing = statement.find("__FILE__") != std::string::npos || Throws(statement);
        for (const std::string& h : helpers) throwing = throwing || Names(statement, h);
        if (!throwing) continue;
        // The code that leads to this throw: its function from the start, or from the end of the
        // statement of the throw before it, so that each throw answers for its own call.
        const std::size_t functionStart = source.FunctionStart(source.LineAt(at));
        std::size_t from = functionStart;
        if (statementStart > functionStart) {
            const std::string before = text.substr(functionStart, statementStart - functionStart);
            std::size_t lastThrow = std::string::npos;
            for (const char* token : {"throw", "Throw", "THROW", "__FILE__"}) {
                const std::size_t t = before.rfind(token);
                if (t != std::string::npos && (lastThrow == std::string::npos || t > lastThrow)) lastThrow = t;
            }
            const std::size_t close = lastThrow == std::string::npos ? std::string::npos : before.find(';', lastThrow);
            if (close != std::string::npos) from = functionStart + close + 1;
        }
        throwsByFunction.emplace_back(functionStart, Calls(text.substr(from, matchEnd - from), member, file, text));
    }
    int following = 0, other = 0;
    for (const auto& [function, follows] : throwsByFunction) {
        if (follows) {
            ++following;
            continue;
        }
        bool sameOperation = false;
        for (const auto& [f, fl] : throwsByFunction) sameOperation = sameOperation || (f == function && fl);
        if (!sameOperation) ++other;
    }
    const std::string line = std::to_string(site.line);
    if (following == 0 && other == 0) return quoted + ": no throw in " + file + " reports line " + line;
    if (following == 0)
        return quoted + ": no throw that reports line " + line + " in " + file + " follows a call of " + member;
    if (other > 0)
        return quoted + ": line " + line + " in " + file +
               " is also reported by a throw that does not follow a call of " + member;
    return std::string();
}

}  // namespace bctest
