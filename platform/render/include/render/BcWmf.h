#pragma once
// Reading Windows metafiles back: the placeable header and the record list, bounded by the
// file's own lengths. The renderer draws metafile pictures from it; tests read our output.

#include "base/metafile/WmfRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace render {

struct WmfRecord {
    base::metafile::WmfFunction function = base::metafile::WmfFunction::kEof;
    std::vector<std::uint16_t> params;  // the record's words after its size and function
    std::int16_t Param(size_t i) const { return i < params.size() ? static_cast<std::int16_t>(params[i]) : 0; }
};

struct WmfFile {
    bool placeable = false;
    std::int16_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    std::uint16_t unitsPerInch = 0;
    std::uint16_t numberOfObjects = 0;
    std::uint32_t sizeWords = 0;  // from the standard header
    std::vector<WmfRecord> records;
};

// Parses the bytes; false with a message in `error` when they are not a well-formed metafile.
bool ReadWmf(const std::vector<std::uint8_t>& bytes, WmfFile& out, std::string* error = nullptr);

}  // namespace render
