#include "base/metafile/WmfRecords.h"

#include <algorithm>

namespace base::metafile {

namespace {

constexpr std::size_t kPlaceableSize = 22, kHeaderSize = 18, kRecordHeaderSize = 6;

}  // namespace

const char* WmfFunctionName(WmfFunction function) {
    switch (function) {
    case WmfFunction::kEof:
        return "Eof";
    case WmfFunction::kSaveDC:
        return "SaveDC";
    case WmfFunction::kRealizePalette:
        return "RealizePalette";
    case WmfFunction::kCreatePalette:
        return "CreatePalette";
    case WmfFunction::kSetBkMode:
        return "SetBkMode";
    case WmfFunction::kSetMapMode:
        return "SetMapMode";
    case WmfFunction::kSetROP2:
        return "SetROP2";
    case WmfFunction::kSetRelAbs:
        return "SetRelAbs";
    case WmfFunction::kSetPolyFillMode:
        return "SetPolyFillMode";
    case WmfFunction::kSetStretchBltMode:
        return "SetStretchBltMode";
    case WmfFunction::kSetTextCharExtra:
        return "SetTextCharExtra";
    case WmfFunction::kRestoreDC:
        return "RestoreDC";
    case WmfFunction::kSelectClipRegion:
        return "SelectClipRegion";
    case WmfFunction::kSelectObject:
        return "SelectObject";
    case WmfFunction::kSetTextAlign:
        return "SetTextAlign";
    case WmfFunction::kDIBCreatePatternBrush:
        return "DIBCreatePatternBrush";
    case WmfFunction::kDeleteObject:
        return "DeleteObject";
    case WmfFunction::kCreatePatternBrush:
        return "CreatePatternBrush";
    case WmfFunction::kSetBkColor:
        return "SetBkColor";
    case WmfFunction::kSetTextColor:
        return "SetTextColor";
    case WmfFunction::kSetTextJustification:
        return "SetTextJustification";
    case WmfFunction::kSetWindowOrg:
        return "SetWindowOrg";
    case WmfFunction::kSetWindowExt:
        return "SetWindowExt";
    case WmfFunction::kSetViewportOrg:
        return "SetViewportOrg";
    case WmfFunction::kSetViewportExt:
        return "SetViewportExt";
    case WmfFunction::kOffsetWindowOrg:
        return "OffsetWindowOrg";
    case WmfFunction::kOffsetViewportOrg:
        return "OffsetViewportOrg";
    case WmfFunction::kLineTo:
        return "LineTo";
    case WmfFunction::kMoveTo:
        return "MoveTo";
    case WmfFunction::kSetMapperFlags:
        return "SetMapperFlags";
    case WmfFunction::kSelectPalette:
        return "SelectPalette";
    case WmfFunction::kCreatePenIndirect:
        return "CreatePenIndirect";
    case WmfFunction::kCreateFontIndirect:
        return "CreateFontIndirect";
    case WmfFunction::kCreateBrushIndirect:
        return "CreateBrushIndirect";
    case WmfFunction::kPolygon:
        return "Polygon";
    case WmfFunction::kPolyline:
        return "Polyline";
    case WmfFunction::kScaleWindowExt:
        return "ScaleWindowExt";
    case WmfFunction::kScaleViewportExt:
        return "ScaleViewportExt";
    case WmfFunction::kExcludeClipRect:
        return "ExcludeClipRect";
    case WmfFunction::kIntersectClipRect:
        return "IntersectClipRect";
    case WmfFunction::kEllipse:
        return "Ellipse";
    case WmfFunction::kFloodFill:
        return "FloodFill";
    case WmfFunction::kRectangle:
        return "Rectangle";
    case WmfFunction::kSetPixel:
        return "SetPixel";
    case WmfFunction::kTextOut:
        return "TextOut";
    case WmfFunction::kPolyPolygon:
        return "PolyPolygon";
    case WmfFunction::kRoundRect:
        return "RoundRect";
    case WmfFunction::kPatBlt:
        return "PatBlt";
    case WmfFunction::kEscape:
        return "Escape";
    case WmfFunction::kCreateRegion:
        return "CreateRegion";
    case WmfFunction::kArc:
        return "Arc";
    case WmfFunction::kPie:
        return "Pie";
    case WmfFunction::kChord:
        return "Chord";
    case WmfFunction::kBitBlt:
        return "BitBlt";
    case WmfFunction::kDIBBitBlt:
        return "DIBBitBlt";
    case WmfFunction::kExtTextOut:
        return "ExtTextOut";
    case WmfFunction::kStretchBlt:
        return "StretchBlt";
    case WmfFunction::kDIBStretchBlt:
        return "DIBStretchBlt";
    case WmfFunction::kSetDIBToDev:
        return "SetDIBToDev";
    case WmfFunction::kStretchDIB:
        return "StretchDIB";
    }
    return nullptr;
}

WmfStatus WmfRecordReader::ReadHeader(WmfHeader& out) {
    out = WmfHeader();
    m_pos = 0;
    if (m_file.U32(0) == kPlaceableKey) {
        if (m_file.size() < kPlaceableSize) return WmfStatus::kPlaceableCutShort;
        out.placeable = true;
        out.boundsLeft = m_file.I16(6);
        out.boundsTop = m_file.I16(8);
        out.boundsRight = m_file.I16(10);
        out.boundsBottom = m_file.I16(12);
        out.unitsPerInch = m_file.U16(14);
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < 10; ++i) sum ^= m_file.U16(2 * i);
        out.placeableChecksumOk = sum == m_file.U16(20);
        m_pos = kPlaceableSize;
    }
    if (!m_file.Has(m_pos, kHeaderSize)) return WmfStatus::kHeaderCutShort;
    out.type = m_file.U16(m_pos);
    out.version = m_file.U16(m_pos + 4);
    const std::uint16_t headerWords = m_file.U16(m_pos + 2);
    if ((out.type != 1 && out.type != 2) || headerWords != kHeaderSize / 2 ||
        (out.version != 0x0100 && out.version != 0x0300))
        return WmfStatus::kNotMetafile;
    out.sizeWords = m_file.U32(m_pos + 6);
    out.numberOfObjects = m_file.U16(m_pos + 10);
    m_pos += kHeaderSize;
    return WmfStatus::kOk;
}

WmfStatus WmfRecordReader::Next(WmfRecordView& out) {
    out = WmfRecordView();
    const std::size_t left = m_file.size() - std::min(m_pos, m_file.size());
    if (left == 0) return WmfStatus::kEnd;
    if (left < kRecordHeaderSize) return WmfStatus::kRecordCutShort;
    const std::uint32_t words = m_file.U32(m_pos);
    if (words < 3 || words > left / 2) return WmfStatus::kBadRecordSize;
    out.offset = m_pos;
    out.words = words;
    out.function = static_cast<WmfFunction>(m_file.U16(m_pos + 4));
    out.params = m_file.Sub(m_pos + kRecordHeaderSize, 2 * std::size_t(words - 3));
    m_pos += 2 * std::size_t(words);
    return WmfStatus::kOk;
}

}  // namespace base::metafile
