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

// The frame is the first viewport given an extent; a zero extent is refused and leaves it unset, a
// restored state takes back the viewport but not the frame. A scale before any extent is the
// player's own viewport's, the frame's.
TEST(WmfDeviceContextTest, TheFirstViewportExtentFixesTheFrame) {
    DeviceContext dc;
    dc.state.window = {0, 0, 100, 100};
    dc.state.mapMode = base::metafile::kWmfMapAnisotropic;
    EXPECT_FALSE(dc.ScaleViewportExt(0, 2, 1, 2));
    EXPECT_TRUE(dc.ScaleViewportExt(1, 2, 3, 1));
    EXPECT_FALSE(dc.ScaleViewportExt(1, 1, 1e308, 1e-308)) << "a scale past the largest number";
    EXPECT_FALSE(dc.ScaleViewportExt(1e-300, 1e300, 1, 1)) << "a scale to nothing";
    EXPECT_EQ(dc.state.viewport.scaleX, 0.5);
    EXPECT_EQ(dc.state.viewport.scaleY, 3);
    EXPECT_EQ(dc.state.viewport.extX, 0);
    EXPECT_FALSE(dc.SetViewportExt(0, 50));
    EXPECT_EQ(dc.Frame(), nullptr);
    dc.SetViewportOrg(10, 20);
    ASSERT_TRUE(dc.Save());
    ASSERT_TRUE(dc.SetViewportExt(200, 100));
    ASSERT_TRUE(dc.SetViewportExt(50, 50));
    EXPECT_TRUE(dc.ScaleViewportExt(2, 1, 1, 2));  // x twice, y half
    dc.OffsetViewportOrg(5, 5);
    ASSERT_NE(dc.Frame(), nullptr);
    EXPECT_EQ(dc.Frame()->orgX, 10);
    EXPECT_EQ(dc.Frame()->extX, 200);
    EXPECT_EQ(dc.state.viewport.extX, 100);
    EXPECT_EQ(dc.state.viewport.extY, 25);
    EXPECT_EQ(dc.state.viewport.orgY, 25);
    dc.Restore(-1);
    EXPECT_EQ(dc.state.viewport.extX, 0);
    EXPECT_EQ(dc.Frame()->extX, 200);
}

// The window's corners in the frame, for a window of 100 x 100 at (0, 0) unless a case gives its own.
TEST(WmfDeviceContextTest, TheWindowMapsThroughTheViewportOntoTheFrame) {
    using base::metafile::WmfViewport;
    using base::metafile::WmfWindow;
    const WmfViewport frame{0, 0, 200, 100};
    struct Case {
        const char* name;
        WmfViewport viewport;
        int mapMode;
        bool hasFrame;
        double x0, y0, x1, y1;
        WmfWindow window{0, 0, 100, 100};
    } cases[] = {
        {"no viewport: the window fills the frame", {}, 8, false, 0, 0, 1, 1},
        {"the frame itself", frame, 8, true, 0, 0, 1, 1},
        {"the right half", {100, 0, 100, 100}, 8, true, 0.5, 0, 1, 1},
        {"flipped upwards", {0, 100, 200, -100}, 8, true, 0, 1, 1, 0},
        {"isotropic: the smaller scale", frame, 7, true, 0, 0, 0.5, 1},
        {"isotropic keeps the flip", {0, 100, 200, -100}, 7, true, 0, 1, 0.5, 0},
        {"a mode that does not scale: the origin moves in window units", {50, 0, 10, 10}, 1, true, 0.5, 0, 1.5, 1},
        // The player's own viewport, no extent given: the frame, scaled and moved by the records.
        {"the frame's viewport scaled", {0, 0, 0, 0, 2, 0.5}, 8, false, 0, 0, 2, 0.5},
        {"the frame's viewport scaled, the window moved",
         {0, 0, 0, 0, 2, 0.5},
         8,
         false,
         0,
         0,
         2,
         0.5,
         {40, 20, 100, 100}},
        {"the frame's viewport scaled and moved", {50, 10, 0, 0, 2, 0.5}, 8, false, 0.5, 0.1, 2.5, 0.6},
        {"the frame's viewport scaled, isotropic: the smaller scale", {0, 0, 0, 0, 2, -0.5}, 7, false, 0, 0, 0.5, -0.5},
        {"the frame's viewport scaled in a mode that does not scale", {0, 0, 0, 0, 2, 0.5}, 1, false, 0, 0, 1, 1},
        {"a sub-viewport leaves the scale of the frame's behind", {0, 0, 100, 100, 2, 2}, 8, true, 0, 0, 0.5, 1},
        // A window wider than tall, moved: each axis keeps its own extent and origin.
        {"the right half, a moved window wider than tall",
         {100, 0, 100, 100},
         8,
         true,
         0.5,
         0,
         1,
         1,
         {40, 10, 200, 50}},
        {"no viewport: a moved window wider than tall fills the frame", {}, 8, false, 0, 0, 1, 1, {40, 10, 200, 50}},
        {"the frame's viewport scaled, a moved window wider than tall",
         {0, 0, 0, 0, 2, 0.5},
         8,
         false,
         0,
         0,
         2,
         0.5,
         {40, 10, 200, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = base::metafile::MapToFrame(c.window, c.viewport, c.mapMode, c.hasFrame ? &frame : nullptr);
        ASSERT_TRUE(m);
        const double left = c.window.orgX, top = c.window.orgY;
        EXPECT_DOUBLE_EQ(m->sx * left + m->tx, c.x0);
        EXPECT_DOUBLE_EQ(m->sy * top + m->ty, c.y0);
        EXPECT_DOUBLE_EQ(m->sx * (left + c.window.extX) + m->tx, c.x1);
        EXPECT_DOUBLE_EQ(m->sy * (top + c.window.extY) + m->ty, c.y1);
    }
    EXPECT_FALSE(base::metafile::MapToFrame({}, frame, 8, &frame)) << "no window extent";
}

}  // namespace
