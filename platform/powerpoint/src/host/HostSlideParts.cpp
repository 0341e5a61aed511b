// Tags, headers and footers, colour schemes, slide transitions and slide hyperlinks of the
// in-memory host.

#include "HostObjects.h"

#include <algorithm>

namespace PowerPoint {
namespace Host {

// ---- Tags -------------------------------------------------------------------------------------

class CTagsObject : public CObject<Tags> {
public:
    CTagsObject(CHostDocument* doc, const CHostNode* node, std::vector<TagData>* tags)
        : CObject(doc, node, tags), m_tags(tags) {}
    const char* InterfaceName() const override { return "Tags"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Count, LONG, static_cast<LONG>(m_tags->size()))
    HRESULT Item(BSTR name, BSTR* out) override {
        HOST_ENTER_OUT("Item", out);
        const std::wstring key = TagName(WStringFromBstr(name));
        for (const TagData& t : *m_tags)
            if (t.name == key) return GiveString(t.value, out);
        return GiveString(std::wstring(), out);
    }
    HRESULT Add(BSTR name, BSTR value) override {
        HOST_ENTER("Add");
        const std::wstring key = TagName(WStringFromBstr(name));
        if (key.empty()) return E_INVALIDARG;
        Written("Add");
        for (TagData& t : *m_tags)
            if (t.name == key) {
                t.value = WStringFromBstr(value);
                return S_OK;
            }
        m_tags->push_back({key, WStringFromBstr(value)});
        return S_OK;
    }
    HRESULT Delete(BSTR name) override {
        HOST_ENTER("Delete");
        const std::wstring key = TagName(WStringFromBstr(name));
        auto it = std::find_if(m_tags->begin(), m_tags->end(), [&](const TagData& t) { return t.name == key; });
        if (it == m_tags->end()) return E_INVALIDARG;
        Written("Delete");
        m_tags->erase(it);
        return S_OK;
    }
    HRESULT Name(LONG index, BSTR* out) override {
        HOST_ENTER_OUT("Name", out);
        if (index < 1 || index > static_cast<LONG>(m_tags->size())) return E_INVALIDARG;
        return GiveString((*m_tags)[static_cast<std::size_t>(index - 1)].name, out);
    }
    HRESULT Value(LONG index, BSTR* out) override {
        HOST_ENTER_OUT("Value", out);
        if (index < 1 || index > static_cast<LONG>(m_tags->size())) return E_INVALIDARG;
        return GiveString((*m_tags)[static_cast<std::size_t>(index - 1)].value, out);
    }

private:
    std::vector<TagData>* m_tags;
};

Tags* TagsObject(CHostDocument* doc, const CHostNode* node, std::vector<TagData>* tags) {
    return Obtain<CTagsObject>(doc, tags, 0, 0, doc, node, tags);
}

// ---- Headers and footers ----------------------------------------------------------------------

class CHeaderFooterObject : public CObject<HeaderFooter> {
public:
    CHeaderFooterObject(CHostDocument* doc, const CHostNode* node, HeaderFooterData* data)
        : CObject(doc, node, data), m_data(data) {}
    const char* InterfaceName() const override { return "HeaderFooter"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Visible, MsoTriState, m_data->visible)
    HOST_PUT_BY(Visible, MsoTriState, value == msoTrue || value == msoFalse || value == msoCTrue,
                m_data->visible = value == msoFalse ? msoFalse : msoTrue)
    HOST_GET_STRING(Text, m_data->text)
    HOST_PUT_STRING(Text, m_data->text)

private:
    HeaderFooterData* m_data;
};

class CHeadersFootersObject : public CObject<HeadersFooters> {
public:
    CHeadersFootersObject(CHostDocument* doc, const CHostNode* node, HeadersFootersData* data)
        : CObject(doc, node, data), m_data(data) {}
    const char* InterfaceName() const override { return "HeadersFooters"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET_OBJECT(DateAndTime, HeaderFooter, Part(&m_data->dateAndTime))
    HOST_GET_OBJECT(SlideNumber, HeaderFooter, Part(&m_data->slideNumber))
    HOST_GET_OBJECT(Header, HeaderFooter, Part(&m_data->header))
    HOST_GET_OBJECT(Footer, HeaderFooter, Part(&m_data->footer))

private:
    HeaderFooter* Part(HeaderFooterData* data) {
        return Obtain<CHeaderFooterObject>(m_doc, data, 0, 0, m_doc, m_node, data);
    }
    HeadersFootersData* m_data;
};

HeadersFooters* HeadersFootersObject(CHostDocument* doc, const CHostNode* node, HeadersFootersData* data) {
    return Obtain<CHeadersFootersObject>(doc, data, 0, 0, doc, node, data);
}

// ---- Colour scheme ------------------------------------------------------------------------------

class CRGBColorObject : public CObject<RGBColor> {
public:
    CRGBColorObject(CHostDocument* doc, const CHostNode* node, ULONG* color)
        : CObject(doc, node, color), m_color(color) {}
    const char* InterfaceName() const override { return "RGBColor"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_PROPERTY_CHECKED(RGB, ULONG, value <= 0xFFFFFFu, *m_color)

private:
    ULONG* m_color;
};

class CColorSchemeObject : public CObject<ColorScheme> {
public:
    CColorSchemeObject(CHostDocument* doc, const CHostNode* node, ULONG* colors)
        : CObject(doc, node, colors), m_colors(colors) {}
    const char* InterfaceName() const override { return "ColorScheme"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Count, LONG, 8)
    HRESULT Colors(PpColorSchemeIndex index, RGBColor** out) override {
        HOST_ENTER_OUT("Colors", out);
        *out = nullptr;
        if (index < 1 || index > 8) return E_INVALIDARG;
        ULONG* color = &m_colors[index - 1];
        return GiveOut<RGBColor>(Obtain<CRGBColorObject>(m_doc, color, 0, 0, m_doc, m_node, color), out);
    }

private:
    ULONG* m_colors;
};

ColorScheme* ColorSchemeObject(CHostDocument* doc, const CHostNode* node, ULONG* colors) {
    return Obtain<CColorSchemeObject>(doc, colors, 0, 0, doc, node, colors);
}

// ---- Slide background ---------------------------------------------------------------------------

namespace {

// The background a slide shows: its master's while it follows the master, else its own.
FillData& ShownBackgroundFill(CHostSlide* slide) {
    if (slide->followMasterBackground != msoFalse && slide->master) return slide->master->background.fill;
    return slide->background.fill;
}

}  // namespace

class CBackgroundFillObject : public CObject<FillFormat> {
public:
    CBackgroundFillObject(CHostDocument* doc, CHostSlide* slide)
        : CObject(doc, slide, &slide->background), m_slide(slide) {}
    const char* InterfaceName() const override { return "FillFormat"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(BackgroundRangeObject(m_slide))
    HRESULT get_BackColor(ColorFormat** out) override { return Color("get_BackColor", &FillData::backColor, out); }
    HRESULT get_ForeColor(ColorFormat** out) override { return Color("get_ForeColor", &FillData::foreColor, out); }
    HOST_PROPERTY_CHECKED(Transparency, float, InUnitRange(value), ShownBackgroundFill(m_slide).transparency)
    HOST_GET(Type, MsoFillType,
             ShownBackgroundFill(m_slide).visible == msoFalse ? msoFillBackground : ShownBackgroundFill(m_slide).type)
    HOST_PROPERTY(Visible, MsoTriState, ShownBackgroundFill(m_slide).visible)

private:
    HRESULT Color(const char* member, ColorData FillData::*which, ColorFormat** out) {
        HOST_ENTER_OUT(member, out);
        CHostSlide* slide = m_slide;
        // Keyed per colour of the slide; reads and writes follow what the slide shows.
        const void* key = &(slide->background.fill.*which);
        return GiveOut<ColorFormat>(ColorFormatObject(
                                        m_doc, slide, key, [slide, which] { return ShownBackgroundFill(slide).*which; },
                                        [slide, which](const ColorData& c) { ShownBackgroundFill(slide).*which = c; }),
                                    out);
    }
    CHostSlide* m_slide;
};

class CBackgroundRangeObject : public CObject<ShapeRange> {
public:
    CBackgroundRangeObject(CHostDocument* doc, CHostSlide* slide) : CObject(doc, slide, slide), m_slide(slide) {}
    const char* InterfaceName() const override { return "ShapeRange"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(SlideObject(m_slide))
    // The background is part of the slide; it is neither deleted nor hidden on its own.
    HRESULT Delete() override {
        HOST_ENTER("Delete");
        return E_NOTIMPL;
    }
    HOST_GET_OBJECT(Fill, FillFormat, Obtain<CBackgroundFillObject>(m_doc, &m_slide->background, 0, 0, m_doc, m_slide))
    HOST_GET(Visible, MsoTriState, msoTrue)
    HRESULT put_Visible(MsoTriState) override {
        HOST_ENTER("put_Visible");
        return E_NOTIMPL;
    }
    HRESULT Item(VARIANT, Shape** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        return E_NOTIMPL;
    }
    HOST_GET(Count, LONG, 1)

private:
    CHostSlide* m_slide;
};

ShapeRange* BackgroundRangeObject(CHostSlide* slide) {
    return Obtain<CBackgroundRangeObject>(slide->Document(), slide, 0, 0, slide->Document(), slide);
}

// ---- Slide show transition --------------------------------------------------------------------

class CTransitionObject : public CObject<SlideShowTransition> {
public:
    CTransitionObject(CHostDocument* doc, const CHostNode* node, TransitionData* data)
        : CObject(doc, node, data), m_data(data) {}
    const char* InterfaceName() const override { return "SlideShowTransition"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_PROPERTY(AdvanceOnClick, MsoTriState, m_data->advanceOnClick)
    HOST_PROPERTY(AdvanceOnTime, MsoTriState, m_data->advanceOnTime)
    HOST_PROPERTY(AdvanceTime, float, m_data->advanceTime)
    HOST_PROPERTY(EntryEffect, PpEntryEffect, m_data->entryEffect)
    HOST_PROPERTY(Hidden, MsoTriState, m_data->hidden)

private:
    TransitionData* m_data;
};

// ---- Slide hyperlinks -------------------------------------------------------------------------

class CHyperlinksObject : public CObject<Hyperlinks> {
public:
    struct Entry {
        CHostShape* shape;
        LONG link;
        PpMouseActivation activation;
    };
    CHyperlinksObject(CHostDocument* doc, CHostSlide* slide) : CObject(doc, slide, slide), m_slide(slide) {}
    const char* InterfaceName() const override { return "Hyperlinks"; }
    HOST_APPLICATION
    HOST_PARENT(SlideObject(m_slide))
    HOST_GET(Count, LONG, static_cast<LONG>(Entries().size()))
    HRESULT Item(LONG index, Hyperlink** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        std::vector<Entry> entries = Entries();
        if (index < 1 || index > static_cast<LONG>(entries.size())) return E_INVALIDARG;
        const Entry& e = entries[static_cast<std::size_t>(index - 1)];
        return GiveOut<Hyperlink>(HyperlinkObject(e.shape, e.link, e.activation), out);
    }

private:
    // Addresses and the moves to the next, previous, first and last slide are listed; other
    // actions (programs, macros, sounds) are not.
    static bool IsListed(const ActionData& action) {
        switch (action.action) {
        case ppActionHyperlink:
        case ppActionNextSlide:
        case ppActionPreviousSlide:
        case ppActionFirstSlide:
        case ppActionLastSlide:
            return true;
        default:
            return false;
        }
    }
    // Every link of the slide: per shape, back to front, its own click and mouse-over links,
    // then those of its text.
    std::vector<Entry> Entries() const {
        std::vector<Entry> entries;
        for (CHostShape* shape : m_slide->shapes) {
            if (IsListed(shape->data.click)) entries.push_back({shape, -1, ppMouseClick});
            if (IsListed(shape->data.over)) entries.push_back({shape, -1, ppMouseOver});
            const auto& links = shape->data.text.links;
            for (std::size_t i = 0; i < links.size(); ++i) {
                if (IsListed(links[i].click)) entries.push_back({shape, static_cast<LONG>(i), ppMouseClick});
                if (IsListed(links[i].over)) entries.push_back({shape, static_cast<LONG>(i), ppMouseOver});
            }
        }
        return entries;
    }
    CHostSlide* m_slide;
};

SlideShowTransition* TransitionObject(CHostSlide* slide) {
    CHostDocument* doc = slide->Document();
    return Obtain<CTransitionObject>(doc, &slide->transition, 0, 0, doc, slide, &slide->transition);
}

Hyperlinks* SlideHyperlinksObject(CHostSlide* slide) {
    CHostDocument* doc = slide->Document();
    return Obtain<CHyperlinksObject>(doc, slide, 0, 0, doc, slide);
}

}  // namespace Host
}  // namespace PowerPoint
