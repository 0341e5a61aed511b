// The host document: builder, fault injection, call counts and the change log.

#include "HostObjects.h"

#include "base/encodings/TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <ostream>
#include <utility>

namespace PowerPoint {
namespace Host {

bool FontData::operator==(const FontData& o) const {
    return name == o.name && nameAscii == o.nameAscii && nameFarEast == o.nameFarEast && nameOther == o.nameOther &&
           nameComplexScript == o.nameComplexScript && size == o.size && baselineOffset == o.baselineOffset &&
           bold == o.bold && italic == o.italic && underline == o.underline && shadow == o.shadow &&
           emboss == o.emboss && subscript == o.subscript && superscript == o.superscript && color.rgb == o.color.rgb &&
           color.scheme == o.color.scheme;
}

// ---- Character fonts ---------------------------------------------------------------------------

bool CCharFontList::SameFont(std::size_t i, std::size_t j) const {
    // In pooled mode an equal index means the same font without comparing; different indices can
    // still hold equal fonts, because Intern only checks the last pool entry, so the value
    // comparison is still needed.
    if (!m_store->perCharacter && m_store->index[i] == m_store->index[j]) return true;
    return m_store->At(i) == m_store->At(j);
}

// Dropping the store rather than clearing it leaves any list that shares it untouched; a count of
// zero leaves the list with no store at all.
void CCharFontList::assign(std::size_t count, const FontData& font) {
    m_store.reset();
    if (count > 0) Splice(0, 0, count, font);
}

// Requires at + removeCount <= size. Per-character mode edits the font vector directly, while
// pooled mode edits the index vector and points new characters at a pool entry.
void CCharFontList::Splice(std::size_t at, std::size_t removeCount, std::size_t insertCount, const FontData& font) {
    if (removeCount == 0 && insertCount == 0) return;
    Store& s = Own();
    if (s.perCharacter) {
        s.fonts.erase(s.fonts.begin() + at, s.fonts.begin() + at + removeCount);
        s.fonts.insert(s.fonts.begin() + at, insertCount, font);
        return;
    }
    s.index.erase(s.index.begin() + at, s.index.begin() + at + removeCount);
    if (insertCount == 0) return;
    // A neighbour's font is reused before the pool grows.
    std::uint32_t k;
    // Example: pool [A, B] and index [0, 0, 1]; inserting two B characters at 3 finds
    // fonts[index[2]] == B, so k = 1 and the index becomes [0, 0, 1, 1, 1] with no pool growth.
    if (at > 0 && s.fonts[s.index[at - 1]] == font)
        k = s.index[at - 1];
    else if (at < s.index.size() && s.fonts[s.index[at]] == font)
        k = s.index[at];
    else
        k = Intern(s, font);
    s.index.insert(s.index.begin() + at, insertCount, k);
}

// Copy-on-write: a store shared with another list is copied before any change, so the other list
// keeps its content; an empty list gets a fresh store here.
CCharFontList::Store& CCharFontList::Own() {
    if (!m_store)
        m_store = std::make_shared<Store>();
    else if (m_store.use_count() > 1)
        m_store = std::make_shared<Store>(*m_store);
    return *m_store;
}

// Expands the pool into one font per character and keeps that mode from then on, so the caller can
// edit single characters through the returned vector and later Splice calls take the per-character
// branch.
std::vector<FontData>& CCharFontList::PerCharacter() {
    Store& s = Own();
    if (!s.perCharacter) {
        std::vector<FontData> fonts;
        fonts.reserve(s.index.size());
        for (std::uint32_t k : s.index) fonts.push_back(s.fonts[k]);
        s.fonts = std::move(fonts);
        s.index = std::vector<std::uint32_t>();
        s.perCharacter = true;
    }
    return s.fonts;
}

// Deduplicates only against the newest pool entry, so the pool can hold equal fonts at several
// indices.
std::uint32_t CCharFontList::Intern(Store& s, FontData font) {
    if (s.fonts.empty() || !(s.fonts.back() == font)) s.fonts.push_back(std::move(font));
    return static_cast<std::uint32_t>(s.fonts.size() - 1);
}

// ---- Texts ------------------------------------------------------------------------------------

std::uint64_t CStampedText::NewStamp() {
    // One counter for the whole process, shared across threads and documents; the first stamp is
    // 1, so 0 is never handed out.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void PrintTo(const CStampedText& text, std::ostream* out) {
    *out << '"' << base::encodings::Utf8FromWide(text.str()) << '"';
}

// Paragraphs are separated by '\r', so empty text counts as one paragraph and "a\rb\r" counts as
// three.
LONG TextData::ParagraphCount() const { return static_cast<LONG>(std::count(text.begin(), text.end(), L'\r')) + 1; }

// The first paragraph entry is created only for a completely empty text; after that each '\r'
// opens another paragraph with the same format. Example: on empty text, the run "Hi\rYo" adds five
// characters, five fonts and two paragraphs.
void TextData::AddRun(const std::wstring& runText, const FontData& font, const ParagraphData& paragraph) {
    if (text.empty() && paragraphs.empty()) paragraphs.push_back(paragraph);
    for (wchar_t c : runText) {
        text.push_back(c);
        charFonts.push_back(font);
        if (c == L'\r') paragraphs.push_back(paragraph);
    }
    Normalize();
}

// Pads or trims the character fonts to the text length (padding with the last font) and the
// paragraphs to the '\r' count (padding with the last paragraph), then drops links and fields that
// fall outside the text.
void TextData::Normalize() {
    FontData fill = charFonts.empty() ? FontData() : charFonts.back();
    charFonts.resize(text.size(), fill);
    std::size_t count = static_cast<std::size_t>(ParagraphCount());
    ParagraphData last = paragraphs.empty() ? ParagraphData() : paragraphs.back();
    paragraphs.resize(count, last);
    const LONG size = static_cast<LONG>(text.size());
    links.erase(
        std::remove_if(links.begin(), links.end(),
                       [size](const TextLinkData& l) { return l.start < 0 || l.length <= 0 || l.start >= size; }),
        links.end());
    // Clips links that run past the end: with size 10, a link starting at 8 with length 5 keeps
    // length 2.
    for (TextLinkData& l : links) l.length = std::min(l.length, size - l.start);
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [size](const TextFieldData& f) { return f.position < 0 || f.position >= size; }),
                 fields.end());
}

// Each field occupies one placeholder character that is replaced by its value, which inherits the
// placeholder's font.
void TextData::ExpandFields() {
    std::vector<TextFieldData> order = fields;
    fields.clear();
    // Last first, so earlier positions stay valid; one value per position.
    std::sort(order.begin(), order.end(),
              [](const TextFieldData& a, const TextFieldData& b) { return a.position > b.position; });
    LONG last = -1;
    for (const TextFieldData& f : order) {
        const LONG pos = f.position;
        // A '\r' placeholder is skipped, so expansion never changes the paragraph count.
        if (pos < 0 || pos >= static_cast<LONG>(text.size()) || pos == last || text[pos] == L'\r') continue;
        last = pos;
        // Copied before Splice removes the placeholder's entry.
        const FontData font = std::as_const(charFonts)[static_cast<std::size_t>(pos)];
        text.replace(static_cast<std::size_t>(pos), 1, f.value);
        charFonts.Splice(static_cast<std::size_t>(pos), 1, f.value.size(), font);
        // Example: value "12" at position 4 gives grow = 1; a link starting at 6 moves to 7, and a
        // link at 2 with length 4 (covering 4) becomes length 5. An empty value gives grow = -1.
        const LONG grow = static_cast<LONG>(f.value.size()) - 1;
        for (TextLinkData& l : links) {
            if (l.start > pos)
                l.start += grow;
            else if (l.start + l.length > pos)
                l.length += grow;
        }
    }
    Normalize();
}

std::wstring TagName(const std::wstring& name) {
    std::wstring upper = name;
    // towupper works per wide character and follows the current C locale.
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return upper;
}

// ---- Nodes ------------------------------------------------------------------------------------

bool CHostNode::IsDeleted() const {
    // A node counts as deleted if it or any owner up the chain is deleted.
    for (const CHostNode* n = this; n; n = n->m_owner)
        if (n->deleted) return true;
    return false;
}

// A node counts as original only if every node up the owner chain is original.
bool CHostNode::IsOriginal() const {
    for (const CHostNode* n = this; n; n = n->m_owner)
        if (!n->original) return false;
    return true;
}

CHostShape::CHostShape(CHostDocument* doc, CHostNode* owner) : CHostNode(doc, owner) {}

// Null when the owner is not a slide.
CHostSlide* CHostShape::Slide() const { return dynamic_cast<CHostSlide*>(m_owner); }

std::wstring CHostShape::Describe() const {
    // Nests the owner's description, for example "shape 'Title' (slide 3)".
    return L"shape '" + data.name + L"' (" + (m_owner ? m_owner->Describe() : std::wstring(L"nowhere")) + L")";
}

CComPtr<PowerPoint::Shape> CHostShape::Interface() { return CComPtr<PowerPoint::Shape>(ShapeObject(this)); }

// Clears text, fonts, paragraphs and links before adding the run; fields are not cleared here, but
// AddRun's Normalize drops any that lie past the new text.
CHostShape& CHostShape::SetText(const std::wstring& text, const FontData& font) {
    data.hasTextFrame = msoTrue;
    data.text.text.clear();
    data.text.charFonts.clear();
    data.text.paragraphs.clear();
    data.text.links.clear();
    data.text.AddRun(text, font);
    return *this;
}

CHostEffect::CHostEffect(CHostDocument* doc, CHostSlide* slide) : CHostNode(doc, slide) {}

std::wstring CHostEffect::Describe() const {
    return L"effect (" + (m_owner ? m_owner->Describe() : std::wstring()) + L")";
}

CHostMaster::CHostMaster(CHostDocument* doc) : CHostNode(doc, nullptr) {}

std::wstring CHostMaster::Describe() const { return L"master"; }

CComPtr<PowerPoint::_Master> CHostMaster::Interface() { return CComPtr<PowerPoint::_Master>(MasterObject(this)); }

CHostSlide::CHostSlide(CHostDocument* doc, CHostMaster* m) : CHostNode(doc, nullptr), master(m) {}

std::wstring CHostSlide::Describe() const { return L"slide " + std::to_wstring(slideId); }

CComPtr<PowerPoint::_Slide> CHostSlide::Interface() { return CComPtr<PowerPoint::_Slide>(SlideObject(this)); }

CHostShape* CHostSlide::AddShape(MsoShapeType type, const std::wstring& shapeName, float left, float top, float width,
                                 float height) {
    CHostShape* shape = m_doc->Make<CHostShape>(m_doc, this);
    shape->data.type = type;
    shape->data.name = shapeName;
    shape->data.id = m_doc->NewShapeId();
    shape->data.left = left;
    shape->data.top = top;
    shape->data.width = width;
    shape->data.height = height;
    // Text box, placeholder and AutoShape shapes get a text frame; an AutoShape keeps whatever
    // AutoShape type it already had, while other non-text-box types are marked not primitive.
    if (type == msoTextBox || type == msoPlaceholder || type == msoAutoShape) shape->data.hasTextFrame = msoTrue;
    if (type == msoTextBox)
        shape->data.autoShapeType = msoShapeRectangle;
    else if (type != msoAutoShape)
        shape->data.autoShapeType = msoShapeNotPrimitive;
    // Appended, so the new shape comes after every existing shape on the slide.
    shapes.push_back(shape);
    return shape;
}

CHostShape* CHostSlide::AddTextBox(const std::wstring& shapeName, float left, float top, float width, float height,
                                   const std::wstring& text) {
    CHostShape* shape = AddShape(msoTextBox, shapeName, left, top, width, height);
    // A text box is created with no fill and no outline.
    shape->data.fill.visible = msoFalse;
    shape->data.line.visible = msoFalse;
    shape->SetText(text);
    return shape;
}

CHostEffect* CHostSlide::AddEffect(CHostShape* target, MsoAnimEffect type) {
    CHostEffect* effect = m_doc->Make<CHostEffect>(m_doc, this);
    effect->data.shape = target;
    effect->data.effectType = type;
    effects.push_back(effect);
    return effect;
}

CHostSequence* CHostSlide::AddInteractiveSequence(CHostShape* trigger) {
    CHostSequence* sequence = m_doc->Make<CHostSequence>(m_doc, this);
    sequence->trigger = trigger;
    interactiveSequences.push_back(sequence);
    return sequence;
}

CHostSequence::CHostSequence(CHostDocument* doc, CHostSlide* slide) : CHostNode(doc, slide) {}

std::wstring CHostSequence::Describe() const {
    return L"interactive sequence (" + (m_owner ? m_owner->Describe() : std::wstring()) + L")";
}

CHostEffect* CHostSequence::AddEffect(CHostShape* target, MsoAnimEffect type) {
    // The effect's owner is the sequence's slide, matching AddInteractiveSequence, which creates
    // every sequence with a slide owner; the effect is listed on the sequence, not on the slide's
    // main effects.
    CHostEffect* effect = m_doc->Make<CHostEffect>(m_doc, static_cast<CHostSlide*>(m_owner));
    effect->data.shape = target;
    effect->data.effectType = type;
    effect->data.triggerType = msoAnimTriggerOnShapeClick;
    effect->sequence = this;
    effects.push_back(effect);
    return effect;
}

LONG CHostSlide::SlideIndex() const {
    const auto& slides = m_doc->Slides();
    auto it = std::find(slides.begin(), slides.end(), this);
    // 1-based position in the document; 0 when the slide is not in the document's list.
    return it == slides.end() ? 0 : static_cast<LONG>(it - slides.begin()) + 1;
}

// ---- Document ---------------------------------------------------------------------------------

CHostDocument::CHostDocument() { m_master = Make<CHostMaster>(this); }

CHostDocument::~CHostDocument() {
    // Interfaces first: they only point into the state.
    m_cache.Clear();
    // Objects were constructed in raw blocks from ObjectRoom, so their destructors must run
    // explicitly before those blocks are freed.
    for (Object* object : m_objects) object->~Object();
    m_objects.clear();
    m_objectBlocks.clear();
    m_nodes.clear();
}

CHostDocumentRef CHostDocument::Create() { return CHostDocumentRef(new CHostDocument()); }

ULONG CHostDocument::AddRef() { return ++m_refs; }

ULONG CHostDocument::Release() {
    ULONG refs = --m_refs;
    // Returns the local count, since the object may already be gone.
    if (refs == 0) delete this;
    return refs;
}

CHostSlide* CHostDocument::AddSlide() {
    CHostSlide* slide = Make<CHostSlide>(this, m_master);
    slide->slideId = NewSlideId();
    // Example: slide id 7 gets the name "Slide7".
    slide->name = L"Slide" + std::to_wstring(slide->slideId);
    m_slides.push_back(slide);
    return slide;
}

namespace {

// Objects are laid out in blocks of this size (larger ones get a block of their own).
constexpr std::size_t kObjectBlockSize = 64 * 1024;

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    // Xor the value in, multiply by an odd 64-bit constant, then fold the high half into the low
    // bits.
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 32);
}

}  // namespace

// A bump allocator: sizes are rounded up to whole alignment units, so with a 16-byte unit a
// request for 40 takes 48.
void* CHostDocument::ObjectRoom(std::size_t size) {
    constexpr std::size_t unit = sizeof(std::max_align_t);
    size = (size + unit - 1) / unit * unit;
    if (size > kObjectBlockSize) {
        // A block of its own; the current block keeps its room.
        m_objectBlocks.push_back(std::make_unique<std::max_align_t[]>(size / unit));
        return m_objectBlocks.back().get();
    }
    // When the current block lacks room, a fresh block replaces it and the old block's remainder
    // is never used.
    if (m_blockLeft < size) {
        m_objectBlocks.push_back(std::make_unique<std::max_align_t[]>(kObjectBlockSize / unit));
        m_blockFree = reinterpret_cast<unsigned char*>(m_objectBlocks.back().get());
        m_blockLeft = kObjectBlockSize;
    }
    void* room = m_blockFree;
    m_blockFree += size;
    m_blockLeft -= size;
    return room;
}

std::size_t CHostDocument::CacheSlot::Hash() const {
    // All four key fields feed the hash; the stored object pointer is the value and is not hashed.
    std::uint64_t h = Mix(reinterpret_cast<std::uintptr_t>(key), reinterpret_cast<std::uintptr_t>(kind));
    h = Mix(h, static_cast<std::uint64_t>(a));
    return static_cast<std::size_t>(Mix(h, static_cast<std::uint64_t>(b)));
}

std::size_t CHostDocument::LiteralSlot::Hash() const {
    return static_cast<std::size_t>(
        Mix(reinterpret_cast<std::uintptr_t>(interfaceName), reinterpret_cast<std::uintptr_t>(member)));
}

CHostDocument::Object* CHostDocument::Find(const void* key, const void* kind, std::int64_t a, std::int64_t b) const {
    const CacheSlot* found = m_cache.Find(CacheSlot{key, kind, a, b, nullptr});
    return found ? found->object : nullptr;
}

// Every kept object is destroyed with the document; a null kind means it is only destroyed and
// never cached for lookup.
void CHostDocument::Kept(Object* object, const void* key, const void* kind, std::int64_t a, std::int64_t b) {
    m_objects.push_back(object);
    if (!kind) return;
    // Recorded in both or in neither: the caller destroys an object Kept could not record, so
    // one left in the list would be destroyed a second time with the document.
    try {
        m_cache.Put(CacheSlot{key, kind, a, b, object});
    } catch (...) {
        m_objects.pop_back();
        throw;
    }
}

namespace {
// "*" matches every member, and a pattern ending in ".*" matches by prefix including the dot:
// "Shape.*" matches "Shape.Name" but not "ShapeRange.Name".
bool MemberMatches(const std::string& pattern, const std::string& member) {
    if (pattern == "*" || pattern == member) return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return member.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return false;
}
}  // namespace

void CHostDocument::Fail(const std::string& member, HRESULT hr, const void* key, int times, int skip) {
    // A null key matches any object; a negative times fires on every match, zero leaves the rule
    // inert, and skip lets that many matching calls through first.
    m_faults.push_back({member, hr, key, times, skip});
}

void CHostDocument::ClearFaults() { m_faults.clear(); }

int CHostDocument::Calls(const std::string& member, const void* key) const {
    auto named = m_memberNumbers.find(member);
    if (named == m_memberNumbers.end()) return 0;
    // A null key returns the total across all objects; per-object counts exist only while
    // countCallsByObject is set.
    if (!key) return m_totalCalls[named->second];
    auto it = m_calls.find({key, named->second});
    return it == m_calls.end() ? 0 : it->second;
}

void CHostDocument::ResetCalls() {
    // Member names and numbers survive a reset; only the counts return to zero.
    m_calls.clear();
    std::fill(m_totalCalls.begin(), m_totalCalls.end(), 0);
}

std::uint32_t CHostDocument::MemberNumber(const std::string& name) {
    auto it = m_memberNumbers.find(name);
    if (it != m_memberNumbers.end()) return it->second;
    // Numbers are assigned in order, so m_memberNames and m_totalCalls grow in step and are
    // indexed by number.
    const auto number = static_cast<std::uint32_t>(m_memberNames.size());
    m_memberNames.push_back(name);
    m_totalCalls.push_back(0);
    m_memberNumbers.emplace(name, number);
    return number;
}

std::uint32_t CHostDocument::MemberNumber(const char* interfaceName, const char* member) {
    // This cache is keyed on the two string pointers, not their text; equal text at different
    // addresses gets its own slot but still the same number through the name map.
    if (const LiteralSlot* found = m_literalNumbers.Find(LiteralSlot{interfaceName, member, 0})) return found->number;
    const std::uint32_t number = MemberNumber(std::string(interfaceName) + "." + member);
    m_literalNumbers.Put(LiteralSlot{interfaceName, member, number});
    return number;
}

HRESULT CHostDocument::Enter(const CHostNode* node, const void* key, const char* member) {
    return Enter(node, key, MemberNumber(std::string(member)));
}

HRESULT CHostDocument::Enter(const CHostNode* node, const void* key, const char* interfaceName, const char* member) {
    return Enter(node, key, MemberNumber(interfaceName, member));
}

HRESULT CHostDocument::Enter(const CHostNode* node, const void* key, std::uint32_t number) {
    ++m_totalCalls[number];
    if (countCallsByObject) {
        ++m_calls[{key, number}];
        // Also counted under the node, so Calls(member, node) sees calls made through any object
        // keyed to that node, without counting twice when the node is the key.
        if (node && node != key) ++m_calls[{node, number}];
    }
    // Rules are checked in the order they were added, and the first matching rule that is still
    // active wins; skip and times are only used up by calls that match the rule.
    for (FaultRule& rule : m_faults) {
        if (!MemberMatches(rule.member, m_memberNames[number])) continue;
        if (rule.key && rule.key != key && rule.key != node) continue;
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (rule.times == 0) continue;
        if (rule.times > 0) --rule.times;
        return rule.hr;
    }
    // Checked after the fault rules, so an injected fault takes precedence over HOST_E_DELETED.
    if (node && node->IsDeleted()) return HOST_E_DELETED;
    return S_OK;
}

void CHostDocument::Written(const CHostNode* node, const char* member) {
    // The revision rises on every write, but the change log records only presentation-level writes
    // and writes to nodes that are original and not deleted.
    ++m_revision;
    if (!node)
        m_changes.push_back({L"presentation", member});
    else if (node->IsOriginal() && !node->IsDeleted())
        m_changes.push_back({node->Describe(), member});
}

}  // namespace Host
}  // namespace PowerPoint
