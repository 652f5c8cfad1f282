// The announcement dialog shows the server's text with its markup read: what the player sees
// is the laid-out text, whose anchors are buttons of their own.
#include "Game/Ui/Game/GmAnnouncement.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

TEST(GmAnnouncement, ReadsTheTextsMarkup) {
    CFrameDriverHarness h;
    const char16_t* text = u"Servers restart at <a=1>noon</a> today";
    const uint32_t dialog = FrameCreate(0, 0, 26, GmAnnouncementProc, &text, nullptr);
    // The dialog's form places the view; here it is placed by hand.
    const MathVec2 at = {0.0f, 0.0f}, size = {300.0f, 200.0f};
    FrameSetRect(dialog, &at, &size);
    const uint32_t view = FrameGetChild(dialog, GM_ANNOUNCEMENT_CHILD_VIEW);
    FrameSetRect(view, &at, &size);
    FrameLayoutRun();
    h.Run(16);
    const uint32_t page = CtlViewGetPage(view);
    ASSERT_NE(page, 0u);
    char16_t anchor[32] = u"none";
    CtlTextMlGetAnchorText(page, 1, anchor, 32);
    EXPECT_EQ(std::u16string(anchor), u"noon");
    FrameDestroy(dialog);
}
