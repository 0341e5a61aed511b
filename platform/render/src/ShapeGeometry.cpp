// The formula engine, the preset template table and the path evaluator of shape geometry.

#include "render/ShapeGeometry.h"

#include "base/drawing/PropertyIds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

namespace render {
namespace {

namespace prop = base::drawing;

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleUnit = 65536.0;  // angles are degrees * 65536
constexpr int kArcShapeType = 19;

// Converts the fixed-point angle unit to radians, so 90 * 65536 = 5898240 gives pi / 2;
// FixedDegrees is the inverse and returns a non-integral value unless the angle is exact.
double Radians(double fixedDegrees) { return fixedDegrees / kAngleUnit * kPi / 180.0; }
double FixedDegrees(double radians) { return radians * 180.0 / kPi * kAngleUnit; }

// A null error pointer means the caller wants no message, so every failing path can call this
// without checking.
void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// ---- Formula evaluation ---------------------------------------------------------------------

class CEvaluator {
public:
    // Keeps references to the formula list and the context, so both must outlive the evaluator.
    // Every formula starts in state 0 with value 0.
    CEvaluator(const std::vector<Formula>& formulas, const FormulaContext& context)
        : m_formulas(formulas), m_context(context), m_state(formulas.size(), 0), m_values(formulas.size(), 0) {}

    // Visits every formula in index order. Get memoises, so a formula already pulled in as
    // another's operand is not computed twice. At the first failure it reports the first recorded
    // message and leaves results untouched.
    bool Run(std::vector<double>& results, std::string* error) {
        for (std::size_t i = 0; i < m_formulas.size(); ++i)
            if (!Get(static_cast<int>(i), 0)) {
                SetError(error, m_error);
                return false;
            }
        results = m_values;
        return true;
    }

    // Resolves one operand to a number. Only Formula operands recurse, and they pass depth + 1.
    // EvaluateGeometry also calls this directly for non-formula operands.
    bool Value(const Operand& o, int depth, double& out) {
        switch (o.kind) {
        case Operand::Constant:
            out = o.value;
            return true;
        case Operand::Adjust:
            // An adjust index outside the context's list is an error, not an implicit 0.
            if (o.index < 0 || o.index >= static_cast<int>(m_context.adjust.size()))
                return Fail("adjust value " + std::to_string(o.index) + " does not exist");
            out = m_context.adjust[static_cast<std::size_t>(o.index)];
            return true;
        case Operand::Formula:
            if (!Get(o.index, depth + 1)) return false;
            out = m_values[static_cast<std::size_t>(o.index)];
            return true;
        case Operand::Width:
            // Derived from the geometry box: with geoLeft 0 and geoRight 21600, width is 21600 and
            // xcenter is 10800.
            out = m_context.geoRight - m_context.geoLeft;
            return true;
        case Operand::Height:
            out = m_context.geoBottom - m_context.geoTop;
            return true;
        case Operand::XCenter:
            out = (m_context.geoLeft + m_context.geoRight) / 2;
            return true;
        case Operand::YCenter:
            out = (m_context.geoTop + m_context.geoBottom) / 2;
            return true;
        case Operand::GeoLeft:
            out = m_context.geoLeft;
            return true;
        case Operand::GeoTop:
            out = m_context.geoTop;
            return true;
        case Operand::GeoRight:
            out = m_context.geoRight;
            return true;
        case Operand::GeoBottom:
            out = m_context.geoBottom;
            return true;
        case Operand::PixelWidth:
            out = m_context.pixelWidth;
            return true;
        case Operand::PixelHeight:
            out = m_context.pixelHeight;
            return true;
        case Operand::LineWidth:
            out = m_context.lineWidth;
            return true;
        case Operand::HasFill:
            out = m_context.hasFill ? 1 : 0;
            return true;
        case Operand::HasStroke:
            out = m_context.hasStroke ? 1 : 0;
            return true;
        }
        // Reached only when kind holds a value that none of the cases above name.
        return Fail("unknown operand");
    }

private:
    // Keeps only the first message. The failure found deepest in the recursion is recorded first,
    // so it is the one reported.
    bool Fail(const std::string& text) {
        if (m_error.empty()) m_error = text;
        return false;
    }

    // Depth-first evaluation with three-state marking. For example, formula 0 = sum @1 0 0 and
    // formula 1 = sum @0 0 0: Get(0) marks 0 as in progress, resolves @1, Get(1) marks 1 and
    // resolves @0, which is still in state 1, so it fails with "refers to itself".
    bool Get(int index, int depth) {
        if (index < 0 || index >= static_cast<int>(m_formulas.size()))
            return Fail("formula " + std::to_string(index) + " does not exist");
        const std::size_t i = static_cast<std::size_t>(index);
        // A finished formula returns at once whatever the depth, so the order of evaluation
        // decides which chains hit the depth bound.
        if (m_state[i] == 2) return true;
        if (m_state[i] == 1) return Fail("formula " + std::to_string(index) + " refers to itself");
        // The bound applies to acyclic chains too. Run starts each formula at depth 0, so a long
        // chain in which each formula refers to a lower index never gets deep: the lower ones are
        // already done. A chain that refers upward recurses its full length and can fail here.
        if (depth > kMaxFormulaDepth) return Fail("formulas refer to each other too deeply");
        m_state[i] = 1;
        const Formula& f = m_formulas[i];
        double a = 0, b = 0, c = 0;
        // Operands are resolved a, b, c, stopping at the first failure. The formula then stays in
        // state 1, but Run stops at that failure anyway.
        if (!Value(f.a, depth, a) || !Value(f.b, depth, b) || !Value(f.c, depth, c)) return false;
        const double v = ApplyFormula(f.op, a, b, c);
        // Non-finite results are rejected here, for example a sum that overflows to infinity, so
        // no NaN or infinity reaches the path writer.
        if (!std::isfinite(v)) return Fail("formula " + std::to_string(index) + " has no finite value");
        m_values[i] = v;
        m_state[i] = 2;
        return true;
    }

    const std::vector<Formula>& m_formulas;
    const FormulaContext& m_context;
    std::vector<std::uint8_t> m_state;  // 0 not yet, 1 in progress, 2 done
    std::vector<double> m_values;
    std::string m_error;
};

// ---- Templates ---------------------------------------------------------------------------------

enum TemplateFlags : unsigned { kNotFilled = 1, kNotStroked = 2 };

// One preset shape in textual form, filled from the included table. BuildTemplate parses each
// string field, and an empty string means the row has none of that item.
struct TemplateRow {
    int type;
    const char* name;
    const char* adjust;
    const char* path;
    const char* formulas;
    const char* textRects;
    const char* sites;
    unsigned flags;
};

// The same include file is expanded three times: with neither macro defined it yields template
// rows, with SHAPE_ADJUST_MAPS adjust rows, and with SHAPE_SHADES shade rows.
const TemplateRow kTemplates[] = {
#include "ShapeTemplates.inc"
};

// PresetAdjust reads these fields: defaults is a comma list of adjust values, formulas is a
// semicolon list in ParseFormula syntax, and out is a comma list of formula indices whose results
// become the adjust values.
struct AdjustRow {
    int type;
    const char* defaults;
    const char* formulas;
    const char* out;
};

#define SHAPE_ADJUST_MAPS
const AdjustRow kAdjustMaps[] = {
#include "ShapeTemplates.inc"
};
#undef SHAPE_ADJUST_MAPS

struct ShadeRow {
    int type;
    const char* shades;  // percent of brightness, one a filled sub-path
};

#define SHAPE_SHADES
const ShadeRow kShades[] = {
#include "ShapeTemplates.inc"
};
#undef SHAPE_SHADES

// Linear scan in which the first row of a type wins.
const TemplateRow* FindTemplate(int type) {
    for (const TemplateRow& row : kTemplates)
        if (row.type == type) return &row;
    return nullptr;
}

// Splits on `sep`, keeping empty fields.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last field is always pushed, so the result is never empty: "a,,b" gives {"a", "", "b"}
    // and "" gives {""}. Callers therefore test for an empty string before splitting when an empty
    // field would be an error.
    out.push_back(cur);
    return out;
}

// The whole token must be consumed: "12" passes, while "12x" and "12 " fail. strtod skips leading
// whitespace, so " 12" passes. Infinite and NaN results are refused.
bool ParseNumber(const std::string& t, double& out) {
    if (t.empty()) return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// One argument of a template formula or path: a number, "#n", "@n" or a named value.
bool ParseOperand(const std::string& t, Operand& out) {
    // An empty argument counts as the constant 0, so the 0 implied by ",," in a path comes out the
    // same way.
    if (t.empty()) {
        out = Operand::Of(0);
        return true;
    }
    if (t[0] == '#' || t[0] == '@') {
        double n = 0;
        // "#3" names adjust value 3 and "@12" names formula 12. Negative indices or indices at or
        // past kMaxFormulas reject the token.
        if (!ParseNumber(t.substr(1), n) || n < 0 || n >= static_cast<double>(kMaxFormulas)) return false;
        out.kind = t[0] == '#' ? Operand::Adjust : Operand::Formula;
        out.index = static_cast<int>(n);
        return true;
    }
    // Matched case-insensitively through the lowered copy below. "linedrawn" and "hasstroke" both
    // resolve to HasStroke.
    static const std::map<std::string, Operand::Kind> kNames = {
        {"width", Operand::Width},
        {"height", Operand::Height},
        {"xcenter", Operand::XCenter},
        {"ycenter", Operand::YCenter},
        {"pixelwidth", Operand::PixelWidth},
        {"pixelheight", Operand::PixelHeight},
        {"pixellinewidth", Operand::LineWidth},
        {"linedrawn", Operand::HasStroke},
        {"hasfill", Operand::HasFill},
        {"hasstroke", Operand::HasStroke},
    };
    std::string lower;
    for (char ch : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto it = kNames.find(lower);
    if (it != kNames.end()) {
        out = Operand{it->second, 0, 0};
        return true;
    }
    // Anything that is neither an index nor a known name must be a plain number, so a word such as
    // "foo" rejects the whole template.
    double v = 0;
    if (!ParseNumber(t, v)) return false;
    out = Operand::Of(v);
    return true;
}

// Tokens of a template path: command letters and arguments (an empty argument between two
// commas is 0).
struct PathToken {
    bool command = false;
    std::string text;
};

// A letter starts a command. Any other character except a comma or space starts an argument that
// runs over the following digits and dots, so "-5", "@3" and "#0" are single arguments. Example:
// "m0,,10l@2,5x" gives m, "0", "", "10", l, "@2", "5", x.
std::vector<PathToken> TokenizePath(const std::string& path) {
    std::vector<PathToken> out;
    std::size_t i = 0;
    bool argPending = false;  // a comma was seen since the last argument or command
    while (i < path.size()) {
        const char ch = path[i];
        if (std::isalpha(static_cast<unsigned char>(ch))) {
            // A comma just before a command leaves an argument slot that was never filled, so it
            // becomes an empty (zero) argument.
            if (argPending) out.push_back({false, ""});
            argPending = false;
            std::string name(1, ch);
            // Two-letter commands.
            static const char* kTwo[] = {"nf", "ns", "ae", "al", "at", "ar", "wa", "wr", "qx", "qy", "qb"};
            // A two-letter command is taken only when both letters match an entry. Otherwise the
            // single letter stands, and ParsePath rejects single letters it does not know.
            if (i + 1 < path.size())
                for (const char* two : kTwo)
                    if (path[i] == two[0] && path[i + 1] == two[1]) name = two;
            out.push_back({true, name});
            i += name.size();
        } else if (ch == ',') {
            // A comma directly after a command, after another comma, or at the very start stands
            // for an empty argument in front of it: "m,5" gives m, "", "5".
            if (argPending || out.empty() || out.back().command) out.push_back({false, ""});
            argPending = true;
            ++i;
        } else if (ch == ' ') {
            ++i;
        } else {
            std::size_t j = i + 1;
            while (j < path.size() && (std::isdigit(static_cast<unsigned char>(path[j])) || path[j] == '.')) ++j;
            out.push_back({false, path.substr(i, j - i)});
            argPending = false;
            i = j;
        }
    }
    // A trailing comma ends the path with one more empty argument.
    if (argPending) out.push_back({false, ""});
    return out;
}

// Appends to out without clearing it. Arguments attach to the most recent command, so an argument
// before any command, an unknown command or an unparsable argument fails the whole path.
bool ParsePath(const std::string& path, std::vector<GeometryCommand>& out) {
    static const std::map<std::string, GeometryCommand::Kind> kCommands = {
        {"m", GeometryCommand::MoveTo},
        {"l", GeometryCommand::LineTo},
        {"c", GeometryCommand::CurveTo},
        {"x", GeometryCommand::Close},
        {"e", GeometryCommand::End},
        {"t", GeometryCommand::RelMoveTo},
        {"r", GeometryCommand::RelLineTo},
        {"v", GeometryCommand::RelCurveTo},
        {"nf", GeometryCommand::NoFill},
        {"ns", GeometryCommand::NoStroke},
        {"ae", GeometryCommand::AngleEllipseTo},
        {"al", GeometryCommand::AngleEllipse},
        {"at", GeometryCommand::ArcTo},
        {"ar", GeometryCommand::Arc},
        {"wa", GeometryCommand::ClockwiseArcTo},
        {"wr", GeometryCommand::ClockwiseArc},
        {"qx", GeometryCommand::QuadrantX},
        {"qy", GeometryCommand::QuadrantY},
        {"qb", GeometryCommand::QuadBezier},
    };
    for (const PathToken& t : TokenizePath(path)) {
        if (t.command) {
            auto it = kCommands.find(t.text);
            if (it == kCommands.end()) return false;
            GeometryCommand c;
            c.kind = it->second;
            out.push_back(c);
        } else {
            if (out.empty()) return false;
            Operand o;
            if (!ParseOperand(t.text, o)) return false;
            out.back().args.push_back(o);
        }
    }
    return true;
}

bool ParsePoints(const std::string& text, std::vector<Operand>& out) {
    // Empty text yields no points and succeeds, whereas Split would produce one empty field and so
    // one zero operand.
    if (text.empty()) return true;
    for (const std::string& part : Split(text, ',')) {
        Operand o;
        if (!ParseOperand(part, o)) return false;
        out.push_back(o);
    }
    return true;
}

// Any field that fails to parse rejects the whole row, and Templates then leaves that type out of
// the table. Text rectangles need exactly four operands and connection sites exactly two.
bool BuildTemplate(const TemplateRow& row, ShapeGeometry& g) {
    g = ShapeGeometry();
    if (!ParsePath(row.path, g.commands)) return false;
    if (*row.formulas)
        for (const std::string& f : Split(row.formulas, ';')) {
            Formula formula;
            if (!ParseFormula(f, formula)) return false;
            g.formulas.push_back(formula);
        }
    if (*row.adjust)
        for (const std::string& a : Split(row.adjust, ',')) {
            double v = 0;
            // An empty adjust field keeps 0: "10800,,5400" gives 10800, 0, 5400.
            if (!a.empty() && !ParseNumber(a, v)) return false;
            g.adjustDefaults.push_back(v);
        }
    if (*row.textRects)
        for (const std::string& r : Split(row.textRects, ';')) {
            std::vector<Operand> o;
            if (!ParsePoints(r, o) || o.size() != 4) return false;
            g.textRects.push_back({o[0], o[1], o[2], o[3]});
        }
    if (*row.sites)
        for (const std::string& s : Split(row.sites, ';')) {
            std::vector<Operand> o;
            if (!ParsePoints(s, o) || o.size() != 2) return false;
            g.connectionSites.push_back({o[0], o[1]});
        }
    // The row flags only switch fill or stroke off; with flags 0 the shape is both filled and
    // stroked.
    g.filled = !(row.flags & kNotFilled);
    g.stroked = !(row.flags & kNotStroked);
    // Every shade row of the type appends its values in order. A percent is stored as a fraction,
    // so "-50" becomes -0.5, and a magnitude over 100 rejects the row.
    for (const ShadeRow& shade : kShades)
        if (shade.type == row.type)
            for (const std::string& v : Split(shade.shades, ',')) {
                double percent = 0;
                if (!ParseNumber(v, percent) || std::fabs(percent) > 100) return false;
                g.shades.push_back(percent / 100);
            }
    return true;
}

// Parsed once, then shared.
const std::map<int, ShapeGeometry>& Templates() {
    // Built on first use; initialisation of a function-local static is thread-safe in C++11. With
    // duplicate types emplace keeps the first row parsed.
    static const std::map<int, ShapeGeometry> table = [] {
        std::map<int, ShapeGeometry> t;
        for (const TemplateRow& row : kTemplates) {
            ShapeGeometry g;
            if (BuildTemplate(row, g)) t.emplace(row.type, std::move(g));
        }
        return t;
    }();
    return table;
}

// The object model's AutoShape numbers and the file's shape types, pairwise.
const int kAutoShapeTypes[][2] = {
    {1, 1},     {2, 7},     {3, 8},     {4, 4},     {5, 2},     {6, 10},    {7, 5},     {8, 6},     {9, 3},
    {10, 9},    {11, 11},   {12, 56},   {13, 22},   {14, 16},   {15, 84},   {16, 65},   {17, 96},   {18, 23},
    {19, 57},   {20, 95},   {21, 74},   {22, 73},   {23, 183},  {24, 184},  {25, 19},   {26, 185},  {27, 186},
    {28, 21},   {29, 85},   {30, 86},   {31, 87},   {32, 88},   {33, 13},   {34, 66},   {35, 68},   {36, 67},
    {37, 69},   {38, 70},   {39, 76},   {40, 182},  {41, 91},   {42, 101},  {43, 89},   {44, 90},   {45, 102},
    {46, 103},  {47, 104},  {48, 105},  {49, 93},   {50, 94},   {51, 15},   {52, 55},   {53, 78},   {54, 77},
    {55, 79},   {56, 80},   {57, 81},   {58, 82},   {59, 83},   {60, 99},   {61, 109},  {62, 176},  {63, 110},
    {64, 111},  {65, 112},  {66, 113},  {67, 114},  {68, 115},  {69, 116},  {70, 117},  {71, 118},  {72, 119},
    {73, 120},  {74, 177},  {75, 121},  {76, 122},  {77, 123},  {78, 124},  {79, 125},  {80, 126},  {81, 127},
    {82, 128},  {83, 130},  {84, 135},  {85, 131},  {86, 132},  {87, 133},  {88, 134},  {89, 71},   {90, 72},
    {91, 187},  {92, 12},   {93, 58},   {94, 59},   {95, 92},   {96, 60},   {97, 54},   {98, 53},   {99, 108},
    {100, 107}, {101, 97},  {102, 98},  {103, 64},  {104, 188}, {105, 61},  {106, 62},  {107, 63},  {108, 106},
    {109, 47},  {110, 48},  {111, 49},  {112, 180}, {113, 44},  {114, 45},  {115, 46},  {116, 179}, {117, 41},
    {118, 42},  {119, 43},  {120, 178}, {121, 50},  {122, 51},  {123, 52},  {124, 181}, {125, 189}, {126, 190},
    {127, 191}, {128, 192}, {129, 194}, {130, 193}, {131, 196}, {132, 195}, {133, 197}, {134, 198}, {135, 199},
    {136, 200}, {137, 17},
};

// ---- Evaluation of paths ----------------------------------------------------------------------

class CPathWriter {
public:
    // The scales map the geometry box onto the output size. With a box of 0..21600 and width 216,
    // m_sx is 0.01, so x 10800 maps to 108. An empty box gives a scale of 0, which collapses every
    // point on that axis to 0.
    CPathWriter(const ShapeGeometry& g, double width, double height, Outline& out)
        : m_out(out),
          m_sx(g.geoRight != g.geoLeft ? width / (g.geoRight - g.geoLeft) : 0),
          m_sy(g.geoBottom != g.geoTop ? height / (g.geoBottom - g.geoTop) : 0),
          m_ox(g.geoLeft),
          m_oy(g.geoTop) {}

    // Coordinates here are in the geometry's units.
    void MoveTo(double x, double y) {
        // Each move starts a subpath and records its start, which Close returns the pen to.
        Path().segs.push_back(Seg(OutlineSeg::Move, x, y));
        // The pen stays in geometry units, because relative commands add their offsets to X() and
        // Y().
        m_x = m_startX = x;
        m_y = m_startY = y;
        m_open = true;
    }
    void LineTo(double x, double y) {
        // Drawing with no open subpath first starts one at the pen, so a line after Close begins
        // at the closed subpath's start point.
        if (!m_open) MoveTo(m_x, m_y);
        Path().segs.push_back(Seg(OutlineSeg::Line, x, y));
        m_x = x;
        m_y = y;
    }
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y) {
        if (!m_open) MoveTo(m_x, m_y);
        // Seg transforms only the first point, so the second control point and the end point are
        // mapped here in the same way.
        OutlineSeg s = Seg(OutlineSeg::Curve, x1, y1);
        s.x[1] = (x2 - m_ox) * m_sx;
        s.y[1] = (y2 - m_oy) * m_sy;
        s.x[2] = (x - m_ox) * m_sx;
        s.y[2] = (y - m_oy) * m_sy;
        Path().segs.push_back(s);
        m_x = x;
        m_y = y;
    }
    void Close() {
        // A Close segment is emitted only for an open subpath, so repeated closes add nothing.
        if (m_open) Path().segs.push_back(OutlineSeg{OutlineSeg::Close, {0, 0, 0}, {0, 0, 0}});
        m_open = false;
        m_x = m_startX;
        m_y = m_startY;
    }
    // Ends the current OutlinePath. The next drawing call makes Path() open a new one, so fill,
    // stroke and shade apply separately to each ended path.
    void End() {
        m_pathOpen = false;
        m_open = false;
    }
    // With no current path, Path() first creates an empty one and the flag lands on it.
    void NoFill() { Path().filled = false; }
    void NoStroke() { Path().stroked = false; }
    double X() const { return m_x; }
    double Y() const { return m_y; }
    bool Open() const { return m_open; }

    // Elliptic arc about (cx, cy) with radii rx, ry from parameter angle t0 to t1 (radians, y down).
    void ArcPart(double cx, double cy, double rx, double ry, double t0, double t1, bool moveFirst) {
        // The arc's start point either begins a new subpath, when moveFirst is set or nothing is
        // open, or is joined to the pen by a straight line.
        const double sx = cx + rx * std::cos(t0), sy = cy + ry * std::sin(t0);
        if (moveFirst || !m_open)
            MoveTo(sx, sy);
        else
            LineTo(sx, sy);
        // One cubic per quarter turn or part of one, at least one. The epsilon keeps a sweep of
        // exactly pi / 2 at one piece rather than two. A sweep of 3pi/2 gives 3 pieces, and a zero
        // sweep gives a single degenerate piece.
        const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(t1 - t0) / (kPi / 2) - 1e-9)));
        // k = 4/3 * tan(step / 4) is the usual control-point distance for approximating a circular
        // arc with a cubic; for a quarter turn it is about 0.5523, the same constant QuadrantX
        // uses.
        const double step = (t1 - t0) / n, k = 4.0 / 3.0 * std::tan(step / 4);
        for (int i = 0; i < n; ++i) {
            const double u0 = t0 + step * i, u1 = u0 + step;
            const double c0 = std::cos(u0), s0 = std::sin(u0), c1 = std::cos(u1), s1 = std::sin(u1);
            CurveTo(cx + rx * (c0 - k * s0), cy + ry * (s0 + k * c0), cx + rx * (c1 + k * s1), cy + ry * (s1 - k * c1),
                    cx + rx * c1, cy + ry * s1);
        }
    }

private:
    // Only point 0 is filled and transformed: subtract the box origin, then scale.
    OutlineSeg Seg(OutlineSeg::Kind k, double x, double y) const {
        OutlineSeg s;
        s.kind = k;
        s.x[0] = (x - m_ox) * m_sx;
        s.y[0] = (y - m_oy) * m_sy;
        return s;
    }
    // A new path is appended when End closed the last one or none exists yet. Otherwise segments
    // keep going to the last path.
    OutlinePath& Path() {
        if (!m_pathOpen || m_out.paths.empty()) {
            m_out.paths.emplace_back();
            m_pathOpen = true;
        }
        return m_out.paths.back();
    }

    Outline& m_out;
    double m_sx, m_sy, m_ox, m_oy;
    double m_x = 0, m_y = 0, m_startX = 0, m_startY = 0;
    bool m_open = false, m_pathOpen = false;
};

// Parameter angle on the ellipse (cx, cy, rx, ry) of the ray from its centre through (px, py).
double RayAngle(double cx, double cy, double rx, double ry, double px, double py) {
    // Dividing by the radii maps the ellipse onto the unit circle, so the result is the parameter
    // angle, not the geometric one. With centre (0, 0), rx 2, ry 1 and point (2, 1) it gives
    // atan2(1, 1) = pi/4, though the point lies at atan(1/2). A zero radius treats that axis as 0.
    const double dx = rx != 0 ? (px - cx) / rx : 0, dy = ry != 0 ? (py - cy) / ry : 0;
    return std::atan2(dy, dx);
}

}  // namespace

double ApplyFormula(FormulaOp op, double a, double b, double c) {
    switch (op) {
    case FormulaOp::Sum:
        // Sum is a + b - c: 10, 5, 3 gives 12.
        return a + b - c;
    case FormulaOp::Product:
        // Product is a * b / c, with a zero divisor giving 0 rather than infinity: 10, 3, 2 gives
        // 15.
        return c != 0 ? a * b / c : 0;
    case FormulaOp::Mid:
        return (a + b) / 2;
    case FormulaOp::Abs:
        return std::fabs(a);
    case FormulaOp::Min:
        return std::min(a, b);
    case FormulaOp::Max:
        return std::max(a, b);
    case FormulaOp::If:
        // If chooses b for a positive a, otherwise c, so an a of 0 selects c.
        return a > 0 ? b : c;
    case FormulaOp::Mod:
        // Mod is the length of the vector (a, b, c).
        return std::sqrt(a * a + b * b + c * c);
    case FormulaOp::Atan2:
        // The result is in fixed degrees: a = 1, b = 1 gives 45 * 65536 = 2949120.
        return FixedDegrees(std::atan2(b, a));
    case FormulaOp::Sin:
        // The angle operand b is in fixed degrees: a = 100 with b = 30 * 65536 gives 50.
        return a * std::sin(Radians(b));
    case FormulaOp::Cos:
        return a * std::cos(Radians(b));
    case FormulaOp::CosAtan2:
        // The two trigonometric functions compose directly in radians, so this ignores the
        // fixed-degree unit.
        return a * std::cos(std::atan2(c, b));
    case FormulaOp::SinAtan2:
        return a * std::sin(std::atan2(c, b));
    case FormulaOp::Sqrt:
        return a >= 0 ? std::sqrt(a) : 0;
    case FormulaOp::SumAngle:
        // Only b - c is scaled, so those two are plain degrees while a is already in fixed
        // degrees.
        return a + (b - c) * kAngleUnit;
    case FormulaOp::Ellipse: {
        if (b == 0) return 0;
        const double r = a / b;
        // Ellipse is c * sqrt(1 - (a/b)^2): a = 5, b = 10, c = 8 gives about 6.93. A zero b, or
        // |a| >= |b|, gives 0.
        return r * r < 1 ? c * std::sqrt(1 - r * r) : 0;
    }
    case FormulaOp::Tan:
        return a * std::tan(Radians(b));
    case FormulaOp::Value:
        return a;
    }
    return 0;
}

bool EvaluateFormulas(const std::vector<Formula>& formulas, const FormulaContext& context, std::vector<double>& results,
                      std::string* error) {
    // The count is checked before any evaluation, so an oversized list fails whole.
    if (formulas.size() > kMaxFormulas) {
        SetError(error, "more than " + std::to_string(kMaxFormulas) + " formulas");
        return false;
    }
    CEvaluator e(formulas, context);
    return e.Run(results, error);
}

// The syntax is an exact lower-case operation name followed by one to three whitespace-separated
// operands. "sum @0 #1 10" gives Sum(formula 0, adjust 1, 10). "val" alone or a fourth operand
// fails, and omitted operands keep Formula()'s defaults.
bool ParseFormula(const std::string& text, Formula& out) {
    static const std::map<std::string, FormulaOp> kOps = {
        {"val", FormulaOp::Value},       {"sum", FormulaOp::Sum},           {"prod", FormulaOp::Product},
        {"product", FormulaOp::Product}, {"mid", FormulaOp::Mid},           {"abs", FormulaOp::Abs},
        {"min", FormulaOp::Min},         {"max", FormulaOp::Max},           {"if", FormulaOp::If},
        {"mod", FormulaOp::Mod},         {"atan2", FormulaOp::Atan2},       {"sin", FormulaOp::Sin},
        {"cos", FormulaOp::Cos},         {"cosatan2", FormulaOp::CosAtan2}, {"sinatan2", FormulaOp::SinAtan2},
        {"sqrt", FormulaOp::Sqrt},       {"sumangle", FormulaOp::SumAngle}, {"ellipse", FormulaOp::Ellipse},
        {"tan", FormulaOp::Tan},
    };
    std::istringstream in(text);
    std::string name;
    if (!(in >> name)) return false;
    auto it = kOps.find(name);
    if (it == kOps.end()) return false;
    out = Formula();
    out.op = it->second;
    Operand* args[3] = {&out.a, &out.b, &out.c};
    std::string word;
    int n = 0;
    while (in >> word) {
        if (n == 3 || !ParseOperand(word, *args[n])) return false;
        ++n;
    }
    return n > 0;
}

bool PresetGeometry(int shapeType, ShapeGeometry& out) {
    const auto& table = Templates();
    auto it = table.find(shapeType);
    if (it == table.end()) return false;
    // Returns a copy of the shared parsed template, so callers may change it freely. Out is left
    // as it was when the type is unknown.
    out = it->second;
    return true;
}

// Types without a conversion row pass the file values through unchanged.
bool PresetAdjust(int shapeType, const std::vector<double>& fileAdjust, std::vector<double>& out) {
    const AdjustRow* row = nullptr;
    for (const AdjustRow& r : kAdjustMaps)
        if (r.type == shapeType) row = &r;
    if (!row) {
        out = fileAdjust;
        return true;
    }
    FormulaContext ctx;
    // An empty default field gives 0, since ParseNumber refuses it before writing v.
    for (const std::string& d : Split(row->defaults, ',')) {
        double v = 0;
        ParseNumber(d, v);
        ctx.adjust.push_back(v);
    }
    // File values replace defaults only at the positions the defaults cover: surplus file values
    // are dropped, and a non-finite value keeps its default.
    for (std::size_t i = 0; i < fileAdjust.size() && i < ctx.adjust.size(); ++i)
        if (std::isfinite(fileAdjust[i])) ctx.adjust[i] = fileAdjust[i];
    std::vector<Formula> formulas;
    for (const std::string& f : Split(row->formulas, ';')) {
        Formula formula;
        if (!ParseFormula(f, formula)) return false;
        formulas.push_back(formula);
    }
    std::vector<double> results;
    // On a formula failure out is left as it was, because it is cleared only after evaluation
    // succeeds.
    if (!EvaluateFormulas(formulas, ctx, results)) return false;
    out.clear();
    for (const std::string& o : Split(row->out, ',')) {
        double i = -1;
        // Each output entry names a formula result by index; an index past the results fails the
        // conversion.
        if (!ParseNumber(o, i) || i < 0 || i >= static_cast<double>(results.size())) return false;
        out.push_back(results[static_cast<std::size_t>(i)]);
    }
    return true;
}

// Only the arc type changes. Its geometry box is shrunk to the bounds of the drawn arc together
// with its centre, so the arc alone fills the shape.
void PresetView(int shapeType, const std::vector<double>& adjust, ShapeGeometry& geometry) {
    if (shapeType != kArcShapeType) return;
    auto value = [&](std::size_t i) {
        // A file value that is absent or non-finite falls back to the template default, then to 0.
        if (i < adjust.size() && std::isfinite(adjust[i])) return adjust[i];
        return i < geometry.adjustDefaults.size() ? geometry.adjustDefaults[i] : 0.0;
    };
    // The template's ellipse: centred at (0, 21600), radius 21600. The arc runs clockwise on the
    // page from the start angle to the end angle; equal angles are the whole ellipse.
    const double r = 21600, cy = 21600;
    const double start = std::fmod(value(0) / kAngleUnit, 360.0);
    double sweep = std::fmod(value(1) / kAngleUnit - start, 360.0);
    // A zero sweep, from equal angles or angles a whole turn apart, becomes 360, so the whole
    // ellipse is taken.
    if (sweep <= 0) sweep += 360;
    // The box starts at the centre (0, 21600). Start 0 and end 90 * 65536 then take (21600, 21600)
    // and (0, 43200), giving the box 0, 21600, 21600, 43200.
    double left = 0, right = 0, top = cy, bottom = cy;  // the centre
    auto take = [&](double degrees) {
        const double t = degrees * kPi / 180;
        left = std::min(left, r * std::cos(t));
        right = std::max(right, r * std::cos(t));
        top = std::min(top, cy + r * std::sin(t));
        bottom = std::max(bottom, cy + r * std::sin(t));
    };
    take(start);
    take(start + sweep);
    for (int k = 0; k < 4; ++k) {  // the ellipse's extremes the arc passes
        // along is how far past the start, in degrees, the extreme at 90 * k lies; the arc reaches
        // that extreme only when along is within the sweep.
        double along = std::fmod(90.0 * k - start, 360.0);
        if (along < 0) along += 360;
        if (along <= sweep) take(90.0 * k);
    }
    // A box that collapsed on either axis keeps the template's own box.
    if (!(right > left) || !(bottom > top)) return;
    geometry.geoLeft = left;
    geometry.geoTop = top;
    geometry.geoRight = right;
    geometry.geoBottom = bottom;
}

std::string PresetName(int shapeType) {
    const TemplateRow* row = FindTemplate(shapeType);
    // An unknown type gives an empty name.
    return row ? row->name : std::string();
}

// The first column is searched; 0 means the number has no pair.
int ShapeTypeOfAutoShape(int autoShapeType) {
    for (const auto& pair : kAutoShapeTypes)
        if (pair[0] == autoShapeType) return pair[1];
    return 0;
}

int AutoShapeOfShapeType(int shapeType) {
    if (shapeType == 202) return 1;  // a text box is a rectangle
    for (const auto& pair : kAutoShapeTypes)
        if (pair[1] == shapeType) return pair[0];
    return 0;
}

// The checks run in order: the counts and the box first, then guides, text rectangles and
// vertices. Any failure returns false with out partly filled, and the error names the first
// problem found.
bool FreeformGeometry(const FreeformData& data, ShapeGeometry& out, std::string* error) {
    out = ShapeGeometry();
    if (data.vertices.size() % 2 != 0 || data.vertices.size() / 2 > kMaxVertices ||
        data.segments.size() > kMaxSegments || data.guides.size() > kMaxFormulas) {
        SetError(error, "vertex, segment or guide count out of range");
        return false;
    }
    for (double v : {data.geoLeft, data.geoTop, data.geoRight, data.geoBottom})
        if (!std::isfinite(v) || std::fabs(v) > kMaxCoordinate) {
            SetError(error, "geometry box out of range");
            return false;
        }
    out.geoLeft = data.geoLeft;
    out.geoTop = data.geoTop;
    out.geoRight = data.geoRight;
    out.geoBottom = data.geoBottom;

    // A parameter not flagged as calculated is a raw 16-bit value read as signed, so 0xFFFF
    // becomes -1. A calculated one names guide n as 0x0400 + n, which must be among this shape's
    // own guides, an adjust property, or one of the box and style properties below. Any other
    // value fails.
    auto param = [&](std::uint16_t v, bool calculated, Operand& o) {
        if (!calculated) {
            o = Operand::Of(static_cast<std::int16_t>(v));
            return true;
        }
        if (v >= 0x0400 && v < 0x0400 + kMaxFormulas) {
            o = Operand{Operand::Formula, 0, v - 0x0400};
            return v - 0x0400u < data.guides.size();
        }
        if (v >= prop::kAdjustValue && v <= prop::kAdjust10Value) {
            o = Operand{Operand::Adjust, 0, v - prop::kAdjustValue};
            return true;
        }
        switch (v) {
        case prop::kGeoLeft:
            o = Operand{Operand::GeoLeft, 0, 0};
            return true;
        case prop::kGeoTop:
            o = Operand{Operand::GeoTop, 0, 0};
            return true;
        case prop::kGeoRight:
            o = Operand{Operand::GeoRight, 0, 0};
            return true;
        case prop::kGeoBottom:
            o = Operand{Operand::GeoBottom, 0, 0};
            return true;
        case prop::kLineStyleBooleanProperties:
            o = Operand{Operand::HasStroke, 0, 0};
            return true;
        case prop::kFillStyleBooleanProperties:
            o = Operand{Operand::HasFill, 0, 0};
            return true;
        case prop::kPixelLineWidth:
            o = Operand{Operand::LineWidth, 0, 0};
            return true;
        default:
            return false;
        }
    };
    // Without guides of its own the shape takes the preset formulas and adjust defaults, and
    // guideCount then lets vertices name those formulas.
    if (data.guides.empty()) {
        out.formulas = data.presetFormulas;
        out.adjustDefaults = data.presetAdjust;
    }
    const std::size_t guideCount = data.guides.empty() ? out.formulas.size() : data.guides.size();
    for (const FreeformData::Guide& g : data.guides) {
        Formula f;
        // The low 13 bits are the operation, and bits 13, 14 and 15 flag p1, p2 and p3 as
        // calculated. The number is cast straight to FormulaOp, and values past Tan are refused.
        const unsigned op = g.opAndFlags & 0x1FFF;
        if (op > static_cast<unsigned>(FormulaOp::Tan)) {
            SetError(error, "unknown guide operation " + std::to_string(op));
            return false;
        }
        f.op = static_cast<FormulaOp>(op);
        if (!param(g.p1, (g.opAndFlags & 0x2000) != 0, f.a) || !param(g.p2, (g.opAndFlags & 0x4000) != 0, f.b) ||
            !param(g.p3, (g.opAndFlags & 0x8000) != 0, f.c)) {
            SetError(error, "a guide refers to a value the shape does not have");
            return false;
        }
        out.formulas.push_back(f);
    }

    // A coordinate of the geometry's space, or 0x80000000 | n for guide n.
    auto coordinate = [&](std::int32_t v, Operand& o) {
        // Only values whose top 16 bits are exactly 0x8000 name a guide: 0x80000003 is guide 3.
        // Any other value, including a negative such as -5, is a literal coordinate.
        if ((static_cast<std::uint32_t>(v) & 0xFFFF0000u) != 0x80000000u) {
            o = Operand::Of(v);
            return true;
        }
        const std::uint32_t guide = static_cast<std::uint32_t>(v) & 0xFFFF;
        o = Operand{Operand::Formula, 0, static_cast<int>(guide)};
        return guide < guideCount;
    };
    // The text rectangles; one that names a guide the shape lacks is left out (the text then
    // takes the box), the outline is drawn all the same.
    for (std::size_t i = 0; i + 3 < data.textRects.size(); i += 4) {
        GeometryRect r;
        if (coordinate(data.textRects[i], r.left) && coordinate(data.textRects[i + 1], r.top) &&
            coordinate(data.textRects[i + 2], r.right) && coordinate(data.textRects[i + 3], r.bottom))
            out.textRects.push_back(r);
    }

    const std::size_t points = data.vertices.size() / 2;
    std::size_t next = 0;
    auto take = [&](GeometryCommand& c, std::size_t count) {
        // Vertices are consumed in order through the shared next index. Comparing with points -
        // next avoids overflow, because next never exceeds points.
        if (count > points - next) return false;
        for (std::size_t k = 0; k < count; ++k, ++next)
            for (int axis = 0; axis < 2; ++axis) {
                Operand o;
                if (!coordinate(data.vertices[next * 2 + axis], o)) return false;
                c.args.push_back(o);
            }
        return true;
    };
    auto add = [&](GeometryCommand::Kind kind, std::size_t count) {
        GeometryCommand c;
        c.kind = kind;
        if (!take(c, count)) return false;
        out.commands.push_back(std::move(c));
        return true;
    };

    if (data.segments.empty()) {
        // Without segment information the vertices are one line from the first to the last.
        if (points == 0) return true;
        // With a single vertex the LineTo takes zero vertices and becomes a command without
        // arguments.
        bool ok = add(GeometryCommand::MoveTo, 1) && add(GeometryCommand::LineTo, points - 1);
        out.commands.push_back(GeometryCommand{GeometryCommand::End, {}});
        if (!ok) SetError(error, "a vertex refers to a guide the shape does not have");
        return ok;
    }
    for (std::uint16_t seg : data.segments) {
        // The top 3 bits are the segment type and the low 13 bits the count. A count of 0 still
        // takes one step. Curves take three vertices each, so 0x2002 is two curves: six vertices,
        // twelve arguments.
        const unsigned type = seg >> 13;
        std::size_t count = seg & 0x1FFF;
        bool ok = true;
        switch (type) {
        case 0:  // lines
            ok = add(GeometryCommand::LineTo, std::max<std::size_t>(count, 1));
            break;
        case 1:  // curves
            ok = add(GeometryCommand::CurveTo, std::max<std::size_t>(count, 1) * 3);
            break;
        case 2:
            ok = add(GeometryCommand::MoveTo, 1);
            break;
        case 3:
            out.commands.push_back(GeometryCommand{GeometryCommand::Close, {}});
            break;
        case 4:
            out.commands.push_back(GeometryCommand{GeometryCommand::End, {}});
            break;
        // The escape code is bits 8 to 12 and the vertex count the low 8 bits. 0xA304 gives type
        // 5, code 3 (ArcTo) and 4 vertices.
        case 5: {  // escapes: code and the vertices they take
            const unsigned code = (seg >> 8) & 0x1F;
            count = seg & 0xFF;
            static const GeometryCommand::Kind kEscapes[] = {
                GeometryCommand::End,          GeometryCommand::AngleEllipseTo,
                GeometryCommand::AngleEllipse, GeometryCommand::ArcTo,
                GeometryCommand::Arc,          GeometryCommand::ClockwiseArcTo,
                GeometryCommand::ClockwiseArc, GeometryCommand::QuadrantX,
                GeometryCommand::QuadrantY,    GeometryCommand::QuadBezier,
                GeometryCommand::NoFill,       GeometryCommand::NoStroke};
            if (code >= 1 && code <= 9)
                ok = add(kEscapes[code], count);
            else if (code == 10 || code == 11)
                out.commands.push_back(GeometryCommand{kEscapes[code], {}});
            else
                ok = count <= points - next && (next += count, true);  // drawing hints without geometry
            break;
        }
        // Types 6 and 7 add nothing and take no vertices.
        default:  // client escapes carry no geometry
            break;
        }
        if (!ok) {
            SetError(error, "a segment runs past the vertices");
            return false;
        }
    }
    return true;
}

bool EvaluateGeometry(const ShapeGeometry& g, const std::vector<double>& adjust, double width, double height,
                      double lineWidth, Outline& out, std::string* error) {
    out = Outline();
    FormulaContext ctx;
    // Defaults first, then at most ten file values over them, with non-finite ones keeping the
    // default. The list is padded to ten so #0 to #9 always resolve. Defaults {5400} with adjust
    // {NaN, 3000} give {5400, 3000, 0, ...}.
    ctx.adjust = g.adjustDefaults;
    for (std::size_t i = 0; i < adjust.size() && i < 10; ++i) {
        if (i >= ctx.adjust.size()) ctx.adjust.resize(i + 1, 0);
        if (std::isfinite(adjust[i])) ctx.adjust[i] = adjust[i];
    }
    ctx.adjust.resize(std::max<std::size_t>(ctx.adjust.size(), 10), 0);
    ctx.geoLeft = g.geoLeft;
    ctx.geoTop = g.geoTop;
    ctx.geoRight = g.geoRight;
    ctx.geoBottom = g.geoBottom;
    // A zero or negative size becomes 1, so formulas that use the pixel size see a positive value.
    ctx.pixelWidth = width > 0 ? width : 1;
    ctx.pixelHeight = height > 0 ? height : 1;
    ctx.lineWidth = lineWidth;
    std::vector<double> f;
    if (!EvaluateFormulas(g.formulas, ctx, f, error)) return false;
    // This second evaluator serves only non-formula operands through Value; formula operands are
    // read from f, which is already computed.
    CEvaluator values(g.formulas, ctx);
    bool bad = false;
    // V never fails outright. It returns 0 or the value and sets bad, and the loop stops after the
    // command in which that happened.
    auto V = [&](const Operand& o, double bound = kMaxCoordinate) {
        double v = 0;
        if (o.kind == Operand::Formula) {
            if (o.index < 0 || o.index >= static_cast<int>(f.size()))
                bad = true;
            else
                v = f[static_cast<std::size_t>(o.index)];
        } else if (!values.Value(o, 0, v)) {
            bad = true;
        }
        if (!std::isfinite(v) || std::fabs(v) > bound) bad = true;
        return v;
    };
    // Angles are degrees * 65536: a few turns lie beyond the bound of coordinates.
    auto Angle = [&](const Operand& o) { return V(o, kMaxAngle); };

    CPathWriter w(g, width, height, out);
    for (const GeometryCommand& c : g.commands) {
        const std::size_t n = c.args.size();
        const auto& a = c.args;
        switch (c.kind) {
        case GeometryCommand::MoveTo:
            // The first pair moves and each later pair draws a line. An odd trailing argument is
            // ignored here and in the other loops.
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                if (i == 0)
                    w.MoveTo(V(a[i]), V(a[i + 1]));
                else
                    w.LineTo(V(a[i]), V(a[i + 1]));
            }
            break;
        case GeometryCommand::RelMoveTo:
            // The offsets are added to the pen in geometry units.
            if (n >= 2) w.MoveTo(w.X() + V(a[0]), w.Y() + V(a[1]));
            break;
        case GeometryCommand::LineTo:
            for (std::size_t i = 0; i + 1 < n; i += 2) w.LineTo(V(a[i]), V(a[i + 1]));
            break;
        case GeometryCommand::RelLineTo:
            for (std::size_t i = 0; i + 1 < n; i += 2) w.LineTo(w.X() + V(a[i]), w.Y() + V(a[i + 1]));
            break;
        case GeometryCommand::CurveTo:
            for (std::size_t i = 0; i + 5 < n; i += 6)
                w.CurveTo(V(a[i]), V(a[i + 1]), V(a[i + 2]), V(a[i + 3]), V(a[i + 4]), V(a[i + 5]));
            break;
        case GeometryCommand::RelCurveTo:
            // All three points are relative to the pen before the curve, not to the previous
            // control point.
            for (std::size_t i = 0; i + 5 < n; i += 6) {
                const double x = w.X(), y = w.Y();
                w.CurveTo(x + V(a[i]), y + V(a[i + 1]), x + V(a[i + 2]), y + V(a[i + 3]), x + V(a[i + 4]),
                          y + V(a[i + 5]));
            }
            break;
        case GeometryCommand::QuadBezier:
            for (std::size_t i = 0; i + 3 < n; i += 4) {
                // Degree elevation puts both cubic controls two thirds of the way toward the
                // quadratic control: (0, 0), control (30, 30), end (60, 0) gives controls (20, 20)
                // and (40, 20).
                const double x0 = w.X(), y0 = w.Y(), cx = V(a[i]), cy = V(a[i + 1]), x = V(a[i + 2]), y = V(a[i + 3]);
                w.CurveTo(x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                          y + 2.0 / 3 * (cy - y), x, y);
            }
            break;
        case GeometryCommand::QuadrantX:
        case GeometryCommand::QuadrantY: {
            bool alongX = c.kind == GeometryCommand::QuadrantX;
            // Each pair draws a quarter ellipse from the pen whose first tangent is horizontal for
            // QuadrantX, vertical for QuadrantY, alternating with each pair. QuadrantX from (0, 0)
            // to (10, 10) gets controls (5.52, 0) and (10, 4.48).
            const double k = 0.5522847498;
            for (std::size_t i = 0; i + 1 < n; i += 2) {
                const double x0 = w.X(), y0 = w.Y(), x1 = V(a[i]), y1 = V(a[i + 1]);
                if (alongX)
                    w.CurveTo(x0 + k * (x1 - x0), y0, x1, y1 - k * (y1 - y0), x1, y1);
                else
                    w.CurveTo(x0, y0 + k * (y1 - y0), x1 - k * (x1 - x0), y1, x1, y1);
                alongX = !alongX;
            }
            break;
        }
        case GeometryCommand::ArcTo:
        case GeometryCommand::Arc:
        case GeometryCommand::ClockwiseArcTo:
        case GeometryCommand::ClockwiseArc:
            // Each group of eight is a bounding box, then a start point and an end point; both
            // points are projected onto the ellipse as rays from the centre.
            for (std::size_t i = 0; i + 7 < n; i += 8) {
                const double l = V(a[i]), t = V(a[i + 1]), r = V(a[i + 2]), b = V(a[i + 3]);
                const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::fabs(r - l) / 2, ry = std::fabs(b - t) / 2;
                const double t0 = RayAngle(cx, cy, rx, ry, V(a[i + 4]), V(a[i + 5]));
                double t1 = RayAngle(cx, cy, rx, ry, V(a[i + 6]), V(a[i + 7]));
                const bool clockwise =
                    c.kind == GeometryCommand::ClockwiseArcTo || c.kind == GeometryCommand::ClockwiseArc;
                // With y down, a rising parameter turns clockwise on the page. Equal start and end
                // points therefore give a whole turn either way, and points pi/2 apart give a
                // quarter turn clockwise or three quarters counter-clockwise.
                if (clockwise) {
                    while (t1 <= t0 + 1e-12) t1 += 2 * kPi;
                } else {
                    while (t1 >= t0 - 1e-12) t1 -= 2 * kPi;
                }
                // Only the first group of Arc and ClockwiseArc moves. Later groups, and the "To"
                // kinds, join their start to the pen with a line.
                const bool move = c.kind == GeometryCommand::Arc || c.kind == GeometryCommand::ClockwiseArc;
                w.ArcPart(cx, cy, rx, ry, t0, t1, move && i == 0);
            }
            break;
        case GeometryCommand::AngleEllipseTo:
        case GeometryCommand::AngleEllipse:
            for (std::size_t i = 0; i + 5 < n; i += 6) {
                const double cx = V(a[i]), cy = V(a[i + 1]), rx = V(a[i + 2]), ry = V(a[i + 3]);
                // Angles count counter-clockwise on the page, so y flips.
                const double t0 = -Radians(Angle(a[i + 4])), sweep = -Radians(Angle(a[i + 5]));
                // The sweep is clamped to one turn either way. Start 0 and sweep 90 * 65536 run
                // from (cx + rx, cy) to (cx, cy - ry), upward on the page.
                w.ArcPart(cx, cy, rx, ry, t0, t0 + std::clamp(sweep, -2 * kPi, 2 * kPi),
                          c.kind == GeometryCommand::AngleEllipse && i == 0);
            }
            break;
        case GeometryCommand::Close:
            w.Close();
            break;
        case GeometryCommand::End:
            w.End();
            break;
        case GeometryCommand::NoFill:
            w.NoFill();
            break;
        case GeometryCommand::NoStroke:
            w.NoStroke();
            break;
        }
        // The first out-of-range value stops all further commands.
        if (bad) break;
    }
    if (bad) {
        SetError(error, "a coordinate is out of range");
        out = Outline();
        return false;
    }
    // The template-wide flags apply to every path, after any per-path NoFill or NoStroke.
    if (!g.filled)
        for (OutlinePath& p : out.paths) p.filled = false;
    if (!g.stroked)
        for (OutlinePath& p : out.paths) p.stroked = false;
    std::size_t filledIndex = 0;
    for (OutlinePath& p : out.paths)
        if (p.filled && !g.shades.empty()) p.shade = g.shades[std::min(filledIndex++, g.shades.size() - 1)];
    // This is the same mapping CPathWriter applies to outline points.
    const double sx = g.geoRight != g.geoLeft ? width / (g.geoRight - g.geoLeft) : 0;
    const double sy = g.geoBottom != g.geoTop ? height / (g.geoBottom - g.geoTop) : 0;
    // Text rectangles and sites are evaluated after the outline, so a bad value here still makes
    // the call return false but leaves the outline in out.
    for (const GeometryRect& r : g.textRects)
        out.textRects.push_back({(V(r.left) - g.geoLeft) * sx, (V(r.top) - g.geoTop) * sy,
                                 (V(r.right) - g.geoLeft) * sx, (V(r.bottom) - g.geoTop) * sy});
    for (const auto& s : g.connectionSites)
        out.connectionSites.push_back({(V(s.first) - g.geoLeft) * sx, (V(s.second) - g.geoTop) * sy});
    return !bad;
}

std::vector<double> RawAdjustValues(const std::vector<double>& fractions) {
    std::vector<double> raw;
    raw.reserve(fractions.size());
    // A fraction becomes a rounded value on the 21600 scale: 0.25 gives 5400. A non-finite
    // fraction stays NaN, so later steps keep the default at that position.
    for (double a : fractions) raw.push_back(std::isfinite(a) ? std::round(a * 21600) : NAN);
    return raw;
}

namespace {

// A text rectangle worth laying text in: finite, of some width and height.
bool UsableBox(const Outline::Box& b) {
    // The comparisons also reject an empty or inverted rectangle, where right <= left or bottom <=
    // top.
    return std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom) &&
           b.right > b.left && b.bottom > b.top;
}

}  // namespace

bool FreeformTextRect(const FreeformData& data, const std::vector<double>& fileAdjust, double width, double height,
                      Outline::Box& out) {
    out = Outline::Box();
    // At least one full group of four text rectangle entries must be present.
    if (data.textRects.size() < 4) return false;
    ShapeGeometry geometry;
    Outline outline;
    if (!FreeformGeometry(data, geometry) || geometry.textRects.empty()) return false;
    // Only the first rectangle is wanted: the outline itself need not be evaluated.
    geometry.commands.clear();
    // Only the first rectangle is evaluated. Its guides are still computed in full, because
    // EvaluateGeometry evaluates every formula first.
    geometry.textRects.resize(1);
    if (!EvaluateGeometry(geometry, fileAdjust, width, height, 0.75, outline) || outline.textRects.empty() ||
        !UsableBox(outline.textRects.front()))
        return false;
    out = outline.textRects.front();
    return true;
}

bool PresetTextRect(int shapeType, const std::vector<double>& fileAdjust, double width, double height,
                    Outline::Box& out) {
    // Text layout asks for a shape's rectangle whenever it checks the shape's text; the answers
    // of the last shapes asked are kept.
    struct Entry {
        int type;
        std::vector<double> adjust;
        double width, height;
        bool found;
        Outline::Box box;
    };
    constexpr std::size_t kKept = 64;
    // Each thread keeps its own cache of up to kKept entries. A hit needs an equal type, size and
    // adjust list; a list holding NaN never compares equal, so such calls are always recomputed.
    thread_local std::vector<Entry> kept;
    for (const Entry& e : kept)
        if (e.type == shapeType && e.width == width && e.height == height && e.adjust == fileAdjust) {
            out = e.box;
            return e.found;
        }
    ShapeGeometry geometry;
    std::vector<double> adjust;
    Outline outline;
    Entry e{shapeType, fileAdjust, width, height, false, {}};
    // The template must have a text rectangle, the adjust conversion must succeed and the geometry
    // must evaluate. Any failure is cached too, as not found with an empty box.
    if (PresetGeometry(shapeType, geometry) && !geometry.textRects.empty() &&
        PresetAdjust(shapeType, fileAdjust, adjust) &&
        EvaluateGeometry(geometry, adjust, width, height, 0.75, outline) && !outline.textRects.empty()) {
        e.box = outline.textRects.front();
        e.found = UsableBox(e.box);
    }
    // When full, the entry inserted first is dropped before the new one is added.
    if (kept.size() >= kKept) kept.erase(kept.begin());
    kept.push_back(e);
    out = e.box;
    return e.found;
}

}  // namespace render
