#pragma once
// String helpers shared by the record classes and the model.

#include <cstdint>
#include <string>

namespace libpptparser {

// Through the code page as base::encodings::WideFromCodePage and CodePageFromWide convert it
// (code page 0, the "ANSI code page", is Windows-1252 here, and so is any code page not known).
// Characters without a byte in the code page become '?'.
std::wstring AnsiToWide(const std::string& text, unsigned codePage);
std::string WideToAnsi(const std::wstring& text, unsigned codePage);
// 8-bit text of the file format: Latin-1, each byte zero-extended.
std::wstring Latin1ToWide(const uint8_t* bytes, size_t count);
// "0x1F" and "#1F" are hexadecimal, anything else decimal; parsing stops at the first character
// that does not fit, as wcstol does.
long ParseInteger(const std::wstring& text);
std::wstring IntegerToWide(long value);
// Double quotes, '&', '<', '>', control bytes and bytes above 127 become '?'.
std::string MakeXmlSafe(const std::string& text);

}  // namespace libpptparser
