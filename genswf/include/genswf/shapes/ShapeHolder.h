#pragma once
// How the timeline path reaches one shape: the handle the slide's shape list keeps and the
// timeline export drives, and the holder behind it that owns the exporter and its context
// (CShapeContext), through which the exporter and the text reach the movie and the slide.

#include "genswf/movie/MovieTypes.h"
#include "genswf/movie/SlideContext.h"
#include "genswf/ppt/Ppt.h"
#include "genswf/utils/Utils.h"

#include <memory>
#include <string>

namespace genswf {

class CBasicShape;
class CLayersCollection;
class CObjectsCollection;
class CTimeLineEffect;

class CShapeHolder {
public:
    // Context, wrapper and the exporter of the shape's type, in that order.
    CShapeHolder(CSlideContext* owner, PowerPoint::Shape* shape, int shapeIndex);
    virtual ~CShapeHolder();
    CShapeHolder(const CShapeHolder&) = delete;
    CShapeHolder& operator=(const CShapeHolder&) = delete;

    CSlideContext* GetOwner() const { return m_owner; }
    int GetShapeIndex() const { return m_shapeIndex; }
    const std::shared_ptr<CBasicShape>& GetBasicShape() const { return m_basicShape; }
    const std::shared_ptr<CShapeContext>& GetContext() const { return m_context; }

private:
    CSlideContext* m_owner;
    int m_shapeIndex;
    std::shared_ptr<CBasicShape> m_basicShape;
    std::shared_ptr<CShapeContext> m_context;
};

class CBasicShapeHandle {
public:
    explicit CBasicShapeHandle(std::shared_ptr<CShapeHolder> holder) : m_holder(std::move(holder)) {}
    virtual ~CBasicShapeHandle() = default;
    CBasicShapeHandle(const CBasicShapeHandle&) = delete;
    CBasicShapeHandle& operator=(const CBasicShapeHandle&) = delete;

    bool IsVisible();
    // The plain export into the shape's own collections.
    void Export();
    LONG GetZOrderPosition();
    std::shared_ptr<CObjectsCollection> GetObjectsCollection();
    std::shared_ptr<CLayersCollection> GetLayersCollection();
    // Exports the shape once more with the effect.
    void ExportWithEffect(const std::shared_ptr<CTimeLineEffect>& effect);
    std::wstring GetName();
    bool HasTextFrame();

    const std::shared_ptr<CShapeHolder>& GetHolder() const { return m_holder; }

private:
    std::shared_ptr<CShapeHolder> m_holder;
};

std::shared_ptr<CBasicShapeHandle> CreateBasicShapeHandle(CSlideContext* owner, PowerPoint::Shape* shape,
                                                          int shapeIndex);

}  // namespace genswf
