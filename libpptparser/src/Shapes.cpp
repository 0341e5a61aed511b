// Parsed shapes: type, anchor, rotation, adjustments, text rotation, sound and text frame.

#include "libpptparser/Presentation.h"

#include "ModelLookups.h"
#include "base/drawing/PropertyIds.h"
#include "base/units/Units.h"
#include "libpptparser/PptStrings.h"

namespace libpptparser {

namespace {

constexpr int kAdjustmentCount = base::drawing::kAdjust10Value - base::drawing::kAdjustValue + 1;

// Marked deleted, or the slide's background: not drawn as a shape.
bool IsDeleted(const CPptEscherSpAtom& sp) { return (sp.GetFlags() & (0x8 | 0x400)) != 0; }

constexpr int kMaxGroupDepth = 32;

// The shapes a group draws, at every depth: not its own record (its first shape record), nor
// shapes without their atom, deleted ones, or groups without their own record or nested too deep.
uint32_t DrawnShapes(const CPptContainer& group, int depth) {
    if (depth > kMaxGroupDepth) return 0;
    uint32_t count = 0;
    bool own = true;
    for (const auto& child : group.GetChildren()) {
        const auto container = std::dynamic_pointer_cast<CPptContainer>(child);
        if (!container) continue;
        if (child->GetType() == kRecordEscherSpContainer) {
            if (own) {
                own = false;
                continue;
            }
            const auto sp = container->FindChild<CPptEscherSpAtom>(kRecordEscherSp);
            if (sp && !IsDeleted(*sp)) ++count;
        } else if (child->GetType() == kRecordEscherSpgrContainer) {
            own = false;
            if (container->FindChildContainer(kRecordEscherSpContainer)) count += DrawnShapes(*container, depth + 1);
        }
    }
    return count;
}

}  // namespace

CShapesCollection::CShapesCollection(const std::shared_ptr<CPptContainer>& group, CSlide* slide,
                                     CPresentation* presentation)
    : m_slide(slide), m_presentation(presentation) {
    if (!group) return;  // a damaged drawing
    uint32_t kept = 0;
    for (const auto& child : group->GetChildren()) {
        if (child->GetType() != kRecordEscherSpContainer && child->GetType() != kRecordEscherSpgrContainer) continue;
        std::shared_ptr<CShape> shape;
        try {
            shape = std::make_shared<CShape>(child, this, presentation, kept);
        } catch (const CPptParserException& e) {
            // The application leaves a shape it cannot read off the slide and shows the others;
            // the model leaves it out in the same way, so that the two keep the same shapes.
            presentation->AddWarning(L"Slide " + std::to_wstring(slide ? slide->GetIndex() + 1 : 0) +
                                     L": a shape is left out: " + e.GetMessage());
            continue;
        }
        if (shape->IsGroupHeader()) continue;
        m_shapes.push_back(shape);
        ++kept;
    }
}

CShapesCollection::~CShapesCollection() = default;

// ---------------------------------------------------------------------------------------------

CShape::CShape(const std::shared_ptr<CPptRecord>& record, CShapesCollection* collection, CPresentation* presentation,
               uint32_t index)
    : m_collection(collection), m_presentation(presentation), m_index(index) {
    const auto container =
        PPT_REQUIRE(std::dynamic_pointer_cast<CPptContainer>(record), L"a shape record is not a container");
    if (record->GetType() == kRecordEscherSpgrContainer)
        ReadGroup(*container);
    else
        ReadShape(*container);
}

CShape::~CShape() = default;

void CShape::ReadShape(const CPptContainer& container) {
    const auto sp = PPT_REQUIRE(container.FindChild<CPptEscherSpAtom>(kRecordEscherSp), L"a shape has no shape atom");
    const auto opt = container.FindChild<CPptEscherOPTAtom>(kRecordEscherOPT);
    bool hasGroupAtom = false;
    for (const auto& child : container.GetChildren())
        if (child->GetType() == kRecordEscherSpgr && !child->IsContainer()) hasGroupAtom = true;

    m_shapeType = sp->GetInstance();
    m_isGroupHeader = m_shapeType == 0 && hasGroupAtom;
    if (m_isGroupHeader) return;
    if (IsDeleted(*sp)) m_drawnShapes = 0;

    if (opt) {
        uint32_t value = 0;
        if (opt->GetProperty(base::drawing::kCdirFont, value)) m_fontRotation = static_cast<int32_t>(value);
        if (opt->GetProperty(base::drawing::kRotation, value))
            m_rotation = static_cast<float>(static_cast<int32_t>(value) / 65536.0);
        for (int n = 0; n < kAdjustmentCount; ++n) {
            if (!opt->GetProperty(static_cast<uint16_t>(base::drawing::kAdjustValue + n), value)) break;
            m_adjustments.push_back(static_cast<float>(static_cast<int32_t>(value)) * (1.0f / 21600.0f));
        }
    }

    // A damaged shape without its anchor stays in the list at 0,0, where the application puts it,
    // so that the shapes keep the application's order.
    if (const auto anchor = container.FindChild<CPptEscherClientAnchorAtom>(kRecordEscherClientAnchor)) {
        m_left = static_cast<float>(anchor->GetLeft()) / base::units::kMasterUnitsPerPoint;
        m_top = static_cast<float>(anchor->GetTop()) / base::units::kMasterUnitsPerPoint;
        m_right = static_cast<float>(anchor->GetRight()) / base::units::kMasterUnitsPerPoint;
        m_bottom = static_cast<float>(anchor->GetBottom()) / base::units::kMasterUnitsPerPoint;
    } else {
        m_presentation->AddWarning(L"Shape " + std::to_wstring(m_index) + L" has no anchor; it is placed at 0,0");
    }

    ReadClientData(container.FindChildContainer(kRecordEscherClientData));

    if (const auto textBox = container.FindChildContainer(kRecordEscherClientTextbox))
        m_textFrame = std::make_shared<CTextFrame>(textBox, this);
}

void CShape::ReadGroup(const CPptContainer& container) {
    const auto own =
        PPT_REQUIRE(container.FindChildContainer(kRecordEscherSpContainer), L"a group has no shape record of its own");
    // Nothing of the group's own shape atom is kept: the application shows a group without it.
    ReadClientData(own->FindChildContainer(kRecordEscherClientData));
    m_isGroup = true;
    m_drawnShapes = DrawnShapes(container, 1);  // one level below the drawing's own group
}

void CShape::ReadClientData(const std::shared_ptr<CPptContainer>& clientData) {
    if (!clientData) return;
    const auto info = clientData->FindChildContainer(kRecordAnimationInfo);
    if (!info) return;
    const auto atom = info->FindChild<CPptAnimationInfoAtom>(kRecordAnimationInfoAtom);
    if (!atom) {
        // Only the shape's sound depends on it: leave the sound out, keep the shape.
        m_presentation->AddWarning(L"Shape " + std::to_wstring(m_index) +
                                   L": animation information without its atom; its sound is left out");
        return;
    }
    m_sound = m_presentation->GetSounds()->FindSound(static_cast<int32_t>(atom->GetSoundReference()));
}

}  // namespace libpptparser
