// The drawing state a metafile player keeps from record to record: the objects the records make,
// the pen and brush selected, the window, viewport and mapping mode, the poly-fill mode, the
// current position, and the states SaveDC keeps. What a bad index or a full table means is left
// to the player.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace base::metafile {

enum class WmfObjectKind { kPen, kBrush, kFont, kOther };

// The window: the logical rectangle the picture's frame shows.
struct WmfWindow {
    double orgX = 0, orgY = 0;
    double extX = 0, extY = 0;  // 0 until the records give an extent
    bool HasExtent() const { return extX != 0 && extY != 0; }
};

// The viewport: where the window lands, in the metafile's device units.
struct WmfViewport {
    double orgX = 0, orgY = 0;
    double extX = 0, extY = 0;  // 0 until the records give an extent
    // Until then the viewport is the player's own, the frame, which the records may scale.
    double scaleX = 1, scaleY = 1;
    bool HasExtent() const { return extX != 0 && extY != 0; }
};

// Logical units to the picture's frame, whose top left is (0, 0) and bottom right (1, 1):
// x' = sx * x + tx, y' = sy * y + ty.
struct WmfFrameMapping {
    double sx = 1, sy = 1, tx = 0, ty = 0;
};

// The mapping modes whose window and viewport extents scale the drawing (the others keep one
// logical unit a device unit).
constexpr int kWmfMapIsotropic = 7;
constexpr int kWmfMapAnisotropic = 8;

// Logical units to the frame; none without a window extent. The frame is the first viewport the
// metafile gave an extent, or while there is none the window itself, so a picture without viewport
// records fills its frame with its window as before. Later viewports are sub-viewports: they scale
// and move the drawing relative to that first one, in the scaling modes only (as the device does).
// Before any extent the viewport is the player's own: the frame, scaled as the records say.
inline std::optional<WmfFrameMapping> MapToFrame(const WmfWindow& window, const WmfViewport& viewport, int mapMode,
                                                 const WmfViewport* frame) {
    if (!window.HasExtent()) return std::nullopt;
    WmfFrameMapping m;
    const bool scaling = mapMode == kWmfMapIsotropic || mapMode == kWmfMapAnisotropic;
    if (scaling && frame && frame->HasExtent() && viewport.HasExtent()) {
        double kx = viewport.extX / window.extX, ky = viewport.extY / window.extY;
        if (mapMode == kWmfMapIsotropic) {  // the smaller scale both ways, each keeping its sign
            const double k = std::min(std::fabs(kx), std::fabs(ky));
            kx = std::copysign(k, kx);
            ky = std::copysign(k, ky);
        }
        m.sx = kx / frame->extX;
        m.sy = ky / frame->extY;
        m.tx = (viewport.orgX - window.orgX * kx - frame->orgX) / frame->extX;
        m.ty = (viewport.orgY - window.orgY * ky - frame->orgY) / frame->extY;
    } else {  // device units are the window's: its origin moves by the viewport's
        const bool own = scaling && !viewport.HasExtent();
        double kx = own ? viewport.scaleX : 1, ky = own ? viewport.scaleY : 1;
        if (own && mapMode == kWmfMapIsotropic) {
            const double k = std::min(std::fabs(kx), std::fabs(ky));
            kx = std::copysign(k, kx);
            ky = std::copysign(k, ky);
        }
        const double dx = viewport.orgX - (frame ? frame->orgX : 0), dy = viewport.orgY - (frame ? frame->orgY : 0);
        m.sx = kx / window.extX;
        m.sy = ky / window.extY;
        m.tx = (dx - window.orgX * kx) / window.extX;
        m.ty = (dy - window.orgY * ky) / window.extY;
    }
    return m;
}

// The dash pattern of a pen style, on and off lengths in units of the pen (see WmfDashUnit); none
// for solid, null and inside-frame pens. The lengths are those of the thinnest pens of the device.
struct WmfDashPattern {
    const double* lengths = nullptr;
    std::size_t count = 0;
};
inline WmfDashPattern WmfPenDashes(int penStyle) {
    static const double dash[] = {6, 2}, dot[] = {1, 1}, dashDot[] = {3, 2, 1, 2}, dashDotDot[] = {3, 1, 1, 1, 1, 1};
    switch (penStyle & 0x0F) {
    case 1:
        return {dash, 2};
    case 2:
        return {dot, 2};
    case 3:
        return {dashDot, 4};
    case 4:
        return {dashDotDot, 6};
    default:
        return {};
    }
}
// One unit of a dash pattern: three of the thinnest line, or the pen's width when it is wider.
inline double WmfDashUnit(double penWidth, double thinnest) { return std::max(penWidth, 3 * thinnest); }

struct WmfNoExtra {};

// Object is the player's own pen, brush or other object, with a member `kind` (WmfObjectKind);
// Extra whatever else of the drawing state the player saves and restores with the rest.
template <typename Object, typename Extra = WmfNoExtra>
class WmfDeviceContext {
public:
    // The object indexes of the records are 16 bits.
    static constexpr std::size_t kMaxObjects = 65535;
    // Saved states beyond this are not kept: a file of nothing but SaveDC records stays small.
    static constexpr std::size_t kMaxSaved = 1024;

    struct State {
        Object pen{}, brush{};
        WmfWindow window;
        WmfViewport viewport;
        int mapMode = 1;
        bool winding = false;  // poly-fill mode WINDING, else ALTERNATE
        double x = 0, y = 0;   // the current position
        Extra extra{};
    };
    State state;

    // Viewport records. The first extent the metafile gives fixes the frame (see MapToFrame); a
    // zero extent is refused as the device refuses it.
    void SetViewportOrg(double x, double y) {
        state.viewport.orgX = x;
        state.viewport.orgY = y;
    }
    void OffsetViewportOrg(double dx, double dy) {
        state.viewport.orgX += dx;
        state.viewport.orgY += dy;
    }
    bool SetViewportExt(double x, double y) {
        if (x == 0 || y == 0) return false;
        state.viewport.extX = x;
        state.viewport.extY = y;
        if (!m_frame) m_frame = state.viewport;
        return true;
    }
    // Multiplies the extent by xNum / xDenom and yNum / yDenom, before the records give one the
    // player's own (the frame's); false when a factor is zero or the result would not be finite.
    bool ScaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
        if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) return false;
        WmfViewport& v = state.viewport;
        double& x = v.HasExtent() ? v.extX : v.scaleX;
        double& y = v.HasExtent() ? v.extY : v.scaleY;
        const double scaledX = x * xNum / xDenom, scaledY = y * yNum / yDenom;
        if (!std::isfinite(scaledX) || !std::isfinite(scaledY) || scaledX == 0 || scaledY == 0) return false;
        x = scaledX;
        y = scaledY;
        return true;
    }
    // The first viewport with an extent; null before there is one.
    const WmfViewport* Frame() const { return m_frame ? &*m_frame : nullptr; }
    // Logical units to the frame under the current state; none without a window extent.
    std::optional<WmfFrameMapping> FrameMapping() const {
        return MapToFrame(state.window, state.viewport, state.mapMode, Frame());
    }

    // The new object takes the lowest free index; false when every index is taken.
    bool Create(Object object) {
        if (!m_free.empty()) {
            const std::size_t index = *m_free.begin();
            m_free.erase(m_free.begin());
            m_objects[index] = std::move(object);
            return true;
        }
        if (m_objects.size() >= kMaxObjects) return false;
        m_objects.emplace_back(std::move(object));
        return true;
    }

    // The object at `index`; null when there is none.
    const Object* Find(std::uint16_t index) const {
        return index < m_objects.size() && m_objects[index] ? &*m_objects[index] : nullptr;
    }

    // A pen or brush becomes the current one; the object is returned for the player to select
    // what else it keeps (a font). Null when there is no object at `index`.
    const Object* Select(std::uint16_t index) {
        const Object* object = Find(index);
        if (object && object->kind == WmfObjectKind::kPen)
            state.pen = *object;
        else if (object && object->kind == WmfObjectKind::kBrush)
            state.brush = *object;
        return object;
    }

    // False when there is no object at `index`. A selected pen or brush stays current.
    bool Delete(std::uint16_t index) {
        if (!Find(index)) return false;
        m_objects[index].reset();
        m_free.insert(index);
        return true;
    }

    // False when the state is not kept (kMaxSaved are).
    bool Save() {
        if (m_saved.size() >= kMaxSaved) return false;
        m_saved.push_back(state);
        return true;
    }

    std::size_t SavedCount() const { return m_saved.size(); }

    // Goes back to a saved state: a negative `which` counts back from the latest (-1 is the
    // latest), a positive one from the first (1 is the first); the states saved after it go.
    // Returns how many saved states were taken off, 0 when there is no such state.
    std::size_t Restore(int which) {
        const std::size_t count = m_saved.size();
        std::size_t keep = 0;
        if (which < 0 && static_cast<std::size_t>(-static_cast<long long>(which)) <= count)
            keep = count - static_cast<std::size_t>(-static_cast<long long>(which));
        else if (which > 0 && static_cast<std::size_t>(which) <= count)
            keep = static_cast<std::size_t>(which) - 1;
        else
            return 0;
        state = m_saved[keep];
        m_saved.erase(m_saved.begin() + static_cast<std::ptrdiff_t>(keep), m_saved.end());
        return count - keep;
    }

private:
    std::vector<std::optional<Object>> m_objects;
    std::set<std::size_t> m_free;  // indexes below m_objects.size() with no object
    std::vector<State> m_saved;
    std::optional<WmfViewport> m_frame;
};

}  // namespace base::metafile
