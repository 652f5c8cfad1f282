/*
 * Clicks a navigation button under a parent frame and checks that the parent is notified with the
 * click id.
 */
#include "Game/Ui/Controls/UiNavButton.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

using namespace FrameKit;

// A Back or Next button is the game's push button: a click reaches the window as 7.
TEST(UiNavButton, AClickNotifiesSeven) {
    CFrameDriverHarness h;
    PlaceRoot();
    std::vector<uint32_t> notified;
    // Records every notification id the parent receives, in order.
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&notified](const FrameMsgHdr*, void* p1, void*) {
        notified.push_back(((const FrameNotifyMsg*)p1)->notifyId);
    });
    uint32_t parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t button = FrameCreate(parent, 0, 3, UiNavButtonProc, nullptr, nullptr);
    EXPECT_TRUE(FrameHasClass(button, UiCtlBtnProc));
    // Drops whatever creation may have sent, so the list holds only what the click causes.
    notified.clear();
    CtlSendMsg85(button);
    ASSERT_FALSE(notified.empty());
    EXPECT_EQ(notified.back(), UI_NAV_BUTTON_NOTIFY_CLICK);
    FrameDestroy(parent);
}
