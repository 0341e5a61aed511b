// The element and attribute writers of the movie document, and its saving.

#include "genswf/movie/Movie.h"

#include "base/encodings/TextEncoding.h"
#include "base/files/AtomicFile.h"
#include "base/files/Paths.h"
#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>

namespace genswf {

// --- Nodes -----------------------------------------------------------------------------------

XmlElementPtr CMovie::CreateElement(const XmlNodePtr& parent, const std::wstring& name) {
    // The parent must exist; the new element is made by this movie's document and appended as the
    // parent's last child.
    if (!parent) throw CBaseException(3, LocatedMessage(L"No parent for XML element " + name, __FILE__, __LINE__));
    XmlElementPtr element = m_document->createElement(name);
    parent->appendChild(element);
    return element;
}

XmlElementPtr CMovie::InsertElementFirst(const XmlNodePtr& parent, const std::wstring& name) {
    if (!parent) throw CBaseException(3, L"Cannot insert XML node first");
    XmlElementPtr element = m_document->createElement(name);
    // firstChild rather than the child list's length: inserting stays constant-time however
    // many children the parent already has.
    if (XmlNodePtr first = parent->firstChild())
        parent->insertBefore(element, first);
    else
        parent->appendChild(element);
    return element;
}

void CMovie::AppendCDataSection(const XmlElementPtr& element, const std::wstring& text) {
    if (!element) throw CBaseException(3, LocatedMessage(L"No element for CDATA section", __FILE__, __LINE__));
    // The CDATA node is made by this movie's document and goes after the element's existing
    // children.
    element->appendChild(m_document->createCDATASection(text));
}

// --- Attributes ------------------------------------------------------------------------------

namespace {

// The compiler reads lengths of at most 2^29 twips, and the SWF format's rectangles and moves hold
// signed 31-bit numbers: held to 2^28, a position and a size still fit when the compiler adds
// them into a shape's bounds or an oval's far side.
constexpr int kMaxLengthTwips = 1 << 28;
// A text field's font height is an unsigned 16-bit number of twips.
constexpr int kMaxFontSizeTwips = 65535;

}  // namespace

std::wstring LengthAttributeText(const std::wstring& name, float value) {
    // A shape placed far off the slide by a damaged file must not cost the whole movie.
    const int twips = FloatToTwipsValue(value);
    // Font sizes are held to 0 through 65535 twips and every other name to plus or minus 2^28: a
    // width of 300000000 twips is written as "268435456tw", a font size of 70000 as "65535tw" and
    // a negative font size as "0tw".
    const int held = name == L"fontSize" ? std::clamp(twips, 0, kMaxFontSizeTwips)
                                         : std::clamp(twips, -kMaxLengthTwips, kMaxLengthTwips);
    // A value already in range keeps the text FloatToTwips gives it; only a clamped value is
    // written as an integer with a "tw" suffix.
    return held == twips ? FloatToTwips(value) : IntToWString(held) + L"tw";
}

XmlAttributePtr CMovie::CreateStringAttribute(const std::wstring& name, const std::wstring& value) {
    // A DOM error becomes a CBaseException with code 3 that quotes both the name and the value.
    try {
        XmlAttributePtr attribute = m_document->createAttribute(name);
        attribute->setValue(value);
        return attribute;
    } catch (const xmldom::XmlDomError&) {
        throw CBaseException(
            3, LocatedMessage(L"CreateStringAttribute failed: attrName=\"" + name + L"\"\nattrValue=\"" + value + L"\"",
                              __FILE__, __LINE__));
    }
}

XmlAttributePtr CMovie::CreateAttribute(const std::wstring& name, const std::wstring& value) {
    return CreateStringAttribute(name, value);
}

XmlAttributePtr CMovie::CreateIntAttribute(const std::wstring& name, int value) {
    return CreateStringAttribute(name, IntToWString(value));
}

XmlAttributePtr CMovie::CreateUIntAttribute(const std::wstring& name, unsigned value) {
    return CreateStringAttribute(name, UIntToWString(value));
}

XmlAttributePtr CMovie::CreateFloatAttribute(const std::wstring& name, float value) {
    // Float attributes go through the same clamping as AddRect, and the name decides which limit
    // applies.
    return CreateStringAttribute(name, LengthAttributeText(name, value));
}

XmlAttributePtr CMovie::CreateColorAttribute(COLORREF color) {
    return CreateStringAttribute(L"color", ColorToWString(color));
}

XmlAttributePtr CMovie::CreateAlphaAttribute(int alpha) {
    // Clamped: masking would turn 256 into fully transparent.
    return CreateIntAttribute(L"alpha", std::clamp(alpha, 0, 255));
}

void CMovie::SetAttribute(const XmlElementPtr& element, const XmlAttributePtr& attribute) {
    GetElementAttributes(element)->setNamedItem(attribute);
}

void CMovie::SetElementAttribute(const XmlElementPtr& element, const std::wstring& name, const std::wstring& value) {
    // A null element is reported with the attribute's name, and DOM failures are rethrown with
    // code 3, as in CreateStringAttribute.
    if (!element) throw CBaseException(3, LocatedMessage(L"No element for attribute " + name, __FILE__, __LINE__));
    try {
        element->setAttribute(name, value);
    } catch (const xmldom::XmlDomError&) {
        throw CBaseException(
            3, LocatedMessage(L"CreateStringAttribute failed: attrName=\"" + name + L"\"\nattrValue=\"" + value + L"\"",
                              __FILE__, __LINE__));
    }
}

// --- Element writers -------------------------------------------------------------------------

XmlElementPtr CMovie::CreateWithId(const XmlNodePtr& parent, const wchar_t* name, const std::wstring& id) {
    XmlElementPtr element = CreateElement(parent, name);
    // Each element written through here gets its id before any other attribute.
    SetElementAttribute(element, L"id", id);
    return element;
}

void CMovie::AddRect(const XmlElementPtr& element, float x, float y, float width, float height) {
    // The four values are clamped one by one, each under its own name, so none of them falls under
    // the font-size limit.
    SetElementAttribute(element, L"x", LengthAttributeText(L"x", x));
    SetElementAttribute(element, L"y", LengthAttributeText(L"y", y));
    SetElementAttribute(element, L"width", LengthAttributeText(L"width", width));
    SetElementAttribute(element, L"height", LengthAttributeText(L"height", height));
}

void CMovie::WriteMovieAttributes(unsigned width, unsigned height, unsigned frameRate, COLORREF bgColor,
                                  bool saveObjectsFirst) {
    SetElementAttribute(m_root, L"width", UIntToWString(width));
    SetElementAttribute(m_root, L"height", UIntToWString(height));
    SetElementAttribute(m_root, L"frameRate", UIntToWString(frameRate));
    // Every description is marked compressed; saveObjectsFirst is written only when false, so a
    // true value leaves no attribute.
    SetElementAttribute(m_root, L"compressed", L"1");
    SetElementAttribute(m_root, L"bgColor", ColorToWString(bgColor));
    if (!saveObjectsFirst) SetElementAttribute(m_root, L"saveObjectsFirst", L"0");
}

XmlElementPtr CMovie::WriteStyles(const XmlNodePtr& parent) { return CreateElement(parent, L"styles"); }
XmlElementPtr CMovie::WriteObjects(const XmlNodePtr& parent) { return CreateElement(parent, L"objects"); }
XmlElementPtr CMovie::WriteLayers(const XmlNodePtr& parent) { return CreateElement(parent, L"layers"); }
XmlElementPtr CMovie::WriteLayer(const XmlNodePtr& parent) { return CreateElement(parent, L"layer"); }
XmlElementPtr CMovie::InsertLayerFirst(const XmlNodePtr& parent) { return InsertElementFirst(parent, L"layer"); }

XmlElementPtr CMovie::WriteFrame(const XmlNodePtr& parent, int index) {
    // The index is written as given; CFrameList::Write passes frameOffset plus the frame only
    // after checking that the sum fits an int.
    XmlElementPtr element = CreateElement(parent, L"frame");
    SetElementAttribute(element, L"index", IntToWString(index));
    return element;
}

XmlElementPtr CMovie::WriteSprite(const XmlNodePtr& parent, const std::wstring& id) {
    return CreateWithId(parent, L"sprite", id);
}

XmlElementPtr CMovie::WriteShape(const XmlNodePtr& parent, const std::wstring& id) {
    return CreateWithId(parent, L"shape", id);
}

XmlElementPtr CMovie::WriteRectangle(const XmlNodePtr& parent, const std::wstring& id, float x, float y, float width,
                                     float height) {
    XmlElementPtr element = CreateWithId(parent, L"rectangle", id);
    AddRect(element, x, y, width, height);
    return element;
}

XmlElementPtr CMovie::WriteOval(const XmlNodePtr& parent, const std::wstring& id, float x, float y, float width,
                                float height) {
    XmlElementPtr element = CreateWithId(parent, L"oval", id);
    AddRect(element, x, y, width, height);
    return element;
}

XmlElementPtr CMovie::WriteSolidFillStyle(const XmlNodePtr& parent, const std::wstring& id, COLORREF color, int alpha) {
    XmlElementPtr element = CreateWithId(parent, L"solidFillStyle", id);
    SetElementAttribute(element, L"color", ColorToWString(color));
    // Alpha is clamped to 0 through 255 and left out when that gives 255: 300 and 255 write
    // nothing, while -5 writes "0".
    if (std::clamp(alpha, 0, 255) != 255)
        SetElementAttribute(element, L"alpha", IntToWString(std::clamp(alpha, 0, 255)));
    return element;
}

XmlElementPtr CMovie::WriteImage(const XmlNodePtr& parent, const std::wstring& id, const std::wstring& src, float x,
                                 float y, float width, float height, int jpegQuality) {
    // Images go in as the first child, ahead of anything already under the parent, while the other
    // writers append.
    XmlElementPtr element = InsertElementFirst(parent, L"image");
    SetElementAttribute(element, L"id", id);
    SetElementAttribute(element, L"src", src);
    AddRect(element, x, y, width, height);
    // A quality of 0 leaves the attribute out.
    if (jpegQuality != 0) SetElementAttribute(element, L"jpegQuality", IntToWString(jpegQuality));
    return element;
}

XmlElementPtr CMovie::WriteFont(const XmlNodePtr& parent, const std::wstring& id, const std::wstring& src) {
    XmlElementPtr element = CreateWithId(parent, L"font", id);
    SetElementAttribute(element, L"src", src);
    return element;
}

XmlElementPtr CMovie::WriteHtmlText(const XmlNodePtr& parent, const std::wstring& id, float x, float y, float width,
                                    float height) {
    XmlElementPtr element = CreateWithId(parent, L"htmlText", id);
    AddRect(element, x, y, width, height);
    return element;
}

XmlElementPtr CMovie::WriteSound(const XmlNodePtr& parent, const std::wstring& id, const std::wstring& src) {
    XmlElementPtr element = CreateWithId(parent, L"sound", id);
    SetElementAttribute(element, L"src", src);
    return element;
}

XmlElementPtr CMovie::WriteButton(const XmlNodePtr& parent, const std::wstring& id, const std::wstring& type,
                                  const std::wstring& up, const std::wstring& over, const std::wstring& down,
                                  const std::wstring& hit) {
    XmlElementPtr element = CreateWithId(parent, L"button", id);
    // All four state attributes are written even when their values are empty.
    SetElementAttribute(element, L"type", type);
    SetElementAttribute(element, L"up", up);
    SetElementAttribute(element, L"over", over);
    SetElementAttribute(element, L"down", down);
    SetElementAttribute(element, L"hit", hit);
    return element;
}

XmlElementPtr CMovie::WriteShow(const XmlNodePtr& parent, const std::wstring& id, const std::wstring& objectId) {
    XmlElementPtr element = CreateWithId(parent, L"show", id);
    SetElementAttribute(element, L"objectId", objectId);
    return element;
}

XmlElementPtr CMovie::WriteReplace(const XmlNodePtr& parent, const std::wstring& showId, const std::wstring& objectId) {
    XmlElementPtr element = CreateElement(parent, L"replace");
    SetElementAttribute(element, L"showId", showId);
    SetElementAttribute(element, L"objectId", objectId);
    return element;
}

XmlElementPtr CMovie::WriteModify(const XmlNodePtr& parent) { return CreateElement(parent, L"modify"); }

XmlElementPtr CMovie::WriteHide(const XmlNodePtr& parent, const std::wstring& showId) {
    XmlElementPtr element = CreateElement(parent, L"hide");
    SetElementAttribute(element, L"showId", showId);
    return element;
}

XmlElementPtr CMovie::WriteStartSoundStream(const XmlNodePtr& parent, const std::wstring& objectId) {
    XmlElementPtr element = CreateElement(parent, L"startSoundStream");
    SetElementAttribute(element, L"objectId", objectId);
    return element;
}

XmlElementPtr CMovie::WriteActions(const XmlNodePtr& parent) { return CreateElement(parent, L"actions"); }
XmlElementPtr CMovie::WriteActionStop(const XmlNodePtr& parent) { return CreateElement(parent, L"actionStop"); }

XmlElementPtr CMovie::WriteActionGetURL(const XmlNodePtr& parent, const std::wstring& url) {
    XmlElementPtr element = CreateElement(parent, L"actionGetURL");
    SetElementAttribute(element, L"url", url);
    return element;
}

XmlElementPtr CMovie::WriteActionSetTarget(const XmlNodePtr& parent, const std::wstring& spriteName) {
    XmlElementPtr element = CreateElement(parent, L"actionSetTarget");
    SetElementAttribute(element, L"spriteName", spriteName);
    return element;
}

XmlElementPtr CMovie::WriteActionGoToFrame(const XmlNodePtr& parent, int index) {
    XmlElementPtr element = CreateElement(parent, L"actionGoToFrame");
    SetElementAttribute(element, L"index", IntToWString(index));
    return element;
}

XmlElementPtr CMovie::WriteActionCallFunction(const XmlNodePtr& parent, const std::wstring& name) {
    XmlElementPtr element = CreateElement(parent, L"actionCallFunction");
    SetElementAttribute(element, L"name", name);
    return element;
}

XmlElementPtr CMovie::WriteParamInteger(const XmlNodePtr& parent, int value) {
    XmlElementPtr element = CreateElement(parent, L"paramInteger");
    SetElementAttribute(element, L"value", IntToWString(value));
    return element;
}

// --- Saving ----------------------------------------------------------------------------------

namespace {

template <class String>
bool StartsWith(const String& text, std::size_t at, const char* prefix) {
    // The ASCII prefix is compared character by character, each widened to the string's character
    // type; running past the end of the text counts as no match.
    for (std::size_t k = 0; prefix[k]; ++k)
        if (at + k >= text.size() || text[at + k] != static_cast<typename String::value_type>(prefix[k])) return false;
    return true;
}

template <class String>
std::size_t Find(const String& text, const char* needle, std::size_t from) {
    // The needle is widened byte by byte, so only ASCII needles give the right search string.
    const String wanted(needle, needle + std::char_traits<char>::length(needle));
    return text.find(wanted, from);
}

// A start, end or empty-element tag, as opposed to CDATA, comments and the like.
template <class String>
bool IsTag(const String& xml, std::size_t at) {
    // A '<' in the last position is not a tag, and neither is "<!" (CDATA, comments, doctype) or
    // "<?".
    return at + 1 < xml.size() && xml[at] == '<' && xml[at + 1] != '!' && xml[at + 1] != '?';
}

// End (one past) of the markup construct that starts with '<' at `at`.
template <class String>
std::size_t MarkupEnd(const String& xml, std::size_t at) {
    // Returns the position just after the closing text, or the end of the text when the closing
    // never appears.
    auto after = [&](const char* closing, std::size_t from) {
        std::size_t found = Find(xml, closing, from);
        return found == String::npos ? xml.size() : found + std::char_traits<char>::length(closing);
    };
    // Each search starts after the opener, so "<!-->" is not taken as a closed comment.
    if (StartsWith(xml, at, "<![CDATA[")) return after("]]>", at + 9);
    if (StartsWith(xml, at, "<!--")) return after("-->", at + 4);
    if (StartsWith(xml, at, "<?")) return after("?>", at + 2);
    typename String::value_type quote = 0;
    // Inside a tag, a '>' within a quoted attribute value does not end it: <a t="x>y"> ends at its
    // final '>', and a tag that is never closed runs to the end of the text.
    for (std::size_t i = at + 1; i < xml.size(); ++i) {
        auto c = xml[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return xml.size();
}

template <class String>
String SeparateTagsIn(const String& xml) {
    String out;
    // The extra sixteenth is room for the added line feeds, reserved up front so that appends
    // rarely reallocate.
    out.reserve(xml.size() + xml.size() / 16);
    std::size_t i = 0;
    while (i < xml.size()) {
        if (xml[i] == '<') {
            const bool tag = IsTag(xml, i);
            std::size_t end = MarkupEnd(xml, i);
            out.append(xml, i, end - i);
            // A line feed is added only between a tag and a following tag: "<a><b/></a>" becomes
            // "<a>\n<b/>\n</a>", while "<a>x</a>" and "<t><![CDATA[x]]></t>" stay unchanged; a tag
            // that runs unclosed to the end has no final '>' and gets no line feed.
            i = end;
            // Only between two tags: a line feed next to a CDATA section would become part
            // of the element's text.
            if (tag && out.back() == '>' && IsTag(xml, i)) out.push_back('\n');
        } else {
            // Text between tags is copied unchanged up to the next '<' or the end.
            std::size_t end = xml.find('<', i);
            if (end == String::npos) end = xml.size();
            out.append(xml, i, end - i);
            i = end;
        }
    }
    return out;
}

}  // namespace

// Both overloads share one template, so wide and narrow text are split in the same way.
std::wstring SeparateTags(const std::wstring& xml) { return SeparateTagsIn(xml); }
std::string SeparateTags(const std::string& xml) { return SeparateTagsIn(xml); }

namespace {

// The declaration ends with its own line feed, so the root tag starts on a line of its own.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Reads the description back, the declaration left out; throws what the failure means.
void CheckDescription(const std::string& file) {
    // sizeof counts the terminating null, so subtracting one skips exactly the declaration and its
    // line feed; the text must therefore begin with kDeclaration, as the text built in SaveXml
    // does.
    const std::size_t skip = sizeof kDeclaration - 1;
    xmldom::XmlParseError error;
    // Returns on success; otherwise the parser's reason, line and column go into a code-3
    // exception, with lines counted from the first line after the declaration.
    if (xmldom::XmlDocument::CheckXmlUtf8(file.data() + skip, file.size() - skip, error)) return;
    throw CBaseException(
        3, LocatedMessage(L"Cannot reload the movie description: " + error.reason + L" (line " +
                              IntToWString(error.line) + L", column " + IntToWString(error.linepos) + L")",
                          __FILE__, __LINE__));
}

}  // namespace

void CMovie::SaveXml(const std::wstring& path) {
    // UTF-8 throughout: the markup characters are ASCII, and the text is a quarter of its
    // wide size. The text with its tags on lines of their own is what the file holds; it is
    // read through once, as the compiler will read it, but no second tree is built from it.
    auto file = std::make_shared<std::string>(kDeclaration);
    *file += SeparateTags(m_document->xmlUtf8());
    // The earlier check is dropped first, so no stale result survives, and the member stays empty
    // when the check runs inline; if this held the last reference to a background check, the
    // assignment waits for that check to finish, as std::async futures do.
    m_descriptionCheck = std::shared_future<void>();
    if (!m_descriptionCheckBeside) {
        // Run inline, a bad description throws here before anything is written.
        CheckDescription(*file);
    } else {
        try {
            // On its own thread, the check's exception is stored in m_descriptionCheck instead of
            // being thrown here, and the file is written while the check runs; the shared_ptr
            // keeps the text alive after SaveXml returns.
            m_descriptionCheck = std::async(std::launch::async, [file] { CheckDescription(*file); }).share();
        } catch (const std::system_error&) {
            // std::async throws std::system_error when no thread can be started, and the check
            // then runs inline as in the first branch.
            CheckDescription(*file);  // no thread to spare
        }
    }
    // The path is converted to the platform's native form, and a nonzero result from
    // WriteFileAtomically is an error number, reported as a temporary-file error with code 3.
    const std::string target = base::files::NativePath(path);
    // The description is read back by the compiler in this run: whole or absent is enough.
    if (const int err =
            base::files::WriteFileAtomically(target, file->data(), file->size(), 0666, base::files::Sync::None))
        throw CTempFileException(L"Cannot save the movie description: cannot write " + path, path, err, __FILE__,
                                 __LINE__, 3);
}

}  // namespace genswf
