// The movie's own limits: its size in pixels and the delay of the automatic slide transition.
// Each value is checked against them once, where it enters: the command line, the control's
// answers, the stored settings, the Publish dialog and the compiler's movie description.
#pragma once

#include "base/pictures/PictureLimits.h"

#include <cstdint>

namespace base::movie {

// Players refuse a stage larger than this a side.
constexpr std::int64_t kMaxMovieSide = 8191;
// The slide pictures cover the whole movie, so the movie holds no more pixels than a picture
// may.
constexpr std::int64_t kMaxMoviePixels = 32LL * 1024 * 1024;
static_assert(kMaxMoviePixels <= base::pictures::kMaxPicturePixels, "a movie-sized picture must be allowed");

constexpr bool MovieSideAllowed(std::int64_t side) { return side >= 1 && side <= kMaxMovieSide; }

constexpr bool MovieSizeAllowed(std::int64_t width, std::int64_t height) {
    return MovieSideAllowed(width) && MovieSideAllowed(height) && width * height <= kMaxMoviePixels;
}

// The automatic transition's delay, in whole seconds.
constexpr int kMinTransitionDelay = 1;
constexpr int kMaxTransitionDelay = 3600;

constexpr bool TransitionDelayAllowed(std::int64_t seconds) {
    return seconds >= kMinTransitionDelay && seconds <= kMaxTransitionDelay;
}

}  // namespace base::movie
