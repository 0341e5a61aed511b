// The drawing state a metafile player keeps from record to record: the objects the records make,
// the pen and brush selected, the window, the poly-fill mode, the current position, and the
// states SaveDC keeps. What a bad index or a full table means is left to the player.
#pragma once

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
        bool winding = false;  // poly-fill mode WINDING, else ALTERNATE
        double x = 0, y = 0;   // the current position
        Extra extra{};
    };
    State state;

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
};

}  // namespace base::metafile
