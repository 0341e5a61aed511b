#pragma once
// How the shape exporters name a shape in the warnings of what the movie leaves out.

#include "genswf/utils/ProgressSink.h"

#include <string>

namespace genswf {

// "Slide 2, shape 3 (Oval 4)": 0-based positions in, counted from 1 out, as the user counts them;
// the name is the one PowerPoint's selection shows.
inline WarningPlace ShapePlace(int slideIndex, int shapeIndex, const std::wstring& name) {
    return WarningPlace{slideIndex + 1, shapeIndex + 1, name};
}

}  // namespace genswf
