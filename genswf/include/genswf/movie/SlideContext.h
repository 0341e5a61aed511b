#pragma once
// How the exporters below a slide reach it: the slide as its shapes and their text see it, and
// the context of one shape on the timeline path. The slide exporter (CSlide) answers from
// above; these let shapes and text ask without depending on it.

#include "genswf/movie/MovieTypes.h"
#include "genswf/ppt/Ppt.h"
#include "genswf/utils/Utils.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace libpptparser {
class CShape;
}

namespace genswf {

class CActionSettingList;
class CEffectExporterFactory;
class CFontManager;
class CMovie;

// What the shapes of a slide, and their text, ask of the slide.
class CSlideContext {
public:
    virtual ~CSlideContext() = default;

    virtual CMovie* GetMovie() const = 0;
    // SlideIndex - 1: the 0-based position in the presentation.
    virtual int GetSlideIndex() const = 0;
    // Colour 7 of the slide's scheme: the colour linked text is drawn in.
    virtual COLORREF GetFallbackColor() const = 0;
    // The colour of the slide's background fill; none for a slide without a background.
    virtual std::optional<COLORREF> GetBackgroundColor() const = 0;
    // Shape i (0-based, drawing order) of the slide in the parsed copy; empty when there is none.
    virtual std::shared_ptr<libpptparser::CShape> GetParsedShape(std::size_t i) = 0;
    // Click actions of the whole shape named name, in list order.
    virtual std::shared_ptr<CActionSettingList> FindShapeActionSettings(const std::wstring& name) const = 0;
    // Click actions of the text of shape `name` whose range overlaps [start, start + length);
    // start is 0-based in the shape's text.
    virtual std::shared_ptr<CActionSettingList> FindTextActionSettings(const std::wstring& name, LONG start,
                                                                       LONG length) const = 0;
};

class CShapeContext {
public:
    static std::shared_ptr<CShapeContext> Create(CSlideContext* owner, int shapeIndex);
    CShapeContext(CSlideContext* owner, int shapeIndex) : m_owner(owner), m_shapeIndex(shapeIndex) {}
    virtual ~CShapeContext() = default;
    CShapeContext(const CShapeContext&) = delete;
    CShapeContext& operator=(const CShapeContext&) = delete;

    CMovie* GetMovie() const;
    // The movie's working folder, with a trailing separator.
    std::wstring GetWorkFolder() const;
    float GetSlideWidthInMovie() const;
    float GetSlideHeightInMovie() const;
    // Points to movie units.
    float ToMovieX(float x) const;
    float ToMovieY(float y) const;
    std::shared_ptr<CEffectExporterFactory> GetEffectExporterFactory() const;
    std::shared_ptr<CFontManager> GetFontManager() const;
    // The slide background's colour, behind the text of shapes that are not visible.
    COLORREF GetFallbackColor() const;

    CSlideContext* GetOwner() const { return m_owner; }
    // 0-based position in the slide's Shapes collection.
    int GetShapeIndex() const { return m_shapeIndex; }

private:
    CSlideContext* m_owner;
    int m_shapeIndex;
};

}  // namespace genswf
