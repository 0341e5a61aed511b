#pragma once
// What every converted movie must hold, read back from its bytes: a frame per slide and the end
// frame, each slide's sprite shown on its own frame, every character it places defined before,
// every text field drawn with a font the movie embeds, and the sounds it is known to play.

#include "SwfTestReader.h"

#include <string>

namespace e2e {

// Adds a test failure for each fault found in the movie at path (under SCOPED_TRACE of the caller).
// slideCount and soundCount (the sounds it defines, each started somewhere) are what the
// presentation is known to hold, never what a reader under test made of it. Where the
// independent parser is missing, that check is reported (Requirement.h).
void ExpectSoundMovie(const std::string& path, std::size_t slideCount, int soundCount = 0);

}  // namespace e2e
