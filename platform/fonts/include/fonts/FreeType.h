#pragma once
// The one FreeType library of the shared object (or program) these libraries are linked into.
// Threads may share a library when they make and release its faces one at a time: do both through
// the functions here, which hold its lock. A face is then used by one thread at a time.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace fonts {

// Made on first use and released when the shared object unloads; null when FreeType cannot
// start, and after the release.
FT_Library FreeTypeLibrary();

// FT_Open_Face and FT_New_Memory_Face on that library; FT_Err_Invalid_Library_Handle without it.
FT_Error OpenFreeTypeFace(const FT_Open_Args& args, FT_Long faceIndex, FT_Face* face);
FT_Error NewFreeTypeMemoryFace(const FT_Byte* data, FT_Long size, FT_Long faceIndex, FT_Face* face);

// FT_Done_Face; nothing once the library is released, which released its faces with it.
void DoneFreeTypeFace(FT_Face face);

}  // namespace fonts
