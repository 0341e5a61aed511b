#pragma once
// Wide text (std::wstring, one code point per wchar_t) to and from the byte encodings at the
// system's edges: UTF-8 (paths, XML, terminal), UTF-16 (BSTR, file records, .lng, REG_SZ data),
// Windows-1252 (the "ANSI code page") and Latin-1.
//
// Wide text that arrived from UTF-16 without being joined may hold a surrogate pair as two
// wchar_t: the Unicode conversions from wide text treat such a pair as the one character it
// stands for. A lone surrogate or a value beyond U+10FFFF is not a character: the lenient
// conversions write U+FFFD for it, the strict ones fail.

#include <cstddef>
#include <string>

namespace base::encodings {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// A code point other than a surrogate, at most U+10FFFF: what every Unicode encoding can carry.
bool IsScalarValue(char32_t c);

// The code point at text[i], joining a surrogate pair held as two wchar_t; advances i past it.
// Anything else (a lone surrogate, a value beyond U+10FFFF) comes back as it stands.
char32_t NextCodePoint(const std::wstring& text, std::size_t& i);

// UTF-8 of one code point; a value that is not a scalar value is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t c);

// --- UTF-8 ---------------------------------------------------------------------------------

std::string Utf8FromWide(const std::wstring& text);
// False (and out empty) when the text holds a lone surrogate or a value beyond U+10FFFF.
bool StrictUtf8FromWide(const std::wstring& text, std::string& out);

// Each byte that does not start a well-formed sequence (a stray or unknown byte, a cut, overlong
// or surrogate sequence, a value beyond U+10FFFF) becomes one U+FFFD; decoding goes on at the
// next byte.
std::wstring WideFromUtf8(const std::string& text);
std::wstring WideFromUtf8(const char* text, std::size_t length);
// False (and out empty) on any malformed sequence.
bool StrictWideFromUtf8(const std::string& text, std::wstring& out);

// --- File names ------------------------------------------------------------------------------

// A file name on Linux is bytes, UTF-8 or not. Its wide form keeps every byte: well-formed UTF-8
// is decoded, and each other byte b is held as the code point kHeldByteBase + b (U+10FF80 to
// U+10FFFF, the end of the last private-use plane). A backslash is held the same way (U+10FF5C):
// the system's wide paths take '\' as a separator, which a name's own backslash is not. A
// sequence that spells a held code point is held byte by byte too, so every byte string comes
// back as it was. Held bytes are characters like any other to UTF-16, BSTRs and the registry.
constexpr char32_t kHeldByteBase = 0x10FF00;

std::wstring WideFromFileName(const std::string& bytes);
// The bytes again: each held byte as itself, the rest as Utf8FromWide writes it.
std::string FileNameFromWide(const std::wstring& text);

// Text for a person (a terminal, a window, a log): each held byte that is not UTF-8 shown as
// "\xFF", so such a name is seen as its bytes and never as another character; a held backslash
// as itself. The byte form is read as WideFromFileName reads it.
std::wstring ShownText(const std::wstring& text);
std::string ShownUtf8(const std::wstring& text);
std::string ShownUtf8(const std::string& bytes);

// A name (a file's, a folder's, a presentation's, an option as typed) for a person, to go into a
// text: as ShownText, and each control character (U+0000 to U+001F, U+007F to U+009F: a line
// break, a tab, an escape) as its UTF-8 bytes in the same form ("\x0A", "\x1B", "\xC2\x85"), so
// that a name never breaks its text's lines nor reaches a terminal as a command. The text's own
// line breaks are the text's: escape the names in it, or all of a text that is one line by
// contract (a warning, a log line).
std::wstring ShownName(const std::wstring& name);
// The same for a name's bytes (read as WideFromFileName reads them), as UTF-8.
std::string ShownName(const std::string& bytes);

// --- UTF-16 --------------------------------------------------------------------------------

// Characters beyond U+FFFF become surrogate pairs.
std::u16string Utf16FromWide(const std::wstring& text);
// Pairs are joined; a lone surrogate becomes U+FFFD. Embedded NULs are kept. Null units give "".
std::wstring WideFromUtf16(const char16_t* units, std::size_t count);
std::wstring WideFromUtf16(const std::u16string& units);

// UTF-16LE bytes, without a terminator.
std::string Utf16LeBytesFromWide(const std::wstring& text);
// As WideFromUtf16; an odd trailing byte is ignored. Null data gives "".
std::wstring WideFromUtf16LeBytes(const unsigned char* data, std::size_t size);
std::wstring WideFromUtf16BeBytes(const unsigned char* data, std::size_t size);
// As WideFromUtf16LeBytes, but only up to the first NUL unit (string data with a terminator).
std::wstring WideFromUtf16LeBytesToNul(const unsigned char* data, std::size_t size);
// False (and out empty) when the size is odd or a surrogate is unpaired.
bool StrictWideFromUtf16LeBytes(const unsigned char* data, std::size_t size, std::wstring& out);

// --- Windows-1252 and Latin-1 ---------------------------------------------------------------

// The five bytes Windows-1252 leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1
// control characters of the same value, both ways, so every byte survives a round trip.
std::wstring WideFromCp1252(const std::string& text);
// One byte per wchar_t (text kept as UTF-16 units keeps its offsets); a character without a byte
// becomes `replacement`.
std::string Cp1252FromWide(const std::wstring& text, char replacement = '?');

std::wstring WideFromLatin1(const std::string& text);
std::wstring WideFromLatin1(const unsigned char* bytes, std::size_t count);
std::string Latin1FromWide(const std::wstring& text, char replacement = '?');

// --- Code pages by their Windows numbers -----------------------------------------------------

constexpr unsigned kCodePageAnsi = 0;  // the "ANSI code page": Windows-1252 here
constexpr unsigned kCodePageWindows1252 = 1252;
constexpr unsigned kCodePageLatin1 = 28591;
constexpr unsigned kCodePageUtf8 = 65001;

// 8-bit text in a code page and back, as the functions above convert it. Any other code page is
// taken as Windows-1252: every byte still stands for a character, so text from a file never
// turns into nothing, and it is what the ANSI code page is here.
std::wstring WideFromCodePage(const std::string& text, unsigned codePage);
std::string CodePageFromWide(const std::wstring& text, unsigned codePage, char replacement = '?');

// --- Font character sets ---------------------------------------------------------------------

constexpr int kCharsetSymbol = 2;

// The Windows code page of a font's character set (a LOGFONT's lfCharSet): 1252 for the ANSI
// and default sets, 1251 for Cyrillic, 932 for Shift-JIS and so on; 0 for the symbol set and
// any set without one.
unsigned CodePageOfCharset(int charset);
// 8-bit text of a font in that character set: the symbol set keeps each byte as its own code
// (the symbol faces' tables take them from there); the others through their code page, the
// double-byte ones included. Bytes a code page leaves undefined, and a set this system cannot
// convert, are taken as Windows-1252, so that no byte turns into nothing.
std::wstring WideFromCharsetBytes(const std::string& bytes, int charset);

}  // namespace base::encodings
