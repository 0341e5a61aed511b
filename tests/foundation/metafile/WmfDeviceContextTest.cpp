#include "base/metafile/WmfDeviceContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using base::metafile::WmfObjectKind;

struct Object {
    WmfObjectKind kind = WmfObjectKind::kOther;
    int id = 0;
};
using DeviceContext = base::metafile::WmfDeviceContext<Object, std::string>;

TEST(WmfDeviceContextTest, ObjectsTakeTheLowestFreeIndex) {
    DeviceContext dc;
    for (int id = 0; id < 4; ++id) ASSERT_TRUE(dc.Create({WmfObjectKind::kPen, id}));
    EXPECT_TRUE(dc.Delete(2));
    EXPECT_TRUE(dc.Delete(0));
    EXPECT_FALSE(dc.Delete(0)) << "deleted already";
    EXPECT_FALSE(dc.Delete(9)) << "never made";
    EXPECT_EQ(dc.Find(0), nullptr);
    dc.Create({WmfObjectKind::kBrush, 10});
    dc.Create({WmfObjectKind::kFont, 11});
    dc.Create({WmfObjectKind::kOther, 12});
    ASSERT_NE(dc.Find(0), nullptr);
    EXPECT_EQ(dc.Find(0)->id, 10);
    EXPECT_EQ(dc.Find(2)->id, 11);
    EXPECT_EQ(dc.Find(4)->id, 12) << "past the indexes in use, the table grows";

    // A pen or brush becomes current; other kinds are handed back and change neither.
    ASSERT_NE(dc.Select(1), nullptr);
    ASSERT_NE(dc.Select(0), nullptr);
    EXPECT_EQ(dc.state.pen.id, 1);
    EXPECT_EQ(dc.state.brush.id, 10);
    const Object* font = dc.Select(2);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->kind, WmfObjectKind::kFont);
    EXPECT_EQ(dc.state.pen.id, 1);
    EXPECT_EQ(dc.Select(7), nullptr);
    // Deleting the selected pen leaves it current.
    EXPECT_TRUE(dc.Delete(1));
    EXPECT_EQ(dc.state.pen.id, 1);
}

TEST(WmfDeviceContextTest, TheTableEndsAtSixteenBitIndexes) {
    DeviceContext dc;
    for (std::size_t i = 0; i < DeviceContext::kMaxObjects; ++i) ASSERT_TRUE(dc.Create({WmfObjectKind::kPen, 1}));
    EXPECT_FALSE(dc.Create({WmfObjectKind::kPen, 2}));
    EXPECT_EQ(dc.Find(65534)->id, 1);
    EXPECT_TRUE(dc.Delete(65534));
    EXPECT_TRUE(dc.Create({WmfObjectKind::kPen, 3}));
    EXPECT_EQ(dc.Find(65534)->id, 3);
}

// States 1, 2 and 3 are saved in turn, then the current state is 4; each case restores once.
TEST(WmfDeviceContextTest, RestoreCountsBackOrFromTheFirst) {
    struct Case {
        int which;
        std::size_t dropped;
        int state;  // the window origin after it
        std::size_t left;
    };
    const Case cases[] = {
        {-1, 1, 3, 2}, {-3, 3, 1, 0}, {-4, 0, 4, 3},  // not as many saved
        {1, 3, 1, 0},  {3, 1, 3, 2},  {4, 0, 4, 3},  {0, 0, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        DeviceContext dc;
        for (int s = 1; s <= 3; ++s) {
            dc.state.window.orgX = s;
            dc.state.extra = std::to_string(s);
            ASSERT_TRUE(dc.Save());
        }
        dc.state.window.orgX = 4;
        dc.state.extra = "4";
        EXPECT_EQ(dc.Restore(c.which), c.dropped);
        EXPECT_EQ(dc.state.window.orgX, c.state);
        EXPECT_EQ(dc.state.extra, std::to_string(c.state)) << "the player's own state goes with the rest";
        EXPECT_EQ(dc.SavedCount(), c.left);
    }

    DeviceContext deep;
    for (std::size_t i = 0; i < DeviceContext::kMaxSaved; ++i) ASSERT_TRUE(deep.Save());
    EXPECT_FALSE(deep.Save());
    EXPECT_EQ(deep.Restore(-1), 1u);
    EXPECT_TRUE(deep.Save());
}

}  // namespace
