#include "genswf/utils/PresentationUtils.h"

#include "genswf/utils/Exceptions.h"
#include "genswf/utils/Utils.h"

namespace genswf {

std::wstring GetPresentationBaseName(PowerPoint::_Presentation* presentation) {
    CBstr name;
    if (!presentation || FAILED(presentation->get_Name(name.Out()))) THROW_PPT_EXCEPTION();
    return StripExtension(name.ToWString());
}

bool GetPresentationSlideSize(PowerPoint::_Presentation* presentation, int& width, int& height) {
    if (!presentation) return false;
    CComPtr<PowerPoint::_Master> master;
    float w = 0;
    float h = 0;
    if (FAILED(presentation->get_SlideMaster(&master)) || !master || FAILED(master->get_Width(&w)) ||
        FAILED(master->get_Height(&h))) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace genswf
