// The re-authentication panel and the mission picture on the UI harness: the confirmation box
// of the error dialogs under the panel, and the picture's children, files and materials on
// the recording device with the download requests in the call log.
#include "Game/Ui/UiReauth.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlImg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/UiMissionImage.h"
#include "Game/Ui/UiScreens.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"

TEST(UiReauth, TheButtonOpensOneBoxAndWaitsForItToClose) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};  // the box's dialog shows the archive's texts
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    const uint32_t panel = FrameCreate(0, 0, 3, UiReauthProc, nullptr, nullptr);
    const uint32_t button = FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON);
    ASSERT_TRUE(button);
    ASSERT_TRUE(FrameGetChild(panel, UI_REAUTH_CHILD_TEXT));
    FrameNotifyParent(button, 7, nullptr, nullptr);  // the click
    EXPECT_FALSE(FrameIsEnabled(button));
    const uint32_t box = FrameGetChild(panel, UI_REAUTH_CHILD_BOX);
    ASSERT_TRUE(box);
    const uint32_t dialog = FrameGetChild(box, 0);
    EXPECT_TRUE(FrameHasClass(dialog, AcctAuthDialogProc));
    // Cancelling the box (its dialog's 8 reaches the panel as 7) gives the button back.
    FrameNotifyParent(dialog, 8, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(box));
    EXPECT_TRUE(FrameIsEnabled(button));
    // A confirmed account (the dialog's 7, heard as 8) closes the box; the button stays off.
    FrameNotifyParent(button, 7, nullptr, nullptr);
    const uint32_t again = FrameGetChild(panel, UI_REAUTH_CHILD_BOX);
    FrameNotifyParent(FrameGetChild(again, 0), 7, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(again));
    EXPECT_FALSE(FrameIsEnabled(button));
    FrameDestroy(panel);
}

TEST(UiReauth, ArrangesTheTextAboveTheCentredButton) {
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    const uint32_t panel = FrameCreate(0, 0, 3, UiReauthProc, nullptr, nullptr);
    const MathVec2 off = {0, 0}, size = {400, 200};
    FrameSetRect(panel, &off, &size);
    FrameLayoutRun();
    FrameLayoutRun();
    MathVec2 textOff, textSize, buttonOff, buttonSize;
    FrameGetPlacement(FrameGetChild(panel, UI_REAUTH_CHILD_TEXT), &textOff, &textSize, nullptr, nullptr);
    FrameGetPlacement(FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON), &buttonOff, &buttonSize, nullptr, nullptr);
    MathRect insets;
    FrameGetInsets(&insets, panel);
    const float w = 400 - insets.x0 - insets.x1, hh = 200 - insets.y0 - insets.y1;
    EXPECT_FLOAT_EQ(textOff.x, 0.125f * w);
    EXPECT_FLOAT_EQ(textOff.y, 0.45f * hh);
    EXPECT_FLOAT_EQ(textSize.x, 0.75f * w);
    EXPECT_FLOAT_EQ(buttonOff.x, (w - buttonSize.x) * 0.5f);
    EXPECT_FLOAT_EQ(buttonOff.y, 0.25f * hh);
    FrameDestroy(panel);
}

TEST(UiMissionImage, PictureFilesAndTheMissionTablesBound) {
    CLogCapture log;
    EXPECT_EQ(UiMissionImageGetFile(0), UI_MISSION_IMAGE_DEFAULT_FILE);
    EXPECT_EQ(UiMissionImageGetFile(MISSIONS - 1), ConstMissionGetClientData(MISSIONS - 1)->mapFile);
    // An index from server data past the table shows nothing and is logged, never fatal.
    EXPECT_EQ(UiMissionImageGetFile(MISSIONS), 0u);
    EXPECT_EQ(UiMissionImageGetFile(0xFFFFFFFFu), 0u);
    EXPECT_TRUE(log.Contains("past the 880 missions"));
}

namespace {

// The download requests in the call log since the last call (the recording classes log there too).
std::string Downloads() {
    std::string out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Download(", 0) == 0) out += call + "\n";
    return out;
}

}  // namespace

TEST(UiMissionImage, ChildrenStylesAndThePictureShown) {
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    std::string shown;
    h.Frames().On(1, CTL_IMG_MSG_SET_IMAGE, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
        const CtlImgImage* m = (const CtlImgImage*)p1;
        shown += (m->material ? std::string("material ") : std::string("none ")) + std::to_string((int)m->naturalSize.x) +
                 "x" + std::to_string((int)m->naturalSize.y) + " uv " + std::to_string((int)m->uvSize.u) + ";";
        FrameDefProc(hdr, p1, p2);
    });
    struct Case {
        uint32_t style;
        bool art, caption;
    } cases[] = {{0, true, true}, {UI_MISSION_IMAGE_STYLE_NO_CAPTION, true, false},
                 {UI_MISSION_IMAGE_STYLE_NO_ART, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const UiMissionImageParam none = {MISSIONS};
        const uint32_t frame = FrameCreate(0, c.style, 4, UiMissionImageProc, (void*)&none, nullptr);
        const uint32_t image = FrameGetChild(frame, UI_MISSION_IMAGE_CHILD_IMAGE);
        ASSERT_TRUE(image);
        EXPECT_EQ((bool)FrameHasClass(image, UiCtlFrameArtProc), c.art);
        EXPECT_EQ(FrameGetChild(frame, UI_MISSION_IMAGE_CHILD_CAPTION) != 0, c.caption);
        FramePushClass(image, CFrameHarness::Proc(1), 0);
        CallLogTake();
        shown.clear();
        // Mission 880 showed nothing; message 85 sets one: mission 0 shows the default file.
        FrameSendMsg(frame, UI_MISSION_IMAGE_MSG_SET_MISSION, (void*)(uintptr_t)0, nullptr);
        EXPECT_EQ(shown, "material 256x256 uv 1;");
        EXPECT_EQ(Downloads(), "Download(164483)\n");
        // An index past the table changes nothing.
        shown.clear();
        FrameSendMsg(frame, UI_MISSION_IMAGE_MSG_SET_MISSION, (void*)(uintptr_t)MISSIONS, nullptr);
        EXPECT_EQ(shown, "");
        FrameDestroy(frame);
    }
    // A mission whose picture word is 0 gets the magenta material without a download.
    HGrMaterial magenta = UiMissionImageCreateMaterial(0);
    EXPECT_TRUE(magenta);
    EXPECT_EQ(Downloads(), "");
    HandleClose(HandleOf(magenta));
}

TEST(UiMissionImage, MeasuresASquare) {
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    const uint32_t frame = FrameCreate(0, 0, 4, UiMissionImageProc, nullptr, nullptr);
    struct Case {
        float w, h, side;
    } cases[] = {{300, 200, 200}, {120, 400, 120}, {64, 64, 64}};
    for (const Case& c : cases) {
        const MathVec2 max = {c.w, c.h};
        MathVec2 size = {};
        FrameGetDesiredSize(&size, frame, &max);
        MathRect insets;
        FrameGetInsets(&insets, frame);
        EXPECT_FLOAT_EQ(size.x - insets.x0 - insets.x1, c.side - insets.x0 - insets.x1) << c.w << "x" << c.h;
    }
    FrameDestroy(frame);
}
