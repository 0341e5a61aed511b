// The QuickDraw picture reader: a picture's opcodes checked, then the picture drawn into a box.
// The input is the picture, with or without the 512-byte header of its file.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fonts/SystemFonts.h"
#include "render/BcRender.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    render::SetRenderLog([](const std::string&, const render::LogPlace&) {});
    // Fontconfig reads its configuration once and keeps part of it out of reach for good: read
    // here, before any input, it is not taken for a leak of the first input that draws text.
    fonts::FindSystemFont(L"Sans", false, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // no picture at all
    render::ShapeDrawing shape;
    shape.kind = render::ShapeKind::Picture;
    shape.frame = {0, 0, 24, 18};
    shape.picture.bytes.assign(data, data + size);
    shape.picture.format = render::PictureFormat::Pict;
    const render::PictureCheck check = render::CheckPicture(shape.picture);
    // Whatever cannot be drawn is said.
    if (check.format != "PICT" || (!check.drawable && check.problem.empty())) __builtin_trap();
    const render::Raster raster = render::RenderShapeRaster(shape, 1.5, 1.5);
    if (raster.rgba.size() != static_cast<std::size_t>(raster.width) * raster.height * 4) __builtin_trap();
    return 0;
}
