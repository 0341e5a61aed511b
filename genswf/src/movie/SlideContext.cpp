// The context of a shape on the timeline path.

#include "genswf/movie/SlideContext.h"

#include "genswf/movie/Movie.h"

namespace genswf {

std::shared_ptr<CShapeContext> CShapeContext::Create(CSlideContext* owner, int shapeIndex) {
    return std::make_shared<CShapeContext>(owner, shapeIndex);
}

CMovie* CShapeContext::GetMovie() const { return m_owner->GetMovie(); }
std::wstring CShapeContext::GetWorkFolder() const { return GetMovie()->GetTempFolder(); }
float CShapeContext::GetSlideWidthInMovie() const { return GetMovie()->ScaleX(GetMovie()->GetSlideWidth()); }
float CShapeContext::GetSlideHeightInMovie() const { return GetMovie()->ScaleY(GetMovie()->GetSlideHeight()); }
float CShapeContext::ToMovieX(float x) const { return GetMovie()->ScaleX(x); }
float CShapeContext::ToMovieY(float y) const { return GetMovie()->ScaleY(y); }

std::shared_ptr<CEffectExporterFactory> CShapeContext::GetEffectExporterFactory() const {
    return GetMovie()->GetEffectExporterFactory();
}

std::shared_ptr<CFontManager> CShapeContext::GetFontManager() const { return GetMovie()->GetFontManager(); }

COLORREF CShapeContext::GetFallbackColor() const { return m_owner->GetBackgroundColor().value_or(0); }

}  // namespace genswf
