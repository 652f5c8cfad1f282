#include "Engine/Frame/FrameCursor.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "FrameMouseKit.h"
#include "support/LogCapture.h"

// The cursor as the driver runs it on the recording device: which image shows, the counted
// show and hide requests with their broadcast, and what reaches the hardware cursor.

namespace {

using IFrame::FrameFromId;
using IFrame::FrCursorState;

// A listener of FRAME_MSG_CURSOR_SHOWN writing "shown <p1>" into the log.
uint32_t ListenShown(CPointerKit& kit) {
    uint32_t id = FrameCreate(0, 0, 0, CFrameHarness::Proc(9), nullptr, nullptr);
    FrameSubscribeMsg(id, FRAME_MSG_CURSOR_SHOWN);
    kit.H().Frames().On(9, FRAME_MSG_CURSOR_SHOWN, [](const FrameMsgHdr*, void* p1, void*) {
        CallLogAdd("shown " + std::to_string((uintptr_t)p1));
    });
    return id;
}

struct ShowCase {
    const char* requests;  // '+' show, '-' hide
    int32_t count;
    const char* log;     // the broadcasts
    const char* device;  // what reached the hardware cursor, the next frame included
};

const ShowCase SHOW_CASES[] = {
    {"-", -1, "shown 0\n", "cursor none 0 0\n"},
    // The second hide agrees with the state: no broadcast. The show comes while hidden, so
    // it is broadcast although the cursor stays hidden.
    {"--+", -1, "shown 0\nshown 1\n", "cursor none 0 0\n"},
    {"-+", 0, "shown 0\nshown 1\n", "cursor none 0 0\ncursor image 0 0\n"},
    // A hide that leaves the count at 0 is still broadcast, but the cursor, still counted
    // visible, comes back at the next frame.
    {"+-", 0, "shown 0\n", "cursor none 0 0\ncursor image 0 0\n"},
    {"+", 1, "", ""},
};

std::string DeviceCursorLines(CFrameDriverHarness& h) {
    std::string all = h.TakeDevice(), out;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find('\n', at);
        std::string line = all.substr(at, end - at);
        if (line.rfind("cursor", 0) == 0) out += line + "\n";
        at = end + 1;
    }
    return out;
}

}  // namespace

TEST(FrameCursor, ShowCountAndBroadcastOnTheHardwareCursor) {
    for (const ShowCase& c : SHOW_CASES) {
        SCOPED_TRACE(c.requests);
        CPointerKit kit;
        ListenShown(kit);
        kit.H().Run(16);
        kit.H().TakeDevice();
        int32_t count = 0;
        for (const char* r = c.requests; *r; ++r) count = FrameShowCursor(*r == '+');
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(FrameIsCursorShown(), c.count >= 0);
        EXPECT_EQ(kit.Take(), c.log);
        kit.H().Run(16);
        EXPECT_EQ(DeviceCursorLines(kit.H()), c.device);
    }
}

// A software cursor is a quad the frame system draws after the interface: requests only
// count, nothing is broadcast, and the quad is not drawn while the count is negative.
TEST(FrameCursor, SoftwareCursorOnlyCountsAndIsDrawnWhileShown) {
    FrameHarnessSetAdapterCaps(0);
    CPointerKit kit;
    ListenShown(kit);
    kit.H().Run(16);
    EXPECT_EQ(DeviceCursorLines(kit.H()), "");
    kit.H().Run(16);
    std::string shown = kit.H().TakeDevice();
    EXPECT_NE(shown.find("command 21"), std::string::npos) << shown;  // the quad's draw batch
    FrameShowCursor(false);
    FrameShowCursor(false);
    EXPECT_EQ(kit.Take(), "");
    kit.H().Run(16);
    std::string hidden = kit.H().TakeDevice();
    EXPECT_EQ(hidden.find("command 21"), std::string::npos) << hidden;
    EXPECT_EQ(hidden.find("cursor"), std::string::npos) << hidden;
    FrameShowCursor(true);
    FrameShowCursor(true);
    kit.H().Run(16);
    EXPECT_NE(kit.H().TakeDevice().find("command 21"), std::string::npos);
}

// Which image shows as the pointer moves: a frame's own while it holds the mouse focus, the
// default arrow for a hovered frame without one, the title bars' pick over nothing; clearing
// the hovered frame's image falls back to the default arrow, not to the title bars' pick.
TEST(FrameCursor, TheHoveredFramesImageShows) {
    CPointerKit kit;
    uint32_t a = kit.Make(0, 0, {100, 100, 300, 300});
    uint32_t b = kit.Make(1, 0, {400, 100, 600, 300});
    uint32_t color = 0xFF00FF00;
    HGrTexture green = GrTextureCreateColor(&color);
    FrameSetCursorTexture(a, green);
    HandleClose(HandleOf(green));
    IFrame::FrameCursorState& state = FrCursorState();
    FrCursorSetSystemIndex(3);
    kit.H().Run(16);
    kit.H().TakeDevice();

    kit.Move(200, 200);
    EXPECT_EQ(state.activeArt, FrameFromId(a)->cursor.m_art);
    kit.H().Run(16);
    EXPECT_EQ(DeviceCursorLines(kit.H()), "cursor image 0 0\n");  // reloaded for the new image
    kit.H().Run(16);
    EXPECT_EQ(DeviceCursorLines(kit.H()), "");  // once

    kit.Move(500, 200);
    EXPECT_EQ(state.activeArt, &state.sysArt[0]);
    kit.Move(700, 700);  // over the root, which has no image of its own
    EXPECT_EQ(state.activeArt, &state.sysArt[0]);
    FrameSetMouseFlags(IFrame::FrameGetRoot()->msg.m_id, 0, FRAME_MOUSE_HOVER);
    kit.Move(710, 700);  // over nothing
    EXPECT_EQ(state.activeArt, &state.sysArt[3]);

    kit.Move(200, 200);
    FrameClearCursor(a);
    EXPECT_EQ(state.activeArt, &state.sysArt[0]);
    EXPECT_EQ(state.owner, &FrameFromId(a)->cursor);
    (void)b;
}

// The gamepad cursor keeps its own picture while the default arrow shows.
TEST(FrameCursor, TheDefaultArrowIsPlain) {
    CPointerKit kit;
    uint32_t a = kit.Make(0, 0, {100, 100, 300, 300});
    uint32_t b = kit.Make(1, 0, {400, 100, 600, 300});
    FrameSetCursor(a, 0);
    FrameSetCursor(b, 2);
    kit.Move(200, 200);
    EXPECT_TRUE(FrCursorState().activeArt->plain);
    kit.Move(500, 200);
    EXPECT_FALSE(FrCursorState().activeArt->plain);
}

// The drag frame follows the pointer, is never found by it, and goes with the drag.
TEST(FrameCursor, TheDragFrameFollowsThePointer) {
    CPointerKit kit;
    uint32_t src = kit.Make(0, 0, {100, 100, 300, 300});
    kit.Move(200, 200);
    kit.Press(FRAME_BUTTON_LEFT, 200, 200);
    FrameBeginDrag(src, FRAME_BUTTON_LEFT, 0, 7, nullptr, 0);
    MathVec2 size = {40, 20}, grab = {10, 5};
    uint32_t drag = FrameCreateDragFrame(0, CFrameHarness::Proc(5), nullptr, &size, &grab);
    EXPECT_EQ(FrameGetChild(0, FRAME_CHILD_CODE_DRAG), drag);
    kit.Move(500, 400);
    FrameLayoutRun();
    const MathRect& outer = FrameFromId(drag)->rect.m_outer;
    EXPECT_FLOAT_EQ(outer.x0, 490);
    EXPECT_FLOAT_EQ(outer.y0, 395);
    EXPECT_FLOAT_EQ(outer.x1, 530);
    EXPECT_FLOAT_EQ(outer.y1, 415);
    EXPECT_NE(FrameGetMouseFocus(), drag);
    kit.Release(FRAME_BUTTON_LEFT, 500, 400);
    EXPECT_FALSE(FrameIsValid(drag));
}

// Cursor art comes from the archive: a file that is missing is logged and the pointer goes on
// through every frame, the shared cursor and a frame's own alike; nothing is fatal.
TEST(FrameCursor, MissingArtIsLoggedNotFatal) {
    CPointerKit kit;
    CLogCapture log;
    uint32_t a = kit.Make(0, 0, {100, 100, 300, 300});
    uint32_t b = kit.Make(1, 0, {400, 100, 600, 300});
    const FrameCursorHotspot hotspot = {8, 0};
    FrameSetSystemCursor(1, u"no-such-folder/cursor.dds", &hotspot);
    FrameSetCursor(a, 1);
    FrameSetCursorArt(b, u"no-such-folder/other.dds");
    for (uint32_t x : {200u, 500u, 200u}) {
        kit.Move(x, 200);
        kit.H().Run(16);
    }
    EXPECT_EQ(FrCursorState().activeArt, FrameFromId(a)->cursor.m_art);
    EXPECT_TRUE(log.Contains("'no-such-folder/cursor.dds' file not found"));
    EXPECT_TRUE(log.Contains("'no-such-folder/other.dds' file not found"));
}
