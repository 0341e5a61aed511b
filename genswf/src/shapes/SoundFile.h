#pragma once
// The file a sound shape's sound plays from, for both export paths.

#include <string>

namespace genswf {

class CMovie;
class CPptSoundFormat;

// The file PowerPoint names when the media probe plays it, else PowerPoint's own copy written
// into the movie's temporary folder. Empty when neither plays or PowerPoint has no copy to
// write (a linked file that is gone): the caller leaves the sound out and says so.
std::wstring PlayableSoundFile(CMovie& movie, CPptSoundFormat& sound);

}  // namespace genswf
