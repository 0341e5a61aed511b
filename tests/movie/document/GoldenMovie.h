#pragma once
// The small movie whose description is kept as a golden file (tests/data/movie/two_layers.xml).
// The test compares against the file; only the update command rewrites it:
//   cmake --build <build folder> --target update_golden_movie

#include "genswf/movie/Movie.h"

#include <memory>

namespace movietest {

// Two layers: a sprite whose rectangle is masked by an oval, and a push button that jumps back
// to the first frame and opens a page.
std::shared_ptr<genswf::CMovie> BuildTwoLayerMovie();

}  // namespace movietest
