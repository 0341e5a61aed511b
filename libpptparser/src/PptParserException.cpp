#include "libpptparser/PptParserException.h"

#include "base/encodings/TextEncoding.h"
#include "libpptparser/PptStrings.h"

namespace libpptparser {

CPptParserException::CPptParserException(std::wstring message, Kind kind)
    : m_message(std::move(message)), m_utf8(base::encodings::Utf8FromWide(m_message)), m_kind(kind) {}

CPptParserException::~CPptParserException() = default;

std::wstring MakeLocatedMessage(const std::wstring& message, const char* file, int line) {
    return message + L" in file " + base::encodings::WideFromUtf8(file ? file : "") + L" at line " +
           std::to_wstring(line);
}

}  // namespace libpptparser
