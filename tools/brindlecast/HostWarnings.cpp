#include "HostWarnings.h"

#include "base/encodings/TextEncoding.h"
#include "com/ComBstr.h"
#include "render/BcRender.h"

#include <string>

CHostWarnings::CHostWarnings(addin::IBrindlecastScript* script,
                             const std::vector<PowerPoint::Loader::LoadWarning>& loaded) {
    for (const PowerPoint::Loader::LoadWarning& warning : loaded) {
        CBstr text(L"Reading the presentation: " + warning.text);
        script->AddWarning(text, warning.slide, 0, nullptr, static_cast<LONG>(warning.shapeId));
    }
    // Drawn while the export is at a shape: where the drawing names no place, the export's is it.
    render::SetRenderLog([script](const std::string& line, const render::LogPlace& place) {
        CBstr text(L"Drawing: " + base::encodings::WideFromUtf8(line));
        CBstr name(base::encodings::WideFromUtf8(place.shapeName));
        script->AddWarning(text, place.slide, place.shape, name, 0);
    });
}

CHostWarnings::~CHostWarnings() { render::SetRenderLog(nullptr); }
