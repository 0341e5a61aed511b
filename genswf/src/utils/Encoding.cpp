// The code-page calls of the pipeline over the shared text encodings.

#include "genswf/utils/Utils.h"

#include "base/encodings/TextEncoding.h"

namespace genswf {

std::wstring MultiByteToWide(const std::string& text, unsigned codePage) {
    return base::encodings::WideFromCodePage(text, codePage);
}

}  // namespace genswf
