#pragma once
// Macintosh QuickDraw pictures (PICT): read, checked and played into a box.

#include "Internal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace render {
namespace detail {

// Whether the bytes are a QuickDraw picture, with or without the 512-byte header of its file.
bool IsPict(const std::vector<std::uint8_t>& bytes);
// The frame's size (at 72 dots an inch); false when the bytes are no QuickDraw picture.
bool PictFrameSize(const std::vector<std::uint8_t>& bytes, int& width, int& height);

// What reading (and, with a context, drawing) a picture came to.
struct PictOutcome {
    int drawn = 0;     // elements drawn, or that would be
    std::string lost;  // the first thing that cannot be drawn; empty when nothing is lost
};

// Reads the picture's opcodes without decoding its bitmaps: what would be drawn and what not.
PictOutcome CheckPict(const std::vector<std::uint8_t>& bytes);

// Plays the picture into the box (0, 0, w, h) of the current user space, its frame filling it.
PictOutcome PlayPict(cairo_t* cr, const std::vector<std::uint8_t>& bytes, double w, double h, const ToneMap& tone);

}  // namespace detail
}  // namespace render
