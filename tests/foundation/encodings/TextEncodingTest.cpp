/*
 * Checks the base::encodings conversions between wide text, UTF-8, UTF-16 (as units and as little-
 * or big-endian bytes), file-name bytes, shown names, single-byte code pages and font character
 * sets. Most tests are table driven: each row is tagged with SCOPED_TRACE and run through a
 * conversion and its reverse or its strict form. Strict converters are called with output already
 * filled with "left over", so a row checks both the returned flag and that a failed call clears
 * that output. Lenient converters are expected to turn each malformed unit or byte into U+FFFD,
 * while file names keep stray bytes as held code points so they come back unchanged.
 */
#include "base/encodings/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace base::encodings;

namespace {

// One U+FFFD character, joined with + to build the expected output of rows that replace several
// bytes or units.
const std::wstring kFffd(1, L'\xFFFD');

// Builds wide text from raw 32-bit values so rows can hold lone surrogates, reversed pairs and
// values above U+10FFFF, which wide literals reject. The cast keeps values above 0xFFFF only where
// wchar_t is 32 bits wide, and 0xFFFFFFFF becomes -1 where it is signed.
std::wstring W(std::initializer_list<std::uint32_t> units) {
    std::wstring text;
    for (std::uint32_t u : units) text += static_cast<wchar_t>(u);
    return text;
}

// Lets a std::string serve as the unsigned byte buffer the byte-level decoders take; the pointer
// is only good while that string lives unchanged.
const unsigned char* Data(const std::string& bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

// Every scalar value once, in order.
std::wstring AllScalarValues() {
    // Skips U+D800 to U+DFFF, so the result holds 0x110000 - 0x800 = 1,112,064 characters.
    std::wstring text;
    for (std::uint32_t c = 0; c <= 0x10FFFF; ++c)
        if (c < 0xD800 || c > 0xDFFF) text += static_cast<wchar_t>(c);
    return text;
}

}  // namespace

TEST(TextEncoding, Utf8FromWideJoinsPairsAndReplacesWhatIsNoCharacter) {
    struct Case {
        const char* what;
        std::wstring wide;
        std::string utf8;
        bool strictOk;
    };
    // Boundary rows follow the UTF-8 bit layout: 0x80 splits into 00010 and 000000, giving 110
    // 00010 = C2 and 10 000000 = 80. Rows marked false must make the strict form fail and hold
    // only replacement bytes EF BF BD in the lenient output.
    const Case cases[] = {
        {"empty", L"", "", true},
        {"ascii with NUL", std::wstring(L"a\0b", 3), std::string("a\0b", 3), true},
        {"last one-byte", W({0x7F}), "\x7F", true},
        {"first two-byte", W({0x80}), "\xC2\x80", true},
        {"last two-byte", W({0x7FF}), "\xDF\xBF", true},
        {"first three-byte", W({0x800}), "\xE0\xA0\x80", true},
        {"last three-byte", W({0xFFFF}), "\xEF\xBF\xBF", true},
        {"first four-byte", W({0x10000}), "\xF0\x90\x80\x80", true},
        {"last code point", W({0x10FFFF}), "\xF4\x8F\xBF\xBF", true},
        {"pair held as two units", W({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80", true},
        {"lone high", W({'a', 0xD800, 'b'}),
         "a\xEF\xBF\xBD"
         "b",
         false},
        {"lone high at the end", W({'a', 0xDBFF}), "a\xEF\xBF\xBD", false},
        {"lone low", W({0xDC00}), "\xEF\xBF\xBD", false},
        {"pair the wrong way round", W({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD", false},
        {"beyond U+10FFFF", W({0x110000}), "\xEF\xBF\xBD", false},
        {"negative wchar_t", W({0xFFFFFFFF}), "\xEF\xBF\xBD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
        // Starts non-empty so a strict failure that leaves its output untouched shows up as a
        // mismatch.
        std::string strict = "left over";
        EXPECT_EQ(StrictUtf8FromWide(c.wide, strict), c.strictOk);
        EXPECT_EQ(strict, c.strictOk ? c.utf8 : std::string());
    }
}

TEST(TextEncoding, WideFromUtf8ReplacesEachByteOfAMalformedSequence) {
    struct Case {
        const char* what;
        std::string utf8;
        std::wstring wide;
    };
    // Each byte of a malformed sequence becomes its own U+FFFD: the overlong E0 80 80 gives three.
    // In the last row the first C3 is cut short by a new lead, so it alone is replaced and C3 A9
    // then decodes to U+00E9.
    const Case cases[] = {
        {"empty", "", L""},
        {"mixed widths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", W({'a', 0xE9, 0x20AC, 0x1F600})},
        {"embedded NUL", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
        {"last code point", "\xF4\x8F\xBF\xBF", W({0x10FFFF})},
        {"stray continuation",
         "a\x80"
         "b",
         L"a\xFFFD"
         L"b"},
        {"unknown byte",
         "a\xFF"
         "b",
         L"a\xFFFD"
         L"b"},
        {"overlong NUL", "\xC0\x80", kFffd + kFffd},
        {"overlong three-byte", "\xE0\x80\x80", kFffd + kFffd + kFffd},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},
        {"encoded surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", kFffd + kFffd + kFffd + kFffd + kFffd},
        {"cut at the end", "a\xC3", L"a\xFFFD"},
        {"cut three-byte at the end", "\xE2\x82", kFffd + kFffd},
        {"cut before ASCII",
         "\xE2\x82"
         "A",
         kFffd + kFffd + L"A"},
        {"lead before a new lead", "\xC3\xC3\xA9", kFffd + W({0xE9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
        // The pointer-and-length overload must agree with the std::string one, including on the
        // embedded NUL row.
        EXPECT_EQ(WideFromUtf8(c.utf8.data(), c.utf8.size()), c.wide);
        // A row counts as well formed when its expected output has no U+FFFD, which holds because
        // no row encodes U+FFFD itself.
        const bool wellFormed = c.wide.find(L'\xFFFD') == std::wstring::npos;
        std::wstring strict = L"left over";
        EXPECT_EQ(StrictWideFromUtf8(c.utf8, strict), wellFormed);
        EXPECT_EQ(strict, wellFormed ? c.wide : std::wstring());
    }
    // A null pointer with a nonzero length yields empty text.
    EXPECT_EQ(WideFromUtf8(nullptr, 3), L"");
}

TEST(TextEncoding, Utf16UnitsAndLittleEndianBytes) {
    struct Case {
        const char* what;
        std::wstring wide;
        std::u16string units;
        std::wstring back;
    };
    // The third column is what comes back from the units: a pair held as two wide units joins into
    // U+1F600, and lone surrogates or values past U+10FFFF are already U+FFFD in the units.
    const Case cases[] = {
        {"empty", L"", u"", L""},
        {"BMP with NUL", std::wstring(L"\u00C5\0\u4E2D", 3), std::u16string(u"\u00C5\0\u4E2D", 3),
         std::wstring(L"\u00C5\0\u4E2D", 3)},
        {"last BMP", W({0xFFFF}), u"\uFFFF", W({0xFFFF})},
        {"supplementary", W({0x10000, 0x10FFFF}), u"\U00010000\U0010FFFF", W({0x10000, 0x10FFFF})},
        {"pair held as two units", W({0xD83D, 0xDE00}), u"\U0001F600", W({0x1F600})},
        {"lone high", W({0xD800, 'x'}), u"\uFFFDx", L"\uFFFDx"},
        {"lone low", W({0xDFFF}), u"\uFFFD", kFffd},
        {"beyond U+10FFFF", W({0x110000}), u"\uFFFD", kFffd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf16FromWide(c.wide), c.units);
        EXPECT_EQ(WideFromUtf16(c.units), c.back);
        const std::string bytes = Utf16LeBytesFromWide(c.wide);
        // Two bytes per unit, low byte first, as the next loop checks unit by unit.
        ASSERT_EQ(bytes.size(), c.units.size() * 2);
        for (std::size_t i = 0; i < c.units.size(); ++i) {
            EXPECT_EQ(static_cast<unsigned char>(bytes[2 * i]), c.units[i] & 0xFF);
            EXPECT_EQ(static_cast<unsigned char>(bytes[2 * i + 1]), c.units[i] >> 8);
        }
        EXPECT_EQ(WideFromUtf16LeBytes(Data(bytes), bytes.size()), c.back);
        std::wstring strict;
        // Strict decoding of these bytes succeeds on each row because the encoder has already
        // replaced everything that was no character.
        EXPECT_TRUE(StrictWideFromUtf16LeBytes(Data(bytes), bytes.size(), strict));
        EXPECT_EQ(strict, c.back);
    }
    // Null pointers with nonzero lengths yield empty text for both the unit and byte decoders.
    EXPECT_EQ(WideFromUtf16(nullptr, 4), L"");
    EXPECT_EQ(WideFromUtf16LeBytes(nullptr, 4), L"");
}

TEST(TextEncoding, Utf16FromUnitsThatAreNotWellFormed) {
    struct Case {
        const char* what;
        std::string le;  // UTF-16LE bytes
        std::wstring lenient;
        std::wstring toNul;
        bool strictOk;
    };
    // In "high, high, low" the first high has no low after it and becomes U+FFFD, and the second
    // pairs with the low into U+1F600. An odd trailing byte is dropped and fails the strict form.
    // The lenient decoder keeps a NUL unit and what follows, while the ToNul form stops at the
    // first zero unit.
    const Case cases[] = {
        {"lone high at the end", std::string("a\0\x00\xD8", 4), L"a\xFFFD", L"a\xFFFD", false},
        {"lone high before a letter",
         std::string("\x00\xD8"
                     "b\0",
                     4),
         L"\xFFFD"
         L"b",
         L"\xFFFD"
         L"b",
         false},
        {"lone low", std::string("\x00\xDC", 2), kFffd, kFffd, false},
        {"pair the wrong way round", std::string("\x00\xDC\x00\xD8", 4), kFffd + kFffd, kFffd + kFffd, false},
        {"high, high, low", std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), kFffd + W({0x1F600}), kFffd + W({0x1F600}),
         false},
        {"odd trailing byte", std::string("a\0b", 3), L"a", L"a", false},
        {"terminator and more", std::string("a\0\0\0b\0", 6), std::wstring(L"a\0b", 3), L"a", true},
        {"terminator first", std::string("\0\0b\0", 4), std::wstring(L"\0b", 2), L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideFromUtf16LeBytes(Data(c.le), c.le.size()), c.lenient);
        EXPECT_EQ(WideFromUtf16LeBytesToNul(Data(c.le), c.le.size()), c.toNul);
        std::wstring strict = L"left over";
        EXPECT_EQ(StrictWideFromUtf16LeBytes(Data(c.le), c.le.size(), strict), c.strictOk);
        EXPECT_EQ(strict, c.strictOk ? c.lenient : std::wstring());
        // The same units big-endian decode the same way.
        std::string be = c.le;
        // Swaps each pair of bytes; an odd trailing byte stays last, so that row still drops it.
        for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
        EXPECT_EQ(WideFromUtf16BeBytes(Data(be), be.size()), c.lenient);
    }
}

TEST(TextEncoding, EveryScalarValueSurvivesUtf8AndUtf16) {
    // Round-trips all 1,112,064 scalar values through UTF-8, strict UTF-8, UTF-16 units and
    // UTF-16LE bytes.
    const std::wstring all = AllScalarValues();
    const std::string utf8 = Utf8FromWide(all);
    EXPECT_EQ(WideFromUtf8(utf8), all);
    std::wstring strict;
    EXPECT_TRUE(StrictWideFromUtf8(utf8, strict));
    EXPECT_EQ(strict, all);
    EXPECT_EQ(WideFromUtf16(Utf16FromWide(all)), all);
    const std::string le = Utf16LeBytesFromWide(all);
    EXPECT_EQ(WideFromUtf16LeBytes(Data(le), le.size()), all);
}

// A file name is bytes: its wide form holds those that are not UTF-8, and a backslash, as
// U+10FF00 + byte, gives every byte back, survives UTF-16 (BSTRs, the registry) and shows the
// bytes that are not UTF-8 as "\xFF".
TEST(TextEncoding, FileNamesKeepEveryByteAndShowThoseThatAreNotText) {
    // Maps a byte to the code point the wide form uses to hold it.
    const auto held = [](unsigned byte) { return static_cast<std::uint32_t>(kHeldByteBase + byte); };
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring wide;
        std::string shown;
    };
    // The last three rows border the held range: U+10FF7F spelled in UTF-8 is ordinary text, but
    // the spellings of U+10FF80 and U+10FFFF are held byte by byte, so decoding a name never
    // yields a real character that would read back as a held byte.
    const Case cases[] = {
        {"empty", "", L"", ""},
        {"text", "deck.swf", L"deck.swf", "deck.swf"},
        {"UTF-8 stays text", "caf\xC3\xA9.swf", W({'c', 'a', 'f', 0xE9, '.', 's', 'w', 'f'}), "caf\xC3\xA9.swf"},
        {"a byte that is no character", "out\xFF.swf", W({'o', 'u', 't', held(0xFF), '.', 's', 'w', 'f'}),
         "out\\xFF.swf"},
        {"the lowest such byte", "\x80", W({held(0x80)}), "\\x80"},
        {"a backslash, which the wide paths take as a separator", "a\\b", W({'a', held('\\'), 'b'}), "a\\b"},
        {"a sequence cut at the end", "a\xC3", W({'a', held(0xC3)}), "a\\xC3"},
        {"a sequence cut before text",
         "\xC3"
         "A",
         W({held(0xC3), 'A'}),
         "\\xC3"
         "A"},
        {"an overlong NUL", "\xC0\x80", W({held(0xC0), held(0x80)}), "\\xC0\\x80"},
        {"an encoded surrogate", "\xED\xA0\x80", W({held(0xED), held(0xA0), held(0x80)}), "\\xED\\xA0\\x80"},
        {"the code point below the held ones is text", "\xF4\x8F\xBD\xBF", W({0x10FF7F}), "\xF4\x8F\xBD\xBF"},
        {"a sequence spelling a held byte is held byte by byte", "\xF4\x8F\xBE\x80",
         W({held(0xF4), held(0x8F), held(0xBE), held(0x80)}), "\\xF4\\x8F\\xBE\\x80"},
        {"and so is the last code point", "\xF4\x8F\xBF\xBF", W({held(0xF4), held(0x8F), held(0xBF), held(0xBF)}),
         "\\xF4\\x8F\\xBF\\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WideFromFileName(c.bytes), c.wide);
        EXPECT_EQ(FileNameFromWide(c.wide), c.bytes);
        // Held code points lie above U+FFFF, so they cross UTF-16 as surrogate pairs and must join
        // back unchanged.
        EXPECT_EQ(WideFromUtf16(Utf16FromWide(c.wide)), c.wide);
        // The shown form must be the same whether built from the bytes or from their wide form,
        // and ShownText must equal its UTF-8 form read as wide text.
        EXPECT_EQ(ShownUtf8(c.bytes), c.shown);
        EXPECT_EQ(ShownUtf8(c.wide), c.shown);
        EXPECT_EQ(ShownText(c.wide), WideFromUtf8(c.shown));
    }
    // Wide text that came from elsewhere: a held byte kept as a surrogate pair is the same byte,
    // and what is no character is written as Utf8FromWide writes it.
    EXPECT_EQ(FileNameFromWide(W({0xDBFF, 0xDFFF})), "\xFF");
    // A lone high surrogate is no character, so it becomes EF BF BD rather than a held byte.
    EXPECT_EQ(FileNameFromWide(W({'a', 0xD800})), "a\xEF\xBF\xBD");

    // Every name of one or two bytes, and every four-byte one that starts as the held code
    // points do, comes back as it was.
    std::vector<std::string> names;
    // 256 one-byte names plus 65,536 two-byte and 65,536 four-byte names, the latter starting F4
    // 8F as the held code points' UTF-8 spelling does.
    for (unsigned a = 0; a < 256; ++a) {
        names.push_back(std::string(1, static_cast<char>(a)));
        for (unsigned b = 0; b < 256; ++b) {
            names.push_back({static_cast<char>(a), static_cast<char>(b)});
            names.push_back({'\xF4', '\x8F', static_cast<char>(a), static_cast<char>(b)});
        }
    }
    // Counts mismatches instead of expecting each name, so a fault reports one number rather than
    // thousands of failures.
    int changed = 0;
    for (const std::string& name : names)
        if (FileNameFromWide(WideFromFileName(name)) != name) ++changed;
    EXPECT_EQ(changed, 0);
}

// A name's control characters are shown as their bytes, as the bytes that are no character are:
// a name never breaks a line of its message nor sends a terminal a command. Text keeps them.
TEST(TextEncoding, ANameShowsItsControlCharactersAsBytes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    // C1 controls U+0080 to U+009F are shown by both their UTF-8 bytes, while U+00A0, the next
    // character, stays text. A backslash shows as itself, as in ShownUtf8.
    const Case cases[] = {
        {"a line break", "line\nbreak.ppt", "line\\x0Abreak.ppt"},
        {"a carriage return and a tab", "a\rb\tc", "a\\x0Db\\x09c"},
        {"an escape sequence", "out\x1B[31m.swf", "out\\x1B[31m.swf"},
        {"a bell and DEL", "\x07\x7F", "\\x07\\x7F"},
        {"C1 controls, by their UTF-8 bytes", "\xC2\x80-\xC2\x85-\xC2\x9F", "\\xC2\\x80-\\xC2\\x85-\\xC2\\x9F"},
        {"the first character past them", "\xC2\xA0", "\xC2\xA0"},
        {"bytes that are no character and a backslash, as text shows them", "a\\b\xFF", "a\\b\\xFF"},
        {"text", "caf\xC3\xA9 1.ppt", "caf\xC3\xA9 1.ppt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownName(c.bytes), c.shown);
        // The wide form of a name must show the same way, with held bytes read back as the bytes
        // they hold.
        EXPECT_EQ(ShownName(WideFromFileName(c.bytes)), WideFromUtf8(c.shown));
    }
    // A text's own line breaks and tabs are its own.
    EXPECT_EQ(ShownUtf8(std::string("two\n\tlines\xFF")), "two\n\tlines\\xFF");
}

TEST(TextEncoding, Cp1252AndLatin1) {
    struct Case {
        const char* what;
        std::wstring wide;
        std::string cp1252;
        std::string latin1;
    };
    // Latin-1 has no byte for the euro sign, curly quotes or U+0178, so each becomes the default
    // '?'. Windows-1252 maps only its five unassigned bytes to their C1 characters, which lets
    // every byte round-trip.
    const Case cases[] = {
        {"ASCII and Latin-1 letters", L"A\u00E4\u00FF", "A\xE4\xFF", "A\xE4\xFF"},
        {"euro and quotes", L"\u20AC\u201C\u201D\u0178", "\x80\x93\x94\x9F", "????"},
        {"unassigned bytes keep their C1 characters", L"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D",
         "\x81\x8D\x8F\x90\x9D"},
        // U+0080 is not the euro sign: as byte 0x80 it would come back as one.
        {"assigned C1 characters have no byte", L"\u0080\u0099", "??", "\x80\x99"},
        {"outside both", L"\u4E2D\U0001F600", "??", "??"},
        // One byte per unit, so that offsets into text kept as UTF-16 units still hold.
        {"pair held as two units", W({0xD83D, 0xDE00}), "??", "??"},
        {"negative wchar_t", W({0xFFFFFFFF}), "?", "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Cp1252FromWide(c.wide), c.cp1252);
        EXPECT_EQ(Latin1FromWide(c.wide), c.latin1);
    }
    // The optional last argument replaces the default '?' for characters the code page cannot
    // hold.
    EXPECT_EQ(Cp1252FromWide(L"a\u4E2D", '_'), "a_");
    EXPECT_EQ(Latin1FromWide(L"a\u0100", '_'), "a_");

    // Every byte reads back as itself, in both code pages.
    std::string every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    // Both code pages must give back all 256 bytes after a trip through wide text.
    EXPECT_EQ(Cp1252FromWide(WideFromCp1252(every)), every);
    EXPECT_EQ(Latin1FromWide(WideFromLatin1(every)), every);
    // The same three bytes differ only where Windows-1252 assigns 0x80 and 0x9F; 0xA0 is U+00A0 in
    // both.
    EXPECT_EQ(WideFromCp1252("\x80\x9F\xA0"), L"\u20AC\u0178\u00A0");
    EXPECT_EQ(WideFromLatin1("\x80\x9F\xA0"), L"\u0080\u009F\u00A0");
    // A null pointer with a nonzero length yields empty text.
    EXPECT_EQ(WideFromLatin1(nullptr, 2), L"");
}

TEST(TextEncoding, CodePagesAndTheirFallback) {
    const struct {
        unsigned codePage;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {kCodePageAnsi, "a\x80\xE9", L"a\u20AC\u00E9"},
        {kCodePageWindows1252, "a\x80\x81", L"a\u20AC\u0081"},
        {kCodePageLatin1, "a\x80\xE9", L"a\u0080\u00E9"},
        {kCodePageUtf8, "a\xE2\x82\xAC", L"a\u20AC"},
        // Code pages without a converter here read and write as Windows-1252.
        {932, "a\x80\xE9", L"a\u20AC\u00E9"},
        {0xFFFFFFFFu, "\x9F", L"\u0178"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WideFromCodePage(c.bytes, c.codePage), c.wide) << c.codePage;
        EXPECT_EQ(CodePageFromWide(c.wide, c.codePage), c.bytes) << c.codePage;
    }
    // Code page 932 falls back to Windows-1252 here, which has no byte for U+4E2D, so the default
    // '?' is written.
    EXPECT_EQ(CodePageFromWide(L"\u4E2D", 932), "?");
    EXPECT_EQ(CodePageFromWide(L"\u4E2D", kCodePageLatin1, '#'), "#");
}

// 8-bit text of a font reads in its character set's code page; the symbol set keeps its bytes.
TEST(TextEncoding, FontCharacterSets) {
    // Rows that a set's code page cannot read fall back to Windows-1252: Greek's undefined 0xAA
    // gives U+00AA, and a Shift-JIS lead byte with no trail gives U+201A. The symbol set keeps its
    // bytes as code points below 0x100, and a set with no code page still reads ASCII.
    const struct {
        int charset;
        std::string bytes;
        std::wstring wide;
    } cases[] = {
        {0, "\x93Hi\x94 \x96", L"\u201CHi\u201D \u2013"},  // ANSI: Windows-1252, not Latin-1
        {1, "\x80", L"\u20AC"},
        {kCharsetSymbol, "\x6C\x9F", L"\x6C\x9F"},
        {204, "\xCF\xF0\xE8", L"\u041F\u0440\u0438"},  // Cyrillic
        {161, "\xC1\xE1", L"\u0391\u03B1"},            // Greek
        {238, "\x8A\xB9", L"\u0160\u0105"},            // Central European
        {128,
         "a\x82\xA0"
         "b",
         L"a\u3042b"},  // Shift-JIS, a double-byte character
        {161,
         "a\xAA"
         "b",
         L"a\u00AAb"},               // a byte Greek leaves undefined: as Windows-1252
        {128, "a\x82", L"a\u201A"},  // a lead byte without its trail: the same
        {99, "\x80", L"\u20AC"},
        {163,
         "Vi\xEA"
         "t",
         L"Vi\u00EAt"},    // Vietnamese: nothing held back at the end
        {163, "a", L"a"},  // a set without a code page
    };
    // The charset number is streamed after any failure so the failing row can be found.
    for (const auto& c : cases) EXPECT_EQ(WideFromCharsetBytes(c.bytes, c.charset), c.wide) << c.charset;
    // The symbol set has no code page and reports 0, while Cyrillic reports Windows-1251.
    EXPECT_EQ(CodePageOfCharset(204), 1251u);
    EXPECT_EQ(CodePageOfCharset(kCharsetSymbol), 0u);
}
