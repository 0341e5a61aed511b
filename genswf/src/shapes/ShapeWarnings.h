#pragma once
// How the shape exporters name a shape in the warnings of what the movie leaves out.

#include "genswf/utils/Utils.h"

#include <string>

namespace genswf {

// "Slide 2, shape 3 (Oval 4)": 0-based positions in, counted from 1 out, as the user counts them;
// the name is the one PowerPoint's selection shows.
inline std::wstring ShapePlace(int slideIndex, int shapeIndex, const std::wstring& name) {
    std::wstring place = L"Slide " + IntToWString(slideIndex + 1) + L", shape " + IntToWString(shapeIndex + 1);
    if (!name.empty()) place += L" (" + name + L")";
    return place;
}

}  // namespace genswf
