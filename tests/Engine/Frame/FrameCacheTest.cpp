#include "Engine/Frame/FrameCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameTree.h"
#include "FrameContentKit.h"
#include "support/LogCapture.h"

using namespace FrameKit;

namespace {

// A frame of class `index` that draws one solid outline in each layer of `layers`.
uint32_t Drawn(CFrameDriverHarness& h, int index, uint32_t layers, MathRect rect, uint32_t parent = 0,
               uint32_t style = 0) {
    h.Frames().On(index, FRAME_MSG_CONTENT_BUILD, [layers](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        for (uint32_t n = 0; n < FRAME_CONTENT_LAYERS; ++n)
            if (layers & msg->layers & 1u << n)
                FrameContentAddPattern(hdr->frameId, &msg->client, 0xFF0000FF, 0xFFFFFFFF, n, nullptr);
    });
    uint32_t f = FrameCreate(parent, style, 0, CFrameHarness::Proc(index), nullptr, nullptr);
    Place(f, rect);
    return f;
}

uint32_t Group(uint32_t frameId) { return IFrame::FrameCacheGetGroup(IFrame::FrameFromId(frameId)); }

std::vector<uint32_t> DrawList() {
    uint32_t count;
    Frame* const* list = IFrame::FrameCacheGetDrawList(&count);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < count; ++i) ids.push_back(list[i]->msg.m_id);
    return ids;
}

bool Listed(uint32_t frameId) {
    std::vector<uint32_t> ids = DrawList();
    return std::find(ids.begin(), ids.end(), frameId) != ids.end();
}

std::string Commands() {
    uint32_t count;
    const FrameCacheCmd* cmd = IFrame::FrameCacheGetCommands(&count);
    std::string out;
    for (uint32_t i = 0; i < count; ++i)
        out += std::to_string(cmd[i].kind) + ":" + std::to_string(cmd[i].a) + "," + std::to_string(cmd[i].b) + " ";
    return out;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Siblings of one depth layer share a group; a higher depth layer starts above everything
// under them, children included; popups come above the tree, unless an ancestor is hidden.
TEST(FrameCache, DrawGroupsFollowDepthLayersAndPopupsComeOnTop) {
    CFrameDriverHarness h;
    uint32_t a = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t b = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t c = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t a1 = FrameCreate(a, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t b1 = FrameCreate(b, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSetDepthLayer(c, 1);
    uint32_t popup = FrameCreate(a1, FRAME_STYLE_POPUP, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t hidden = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t lost = FrameCreate(hidden, FRAME_STYLE_POPUP, 0, CFrameHarness::Proc(0), nullptr, nullptr);

    EXPECT_EQ(Group(1), 0u);
    EXPECT_EQ(Group(a), 1u);
    EXPECT_EQ(Group(b), 1u);
    EXPECT_EQ(Group(a1), 2u);
    EXPECT_EQ(Group(b1), 2u);
    EXPECT_EQ(Group(c), 3u);
    EXPECT_EQ(Group(popup), 4u);
    EXPECT_EQ(DrawList().back(), popup);
    EXPECT_FALSE(Listed(lost));
    EXPECT_FALSE(Listed(hidden));

    // Showing and hiding rebuilds the order.
    FrameShow(b, false);
    EXPECT_FALSE(Listed(b1));
    FrameShow(b, true);
    EXPECT_TRUE(Listed(b1));
    // Hideable frames (all, unless made otherwise) leave while hides outnumber shows.
    FrameSetHideable(a, false);
    FrameShowHideable(false);
    EXPECT_EQ(DrawList(), std::vector<uint32_t>{a});
    FrameShowHideable(true);
    EXPECT_TRUE(Listed(b));
}

// Frames of one group and viewport are batched by layer rank: batch 0 holds every frame's
// first non-empty layer, batch 1 every second; a new viewport flushes the batches.
TEST(FrameCache, FramesOfOneGroupShareBatchesByLayerRank) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (int i = 0; i < 3; ++i) Drawn(h, i, 0x6, {10.0f + 20 * i, 10, 25.0f + 20 * i, 25});  // layers 1, 2
    uint32_t own = Drawn(h, 3, 0x22, {100, 100, 150, 150});                                   // layers 1, 5
    Draw(0.016f);
    // The root's frame viewport; every frame's layer 1, then layers 2; the last frame's own
    // clip with its layer 5.
    EXPECT_EQ(Commands(), "3:0,0 0:0,4 0:4,3 2:1,0 0:7,1 ");
    Draw(0.016f);  // nothing changed: replayed as it was
    EXPECT_EQ(Commands(), "3:0,0 0:0,4 0:4,3 2:1,0 0:7,1 ");
    // New content gathers again.
    FrameInvalidateFlags(own, 0x20);
    FrameContentUpdate(0.016f);
    EXPECT_EQ(Commands(), "");
    FrameCacheDraw(0.016f);
    GrDeviceEndFrame(nullptr);
    EXPECT_EQ(Commands(), "3:0,0 0:0,4 0:4,3 2:1,0 0:7,1 ");
}

// A frame moved off screen after its commands were gathered: the replay logs the viewport
// and keeps the previous one.
TEST(FrameCache, AnInvalidViewportIsLoggedAndSkipped) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t f = Drawn(h, 0, 0x20, {10, 10, 50, 50});
    Draw(0.016f);
    MathVec2 screen = Screen();
    Place(f, {-100, 10, -50, 50});
    CLogCapture log;
    h.TakeDevice();
    Draw(0.016f);
    char want[128];
    // x0 is raised to 0, x1 stays below it.
    snprintf(want, sizeof want, "FrCache: ignored invalid client viewport rect (0.000000,%0.6f,%0.6f,%0.6f)",
             10 / screen.y, -50 / screen.x, 50 / screen.y);
    EXPECT_TRUE(log.Contains(want)) << want << " in:\n" << testing::PrintToString(log.Lines());
    // The root's viewport and the whole target after the commands: the frame's was skipped.
    EXPECT_EQ(Count(h.TakeDevice(), "viewport"), 2u);
}

// A frame with style 0x40 renders its 3-D view in every frame run, inside its own clip,
// with or without content; FRAME_STATE_NO_RENDER_3D stops it.
TEST(FrameCache, ThreeDViewsRenderEveryRunUnlessStopped) {
    CFrameDriverHarness h;
    PlaceRoot();
    std::vector<FrameRender3dMsg> got;
    h.Frames().On(0, FRAME_MSG_RENDER_3D, [&](const FrameMsgHdr*, void* p1, void*) {
        got.push_back(*(const FrameRender3dMsg*)p1);
    });
    uint32_t f = FrameCreate(0, FRAME_STYLE_RENDER_3D, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(f, {100, 100, 300, 200});
    Draw(2.0f);
    Draw(0.016f);
    ASSERT_EQ(got.size(), 2u);
    MathVec2 screen = Screen();
    EXPECT_FLOAT_EQ(got[0].elapsed, 1.0f);  // at most a second
    EXPECT_FLOAT_EQ(got[1].elapsed, 0.016f);
    EXPECT_FLOAT_EQ(got[1].x0, 100 / screen.x);
    EXPECT_FLOAT_EQ(got[1].y1, 200 / screen.y);
    FrameSetState1000(f, false);
    Draw(0.016f);
    EXPECT_EQ(got.size(), 2u);
}
