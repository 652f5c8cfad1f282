#include "Game/Ui/Game/GmAnnouncement.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

using namespace FrameKit;

// The announcement dialog lays its text out as markup: a tagged link shows as the link's own
// words, the tags themselves nowhere.

namespace {

// The page's laid-out text of the anchor (empty when the layout made no such anchor).
std::u16string AnchorShown(uint32_t page, uint32_t anchor) {
    char16_t shown[64] = {};
    CtlTextMlGetAnchorText(page, anchor, shown, 64);
    return shown;
}

}  // namespace

TEST(GmAnnouncement, TheTextIsLaidOutAsMarkup) {
    CFrameDriverHarness h;
    PlaceRoot();
    const char16_t* text = u"Servers rest at <a=4>noon</a> <b>today</b>";
    const uint32_t dialog = FrameCreate(0, 0, 0, GmAnnouncementProc, (void*)text, nullptr);
    const uint32_t view = FrameGetChild(dialog, GM_ANNOUNCEMENT_CHILD_VIEW);
    ASSERT_NE(view, 0u);
    const uint32_t page = CtlViewGetPage(view);
    ASSERT_NE(page, 0u);
    // The layout pass that sizes the page lays its text out.
    for (uint32_t frame : {dialog, view, page}) {
        Place(frame, {10, 10, 410, 210});
        FrameSizedMsg sized = {400, 200, {0, 0, 400, 200}};
        IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_SIZED, &sized, nullptr);
    }
    EXPECT_EQ(AnchorShown(page, 4), u"noon");
    FrameDestroy(dialog);
}
