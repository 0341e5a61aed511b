// Walking the records of a Windows metafile: its headers, then one record at a time, every
// length checked against the bytes. What the records mean is left to the reader's caller.
#pragma once

#include "base/bytes/ByteView.h"

#include <cstddef>
#include <cstdint>

namespace base::metafile {

// The first four bytes of a placeable metafile.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;

// The record functions our players and writer know, by the format's own names. A record may carry
// any other number: switch over this with a default.
enum class WmfFunction : std::uint16_t {
    kEof = 0x0000,
    kSaveDC = 0x001E,
    kRealizePalette = 0x0035,
    kCreatePalette = 0x00F7,
    kSetBkMode = 0x0102,
    kSetMapMode = 0x0103,
    kSetROP2 = 0x0104,
    kSetRelAbs = 0x0105,
    kSetPolyFillMode = 0x0106,
    kSetStretchBltMode = 0x0107,
    kSetTextCharExtra = 0x0108,
    kRestoreDC = 0x0127,
    kSelectClipRegion = 0x012C,
    kSelectObject = 0x012D,
    kSetTextAlign = 0x012E,
    kDIBCreatePatternBrush = 0x0142,
    kDeleteObject = 0x01F0,
    kCreatePatternBrush = 0x01F9,
    kSetBkColor = 0x0201,
    kSetTextColor = 0x0209,
    kSetTextJustification = 0x020A,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetViewportOrg = 0x020D,
    kSetViewportExt = 0x020E,
    kOffsetWindowOrg = 0x020F,
    kOffsetViewportOrg = 0x0211,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kSetMapperFlags = 0x0231,
    kSelectPalette = 0x0234,
    kCreatePenIndirect = 0x02FA,
    kCreateFontIndirect = 0x02FB,
    kCreateBrushIndirect = 0x02FC,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kScaleWindowExt = 0x0410,
    kScaleViewportExt = 0x0412,
    kExcludeClipRect = 0x0415,
    kIntersectClipRect = 0x0416,
    kEllipse = 0x0418,
    kFloodFill = 0x0419,
    kRectangle = 0x041B,
    kSetPixel = 0x041F,
    kTextOut = 0x0521,
    kPolyPolygon = 0x0538,
    kRoundRect = 0x061C,
    kPatBlt = 0x061D,
    kEscape = 0x0626,
    kCreateRegion = 0x06FF,
    kArc = 0x0817,
    kPie = 0x081A,
    kChord = 0x0830,
    kBitBlt = 0x0922,
    kDIBBitBlt = 0x0940,
    kExtTextOut = 0x0A32,
    kStretchBlt = 0x0B23,
    kDIBStretchBlt = 0x0B41,
    kSetDIBToDev = 0x0D33,
    kStretchDIB = 0x0F43,
};

// The function's name ("ExtTextOut"); null for a number not listed above.
const char* WmfFunctionName(WmfFunction function);

struct WmfHeader {
    bool placeable = false;
    bool placeableChecksumOk = false;  // the placeable header's XOR of its first ten words
    std::int16_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    std::uint16_t unitsPerInch = 0;
    std::uint16_t type = 0, version = 0;
    std::uint32_t sizeWords = 0;
    std::uint16_t numberOfObjects = 0;
};

struct WmfRecordView {
    std::size_t offset = 0;   // of the record in the file
    std::uint32_t words = 0;  // of the whole record, its size and function included
    WmfFunction function = WmfFunction::kEof;
    bytes::ByteView params;  // the record's words after its size and function
};

enum class WmfStatus {
    kOk,
    kPlaceableCutShort,  // the placeable key, but not the 22 bytes of its header
    kHeaderCutShort,     // fewer bytes than the standard header's 18
    kNotMetafile,        // a standard header of another type, size or version
    kEnd,                // the bytes end where a record would begin
    kRecordCutShort,     // bytes left, but fewer than a record's size and function
    kBadRecordSize,      // a record of fewer than 3 words, or longer than the bytes left
};

class WmfRecordReader {
public:
    explicit WmfRecordReader(bytes::ByteView file) : m_file(file) {}

    // Reads the headers; the records follow them.
    WmfStatus ReadHeader(WmfHeader& out);
    // The next record. After kEnd, kRecordCutShort or kBadRecordSize there is none.
    WmfStatus Next(WmfRecordView& out);
    // Where the next record begins.
    std::size_t Position() const { return m_pos; }

private:
    bytes::ByteView m_file;
    std::size_t m_pos = 0;
};

}  // namespace base::metafile
