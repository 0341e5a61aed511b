#include "fonts/FreeType.h"

#include <mutex>

namespace fonts {
namespace {

// Constant-initialised, so it is there before any other static asks for it and goes after every
// cache of faces made later.
class CFreeTypeHolder {
public:
    constexpr CFreeTypeHolder() = default;
    CFreeTypeHolder(const CFreeTypeHolder&) = delete;
    CFreeTypeHolder& operator=(const CFreeTypeHolder&) = delete;
    ~CFreeTypeHolder() {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_library) FT_Done_FreeType(m_library);
        m_library = nullptr;
        m_released = true;
    }

    std::mutex& Lock() { return m_lock; }
    // Call with the lock held.
    FT_Library Library() {
        if (!m_library && !m_released && FT_Init_FreeType(&m_library) != 0) m_library = nullptr;
        return m_library;
    }

private:
    std::mutex m_lock;
    FT_Library m_library = nullptr;
    bool m_released = false;
};

CFreeTypeHolder g_freeType;

}  // namespace

FT_Library FreeTypeLibrary() {
    std::lock_guard<std::mutex> hold(g_freeType.Lock());
    return g_freeType.Library();
}

FT_Error OpenFreeTypeFace(const FT_Open_Args& args, FT_Long faceIndex, FT_Face* face) {
    std::lock_guard<std::mutex> hold(g_freeType.Lock());
    FT_Library library = g_freeType.Library();
    if (!library) return FT_Err_Invalid_Library_Handle;
    return FT_Open_Face(library, &args, faceIndex, face);
}

FT_Error NewFreeTypeMemoryFace(const FT_Byte* data, FT_Long size, FT_Long faceIndex, FT_Face* face) {
    std::lock_guard<std::mutex> hold(g_freeType.Lock());
    FT_Library library = g_freeType.Library();
    if (!library) return FT_Err_Invalid_Library_Handle;
    return FT_New_Memory_Face(library, data, size, faceIndex, face);
}

void DoneFreeTypeFace(FT_Face face) {
    std::lock_guard<std::mutex> hold(g_freeType.Lock());
    if (face && g_freeType.Library()) FT_Done_Face(face);
}

}  // namespace fonts
