#pragma once
// What the text of a shape asks of the shape it belongs to. The shape exporters answer from
// above: the basic shape on the timeline path (CBasicShape), the slide shape on the path
// without a timeline (CShape).

#include "genswf/geometry/Geometry.h"
#include "genswf/ppt/Ppt.h"
#include "genswf/utils/Utils.h"

#include <memory>
#include <string>

namespace libpptparser {
class CTextFrame;
}

namespace genswf {

class CLayer;
class CMovie;
class CObjectsCollection;
class CPptAnimationSettings;
class CPptShape;
class CShapeContext;
class CSlideContext;

// The basic shape of a text-frame model (CTextFrameContent).
class CTextFrameOwner {
public:
    virtual ~CTextFrameOwner() = default;

    virtual const std::shared_ptr<CShapeContext>& GetContext() const = 0;
    virtual CMovie* GetContextMovie() const = 0;
    virtual const std::shared_ptr<CPptShape>& GetShape() const = 0;
    virtual const std::wstring& GetName() = 0;
    // Points.
    virtual float GetTop() = 0;
    virtual float GetLeft() = 0;
    // Degrees: the shape's, and its text's own within it.
    virtual float GetRotation() = 0;
    virtual float GetTextRotation() = 0;
    // Movie units.
    virtual Rect GetBounds() = 0;
    // The colour behind the text and its variants.
    virtual COLORREF GetLightColor() = 0;
    virtual COLORREF GetDarkColor() = 0;
    virtual COLORREF GetBaseColor() = 0;
    virtual COLORREF GetContrastColor(COLORREF color) = 0;
    // The shape's text frame in the parsed copy; empty when there is none.
    virtual std::shared_ptr<libpptparser::CTextFrame> GetParsedTextFrame() = 0;
    // Where the text's frames and objects go.
    virtual std::shared_ptr<CLayer> GetSecondLayer() = 0;
    virtual std::shared_ptr<CObjectsCollection> GetObjectsCollection() = 0;
};

// The slide shape of a shape text index (CShapeTextIndex).
class CTextIndexOwner {
public:
    virtual ~CTextIndexOwner() = default;

    virtual CMovie* GetMovie() const = 0;
    virtual CSlideContext* GetSlide() const = 0;
    // 0-based, on its slide.
    virtual int GetIndex() const = 0;
    virtual const std::wstring& GetName() const = 0;
    // AddRef'ed; the caller releases it.
    virtual PowerPoint::Shape* GetShapeInterface() const = 0;
    virtual const CRefPtr<CPptAnimationSettings>& GetAnimationSettings() const = 0;
    // Points.
    virtual float GetLeft() const = 0;
    virtual float GetTop() const = 0;
    virtual float GetWidth() const = 0;
    virtual float GetHeight() const = 0;
    // Degrees: the shape's, and its text's own within it.
    virtual float GetRotation() const = 0;
    virtual float GetTextRotation() = 0;
    // The text moves with the whole shape's build, inside the shape's turned bounds (movie units).
    virtual bool IsTextAnimatedWithShape() const = 0;
    virtual Rect GetRotatedBounds() const = 0;
    // The colour behind the text and its variants.
    virtual COLORREF GetBaseColor() const = 0;
    virtual COLORREF GetLightColor() const = 0;
    virtual COLORREF GetDarkColor() const = 0;
    virtual COLORREF GetContrastColor(COLORREF color) const = 0;
    // The shape's text frame in the parsed copy; empty when there is none.
    virtual std::shared_ptr<libpptparser::CTextFrame> GetParsedTextFrame() = 0;
};

}  // namespace genswf
