/*
 * Parses a line-based dialog description into a CDialogTemplate: one DIALOG statement with size
 * and caption, then one statement per control giving its kind, id, place, size, optional quoted
 * text and flags. Tokenize splits each line into tokens, and ParseNumber checks numbers against
 * ranges. The first error stops parsing, and Fail reports it with the line number. Blank lines,
 * and lines whose first unquoted token starts with '#', are skipped.
 */
#include "ui/DialogTemplate.h"

#include "base/encodings/TextEncoding.h"

#include <cstdlib>
#include <utility>

namespace ui {

namespace {

// Maps a statement keyword to a control kind plus the alignment flags the keyword implies; RTEXT
// and CTEXT are labels that differ from LTEXT only in these flags.
struct KindName {
    const char* name;
    ControlKind kind;
    unsigned flags;
};

const KindName kKinds[] = {
    {"LTEXT", ControlKind::Label, 0},
    {"RTEXT", ControlKind::Label, kAlignRight},
    {"CTEXT", ControlKind::Label, kAlignCenter},
    {"EDITTEXT", ControlKind::Edit, 0},
    {"PUSHBUTTON", ControlKind::Button, 0},
    {"DEFPUSHBUTTON", ControlKind::DefaultButton, 0},
    {"GROUPBOX", ControlKind::GroupBox, 0},
    {"AUTORADIOBUTTON", ControlKind::RadioButton, 0},
    {"AUTOCHECKBOX", ControlKind::CheckBox, 0},
    {"DROPDOWNLIST", ControlKind::DropDownList, 0},
    {"PROGRESS", ControlKind::Progress, 0},
    {"TRACKBAR", ControlKind::Trackbar, 0},
    {"PICTURE", ControlKind::Picture, 0},
};

// These are the flag words allowed after a control's numbers and text; each one is ORed into the
// control's flags.
const std::pair<const char*, unsigned> kFlags[] = {
    {"READONLY", kReadOnly}, {"NUMBER", kNumber}, {"MULTILINE", kMultiLine},     {"HIDDEN", kHidden},
    {"DISABLED", kDisabled}, {"GROUP", kGroup},   {"RIGHTANCHOR", kRightAnchor}, {"BOTTOMANCHOR", kBottomAnchor},
};

// quoted marks a token that came from a quoted text, so "PUSHBUTTON" in quotes is never taken as a
// keyword, a flag or a number.
struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line at blanks; a quoted part is one token with its escapes resolved.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& why) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash takes the next character as it is, except n, which becomes a
                // newline; \" keeps a quote inside the text. A backslash at the line's end leaves
                // the text unclosed.
                if (d == '\\' && i < line.size()) {
                    const char e = line[i++];
                    token.text += e == 'n' ? '\n' : e;
                } else {
                    token.text += d;
                }
            }
            if (!closed) {
                why = "a quoted text is not closed";
                return false;
            }
        } else {
            // An unquoted token also ends at a quote, so abc"d" gives two tokens.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '"')
                token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseNumber(const Token& token, int low, int high, int& value) {
    // A quoted token is never a number. Six characters at most keep the value well inside long, so
    // the range check alone decides; "-1" and "65535" both fit.
    if (token.quoted || token.text.empty() || token.text.size() > 6) return false;
    char* end = nullptr;
    const long number = std::strtol(token.text.c_str(), &end, 10);
    // Trailing characters, as in "12px", fail because end must reach the terminating null.
    if (!end || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

bool Fail(std::size_t lineNumber, const std::string& why, std::wstring& error) {
    error = L"line " + std::to_wstring(lineNumber) + L": " + base::encodings::WideFromUtf8(why);
    return false;
}

}  // namespace

bool ParseDialogTemplate(const std::string& text, CDialogTemplate& result, std::wstring& error) {
    result = CDialogTemplate();
    error.clear();
    bool haveDialog = false;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    // A UTF-8 byte order mark at the start is skipped.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // Moves past the newline; a last line without one ends at the text's end. A '\r' before
        // the newline is a blank to Tokenize, so CRLF text parses the same.
        start = end + 1;
        ++lineNumber;

        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(line, tokens, why)) return Fail(lineNumber, why, error);
        // An unquoted token always holds at least one character, so text[0] exists here.
        if (tokens.empty() || (!tokens[0].quoted && tokens[0].text[0] == '#')) continue;
        const std::string& keyword = tokens[0].text;

        if (keyword == "DIALOG") {
            if (haveDialog) return Fail(lineNumber, "a second DIALOG statement", error);
            // Width and height must lie between 1 and kMaxDialogUnits, and the caption must be
            // quoted even when it is empty.
            if (tokens.size() < 4 || !ParseNumber(tokens[1], 1, kMaxDialogUnits, result.width) ||
                !ParseNumber(tokens[2], 1, kMaxDialogUnits, result.height) || !tokens[3].quoted)
                return Fail(lineNumber, "DIALOG needs a width, a height and a quoted caption", error);
            result.caption = base::encodings::WideFromUtf8(tokens[3].text);
            // NOCAPTION is the only option; giving it more than once has the same effect as giving
            // it once.
            for (std::size_t i = 4; i < tokens.size(); ++i) {
                if (tokens[i].quoted || tokens[i].text != "NOCAPTION")
                    return Fail(lineNumber, "unknown DIALOG option " + tokens[i].text, error);
                result.hasCaption = false;
            }
            haveDialog = true;
            continue;
        }

        const KindName* kind = nullptr;
        for (const KindName& k : kKinds)
            if (!tokens[0].quoted && keyword == k.name) kind = &k;
        if (!kind) return Fail(lineNumber, "unknown statement " + keyword, error);
        // The keyword is checked before the order, so a misspelled first line is reported as an
        // unknown statement.
        if (!haveDialog) return Fail(lineNumber, "a control before the DIALOG statement", error);
        if (result.controls.size() >= kMaxTemplateControls) return Fail(lineNumber, "too many controls", error);
        CControlTemplate control;
        control.kind = kind->kind;
        control.flags = kind->flags;
        // For example, PUSHBUTTON 1 10 20 50 14 "OK" GROUP gives id 1 at (10, 20), 50 by 14 units,
        // with text OK and the group flag. The id may be -1 to 0xFFFF, and the place and size may
        // be 0 to kMaxDialogUnits.
        if (tokens.size() < 6 || !ParseNumber(tokens[1], -1, 0xFFFF, control.id) ||
            !ParseNumber(tokens[2], 0, kMaxDialogUnits, control.x) ||
            !ParseNumber(tokens[3], 0, kMaxDialogUnits, control.y) ||
            !ParseNumber(tokens[4], 0, kMaxDialogUnits, control.width) ||
            !ParseNumber(tokens[5], 0, kMaxDialogUnits, control.height))
            return Fail(lineNumber, keyword + " needs an id (-1 for none) and x, y, width, height", error);
        std::size_t next = 6;
        // Text is taken only right after the five numbers; a quoted token later on fails as an
        // unknown flag.
        if (next < tokens.size() && tokens[next].quoted)
            control.text = base::encodings::WideFromUtf8(tokens[next++].text);
        for (; next < tokens.size(); ++next) {
            unsigned flag = 0;
            for (const auto& f : kFlags)
                if (!tokens[next].quoted && tokens[next].text == f.first) flag = f.second;
            if (!flag) return Fail(lineNumber, "unknown flag " + tokens[next].text, error);
            control.flags |= flag;
        }
        result.controls.push_back(std::move(control));
    }
    if (!haveDialog) return Fail(lineNumber, "no DIALOG statement", error);
    return true;
}

}  // namespace ui
