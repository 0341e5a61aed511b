// The handle and holder of a shape on the timeline path.

#include "genswf/shapes/ShapeHolder.h"

#include "genswf/ppt/PptShape.h"
#include "genswf/shapes/BasicShape.h"

namespace genswf {

// --- Holder and handle -----------------------------------------------------------------------

CShapeHolder::CShapeHolder(CSlideContext* owner, PowerPoint::Shape* shape, int shapeIndex)
    : m_owner(owner), m_shapeIndex(shapeIndex) {
    m_context = CShapeContext::Create(owner, shapeIndex);
    m_basicShape = CreateBasicShape(CreatePptShape(shape), m_context);
}

CShapeHolder::~CShapeHolder() = default;

bool CBasicShapeHandle::IsVisible() { return m_holder->GetBasicShape()->IsVisible(); }
void CBasicShapeHandle::Export() { m_holder->GetBasicShape()->Export(); }
LONG CBasicShapeHandle::GetZOrderPosition() { return m_holder->GetBasicShape()->GetZOrderPosition(); }

std::shared_ptr<CObjectsCollection> CBasicShapeHandle::GetObjectsCollection() {
    return m_holder->GetBasicShape()->GetObjectsCollection();
}

std::shared_ptr<CLayersCollection> CBasicShapeHandle::GetLayersCollection() {
    return m_holder->GetBasicShape()->GetLayersCollection();
}

void CBasicShapeHandle::ExportWithEffect(const std::shared_ptr<CTimeLineEffect>& effect) {
    m_holder->GetBasicShape()->ExportWithEffect(effect);
}

std::wstring CBasicShapeHandle::GetName() { return m_holder->GetBasicShape()->GetName(); }
bool CBasicShapeHandle::HasTextFrame() { return m_holder->GetBasicShape()->HasTextFrame(); }

std::shared_ptr<CBasicShapeHandle> CreateBasicShapeHandle(CSlideContext* owner, PowerPoint::Shape* shape,
                                                          int shapeIndex) {
    return std::make_shared<CBasicShapeHandle>(std::make_shared<CShapeHolder>(owner, shape, shapeIndex));
}

}  // namespace genswf
