#include "libimageanalyzer/ImageException.h"

#include "base/encodings/TextEncoding.h"

namespace libimageanalyzer {

CBaseException::CBaseException(std::wstring message)
    : m_message(std::move(message)), m_utf8(base::encodings::Utf8FromWide(m_message)) {}

CBaseException::~CBaseException() = default;

}  // namespace libimageanalyzer
