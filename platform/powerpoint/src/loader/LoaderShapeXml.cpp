// The text fit a shape's XML copy states: the copy is a zip package whose shape part holds the
// text body's properties.

#include "LoaderInternal.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace PowerPoint {
namespace Loader {
namespace detail {

namespace {

// A shape's XML is a few kilobytes; a part that claims more than this is not read.
constexpr std::uint32_t kMaxPartSize = 4u << 20;
// The longest namespace prefix an element name is looked for with.
constexpr std::size_t kMaxPrefix = 32;

std::uint16_t U16At(const CPptByteView& b, std::size_t at) { return at + 2 <= b.size() ? b.U16(at) : 0; }
std::uint32_t U32At(const CPptByteView& b, std::size_t at) { return at + 4 <= b.size() ? b.U32(at) : 0; }

bool EndsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The text of the package's shape part ("...shapexml.xml"), found through the central directory
// (the local headers may leave their sizes to a trailing descriptor); empty where the package
// has none (the copy of a shape without text may hold other parts only). False where the package
// or that part cannot be read.
bool ShapePart(const CPptByteView& zip, std::string& out) {
    // The end record is the last 22 bytes, or earlier by a comment of up to 64 KiB.
    const std::size_t n = zip.size();
    if (n < 22) return false;
    std::size_t end = n - 22;
    const std::size_t lowest = n - 22 > 0xFFFF ? n - 22 - 0xFFFF : 0;
    while (U32At(zip, end) != 0x06054B50) {
        if (end == lowest) return false;
        --end;
    }
    const std::uint16_t entries = U16At(zip, end + 10);
    std::size_t at = U32At(zip, end + 16);
    for (std::uint16_t i = 0; i < entries; ++i) {
        if (at + 46 > n || U32At(zip, at) != 0x02014B50) return false;
        const std::uint16_t method = U16At(zip, at + 10);
        const std::uint32_t packed = U32At(zip, at + 20), size = U32At(zip, at + 24);
        const std::uint16_t nameLength = U16At(zip, at + 28), extra = U16At(zip, at + 30),
                            comment = U16At(zip, at + 32);
        const std::uint32_t local = U32At(zip, at + 42);
        if (at + 46 + nameLength > n) return false;
        const std::string name(reinterpret_cast<const char*>(zip.data() + at + 46), nameLength);
        at += 46u + nameLength + extra + comment;
        if (!EndsWith(name, "shapexml.xml")) continue;
        if (local + 30 > n || U32At(zip, local) != 0x04034B50) return false;
        const std::size_t data = local + 30u + U16At(zip, local + 26) + U16At(zip, local + 28);
        if (data > n || packed > n - data || size > kMaxPartSize) return false;
        const Bytef* in = zip.data() + data;
        if (method == 0) {
            out.assign(reinterpret_cast<const char*>(in), packed);
            return packed == size;
        }
        // Deflate shrinks data by about a thousand at most; a larger claim is not believed.
        if (method != 8 || size / 1032 > packed + 1) return false;
        out.assign(size, '\0');
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = packed;
        z.next_out = reinterpret_cast<Bytef*>(&out[0]);
        z.avail_out = size;
        const int rc = inflate(&z, Z_FINISH);
        const bool whole = rc == Z_STREAM_END && z.total_out == size;
        inflateEnd(&z);
        return whole;
    }
    return true;
}

// The start of the element with this local name (any prefix), or npos.
std::size_t FindElement(const std::string& xml, const char* local, std::size_t from, std::size_t to) {
    const std::size_t length = std::strlen(local);
    for (std::size_t at = xml.find(local, from); at != std::string::npos && at < to; at = xml.find(local, at + 1)) {
        const char after = at + length < xml.size() ? xml[at + length] : '\0';
        if (after != ' ' && after != '/' && after != '>' && after != '\t' && after != '\r' && after != '\n') continue;
        // A prefix is a short name: the walk back stops at any mark, so each match costs little.
        std::size_t open = at;
        while (open > from && at - open < kMaxPrefix && std::strchr("<>/ \t\r\n", xml[open - 1]) == nullptr) --open;
        if (open > from && xml[open - 1] == '<') return open - 1;
    }
    return std::string::npos;
}

}  // namespace

XmlTextFit ReadXmlTextFit(const OptProperty* metroBlob) {
    XmlTextFit fit;
    if (!metroBlob || !metroBlob->complex) return fit;
    std::string xml;
    fit.unreadable = !ShapePart(metroBlob->complexData, xml);
    if (fit.unreadable) return fit;
    // The shape's own text body's properties; an empty element states nothing.
    const std::size_t body = FindElement(xml, "bodyPr", 0, xml.size());
    if (body == std::string::npos) return fit;
    const std::size_t startEnd = xml.find('>', body);
    if (startEnd == std::string::npos || xml[startEnd - 1] == '/') return fit;
    const std::size_t close = xml.find("bodyPr>", startEnd);
    const std::size_t end = close == std::string::npos ? xml.size() : close;
    if (FindElement(xml, "noAutofit", startEnd, end) != std::string::npos) {
        fit.kind = XmlTextFit::NoAutofit;
    } else if (FindElement(xml, "spAutoFit", startEnd, end) != std::string::npos) {
        fit.kind = XmlTextFit::ResizeShape;
    } else if (FindElement(xml, "normAutofit", startEnd, end) != std::string::npos) {
        fit.kind = XmlTextFit::ShrinkOnOverflow;
    }
    return fit;
}

}  // namespace detail
}  // namespace Loader
}  // namespace PowerPoint
