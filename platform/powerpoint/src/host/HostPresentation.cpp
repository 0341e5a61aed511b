// Application, presentation and windows of the in-memory host.

#include "HostObjects.h"

#include <algorithm>

namespace PowerPoint {
namespace Host {

// ---- Application ------------------------------------------------------------------------------

class CApplicationObject : public CObject<_Application> {
public:
    // The key is the document itself, the same key the presentation object uses. Obtain tells the
    // two apart by kind, and call counting and injected faults see both under that one key.
    explicit CApplicationObject(CHostDocument* doc) : CObject(doc, nullptr, doc) {}
    const char* InterfaceName() const override { return "Application"; }

    // A fixed name, while Version reads the document's own version field. Neither has a setter
    // here.
    HOST_GET_STRING(Name, L"Presentation host")
    HOST_GET_OBJECT(ActivePresentation, _Presentation, m_doc->Presentation().Get())
    HOST_GET_STRING(Version, m_doc->version)
};

// ---- Windows ----------------------------------------------------------------------------------

class CViewObject : public CObject<View> {
public:
    // Keyed on the address of viewSlide, the state it reads and writes. It has no node of its own.
    explicit CViewObject(CHostDocument* doc) : CObject(doc, nullptr, &doc->viewSlide) {}
    const char* InterfaceName() const override { return "View"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HOST_GET(Type, PpViewType, ppViewNormal)
    HRESULT get_Slide(IDispatch** out) override {
        HOST_ENTER_OUT("get_Slide", out);
        *out = nullptr;
        // Until put_Slide chooses a slide, the view reports the document's first slide. With no
        // slides at all it fails with E_FAIL and a null out.
        CHostSlide* shown = m_doc->viewSlide;
        if (!shown && !m_doc->Slides().empty()) shown = m_doc->Slides().front();
        if (!shown) return E_FAIL;
        return GiveOut<IDispatch>(SlideObject(shown), out);
    }
    HRESULT put_Slide(IDispatch* value) override {
        HOST_ENTER("put_Slide");
        CHostSlide* slide = HostSlideOf(value);
        // Only a slide object of this host whose slide is not deleted is accepted. Any other
        // dispatch gets E_INVALIDARG and leaves the shown slide unchanged.
        if (!slide || slide->IsDeleted()) return E_INVALIDARG;
        m_doc->viewSlide = slide;
        return S_OK;
    }
};

class CSelectionObject : public CObject<Selection> {
public:
    explicit CSelectionObject(CHostDocument* doc) : CObject(doc, nullptr, &doc->selection) {}
    const char* InterfaceName() const override { return "Selection"; }
    HOST_APPLICATION
    HOST_NO_PARENT
    HRESULT Unselect() override {
        HOST_ENTER("Unselect");
        // After this, get_Type reports ppSelectionNone and get_SlideRange fails.
        m_doc->selection.clear();
        return S_OK;
    }
    // Any non-empty selection counts as a slide selection, even one whose slides are all deleted.
    // get_SlideRange filters those slides out.
    HOST_GET(Type, PpSelectionType, m_doc->selection.empty() ? ppSelectionNone : ppSelectionSlides)
    HRESULT get_SlideRange(SlideRange** out) override {
        HOST_ENTER_OUT("get_SlideRange", out);
        *out = nullptr;
        // Deleted slides are dropped, so the range holds only slides still in the document. If
        // every selected slide is gone, the call fails as if nothing were selected.
        std::vector<CHostSlide*> selected = LiveSlides(m_doc->selection);
        if (selected.empty()) return E_FAIL;  // nothing appropriate is selected
        return GiveOut<SlideRange>(SlideRangeObject(m_doc, selected), out);
    }
    HRESULT get_ShapeRange(ShapeRange** out) override {
        HOST_ENTER_OUT("get_ShapeRange", out);
        *out = nullptr;
        // Shape selections are not modelled: this always returns E_FAIL with a null out.
        return E_FAIL;
    }
};

class CDocumentWindowObject : public CObject<DocumentWindow> {
public:
    explicit CDocumentWindowObject(CHostDocument* doc) : CObject(doc, nullptr, &doc->hasWindow) {}
    const char* InterfaceName() const override { return "DocumentWindow"; }
    HOST_APPLICATION
    HOST_PARENT(m_doc->Application().Get())
    HOST_GET_OBJECT(Selection, Selection, Obtain<CSelectionObject>(m_doc, m_doc, 0, 0, m_doc))
    HOST_GET_OBJECT(View, View, Obtain<CViewObject>(m_doc, m_doc, 0, 0, m_doc))
    HOST_GET_OBJECT(Presentation, _Presentation, m_doc->Presentation().Get())
};

class CDocumentWindowsObject : public CObject<DocumentWindows> {
public:
    explicit CDocumentWindowsObject(CHostDocument* doc) : CObject(doc, nullptr, &doc->hasWindow) {}
    const char* InterfaceName() const override { return "DocumentWindows"; }
    HOST_APPLICATION
    HOST_PARENT(m_doc->Application().Get())
    HOST_GET(Count, LONG, m_doc->hasWindow ? 1 : 0)
    HRESULT Item(LONG index, DocumentWindow** out) override {
        HOST_ENTER_OUT("Item", out);
        *out = nullptr;
        // There is at most one window, present only while hasWindow is set, so 1 is the only valid
        // index. For example, with hasWindow false, Count is 0 and Item(1) returns E_INVALIDARG.
        if (!m_doc->hasWindow || index != 1) return E_INVALIDARG;
        // Obtain with the document as key returns the same window object on every call.
        return GiveOut<DocumentWindow>(Obtain<CDocumentWindowObject>(m_doc, m_doc, 0, 0, m_doc), out);
    }
};

// ---- Presentation -----------------------------------------------------------------------------

class CPresentationObject : public CObject<_Presentation> {
public:
    explicit CPresentationObject(CHostDocument* doc) : CObject(doc, nullptr, doc) {}
    const char* InterfaceName() const override { return "Presentation"; }
    HOST_APPLICATION
    HOST_PARENT(m_doc->Application().Get())
    HOST_GET_OBJECT(SlideMaster, _Master, MasterObject(m_doc->Master()))
    HOST_GET_OBJECT(Slides, Slides, SlidesObject(m_doc))
    HOST_GET_OBJECT(Windows, DocumentWindows, Obtain<CDocumentWindowsObject>(m_doc, m_doc, 0, 0, m_doc))
    HOST_GET_OBJECT(Tags, Tags, TagsObject(m_doc, nullptr, &m_doc->tags))
    HRESULT get_FullName(BSTR* out) override {
        HOST_ENTER_OUT("get_FullName", out);
        // Without a path, the full name is just the name.
        if (m_doc->path.empty()) return GiveString(m_doc->name, out);
        // A separator is added only when the path does not already end in one. Path "dir/" and
        // name "a.pptx" give "dir/a.pptx", and path "dir" gives the same.
        std::wstring sep = m_doc->path.back() == L'/' || m_doc->path.back() == L'\\' ? L"" : L"/";
        return GiveString(m_doc->path + sep + m_doc->name, out);
    }
    HOST_GET_STRING(Name, m_doc->name)
    HOST_GET_STRING(Path, m_doc->path)
    HOST_GET(Saved, MsoTriState, m_doc->saved)
    HOST_PUT_BY(Saved, MsoTriState, true, m_doc->saved = value == msoFalse ? msoFalse : msoTrue)
    HRESULT SaveCopyAs(BSTR fileName, PpSaveAsFileType format, MsoTriState) override {
        // The trailing tri-state argument is ignored. The checks run in order: bytes, then format,
        // then name.
        HOST_ENTER("SaveCopyAs");
        if (m_doc->fileBytes.empty()) return E_NOTIMPL;  // only a loaded file has bytes to write
        if (format != ppSaveAsPresentation) return E_NOTIMPL;
        const std::wstring wide = WStringFromBstr(fileName);
        if (wide.empty()) return E_INVALIDARG;
        // WriteCopy writes the whole file or nothing, and its failure carries the system's reason
        // as an HRESULT.
        return WriteCopy(wide, m_doc->fileBytes);
    }
};

// Returns the document's one presentation object, created on first use. The CComPtr adds a
// reference, and that reference is counted on the document.
CComPtr<PowerPoint::_Presentation> CHostDocument::Presentation() {
    return CComPtr<PowerPoint::_Presentation>(Obtain<CPresentationObject>(this, this, 0, 0, this));
}

// Returns the document's one application object in the same way as Presentation().
CComPtr<PowerPoint::_Application> CHostDocument::Application() {
    return CComPtr<PowerPoint::_Application>(Obtain<CApplicationObject>(this, this, 0, 0, this));
}
}  // namespace Host
}  // namespace PowerPoint
