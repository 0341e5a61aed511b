// The debug dump of the presentation model.

#include <cstdio>
#include <ostream>

#include "base/encodings/TextEncoding.h"
#include "libpptparser/PptStrings.h"
#include "libpptparser/Presentation.h"

namespace libpptparser {

namespace {

template <class... Args>
std::string Format(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(&text[0], text.size() + 1, format, args...);
    return text;
}

}  // namespace

CPresentationXmlVisitor::CPresentationXmlVisitor(std::ostream& file, uint8_t depth, TextForm form)
    : m_file(file), m_depth(depth), m_form(form) {}

CPresentationXmlVisitor::~CPresentationXmlVisitor() = default;

CPresentationXmlVisitor CPresentationXmlVisitor::Child() const {
    return CPresentationXmlVisitor(m_file, static_cast<uint8_t>(m_depth + 1), m_form);
}

std::string CPresentationXmlVisitor::Text(const std::wstring& text) const {
    if (m_form == TextForm::kAnsiSafe) return MakeXmlSafe(WideToAnsi(text, 0));
    std::wstring escaped;
    for (wchar_t c : text) {
        switch (c) {
        case L'&':
            escaped += L"&amp;";
            break;
        case L'<':
            escaped += L"&lt;";
            break;
        case L'>':
            escaped += L"&gt;";
            break;
        case L'"':
            escaped += L"&quot;";
            break;
        case L'\t':
            escaped += L"&#9;";
            break;
        case L'\n':
            escaped += L"&#10;";
            break;
        case L'\r':
            escaped += L"&#13;";
            break;
        default:
            // XML has no form at all for the other control characters.
            escaped += c < 0x20 || c == 0xFFFE || c == 0xFFFF ? L'?' : c;
        }
    }
    return base::encodings::Utf8FromWide(escaped);
}

void CPresentationXmlVisitor::Line(uint8_t depth, const std::string& text) {
    for (uint8_t i = 0; i < depth; ++i) m_file << "  ";
    m_file << text;
}

void CPresentationXmlVisitor::VisitPresentation(CPresentation& presentation) {
    Line(m_depth, "<Presentation>\n");
    CPresentationXmlVisitor child = Child();
    if (const auto slides = presentation.GetSlides()) slides->Accept(child);
    Line(m_depth, "</Presentation>\n");
}

void CPresentationXmlVisitor::VisitSlides(CSlidesCollection& slides) {
    Line(m_depth, "<Slides>\n");
    CPresentationXmlVisitor child = Child();
    for (size_t i = 0; i < slides.GetCount(); ++i) slides.GetItem(i)->Accept(child);
    Line(m_depth, "</Slides>\n");
}

void CPresentationXmlVisitor::VisitSlide(CSlide& slide) {
    Line(m_depth, Format("<Slide index=\"%d\">\n", static_cast<int>(slide.GetIndex())));
    CPresentationXmlVisitor child = Child();
    if (const auto shapes = slide.GetShapes()) shapes->Accept(child);
    if (const auto animations = slide.GetAnimations()) animations->Accept(child);
    Line(m_depth, "</Slide>\n");
}

void CPresentationXmlVisitor::VisitShapes(CShapesCollection& shapes) {
    Line(m_depth, "<Shapes>\n");
    CPresentationXmlVisitor child = Child();
    for (size_t i = 0; i < shapes.GetCount(); ++i) shapes.GetItem(i)->Accept(child);
    Line(m_depth, "</Shapes>\n");
}

void CPresentationXmlVisitor::VisitShape(CShape& shape) {
    Line(m_depth, Format("<Shape index=\"%d\" rotation=\"%.3f\" fontRotation=\"%d\" left=\"%.3f\" top=\"%.3f\" "
                         "right=\"%.3f\" bottom=\"%.3f\">\n",
                         static_cast<int>(shape.GetIndex()), shape.GetRotation(), shape.GetFontRotation(),
                         shape.GetLeft(), shape.GetTop(), shape.GetRight(), shape.GetBottom()));
    for (size_t i = 0; i < shape.GetAdjustmentCount(); ++i)
        Line(static_cast<uint8_t>(m_depth + 1), Format("<Adjustment value=\"%f\"/>\n", shape.GetAdjustment(i)));
    if (const auto text = shape.GetTextFrame()) {
        CPresentationXmlVisitor child = Child();
        text->Accept(child);
    }
    Line(m_depth, "</Shape>\n");
}

void CPresentationXmlVisitor::VisitTextFrame(CTextFrame& textFrame) {
    Line(m_depth, "<TextFrame text=\"" + Text(textFrame.GetText()) + "\">\n");
    Line(m_depth, "</TextFrame>\n");
}

void CPresentationXmlVisitor::VisitAnimations(CAnimationsCollection& animations) {
    Line(m_depth, "<Animations>\n");
    CPresentationXmlVisitor child = Child();
    for (size_t i = 0; i < animations.GetCount(); ++i) animations.GetItem(i)->Accept(child);
    Line(m_depth, "</Animations>\n");
}

void CPresentationXmlVisitor::VisitAnimation(CAnimation& animation) {
    Line(m_depth, Format("<Animation refMode=\"%d\">\n", static_cast<int>(animation.GetRefMode())));
    if (const auto sound = animation.GetSound()) {
        // The name is made safe like the text: a quote in it would break the line.
        // The UTF-8 form quotes every value, as XML wants.
        const char* format = m_form == TextForm::kUtf8 ? "<Sound id=\"%d\" filename=\"%s\" size=\"%d\"/>\n"
                                                       : "<Sound id=%d filename=\"%s\" size=%d/>\n";
        Line(static_cast<uint8_t>(m_depth + 1),
             Format(format, sound->GetId(), Text(sound->GetName()).c_str(), static_cast<int>(sound->GetData().size())));
    }
    Line(m_depth, "</Animation>\n");
}

}  // namespace libpptparser
