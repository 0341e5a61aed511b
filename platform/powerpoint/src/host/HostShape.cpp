// Shapes, shape ranges and the formats, actions and hyperlinks of a shape in the in-memory host.

#include "HostObjects.h"

#include <algorithm>
#include <cmath>

namespace PowerPoint {
namespace Host {

namespace {

// The shape list of the slide or master that owns the shape. For any other owner it is null, and
// callers then leave list order alone.
std::vector<CHostShape*>* OwnerShapes(CHostShape* shape) {
    if (auto* slide = dynamic_cast<CHostSlide*>(shape->Owner())) return &slide->shapes;
    if (auto* master = dynamic_cast<CHostMaster*>(shape->Owner())) return &master->shapes;
    return nullptr;
}

// The slide or master that holds shapes, as its object; null for any other owner.
IDispatch* OwnerObject(CHostNode* owner) {
    if (auto* slide = dynamic_cast<CHostSlide*>(owner)) return SlideObject(slide);
    if (auto* master = dynamic_cast<CHostMaster*>(owner)) return MasterObject(master);
    return nullptr;
}

// Only these three shape types get an OLEFormat, and they refuse rotation.
bool IsOleType(MsoShapeType type) {
    return type == msoEmbeddedOLEObject || type == msoLinkedOLEObject || type == msoOLEControlObject;
}

}  // namespace

CHostShape* DuplicateShape(CHostShape* shape) {
    CHostDocument* doc = shape->Document();
    // The copy is a new node under the same owner as the source.
    CHostShape* copy = doc->Make<CHostShape>(doc, shape->Owner());
    copy->original = false;
    // All state is copied, then a new id is drawn so the copy does not keep the source's id.
    copy->data = shape->data;
    copy->data.id = doc->NewShapeId();
    // copiedFrom always names the first shape of a chain. Duplicating B, itself a copy of A,
    // records A rather than B.
    copy->copiedFrom = shape->copiedFrom ? shape->copiedFrom : shape;
    // Appending puts the copy on top, since z-order position is list index + 1. With an owner that
    // has no list, the copy exists but is in no list.
    if (auto* shapes = OwnerShapes(shape)) shapes->push_back(copy);
    return copy;
}

void DeleteShape(CHostShape* shape) {
    if (auto* shapes = OwnerShapes(shape))
        shapes->erase(std::remove(shapes->begin(), shapes->end(), shape), shapes->end());
    // Animation effects aimed at the shape are dropped too, so the slide's timeline does not refer
    // to it.
    if (CHostSlide* slide = shape->Slide())
        slide->effects.erase(std::remove_if(slide->effects.begin(), slide->effects.end(),
                                            [shape](CHostEffect* e) { return e->data.shape == shape; }),
                             slide->effects.end());
    // The node is flagged rather than freed, so objects over it remain valid. Entering them is
    // refused from then on.
    shape->deleted = true;
}

// ---- Colour -----------------------------------------------------------------------------------

class CColorFormatObject : public CObject<ColorFormat> {
public:
    // get and set reach the colour wherever it lives. Each property of this object goes through
    // them, never through a stored copy.
    CColorFormatObject(CHostDocument* doc, const CHostNode* node, const void* key, std::function<ColorData()> get,
                       std::function<void(const ColorData&)> set)
        : CObject(doc, node, key), m_get(std::move(get)), m_set(std::move(set)) {}
    const char* InterfaceName() const override { return "ColorFormat"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_NO_PARENT
    HOST_GET(RGB, ULONG, m_get().rgb)
    HOST_PUT_BY(RGB, ULONG, value <= 0xFFFFFFu, m_set(ColorData{value, 0}))
    HOST_GET(SchemeColor, PpColorSchemeIndex, m_get().scheme)
    HRESULT put_SchemeColor(PpColorSchemeIndex value) override {
        // The RGB setter replaces the whole ColorData. This setter instead reads the current
        // colour and changes only the scheme index.
        HOST_ENTER("put_SchemeColor");
        // Scheme indexes run from 1 to 8. Anything else is refused before the write is recorded.
        if (value < 1 || value > 8) return E_INVALIDARG;
        Written("put_SchemeColor");
        ColorData c = m_get();
        c.scheme = value;
        m_set(c);
        return S_OK;
    }

private:
    // Reads the current colour on each get.
    std::function<ColorData()> m_get;
    // Stores a whole colour on each put.
    std::function<void(const ColorData&)> m_set;
};

ColorFormat* ColorFormatObject(CHostDocument* doc, const CHostNode* node, const void* key,
                               std::function<ColorData()> get, std::function<void(const ColorData&)> set) {
    // Keyed on the colour state's address, so there is one colour object per colour. Getters and
    // setters passed on later calls are unused, since Obtain returns the object already made.
    return Obtain<CColorFormatObject>(doc, key, 0, 0, doc, node, key, std::move(get), std::move(set));
}

// ---- Fill, line, picture, OLE, sound, adjustments --------------------------------------------

class CFillFormatObject : public CObject<FillFormat> {
public:
    // Keyed on the fill state, so faults aimed at a shape's fill reach only this object.
    CFillFormatObject(CHostDocument* doc, CHostShape* shape) : CObject(doc, shape, &shape->data.fill), m_shape(shape) {}
    const char* InterfaceName() const override { return "FillFormat"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(ShapeObject(m_shape))
    HOST_GET_OBJECT(BackColor, ColorFormat, ColorFormatObject(m_doc, m_shape, &m_shape->data.fill.backColor))
    HOST_GET_OBJECT(ForeColor, ColorFormat, ColorFormatObject(m_doc, m_shape, &m_shape->data.fill.foreColor))
    HOST_PROPERTY_CHECKED(Transparency, float, InUnitRange(value), m_shape->data.fill.transparency)
    HOST_GET(Type, MsoFillType, m_shape->data.fill.visible == msoFalse ? msoFillBackground : m_shape->data.fill.type)
    HOST_PROPERTY(Visible, MsoTriState, m_shape->data.fill.visible)

private:
    CHostShape* m_shape;
};

class CLineFormatObject : public CObject<LineFormat> {
public:
    // Keyed on the line state of the shape.
    CLineFormatObject(CHostDocument* doc, CHostShape* shape) : CObject(doc, shape, &shape->data.line), m_shape(shape) {}
    const char* InterfaceName() const override { return "LineFormat"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(ShapeObject(m_shape))
    HOST_GET_OBJECT(BackColor, ColorFormat, ColorFormatObject(m_doc, m_shape, &m_shape->data.line.backColor))
    HOST_GET(DashStyle, MsoLineDashStyle, m_shape->data.line.dashStyle)
    HOST_GET_OBJECT(ForeColor, ColorFormat, ColorFormatObject(m_doc, m_shape, &m_shape->data.line.foreColor))
    HOST_PROPERTY_CHECKED(Transparency, float, InUnitRange(value), m_shape->data.line.transparency)
    HOST_PROPERTY(Visible, MsoTriState, m_shape->data.line.visible)
    HOST_PROPERTY(Weight, float, m_shape->data.line.weight)

private:
    CHostShape* m_shape;
};

class CPictureFormatObject : public CObject<PictureFormat> {
public:
    // Keyed on the picture state. The crop values can be read but not written here.
    CPictureFormatObject(CHostDocument* doc, CHostShape* shape)
        : CObject(doc, shape, &shape->data.picture), m_shape(shape) {}
    const char* InterfaceName() const override { return "PictureFormat"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(ShapeObject(m_shape))
    HOST_PROPERTY_CHECKED(Brightness, float, InUnitRange(value), m_shape->data.picture.brightness)
    HOST_PROPERTY(ColorType, MsoPictureColorType, m_shape->data.picture.colorType)
    HOST_PROPERTY_CHECKED(Contrast, float, InUnitRange(value), m_shape->data.picture.contrast)
    HOST_GET(CropBottom, float, m_shape->data.picture.cropBottom)
    HOST_GET(CropLeft, float, m_shape->data.picture.cropLeft)
    HOST_GET(CropRight, float, m_shape->data.picture.cropRight)
    HOST_GET(CropTop, float, m_shape->data.picture.cropTop)

private:
    CHostShape* m_shape;
};

class COLEFormatObject : public CObject<OLEFormat> {
public:
    // Keyed on the OLE state of the shape.
    COLEFormatObject(CHostDocument* doc, CHostShape* shape) : CObject(doc, shape, &shape->data.ole), m_shape(shape) {}
    const char* InterfaceName() const override { return "OLEFormat"; }
    HOST_APPLICATION
    HOST_PARENT(ShapeObject(m_shape))
    HRESULT get_Object(IDispatch** out) override {
        HOST_ENTER_OUT("get_Object", out);
        *out = nullptr;
        // A shape with no embedded object fails with a null out.
        if (!m_shape->data.ole.object) return E_FAIL;
        *out = CComPtr<IUnknown>(m_shape->data.ole.object).Detach();
        return S_OK;
    }
    HOST_GET_STRING(ProgID, m_shape->data.ole.progId)

private:
    CHostShape* m_shape;
};

class CSoundFormatObject : public CObject<SoundFormat> {
public:
    CSoundFormatObject(CHostDocument* doc, CHostShape* shape)
        : CObject(doc, shape, &shape->data.sound), m_shape(shape) {}
    const char* InterfaceName() const override { return "SoundFormat"; }
    HOST_APPLICATION
    HOST_PARENT(ShapeObject(m_shape))
    HRESULT Export(BSTR fileName, PpSoundFormatType* out) override {
        // On any failure, out is left as it was.
        HOST_ENTER_OUT("Export", out);
        const SoundData& sound = m_shape->data.sound;
        const std::wstring name = WStringFromBstr(fileName);
        // The name is checked before the sound, so an empty name gives E_INVALIDARG even when
        // nothing is embedded.
        if (name.empty()) return E_INVALIDARG;
        if (sound.data.empty()) return E_FAIL;  // nothing embedded to write
        const HRESULT written = WriteCopy(name, sound.data);
        // The type is written only after the file was written whole.
        if (written != S_OK) return written;
        *out = sound.type;
        return S_OK;
    }
    HOST_GET(Type, PpSoundFormatType, m_shape->data.sound.type)
    HOST_GET_STRING(SourceFullName, m_shape->data.sound.sourceFullName)

private:
    CHostShape* m_shape;
};

class CAdjustmentsObject : public CObject<Adjustments> {
public:
    CAdjustmentsObject(CHostDocument* doc, CHostShape* shape)
        : CObject(doc, shape, &shape->data.adjustments), m_shape(shape) {}
    const char* InterfaceName() const override { return "Adjustments"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(ShapeObject(m_shape))
    HOST_GET(Count, LONG, static_cast<LONG>(m_shape->data.adjustments.size()))
    HRESULT get_Item(LONG index, float* out) override {
        HOST_ENTER_OUT("get_Item", out);
        // Indexes are 1-based. With three adjustments, 1 to 3 are valid and 0 or 4 give
        // E_INVALIDARG.
        if (index < 1 || index > static_cast<LONG>(m_shape->data.adjustments.size())) return E_INVALIDARG;
        *out = m_shape->data.adjustments[static_cast<std::size_t>(index - 1)];
        return S_OK;
    }
    HRESULT put_Item(LONG index, float value) override {
        HOST_ENTER("put_Item");
        // The range is checked before Written, so a refused put records no write.
        if (index < 1 || index > static_cast<LONG>(m_shape->data.adjustments.size())) return E_INVALIDARG;
        Written("put_Item");
        m_shape->data.adjustments[static_cast<std::size_t>(index - 1)] = value;
        return S_OK;
    }

private:
    CHostShape* m_shape;
};

// ---- Animation settings -----------------------------------------------------------------------

class CAnimationSettingsObject : public CObject<AnimationSettings> {
public:
    // Keyed on the animation state. Every property is a plain read and write of that state, with
    // no range check.
    CAnimationSettingsObject(CHostDocument* doc, CHostShape* shape)
        : CObject(doc, shape, &shape->data.animation), m_shape(shape) {}
    const char* InterfaceName() const override { return "AnimationSettings"; }
    HOST_APPLICATION
    HOST_PARENT(ShapeObject(m_shape))
    HOST_GET_OBJECT(DimColor, ColorFormat, ColorFormatObject(m_doc, m_shape, &m_shape->data.animation.dimColor))
    HOST_PROPERTY(EntryEffect, PpEntryEffect, m_shape->data.animation.entryEffect)
    HOST_PROPERTY(AfterEffect, PpAfterEffect, m_shape->data.animation.afterEffect)
    HOST_PROPERTY(AnimationOrder, LONG, m_shape->data.animation.animationOrder)
    HOST_PROPERTY(AdvanceMode, PpAdvanceMode, m_shape->data.animation.advanceMode)
    HOST_PROPERTY(AdvanceTime, float, m_shape->data.animation.advanceTime)
    HOST_PROPERTY(TextLevelEffect, PpTextLevelEffect, m_shape->data.animation.textLevelEffect)
    HOST_PROPERTY(Animate, MsoTriState, m_shape->data.animation.animate)
    HOST_PROPERTY(AnimateBackground, MsoTriState, m_shape->data.animation.animateBackground)
    HOST_PROPERTY(AnimateTextInReverse, MsoTriState, m_shape->data.animation.animateTextInReverse)

private:
    CHostShape* m_shape;
};

// ---- Actions and hyperlinks -------------------------------------------------------------------

namespace {
// The action of the shape itself (link -1) or of one of its text links; null when gone.
ActionData* ResolveAction(CHostShape* shape, LONG link, PpMouseActivation activation) {
    // Any activation other than ppMouseOver selects the click action.
    if (link < 0) return activation == ppMouseOver ? &shape->data.over : &shape->data.click;
    auto& links = shape->data.text.links;
    // A link index at or past the end of the text's link list means the link was lost, giving
    // null.
    if (link >= static_cast<LONG>(links.size())) return nullptr;
    TextLinkData& l = links[static_cast<std::size_t>(link)];
    return activation == ppMouseOver ? &l.over : &l.click;
}

// Address of the state an action object reads, as its fault and call key.
const void* ActionKey(CHostShape* shape, LONG link, PpMouseActivation activation) {
    ActionData* a = ResolveAction(shape, link, activation);
    // When the action is gone, the shape's address stands in as the key.
    return a ? static_cast<const void*>(a) : static_cast<const void*>(shape);
}

// Where an action object's action is: the shape's own (link -1) or a text link's, clicked or
// pointed at.
class CActionPlace {
protected:
    // Holds only the place of the action, never a pointer to it. Each access resolves it anew, so
    // lost links read as gone instead of dangling.
    CActionPlace(CHostShape* shape, LONG link, PpMouseActivation activation)
        : m_shape(shape), m_link(link), m_activation(activation) {}
    // Null once the text that held the link has lost it.
    ActionData* Action() const { return ResolveAction(m_shape, m_link, m_activation); }

    CHostShape* m_shape;
    LONG m_link;
    PpMouseActivation m_activation;
};

// The one object of type T over an action; null when the action is gone.
template <class T>
T* ObtainForAction(CHostShape* shape, LONG link, PpMouseActivation activation) {
    // No object is made for a missing action. The null result makes GiveOut return E_FAIL.
    if (!ResolveAction(shape, link, activation)) return nullptr;
    CHostDocument* doc = shape->Document();
    // Keyed on the shape, with link and activation as the two range values. Each (link,
    // activation) pair thus gets its own object of each type.
    return Obtain<T>(doc, shape, link, activation, doc, shape, link, activation);
}
}  // namespace

class CActionSettingObject;
// Declared ahead so a hyperlink can hand out its action setting as its parent.
ActionSetting* ActionSettingObject(CHostShape* shape, LONG link, PpMouseActivation activation);

class CHyperlinkObject : public CObject<Hyperlink>, private CActionPlace {
public:
    // The constructor dereferences the resolved action. ObtainForAction makes it only after
    // checking that the action exists.
    CHyperlinkObject(CHostDocument* doc, CHostShape* shape, LONG link, PpMouseActivation activation)
        : CObject(doc, shape, &ResolveAction(shape, link, activation)->hyperlink),
          CActionPlace(shape, link, activation) {}
    const char* InterfaceName() const override { return "Hyperlink"; }
    HOST_APPLICATION
    HOST_PARENT(ActionSettingObject(m_shape, m_link, m_activation))
    HOST_GET(Type, MsoHyperlinkType, m_link < 0 ? msoHyperlinkShape : msoHyperlinkRange)
    HOST_STRING_OF(Address, Action(), hyperlink.address)
    HOST_STRING_OF(SubAddress, Action(), hyperlink.subAddress)
    HRESULT get_TextToDisplay(BSTR* out) override {
        HOST_ENTER_OUT("get_TextToDisplay", out);
        ActionData* a = Action();
        if (!a) return E_FAIL;
        // For a text link with no stored display text, the linked characters themselves are
        // returned. For text "Visit site" and a link at start 6, length 4, that is "site".
        if (m_link >= 0 && a->hyperlink.textToDisplay.empty()) {
            const TextData& t = m_shape->data.text;
            // Action() being non-null guarantees m_link is within the link list.
            const TextLinkData& l = t.links[static_cast<std::size_t>(m_link)];
            return GiveString(t.text.substr(static_cast<std::size_t>(l.start), static_cast<std::size_t>(l.length)),
                              out);
        }
        // The shape's own hyperlink always reports an empty display text, whatever was stored.
        return GiveString(m_link >= 0 ? a->hyperlink.textToDisplay : std::wstring(), out);
    }
    HOST_PUT_OF(TextToDisplay, BSTR, Action(), hyperlink.textToDisplay, WStringFromBstr(value))
};

Hyperlink* HyperlinkObject(CHostShape* shape, LONG link, PpMouseActivation activation) {
    return ObtainForAction<CHyperlinkObject>(shape, link, activation);
}

class CActionSettingObject : public CObject<ActionSetting>, private CActionPlace {
public:
    CActionSettingObject(CHostDocument* doc, CHostShape* shape, LONG link, PpMouseActivation activation)
        : CObject(doc, shape, ActionKey(shape, link, activation)), CActionPlace(shape, link, activation) {}
    const char* InterfaceName() const override { return "ActionSetting"; }
    HOST_APPLICATION
    HRESULT get_Parent(IDispatch** out) override {
        HOST_ENTER_OUT("get_Parent", out);
        // The shape's own action has the shape as parent. A text link's parent is a fresh text
        // range over the link's characters, made of one item.
        if (m_link < 0) return GiveOut<IDispatch>(ShapeObject(m_shape), out);
        const auto& links = m_shape->data.text.links;
        // The link was lost from the text.
        if (m_link >= static_cast<LONG>(links.size())) return E_FAIL;
        const TextLinkData& l = links[static_cast<std::size_t>(m_link)];
        return GiveOut<IDispatch>(TextRangeObject(m_shape, l.start, l.length, 1), out);
    }
    // Both properties fail with E_FAIL once the action is gone, and a put then writes nothing.
    HOST_PROPERTY_OF(Action, PpActionType, Action(), action)
    HOST_PROPERTY_OF(AnimateAction, MsoTriState, Action(), animateAction)
    HRESULT get_SlideShowName(BSTR* out) override {
        // The slide show name can be read but not set here.
        HOST_ENTER_OUT("get_SlideShowName", out);
        ActionData* a = Action();
        if (!a) return E_FAIL;
        return GiveString(a->slideShowName, out);
    }
    HOST_GET_OBJECT(Hyperlink, Hyperlink, HyperlinkObject(m_shape, m_link, m_activation))
};

// Null when the action is gone.
ActionSetting* ActionSettingObject(CHostShape* shape, LONG link, PpMouseActivation activation) {
    return ObtainForAction<CActionSettingObject>(shape, link, activation);
}

class CActionSettingsObject : public CObject<ActionSettings> {
public:
    // The key is the click action's address for the shape's own settings, or the text link's
    // address. The link index is not range-checked here, so callers must pass an existing link.
    CActionSettingsObject(CHostDocument* doc, CHostShape* shape, LONG link)
        : CObject(doc, shape,
                  link < 0 ? static_cast<const void*>(&shape->data.click)
                           : static_cast<const void*>(&shape->data.text.links[static_cast<std::size_t>(link)])),
          m_shape(shape),
          m_link(link) {}
    const char* InterfaceName() const override { return "ActionSettings"; }
    HOST_APPLICATION
    HOST_PARENT(ShapeObject(m_shape))
    HOST_GET(Count, LONG, 2)
    HRESULT Item(PpMouseActivation index, ActionSetting** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        // Only click and mouse-over exist, matching Count 2. Both are handed out for the same
        // link.
        if (index != ppMouseClick && index != ppMouseOver) return E_INVALIDARG;
        return GiveOut<ActionSetting>(ActionSettingObject(m_shape, m_link, index), out);
    }

private:
    CHostShape* m_shape;
    LONG m_link;
};

ActionSettings* ShapeActionSettingsObject(CHostShape* shape) {
    CHostDocument* doc = shape->Document();
    // Link -1 selects the shape's own actions.
    return Obtain<CActionSettingsObject>(doc, shape, -1, 0, doc, shape, -1);
}

// The action settings of text link `link` (made by the text range that asks).
ActionSettings* TextActionSettingsObject(CHostShape* shape, LONG link) {
    CHostDocument* doc = shape->Document();
    // Link is the position in the shape's text link list.
    return Obtain<CActionSettingsObject>(doc, shape, link, 0, doc, shape, link);
}

// ---- Shape ------------------------------------------------------------------------------------

class CShapeObject : public CObject<Shape> {
public:
    // Keyed on the shape itself, which is also its node.
    CShapeObject(CHostDocument* doc, CHostShape* shape) : CObject(doc, shape, shape), m_shape(shape) {}
    const char* InterfaceName() const override { return "Shape"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(OwnerObject(m_shape->Owner()))
    HRESULT Delete() override {
        HOST_ENTER("Delete");
        // The write is recorded before the shape is flagged deleted, while entering it is still
        // allowed.
        Written("Delete");
        DeleteShape(m_shape);
        return S_OK;
    }
    HOST_GET_OBJECT(Adjustments, Adjustments, Obtain<CAdjustmentsObject>(m_doc, m_shape, 0, 0, m_doc, m_shape))
    HOST_PROPERTY(AutoShapeType, MsoAutoShapeType, m_shape->data.autoShapeType)
    HOST_GET(Connector, MsoTriState, m_shape->data.connector)
    HOST_GET_OBJECT(Fill, FillFormat, Obtain<CFillFormatObject>(m_doc, m_shape, 0, 0, m_doc, m_shape))
    HOST_PROPERTY(Height, float, m_shape->data.height)
    HOST_GET(HorizontalFlip, MsoTriState, m_shape->data.horizontalFlip)
    HOST_PROPERTY(Left, float, m_shape->data.left)
    HOST_GET_OBJECT(Line, LineFormat, Obtain<CLineFormatObject>(m_doc, m_shape, 0, 0, m_doc, m_shape))
    HOST_GET_STRING(Name, m_shape->data.name)
    HOST_PUT_STRING(Name, m_shape->data.name)
    HOST_GET(Rotation, float, m_shape->data.rotation)
    HRESULT put_Rotation(float value) override {
        HOST_ENTER("put_Rotation");
        // Embedded objects and controls cannot be turned.
        if (IsOleType(m_shape->data.type) || !std::isfinite(value)) return E_FAIL;
        Written("put_Rotation");
        // Any finite angle is wrapped into [0, 360). For example, -90 gives fmod -90, stored as
        // 270, and 725 gives 5.
        float r = std::fmod(value, 360.0f);
        m_shape->data.rotation = r < 0 ? r + 360.0f : r;
        return S_OK;
    }
    HOST_GET_OBJECT(PictureFormat, PictureFormat, Obtain<CPictureFormatObject>(m_doc, m_shape, 0, 0, m_doc, m_shape))
    HRESULT get_TextFrame(TextFrame** out) override {
        HOST_ENTER_OUT("get_TextFrame", out);
        *out = nullptr;
        // A shape whose HasTextFrame is msoFalse gets E_FAIL and a null out. msoTrue and any other
        // value both hand out the frame.
        if (m_shape->data.hasTextFrame == msoFalse) return E_FAIL;  // this shape has no text frame
        return GiveOut<TextFrame>(TextFrameObject(m_shape), out);
    }
    HOST_PROPERTY(Top, float, m_shape->data.top)
    HOST_GET(Type, MsoShapeType, m_shape->data.type)
    HOST_GET(VerticalFlip, MsoTriState, m_shape->data.verticalFlip)
    HOST_PROPERTY(Visible, MsoTriState, m_shape->data.visible)
    HOST_PROPERTY(Width, float, m_shape->data.width)
    HRESULT get_ZOrderPosition(LONG* out) override {
        HOST_ENTER_OUT("get_ZOrderPosition", out);
        // An owner with no shape list has no z-order.
        auto* shapes = OwnerShapes(m_shape);
        if (!shapes) return E_FAIL;
        auto it = std::find(shapes->begin(), shapes->end(), m_shape);
        // A shape missing from its owner's list, such as one already removed, has no position.
        if (it == shapes->end()) return E_FAIL;
        *out = static_cast<LONG>(it - shapes->begin()) + 1;
        return S_OK;
    }
    HRESULT get_OLEFormat(OLEFormat** out) override {
        HOST_ENTER_OUT("get_OLEFormat", out);
        *out = nullptr;
        if (!IsOleType(m_shape->data.type)) return E_FAIL;  // only OLE objects have one
        // Obtain gives one OLEFormat per shape.
        return GiveOut<OLEFormat>(Obtain<COLEFormatObject>(m_doc, m_shape, 0, 0, m_doc, m_shape), out);
    }
    HOST_GET_OBJECT(AnimationSettings, AnimationSettings,
                    Obtain<CAnimationSettingsObject>(m_doc, m_shape, 0, 0, m_doc, m_shape))
    HOST_GET_OBJECT(ActionSettings, ActionSettings, ShapeActionSettingsObject(m_shape))
    HOST_GET_OBJECT(Tags, Tags, TagsObject(m_doc, m_shape, &m_shape->data.tags))
    HRESULT Duplicate(ShapeRange** out) override {
        HOST_ENTER_OUT("Duplicate", out);
        // The copy goes on top of the owner's list and comes back as a range of just that one
        // shape.
        return GiveOut<ShapeRange>(ShapeRangeObject(m_doc, m_shape->Owner(), {DuplicateShape(m_shape)}), out);
    }
    HOST_GET(MediaType, PpMediaType, m_shape->data.mediaType)
    HOST_GET(HasTextFrame, MsoTriState, m_shape->data.hasTextFrame)
    HRESULT get_SoundFormat(SoundFormat** out) override {
        HOST_ENTER_OUT("get_SoundFormat", out);
        *out = nullptr;
        // Only msoMedia shapes have a SoundFormat.
        if (m_shape->data.type != msoMedia) return E_FAIL;  // only media shapes have one
        return GiveOut<SoundFormat>(Obtain<CSoundFormatObject>(m_doc, m_shape, 0, 0, m_doc, m_shape), out);
    }
    HOST_GET(Id, LONG, m_shape->data.id)
    HRESULT Export(BSTR pathName, PpShapeFormat filter, LONG scaleWidth, LONG scaleHeight, PpExportMode mode) override {
        HOST_ENTER("Export");
        // Checks on the path, filter and scale are left to ExportShapePicture.
        return ExportShapePicture(m_shape, WStringFromBstr(pathName), filter, scaleWidth, scaleHeight, mode);
    }

private:
    CHostShape* m_shape;
};

Shape* ShapeObject(CHostShape* shape) {
    // The one shape object per host shape, keyed on the shape.
    return Obtain<CShapeObject>(shape->Document(), shape, 0, 0, shape->Document(), shape);
}

// ---- Shape range ------------------------------------------------------------------------------

class CShapeRangeObject : public CObject<ShapeRange> {
public:
    CShapeRangeObject(CHostDocument* doc, CHostNode* owner, std::vector<CHostShape*> shapes)
        : CObject(doc, owner, nullptr), m_owner(owner), m_shapes(std::move(shapes)) {
        // Each range is its own key, so faults and call counts can aim at one range. MakeObject
        // makes a new range on every call.
        m_key = this;
    }
    const char* InterfaceName() const override { return "ShapeRange"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(OwnerObject(m_owner))
    HRESULT Delete() override {
        HOST_ENTER("Delete");
        // Shapes already deleted are skipped. Each deletion is recorded on its own shape under the
        // range's member name.
        for (CHostShape* s : m_shapes)
            if (!s->IsDeleted()) {
                m_doc->Written(s, "ShapeRange.Delete");
                DeleteShape(s);
            }
        return S_OK;
    }
    HRESULT get_Fill(FillFormat** out) override {
        HOST_ENTER_OUT("get_Fill", out);
        *out = nullptr;
        // The fill of several shapes at once is not offered.
        if (m_shapes.size() != 1) return E_NOTIMPL;
        CHostShape* shape = m_shapes[0];
        return GiveOut<FillFormat>(Obtain<CFillFormatObject>(m_doc, shape, 0, 0, m_doc, shape), out);
    }
    HRESULT get_Visible(MsoTriState* out) override {
        HOST_ENTER_OUT("get_Visible", out);
        // An empty range has no visibility to report.
        if (m_shapes.empty()) return E_FAIL;
        MsoTriState v = m_shapes[0]->data.visible;
        // Any shape differing from the first makes the result mixed. For example, {msoTrue,
        // msoFalse, msoTrue} gives msoTriStateMixed.
        for (CHostShape* s : m_shapes)
            if (s->data.visible != v) v = msoTriStateMixed;
        *out = v;
        return S_OK;
    }
    HRESULT put_Visible(MsoTriState value) override {
        HOST_ENTER("put_Visible");
        // Deleted shapes are skipped, and the rest take the value as given, unchecked.
        for (CHostShape* s : m_shapes)
            if (!s->IsDeleted()) {
                m_doc->Written(s, "ShapeRange.put_Visible");
                s->data.visible = value;
            }
        return S_OK;
    }
    HRESULT Item(VARIANT index, Shape** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        LONG p = 0;
        if (index.vt == VT_I4)
            p = index.lVal;
        else if (index.vt == VT_I2)
            p = index.iVal;
        else if (index.vt == VT_BSTR) {
            const std::wstring n = WStringFromBstr(index.bstrVal);
            // A name picks the first shape carrying it. An unmatched name leaves p at 0, giving
            // E_INVALIDARG.
            for (std::size_t i = 0; i < m_shapes.size() && !p; ++i)
                if (m_shapes[i]->data.name == n) p = static_cast<LONG>(i) + 1;
        } else
            return DISP_E_TYPEMISMATCH;
        if (p < 1 || p > static_cast<LONG>(m_shapes.size())) return E_INVALIDARG;
        // The 1-based position becomes the shape's index in the range.
        return GiveOut<Shape>(ShapeObject(m_shapes[static_cast<std::size_t>(p - 1)]), out);
    }
    HOST_GET(Count, LONG, static_cast<LONG>(m_shapes.size()))

private:
    CHostNode* m_owner;
    std::vector<CHostShape*> m_shapes;
};

ShapeRange* ShapeRangeObject(CHostDocument* doc, CHostNode* owner, std::vector<CHostShape*> shapes) {
    return MakeObject<CShapeRangeObject>(doc, doc, owner, std::move(shapes));
}

// ---- Shapes -----------------------------------------------------------------------------------

class CShapesObject : public CObject<Shapes> {
public:
    // Keyed on the owner's shape list. Obtain then gives one collection per list, live over the
    // list rather than a copy.
    CShapesObject(CHostDocument* doc, CHostNode* owner, std::vector<CHostShape*>* shapes)
        : CObject(doc, owner, shapes), m_owner(owner), m_shapes(shapes) {}
    const char* InterfaceName() const override { return "Shapes"; }
    HOST_APPLICATION
    HOST_CREATOR
    HOST_PARENT(OwnerObject(m_owner))
    HOST_GET(Count, LONG, static_cast<LONG>(m_shapes->size()))
    HRESULT Item(VARIANT index, Shape** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        LONG p = 0;
        HRESULT hr = Position(index, &p);
        if (FAILED(hr)) return hr;
        // Position has already checked p against the list's size.
        return GiveOut<Shape>(ShapeObject((*m_shapes)[static_cast<std::size_t>(p - 1)]), out);
    }
    HRESULT Range(VARIANT index, ShapeRange** out) override {
        HOST_ENTER_OUT("Range", out);
        *out = nullptr;
        // Without an index, the range is a copy of the whole list at this moment. Later changes to
        // the list do not reach it.
        if (index.vt == VT_EMPTY || index.vt == VT_ERROR)
            return GiveOut<ShapeRange>(ShapeRangeObject(m_doc, m_owner, *m_shapes), out);
        LONG p = 0;
        HRESULT hr = Position(index, &p);
        if (FAILED(hr)) return hr;
        // One index gives a range of one shape. Arrays of indexes are not accepted and give
        // DISP_E_TYPEMISMATCH.
        return GiveOut<ShapeRange>(ShapeRangeObject(m_doc, m_owner, {(*m_shapes)[static_cast<std::size_t>(p - 1)]}),
                                   out);
    }

private:
    // Resolves an index by number or by first matching name to a 1-based position within the
    // current list.
    HRESULT Position(const VARIANT& index, LONG* position) const {
        LONG p = 0;
        if (index.vt == VT_I4)
            p = index.lVal;
        else if (index.vt == VT_I2)
            p = index.iVal;
        else if (index.vt == VT_BSTR) {
            const std::wstring n = WStringFromBstr(index.bstrVal);
            for (std::size_t i = 0; i < m_shapes->size() && !p; ++i)
                if ((*m_shapes)[i]->data.name == n) p = static_cast<LONG>(i) + 1;
        } else
            return DISP_E_TYPEMISMATCH;
        // The check uses the list's size at the time of the call, so a position is never past its
        // end.
        if (p < 1 || p > static_cast<LONG>(m_shapes->size())) return E_INVALIDARG;
        *position = p;
        return S_OK;
    }
    CHostNode* m_owner;
    std::vector<CHostShape*>* m_shapes;
};

Shapes* ShapesObject(CHostNode* owner, std::vector<CHostShape*>* shapes) {
    CHostDocument* doc = owner->Document();
    // The owner is the node, so faults and deletion checks follow the slide or master that holds
    // the list.
    return Obtain<CShapesObject>(doc, shapes, 0, 0, doc, owner, shapes);
}

}  // namespace Host
}  // namespace PowerPoint
