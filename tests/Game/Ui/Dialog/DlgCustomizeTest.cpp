#include "Game/Ui/Dialog/DlgCustomize.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/UiCtlPlace.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"

// The customisation page under a recording parent, with a stand-in game view that answers
// the page's query with three windows: one with a box and a handle, one with a handle only,
// and one not customisable.

namespace {

constexpr uint32_t CODES[] = {20, 21, 22};
constexpr uint32_t FLAGS[] = {0, DLG_CUSTOMIZE_ENTRY_NO_CHECK, DLG_CUSTOMIZE_ENTRY_FIXED};
constexpr uint32_t PREFS[] = {60, 61, 62};
constexpr uint32_t FIRST_HANDLE = 100;

class DlgCustomize : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefWindows = {};
        for (uint32_t pref : PREFS) g_fakeUiPrefWindows.windows[pref] = {PREF_WINDOW_DEFAULT | PREF_WINDOW_VISIBLE, 0, 0, 0, 0};
        FrameKit::PlaceRoot();
        game = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
        for (uint32_t code : CODES) FrameCreate(game, 0, code, CFrameHarness::Proc(1), nullptr, nullptr);
        FrameSubscribeMsg(game, UI_MSG_CUSTOMIZE_QUERY);
        FrameSubscribeMsg(game, UI_MSG_PLACE_DESTROY);
        h.Frames().On(0, UI_MSG_CUSTOMIZE_QUERY, [this](const FrameMsgHdr*, void*, void* p2) {
            if (!answer) return;
            *(DlgCustomizeQuery*)p2 = {game, 3, CODES, FLAGS, PREFS, FIRST_HANDLE};
        });
        h.Frames().On(0, UI_MSG_PLACE_DESTROY, [this](const FrameMsgHdr*, void*, void*) { ++ended; });
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(2), nullptr, nullptr);
    }
    void TearDown() override {
        if (parent) FrameDestroy(parent);
        FrameDestroy(game);
    }
    void Open() {
        page = FrameCreate(parent, FRAME_STYLE_FILL, 4, DlgCustomizeProc, nullptr, nullptr);
        FrameLayoutRun();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(page, code); }
    uint32_t List() const { return CtlViewGetPage(Child(DLG_CUSTOMIZE_VIEW)); }
    void Click(uint32_t frame) { FrameSendMsg(frame, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    void Move(uint32_t pref, float x) {
        PrWindow moved = {12 | PREF_WINDOW_VISIBLE, x, 10, x + 100, 110};
        PrSetWindow(pref, &moved);
    }

    CFrameDriverHarness h;
    uint32_t game = 0, parent = 0, page = 0, ended = 0;
    bool answer = true;
};

}  // namespace

TEST_F(DlgCustomize, NobodyAnswersTheQuery) {
    answer = false;
    Open();
    EXPECT_EQ(FrameGetChild(List(), PREFS[0]), 0u);
    EXPECT_EQ(FrameGetChild(game, FIRST_HANDLE), 0u);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_CUSTOMIZE_DEFAULTS)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_CUSTOMIZE_UNDO)));
}

// A box for the plain window only; a handle for both customisable windows, none for the fixed.
TEST_F(DlgCustomize, BoxesAndHandlesByEntryFlags) {
    Open();
    EXPECT_NE(FrameGetChild(List(), PREFS[0]), 0u);
    EXPECT_EQ(FrameGetChild(List(), PREFS[1]), 0u);
    EXPECT_EQ(FrameGetChild(List(), PREFS[2]), 0u);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(game, FIRST_HANDLE), UiCtlPlaceProc));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(game, FIRST_HANDLE + 1), UiCtlPlaceProc));
    EXPECT_EQ(FrameGetChild(game, FIRST_HANDLE + 2), 0u);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_CUSTOMIZE_DEFAULTS)));  // every window in its default place
    // The box shows and sets the window's visible bit.
    const uint32_t box = FrameGetChild(List(), PREFS[0]);
    uint32_t checked = 0;
    FrameSendMsg(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    Click(box);
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREFS[0]].flags & PREF_WINDOW_VISIBLE, 0u);
    // Closing the page ends the customisation.
    FrameDestroy(page);
    EXPECT_EQ(ended, 1u);
}

// A moved window enables both buttons; undo puts back the records at opening, the defaults
// button the default places, each then disabled until a window changes again.
TEST_F(DlgCustomize, UndoAndDefaults) {
    Open();
    const PrWindow opened = g_fakeUiPrefWindows.windows[PREFS[1]];
    Move(PREFS[1], 40);
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_CUSTOMIZE_UNDO)));
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_CUSTOMIZE_DEFAULTS)));
    Move(PREFS[2], 40);  // not customisable: no effect on the buttons' reasons
    Click(Child(DLG_CUSTOMIZE_UNDO));
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREFS[1]].flags, opened.flags);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_CUSTOMIZE_UNDO)));
    Move(PREFS[0], 70);
    Click(Child(DLG_CUSTOMIZE_DEFAULTS));
    EXPECT_TRUE(g_fakeUiPrefWindows.windows[PREFS[0]].flags & PREF_WINDOW_DEFAULT);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_CUSTOMIZE_DEFAULTS)));
    EXPECT_EQ(g_fakeUiPrefWindows.windows[PREFS[2]].flags & PREF_WINDOW_DEFAULT, 0u);  // not reset
}
