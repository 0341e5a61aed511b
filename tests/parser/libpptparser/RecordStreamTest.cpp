// The record walk, the factory, the atoms and the stream parser's refusals.

#include <gtest/gtest.h>

#include <functional>

#include "CfbBuilder.h"
#include "RecordBytes.h"
#include "WhatOf.h"
#include "base/encodings/TextEncoding.h"
#include "libpptparser/PptAtoms.h"
#include "libpptparser/PptContainers.h"
#include "libpptparser/PptParserException.h"
#include "libpptparser/PptStrings.h"

using namespace libpptparser;
using namespace testrec;

namespace {

// Parses one record and returns its single top-level child cast to T. If the count or class is
// wrong, a failure is recorded and the result may be null.
template <class T>
std::shared_ptr<T> Only(const Bytes& atom) {
    const auto root = Tree(atom);
    EXPECT_EQ(root->GetChildCount(), 1u);
    auto typed = std::dynamic_pointer_cast<T>(root->GetChild(0));
    EXPECT_TRUE(typed) << "record made of the wrong class";
    return typed;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// An empty stream still yields a root of type kRecordRoot with no children.
TEST(RecordWalk, StructureOfTheTree) {
    EXPECT_EQ(Tree({})->GetChildCount(), 0u);
    EXPECT_EQ(Tree({})->GetType(), kRecordRoot);

    Bytes stream = Cat({
        Container(0x1234, {Atom(1, {1, 2, 3}), Atom(2, {})}),  // unknown container type: walked
        Record(0, 0, kRecordBinaryTagData, Atom(7, {9})),      // 5003 is a container at any version
        Atom(0x4444, {1, 2, 3, 4, 5}, 0x0ABC),                 // unknown atom: header kept, data skipped
        Atom(kRecordOutlineTextRefAtom, U32s({3})),
    });
    // `intact` marks the end of the four well-formed records, so the garbage appended after it can
    // be cut back later.
    const size_t intact = stream.size();
    // A last record claiming more data than remains is dropped, and so is a stray partial header.
    Append16(stream, 0), Append16(stream, 77), Append32(stream, 100), stream.resize(stream.size() + 10);
    auto root = Tree(stream);
    ASSERT_EQ(root->GetChildCount(), 4u);
    // Cutting to intact + 5 leaves 5 of a header's 8 bytes, which are also ignored.
    stream.resize(intact + 5);
    EXPECT_EQ(Tree(stream)->GetChildCount(), 4u);

    const auto unknown = std::dynamic_pointer_cast<CPptDefaultContainer>(root->GetChild(0));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->GetChildCount(), 2u);
    // Ordinals count from 0 within each parent, so the second child has ordinal 1.
    EXPECT_EQ(unknown->GetChild(1)->GetOrdinal(), 1u);
    EXPECT_EQ(unknown->GetChild(1)->GetParent(), unknown.get());
    EXPECT_EQ(unknown->GetChild(5), nullptr);  // child lookups past the end give nothing

    const auto tagData = root->GetChild(1);
    EXPECT_TRUE(tagData->IsContainer());
    EXPECT_EQ(std::static_pointer_cast<CPptContainer>(tagData)->GetChildCount(), 1u);

    const auto atom = std::dynamic_pointer_cast<CPptDefaultAtom>(root->GetChild(2));
    ASSERT_TRUE(atom);
    EXPECT_EQ(atom->GetInstance(), 0x0ABC);
    EXPECT_EQ(atom->GetLength(), 5u);
    EXPECT_EQ(atom->GetBytes().U8(4), 5);
    // Each earlier record takes its data length plus an 8-byte header. The first container holds
    // 11 + 8 = 19 data bytes and the tag container holds 9, so the offset is 19 + 8 + 9 + 8 = 44.
    EXPECT_EQ(atom->GetOffset(), unknown->GetLength() + 8 + tagData->GetLength() + 8);

    const auto outline = std::dynamic_pointer_cast<CPptOutlineTextRefAtom>(root->GetChild(3));
    ASSERT_TRUE(outline);
    // This record class answers as a container even though it carries an index and no children.
    EXPECT_TRUE(outline->IsContainer());
    EXPECT_EQ(outline->GetChildCount(), 0u);
    EXPECT_EQ(outline->GetIndex(), 3u);
    for (size_t i = 0; i < root->GetChildCount(); ++i) EXPECT_EQ(root->GetChild(i)->GetOrdinal(), i);

    // GetChildren matches on both type and instance, so the right type with instance 0 finds
    // nothing.
    EXPECT_EQ(root->GetChildren(0x4444, 0x0ABC).size(), 1u);
    EXPECT_EQ(root->GetChildren(0x4444, 0).size(), 0u);
    EXPECT_EQ(root->FindChildContainer(0x1234), unknown);
    EXPECT_EQ(root->FindChildContainer(0x4444), nullptr);  // an atom is not a container
}

// Covers a claim that exactly fits (over 0) and overruns that are smaller than, equal to and
// larger than a header.
TEST(RecordWalk, AChildThatOverrunsItsContainerByAnyAmountIsDropped) {
    // A container's last child claims `over` bytes more than the container has left, however
    // few (fewer than a header among them); the container's sibling follows. The child is
    // dropped, its elder sibling kept, and the container's sibling read whole. The same at the
    // end of the stream, where nothing follows.
    for (uint32_t over : {0u, 1u, 7u, 8u, 9u, 1000u}) {
        SCOPED_TRACE(over);
        Bytes child = Atom(0x4444, Bytes(12, 0xAB));
        const uint32_t claimed = 12 + over;
        // Bytes 4 to 7 of a record header hold its little-endian data length. They are overwritten
        // with the inflated claim.
        for (int i = 0; i < 4; ++i) child[4 + i] = static_cast<uint8_t>(claimed >> (8 * i));
        const auto root = Tree(Cat({Container(0x1234, {Atom(1, {1, 2}), child}), Atom(0x5555, {9, 9, 9, 9})}));
        ASSERT_EQ(root->GetChildCount(), 2u);
        const auto container = std::dynamic_pointer_cast<CPptContainer>(root->GetChild(0));
        ASSERT_TRUE(container);
        // Only an exact fit keeps the second child; the elder atom is kept in every case.
        ASSERT_EQ(container->GetChildCount(), over == 0 ? 2u : 1u);
        EXPECT_EQ(container->GetChild(0)->GetType(), 1u);
        if (over == 0) {
            EXPECT_EQ(container->GetChild(1)->GetLength(), 12u);
        }
        // The container's sibling is found at the right place, so the walk resumed at the
        // container's declared end.
        EXPECT_EQ(root->GetChild(1)->GetType(), 0x5555u);
        EXPECT_EQ(root->GetChild(1)->GetLength(), 4u);

        // The same child as the last record of the whole stream.
        const auto atTheEnd = Tree(Cat({Atom(1, {1, 2}), child}));
        EXPECT_EQ(atTheEnd->GetChildCount(), over == 0 ? 2u : 1u);
    }
}

// A text atom that claims more than its container holds keeps the characters that are there
// (whole ones, for 16-bit text) and says what it claimed; a container of a text's type, or another
// atom, is dropped. The container's sibling is read whole either way.
TEST(RecordWalk, ATextThatOverrunsItsContainerKeepsTheCharactersThatAreThere) {
    // `held` is the data really present; `claimed` replaces the header's length. `kept` is the
    // length the parsed record reports, or 0 when the record is dropped.
    const struct Case {
        const char* name;
        uint16_t version, type;
        Bytes held;        // the record's data the file holds
        uint32_t claimed;  // the length its header says
        uint32_t kept;     // 0: dropped
    } cases[] = {
        {"16-bit text, whole", 0, kRecordTextCharsAtom, Utf16(u"kept"), 8, 8},
        {"16-bit text", 0, kRecordTextCharsAtom, Utf16(u"kept"), 80, 8},
        {"16-bit text cut inside a character", 0, kRecordTextCharsAtom, Cat({Utf16(u"kept"), {'x'}}), 80, 8},
        {"8-bit text", 0, kRecordTextBytesAtom, {'k', 'e', 'p', 't'}, 40, 4},
        {"a container of a text's type", 0xF, kRecordTextCharsAtom, Utf16(u"kept"), 80, 0},
        {"another atom", 0, kRecordTextHeaderAtom, U32s({4}), 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes child = Record(c.version, 0, c.type, c.held);
        // Overwrites the little-endian header length at bytes 4 to 7 with the claim.
        for (int i = 0; i < 4; ++i) child[4 + i] = static_cast<uint8_t>(c.claimed >> (8 * i));
        const auto root = Tree(Cat({Container(0x1234, {Atom(1, {1, 2}), child}), Atom(0x5555, {9, 9, 9, 9})}));
        ASSERT_EQ(root->GetChildCount(), 2u);
        EXPECT_EQ(root->GetChild(1)->GetLength(), 4u);
        const auto container = std::dynamic_pointer_cast<CPptContainer>(root->GetChild(0));
        ASSERT_TRUE(container);
        ASSERT_EQ(container->GetChildCount(), c.kept ? 2u : 1u);
        if (!c.kept) continue;
        const auto text = container->GetChild(1);
        EXPECT_EQ(text->GetLength(), c.kept);
        // The whole-text case has claimed equal to kept, so it is not marked as cut. The original
        // claim is still reported in every kept case.
        EXPECT_EQ(text->IsCut(), c.claimed > c.kept);
        EXPECT_EQ(text->GetClaimedLength(), c.claimed);
        EXPECT_EQ(text->GetBytes().U8(0), 'k');
    }
}

TEST(RecordWalk, NestingIsCappedWithAClearError) {
    // `levels` containers, each holding the next, around one empty atom.
    auto nested = [](uint32_t levels, uint16_t version, uint16_t type) {
        Bytes b;
        for (uint32_t i = 0; i < levels; ++i) {
            Append16(b, version), Append16(b, type);
            Append32(b, (levels - 1 - i) * 8 + 8);
        }
        return Cat({b, Atom(1, {})});
    };
    // Deep but legal nesting is read whole.
    auto root = Tree(nested(kMaxRecordDepth, 0xF, 0x1000));
    size_t depth = 0;
    // The loop counts each record that has a child: the root, then every container. It stops when
    // the innermost atom fails the container cast, so depth is the cap plus one.
    for (auto c = root; c && c->GetChildCount(); c = std::dynamic_pointer_cast<CPptContainer>(c->GetChild(0))) ++depth;
    EXPECT_EQ(depth, kMaxRecordDepth + 1);

    // Deeper than the cap, by any container class, is refused instead of exhausting the stack.
    for (uint16_t type : {uint16_t(0x1000), uint16_t(kRecordAnimGroup), uint16_t(kRecordSound)}) {
        const std::string message = bctest::WhatOf<CPptParserException>([&] { Tree(nested(100000, 0xF, type)); });
        EXPECT_TRUE(Contains(message, "nested more than")) << message;
        // The message carries the source file that raised it.
        EXPECT_TRUE(Contains(message, " in file libpptparser/src/")) << message;
    }
    // These two types nest at version 0 as well, so the cap must cover them too.
    EXPECT_TRUE(
        Contains(bctest::WhatOf<CPptParserException>([&] { Tree(nested(100000, 0, kRecordOutlineTextRefAtom)); }),
                 "nested more than"));
    EXPECT_TRUE(Contains(bctest::WhatOf<CPptParserException>([&] { Tree(nested(100000, 0, kRecordBinaryTagData)); }),
                         "nested more than"));
}

// Every atom class over data that is too short: the fields it cannot hold read 0.
TEST(Atoms, ShortAtomsKeepDefaults) {
    // Every type gets data shorter than its fields, with instance 15. Each must parse as one child
    // without throwing.
    for (uint16_t type : {kRecordSlideAtom,          kRecordSlidePersistAtom,   kRecordSoundCollAtom,
                          kRecordSoundData,          kRecordOutlineTextRefAtom, kRecordTextHeaderAtom,
                          kRecordTextCharsAtom,      kRecordStyleTextPropAtom,  kRecordTextBytesAtom,
                          kRecordTextSpecInfoAtom,   kRecordFontEntityAtom,     kRecordCString,
                          kRecordSlideNumberMCAtom,  kRecordAnimationInfoAtom,  kRecordDateTimeMCAtom,
                          kRecordAnimReferenceAtom,  kRecordEscherSp,           kRecordEscherOPT,
                          kRecordEscherClientAnchor, kRecordAnimNodeAtom,       kRecordAnimateTargetAtom,
                          kRecordAnimateSetAtom,     kRecordAnimIterationAtom,  kRecordAnimAttributeValueAtom}) {
        for (size_t length : {0, 1, 3, 7}) {
            const auto root = Tree(Atom(type, Bytes(length, 0xAB), 15));
            ASSERT_EQ(root->GetChildCount(), 1u) << type;
        }
    }

    // The data is 18 bytes: the layout at 0, the master id at 12 and a 16-bit value at 16.
    const auto slide = Only<CPptSlideAtom>(Atom(kRecordSlideAtom, Cat({U32s({7, 0, 0, 0x11223344}), U16s({9})})));
    EXPECT_EQ(slide->GetLayout(), 7u);
    EXPECT_EQ(slide->GetMasterId(), 0x11223344u);
    EXPECT_EQ(slide->GetNotesId(), 0u);  // at 16, past an 18-byte atom's end
    EXPECT_EQ(slide->GetFlags(), 0u);

    // Twelve bytes hold three 32-bit fields; the text count is the third, and the slide id lies
    // past the end.
    const auto persist = Only<CPptSlidePersistAtom>(Atom(kRecordSlidePersistAtom, U32s({1, 2, 3})));
    EXPECT_EQ(persist->GetTextCount(), 3u);
    EXPECT_EQ(persist->GetSlideId(), 0u);

    // The delay is the fourth 32-bit field and the order id the 16-bit value at byte 16. The
    // fields after them are absent and read 0.
    const auto info = Only<CPptAnimationInfoAtom>(Atom(kRecordAnimationInfoAtom, Cat({U32s({1, 2, 3, 4}), U16s({5})})));
    EXPECT_EQ(info->GetDelay(), 4u);
    EXPECT_EQ(info->GetOrderId(), 5u);
    EXPECT_EQ(info->GetSlideCount(), 0u);
    EXPECT_EQ(info->GetOleVerb(), 0u);

    const auto iteration =
        Only<CPptAnimIterationAtom>(Atom(kRecordAnimIterationAtom, Cat({U32s({1, 2}), U16s({3, 0, 4})})));
    // Indexes 4 and 9 fall past the 14 bytes present and read 0.
    EXPECT_EQ(iteration->GetValue(2), 3u);
    EXPECT_EQ(iteration->GetValue(3), 4u);
    EXPECT_EQ(iteration->GetValue(4), 0u);
    EXPECT_EQ(iteration->GetValue(9), 0u);

    // Only the first 32-bit field is present.
    const auto date = Only<CPptDateTimeMCAtom>(Atom(kRecordDateTimeMCAtom, U32s({12})));
    EXPECT_EQ(date->GetPosition(), 12u);
    EXPECT_EQ(date->GetIndex(), 0u);
}

// The anchor's layout is chosen by its data length.
TEST(Atoms, ClientAnchorOfEightOrSixteenBytes) {
    // Eight bytes: top, left, right, bottom as signed 16-bit values.
    const auto small = Only<CPptEscherClientAnchorAtom>(Atom(kRecordEscherClientAnchor, U16s({10, 0xFFF6, 300, 400})));
    EXPECT_EQ(small->GetTop(), 10);
    // 0xFFF6 read as a signed 16-bit value is -10.
    EXPECT_EQ(small->GetLeft(), -10);
    EXPECT_EQ(small->GetRight(), 300);
    EXPECT_EQ(small->GetBottom(), 400);
    // Sixteen bytes: the same four as 32-bit values.
    const auto large =
        Only<CPptEscherClientAnchorAtom>(Atom(kRecordEscherClientAnchor, U32s({100000, 0xFFFFFF00, 200000, 300000})));
    EXPECT_EQ(large->GetTop(), 100000);
    // 0xFFFFFF00 read as a signed 32-bit value is -256.
    EXPECT_EQ(large->GetLeft(), -256);
    EXPECT_EQ(large->GetRight(), 200000);
    EXPECT_EQ(large->GetBottom(), 300000);
}

TEST(Atoms, ShapePropertyTable) {
    // Instance 3 and 18 bytes: three pairs; the id word 0x4004 keeps id 4.
    const auto opt = Only<CPptEscherOPTAtom>(
        Atom(kRecordEscherOPT,
             Cat({U16s({0x4004}), U32s({7}), U16s({0x0089}), U32s({1}), U16s({0x0147}), U32s({5400})}), 3));
    // Each pair is a 16-bit id word followed by a 32-bit value, 6 bytes in all. The instance gives
    // the pair count.
    ASSERT_EQ(opt->GetProperties().size(), 3u);
    EXPECT_EQ(opt->GetProperties()[0].first, 4u);
    uint32_t value = 0;
    EXPECT_TRUE(opt->GetProperty(4, value));
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(opt->GetProperty(0x147, value));
    EXPECT_EQ(value, 5400u);
    // The lookup finds only ids that are stored. An id between two stored ones is not matched.
    EXPECT_FALSE(opt->GetProperty(0x88, value));  // between two stored ids
    EXPECT_FALSE(opt->GetProperty(0x200, value));

    // An instance larger than the data holds: only whole pairs are read; the complex data after
    // the table is not.
    const auto clipped = Only<CPptEscherOPTAtom>(Atom(kRecordEscherOPT, Cat({U16s({1}), U32s({2}), U16s({3, 4})}), 10));
    EXPECT_EQ(clipped->GetProperties().size(), 1u);
}

TEST(Atoms, AttributeValues) {
    const auto text =
        Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, Cat({{3}, Utf16(u"ppt_x")})));
    // The first byte selects the value type: 3 is UTF-16 text, 1 a 32-bit integer, 0 a bool and 2
    // a float. Here the length is 1 + 10 bytes of text = 11.
    EXPECT_EQ(text->GetLength(), 11u);
    EXPECT_EQ(text->GetString(), L"ppt_x");
    EXPECT_EQ(Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, {1, 5, 0, 0, 0}))->GetInteger(), 5);
    EXPECT_EQ(Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, {1, 0xFF, 0xFF, 0xFF, 0xFF}))
                  ->GetInteger(),
              -1);
    EXPECT_TRUE(Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, {0, 1}))->GetBool());
    EXPECT_FLOAT_EQ(
        Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, {2, 0, 0, 0xC0, 0x3F}))->GetFloat(), 1.5f);
    const auto unknown = Only<CPptAnimAttributeValueAtom>(Atom(kRecordAnimAttributeValueAtom, {9, 1, 2, 3, 4}));
    EXPECT_EQ(unknown->GetValueType(), 9u);
    // An unknown value type reads as 0 or empty from every getter.
    EXPECT_EQ(unknown->GetInteger(), 0);
    EXPECT_TRUE(unknown->GetString().empty());
}

TEST(Atoms, TextAtoms) {
    // A face name filling all 32 units without a zero is 32 characters; the fields after it stay put.
    Bytes face;
    for (int i = 0; i < 32; ++i) Append16(face, 'A' + i % 26);
    face.insert(face.end(), {1, 2, 3, 4});
    const auto font = Only<CPptFontEntityAtom>(Atom(kRecordFontEntityAtom, face));
    EXPECT_EQ(font->GetFaceName().size(), 32u);
    EXPECT_EQ(font->GetCharSet(), 1);
    EXPECT_EQ(font->GetPitchAndFamily(), 4);
    // A zero unit ends the face name early, so the 'X' after it is not part of the name.
    EXPECT_EQ(
        Only<CPptFontEntityAtom>(Atom(kRecordFontEntityAtom, Cat({Utf16(u"Arial"), U16s({0, 'X'})})))->GetFaceName(),
        L"Arial");

    const auto empty = Only<CPptByteStringAtom>(Atom(kRecordTextBytesAtom, {}));
    EXPECT_EQ(empty->GetLength(), 0u);
    EXPECT_TRUE(empty->GetText().empty());
    EXPECT_TRUE(empty->GetAnsiText().empty());

    // 8-bit text is Latin-1: every byte is its own character, 0x80-0x9F included.
    const auto bytes = Only<CPptByteStringAtom>(Atom(kRecordTextBytesAtom, {'c', 'a', 'f', 0xE9, 0x80, 0x0D}));
    EXPECT_EQ(bytes->GetText(), std::wstring(L"caf\u00e9\u0080\r"));
    EXPECT_EQ(bytes->GetAnsiText(), std::string("caf\xE9\x80\r"));

    // UTF-16 text: an odd last byte is ignored; units are kept one for one.
    const auto chars = Only<CPptStringAtom>(Atom(kRecordTextCharsAtom, Cat({Utf16(u"\u20ACx\U0001F600"), {0x41}})));
    EXPECT_EQ(chars->GetLength(), 4u);
    EXPECT_EQ(chars->GetText()[0], L'\u20AC');
    EXPECT_EQ(chars->GetAnsiText(), std::string("\x80x??"));

    const auto sound = Only<CPptSoundDataAtom>(Atom(kRecordSoundData, {1, 2, 3}));
    EXPECT_EQ(sound->GetData(), (Bytes{1, 2, 3}));
}

TEST(Containers, SoundContainer) {
    // A string with instance 0 gives the name and one with instance 2 gives the id text. The sound
    // data atom is optional.
    auto sound = [](const std::u16string& id, bool withData) {
        Bytes children = Cat({Atom(kRecordCString, Utf16(u"chime"), 0), Atom(kRecordCString, Utf16(id), 2)});
        if (withData) children = Cat({children, Atom(kRecordSoundData, {7, 8})});
        return std::dynamic_pointer_cast<CPptSoundContainer>(Tree(Record(0xF, 0, kRecordSound, children))->GetChild(0));
    };
    const struct {
        std::u16string text;
        long id;
    } ids[] = {{u"0x1F", 31}, {u"#10", 16}, {u"12", 12}, {u"0x", 0}, {u"#", 0}, {u"12ab", 12}, {u"", 0}};
    for (const auto& c : ids) {
        const auto container = sound(c.text, true);
        ASSERT_TRUE(container);
        EXPECT_EQ(container->GetId(), c.id) << std::string(c.text.begin(), c.text.end());
    }
    const auto full = sound(u"1", true);
    EXPECT_EQ(full->GetName(), L"chime");
    EXPECT_EQ(full->GetSoundData(), (Bytes{7, 8}));

    // A sound container without a data atom throws when its data is asked for. The message names
    // the source file.
    const std::string noData = bctest::WhatOf<CPptParserException>([&] { sound(u"1", false)->GetSoundData(); });
    EXPECT_TRUE(
        Contains(noData, "Error: no SoundData records found in file libpptparser/src/PptSoundContainer.cpp at line "))
        << noData;
    // A container with no children throws for both the name and the id, which both need the string
    // records.
    const auto bare = std::dynamic_pointer_cast<CPptSoundContainer>(Tree(Container(kRecordSound, {}))->GetChild(0));
    EXPECT_TRUE(
        Contains(bctest::WhatOf<CPptParserException>([&] { bare->GetName(); }), "Error: no String records found"));
    EXPECT_TRUE(
        Contains(bctest::WhatOf<CPptParserException>([&] { bare->GetId(); }), "Error: no String records found"));
}

// The result is the first child group whose first child is a node atom with 0 in its second field.
// Groups with no child, or with another first child, are skipped.
TEST(Containers, RootAnimGroupChecksTheNodeAtom) {
    const Bytes node0 = Atom(kRecordAnimNodeAtom, U32s({0, 0, 0, 0, 0}));
    const Bytes node1 = Atom(kRecordAnimNodeAtom, U32s({0, 1, 0, 0, 0}));
    const auto group = std::dynamic_pointer_cast<CPptAnimGroupContainer>(
        Tree(Container(kRecordAnimGroup,
                       {
                           Container(kRecordAnimGroup, {}),                               // no child at all
                           Container(kRecordAnimGroup, {Atom(0xF128, U32s({0, 0}))}),     // first child of another type
                           Container(kRecordAnimGroup, {Atom(kRecordAnimNodeAtom, {})}),  // a short node atom reads 0
                           Container(kRecordAnimGroup, {node1}),
                           Container(kRecordAnimGroup, {node0}),
                       }))
            ->GetChild(0));
    ASSERT_TRUE(group);
    // The short node atom reads 0, so the third child qualifies and is returned before the node0
    // group.
    EXPECT_EQ(group->FindRootAnimGroup(), group->GetChild(2));

    // A node atom held directly by the outer group does not count, and the only child group holds
    // node1, so nothing is found.
    const auto none = std::dynamic_pointer_cast<CPptAnimGroupContainer>(
        Tree(Container(kRecordAnimGroup, {Container(kRecordAnimGroup, {node1}), node0}))->GetChild(0));
    EXPECT_EQ(none->FindRootAnimGroup(), nullptr);
}

TEST(Strings, Helpers) {
    EXPECT_EQ(ParseInteger(L"0x1A"), 26);
    EXPECT_EQ(ParseInteger(L"#1A"), 26);
    EXPECT_EQ(ParseInteger(L"0x"), 0);
    EXPECT_EQ(ParseInteger(L"-12"), -12);
    EXPECT_EQ(IntegerToWide(-45), L"-45");
    // Each of <, ", &, >, the newline and the byte 0x80 becomes '?'.
    EXPECT_EQ(MakeXmlSafe("a<b\"&>\n\x80z"), "a?b?????z");
    // Code page 0 is read as the ANSI one, where 0x80 is the euro sign. Under code page 28591 the
    // same byte maps to U+0080.
    EXPECT_EQ(AnsiToWide("\x80\xE9", 0), L"\u20AC\u00E9");
    EXPECT_EQ(AnsiToWide("\x80", 28591), L"\u0080");
    // A code page without a converter here is read as the ANSI one rather than losing the text.
    EXPECT_EQ(AnsiToWide("x\x80", 932), L"x\u20AC");
    EXPECT_EQ(WideToAnsi(L"x\u20AC", 932), "x\x80");
    // Characters with no ANSI form become '?'.
    EXPECT_EQ(WideToAnsi(L"\u20AC\u00E9\u4E2D", 0), "\x80\xE9?");
    EXPECT_EQ(WideToAnsi(L"", 0), "");
    EXPECT_EQ(base::encodings::WideFromUtf8(base::encodings::Utf8FromWide(L"a\u00E9\u4E2D\U0001F600")),
              L"a\u00E9\u4E2D\U0001F600");
}

// The stream parser over whole files: what it refuses and how it says so.
TEST(StreamParser, OpeningAndRefusals) {
    const Bytes document = Container(kRecordDocument, {Atom(1001, U32s({1, 2}))});
    // The record has a version-0 CurrentUserAtom header with length 20, then the size field 20 and
    // three more 32-bit fields.
    Bytes currentUser = Cat({U16s({0, kRecordCurrentUserAtom}), U32s({20, 20, 0xE391C05F, 0, 0})});
    Bytes encryptedUser = currentUser;
    // Only the 32-bit value at offset 12, just after the header and the size field, is changed.
    // The parser reports that value as encrypted.
    testcfb::PutU32(encryptedUser, 12, 0xF3D1C4DF);

    struct Case {
        const char* what;
        std::vector<testcfb::Stream> streams;
        const char* message;  // empty: parses
    };
    // An empty message means the file parses and its root holds a Document container. Otherwise
    // the exception must contain the message and no root is kept.
    const std::vector<Case> cases = {
        {"plain", {{"PowerPoint Document", document}, {"Current User", currentUser}}, ""},
        {"no current user", {{"PowerPoint Document", document}}, ""},
        {"no document stream", {{"Current User", currentUser}}, "No \"PowerPoint Document\" stream"},
        {"encrypted user record", {{"PowerPoint Document", document}, {"Current User", encryptedUser}}, "is encrypted"},
        {"encrypted summary", {{"PowerPoint Document", document}, {"EncryptedSummary", {1}}}, "is encrypted"},
        {"encrypted package", {{"EncryptionInfo", {1}}, {"EncryptedPackage", {1}}}, "is encrypted"},
        {"PowerPoint 4.0", {{"PP40", {1, 2, 3}}}, "PowerPoint 4.0 presentation"},
        {"PowerPoint 95",
         {{"PowerPoint Document", document}, {"Header", {1}}, {"Current User", {3, 0, 0, 0, 'a', 'b', 'c'}}},
         "PowerPoint 95 presentation"},
    };
    for (const Case& c : cases) {
        CStreamParser parser(testcfb::WriteTemp(testcfb::Build(c.streams), "refusal.ppt"));
        const std::string message = bctest::WhatOf<CPptParserException>([&] { parser.Parse(); });
        // Tests whether the expected message is the empty string.
        if (*c.message == 0) {
            EXPECT_EQ(message, "(no exception)") << c.what;
            ASSERT_TRUE(parser.GetRoot()) << c.what;
            EXPECT_TRUE(parser.GetRoot()->FindChildContainer(kRecordDocument)) << c.what;
        } else {
            EXPECT_TRUE(Contains(message, c.message)) << c.what << ": " << message;
            EXPECT_FALSE(parser.GetRoot()) << c.what;
        }
    }

    EXPECT_EQ(bctest::WhatOf<CPptParserException>([] { CStreamParser("/nonexistent/x.ppt").Parse(); }),
              "Failed to open file");
    const std::string notCfb = bctest::WhatOf<CPptParserException>([] {
        // These bytes do not start a compound file, so the file is refused before any stream is
        // looked for.
        CStreamParser(testcfb::WriteTemp({'P', 'K', 3, 4}, "zip.ppt")).Parse();
    });
    EXPECT_TRUE(Contains(notCfb, "Failed to open file: it is not a PowerPoint 97-2003 presentation")) << notCfb;

    Bytes damaged = testcfb::Build({{"PowerPoint Document", document}});
    // The 16-bit value at offset 30 of the compound file header is the block size shift. Setting
    // it to 31 must be rejected.
    testcfb::PutU16(damaged, 30, 31);
    const std::string shift =
        bctest::WhatOf<CPptParserException>([&] { CStreamParser(testcfb::WriteTemp(damaged, "shift.ppt")).Parse(); });
    EXPECT_TRUE(Contains(shift, "damaged (the block size shift 31 is not 9 or 12)")) << shift;

    // A document stream whose chain ends before its recorded size is refused, not read in part.
    testcfb::Layout layout;
    Bytes longDocument = Cat({document, Bytes(6000)});
    // The Pictures stream comes first, so the document stream starts later in the file. The shift
    // is 9, and the document is over 6000 bytes.
    Bytes cut = testcfb::Build({{"Pictures", Bytes(9000)}, {"PowerPoint Document", longDocument}}, 9, &layout);
    // Cutting the file 1024 bytes past the document's first block leaves only 1024 of its bytes
    // readable.
    cut.resize(layout.BlockOffset(layout.streamStarts[1]) + 1024);
    const std::string truncated =
        bctest::WhatOf<CPptParserException>([&] { CStreamParser(testcfb::WriteTemp(cut, "cut.ppt")).Parse(); });
    EXPECT_TRUE(Contains(truncated, "stream is truncated: 1024 of its")) << truncated;
}
