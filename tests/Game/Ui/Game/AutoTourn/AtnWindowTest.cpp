/*
 * Drives the tournament window against a fake table and checks what its frames then show. The
 * Window fixture resets the fakes, sets up the frame tree and the tournament context, and offers
 * helpers that dig the list, the instance chooser and the detail texts out of the frame tree. To
 * follow a change, a test edits g_fakeAtn and then broadcasts a message, which is the window's
 * notice to read the table again. Closing the window leaves the context and the fake preferences
 * standing, which is how the tests see what one opening hands on to the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeAtnReads.h"
#include "support/fakes/FakeUiPrefs.h"

// The window over a tournament table of the test's own: the list's order and selection, the
// instance it opens a tournament at, the details' texts and what a vanished tournament does.

namespace {

constexpr uint32_t UI_MSG_TOURN_TABLE = 0x10000160, UI_MSG_TOURN_REGISTRATIONS = 0x10000116;

// Gives an empty string when the frame has no coded text. Otherwise the result spells out text
// numbers and their arguments, as in 59856{4,8}, so the checks compare numbers and not translated
// words.
std::string Text(uint32_t frame) {
    Array<char16_t> coded(64);
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
}

// The driver is a member, so it is built before the constructor's body and destroyed after the
// destructor's: the frames that Close destroys still have their driver.
struct Window {
    CFrameDriverHarness driver{1024, 768};
    uint32_t window = 0;
    Window() {
        FakeAtnReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        AtnContextCreate();
    }
    ~Window() {
        Close();
        AtnContextDestroy();
        FakeAtnReset();
    }
    void Open() {
        window = FrameCreate(0, FRAME_STYLE_FILL, 28, AutoTourn, nullptr, u"AutoTourn");
        FrameLayoutRun();
    }
    // Zeroing the id makes a second call do nothing, which the destructor relies on after a test
    // has closed the window itself.
    void Close() {
        if (window) FrameDestroy(window);
        window = 0;
    }
    // Keeps a window that is already open and sends it the message, so the same call serves a
    // fresh window and one that shows its list. The message carries the address of the id, not the
    // id itself.
    void OpenOn(uint32_t id) {
        if (!window) Open();
        FrameSendMsg(window, ATN_MSG_SHOW_TOURN, &id, nullptr);
        FrameLayoutRun();
    }
    uint32_t View() const { return FrameGetChild(window, ATN_CHILD_VIEW); }
    uint32_t ListPage() const { return FrameGetChild(window, ATN_CHILD_LIST_PAGE); }
    uint32_t Items() const {
        return CtlViewGetPage(FrameGetChild(FrameGetChild(ListPage(), ATN_PAGE_CHILD_LIST), ATN_TLIST_CHILD_VIEW));
    }
    std::vector<uint32_t> ItemOrder() const {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(Items(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            // The frame is cleared before the next query because the loop ends when a query past
            // the last item leaves it 0; the old value would keep it going. The next item is found
            // from the last code, so codes have to be unique.
            frame = 0;
            CtlFrameListGetItem(Items(), CTL_FRAME_LIST_AFTER, codes.back(), &frame, &code);
        }
        return codes;
    }
    uint32_t Selected() const {
        uint32_t code = 0;
        return CtlFrameListGetSelection(Items(), &code) ? code : 0;
    }
    uint32_t ChosenInstance() const {
        // The drop list counts from 0 and instances from 1: selection 3 is instance 4.
        // ChooseInstance subtracts the same 1.
        return (uint32_t)CtlDropListGetSelection(FrameGetChild(View(), ATN_VIEW_CHILD_INSTANCES)) + 1;
    }
    void ChooseInstance(uint32_t instance) {
        FrameNotifyParent(FrameGetChild(View(), ATN_VIEW_CHILD_INSTANCES), CTL_DROP_LIST_NOTIFY_SELECTION,
                          (void*)(uintptr_t)(instance - 1), nullptr);
    }
    std::string Detail(uint32_t code) const {
        return Text(FrameGetChild(FrameGetChild(View(), ATN_VIEW_CHILD_DETAIL), code));
    }
};

}  // namespace

TEST(AtnWindow, TheListOrdersByStartThenIdAndSelectsTheFirstOnlyWhenEmpty) {
    Window w;
    // 9 and 6 share start 500, so the lower id comes first, and 4 with start 700 goes last: 6, 9,
    // 4.
    FakeAtnAddTourn(9, 500);
    FakeAtnAddTourn(4, 700);
    FakeAtnAddTourn(6, 500);
    w.Open();
    EXPECT_TRUE(FrameIsShown(w.ListPage()));
    EXPECT_EQ(w.ItemOrder(), (std::vector<uint32_t>{6, 9, 4}));
    EXPECT_EQ(w.Selected(), 6u);
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(w.ListPage(), ATN_PAGE_CHILD_OPEN)));

    // A refill keeps the selection and drops a tournament that left the table.
    CtlFrameListSelect(w.Items(), 4);
    g_fakeAtn.tourns.erase(9);
    // Tournament 2 starts at 100 and becomes the first item, so a refill that reselected the first
    // one would show up below as 2 in place of 4.
    FakeAtnAddTourn(2, 100);
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_EQ(w.ItemOrder(), (std::vector<uint32_t>{2, 6, 4}));
    EXPECT_EQ(w.Selected(), 4u);

    // The registration marker follows the player's registrations.
    const auto marked = [&](uint32_t id) {
        // The marker frame exists just on a marked item. The item's frame is looked up on each
        // call, so the check does not hold on to a frame from before a refill.
        return FrameGetChild(CtlFrameListGetItemFrameId(w.Items(), id), ATN_ITEM_CHILD_MARKER) != 0;
    };
    EXPECT_FALSE(marked(6));
    g_fakeAtn.registered[6] = 1;
    FrameBroadcastMsg(UI_MSG_TOURN_REGISTRATIONS, nullptr, nullptr);
    EXPECT_TRUE(marked(6));
    EXPECT_FALSE(marked(4));
    g_fakeAtn.registered.clear();
    FrameBroadcastMsg(UI_MSG_TOURN_REGISTRATIONS, nullptr, nullptr);
    EXPECT_FALSE(marked(6));

    // The whole table is replaced: the new first tournament is selected and detailed.
    g_fakeAtn.tourns.clear();
    // Selected tournament 4 is gone too, which leaves no selection to keep, so the choice falls to
    // 8.
    FakeAtnAddTourn(8, 100);
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_EQ(w.ItemOrder(), std::vector<uint32_t>{8});
    EXPECT_EQ(w.Selected(), 8u);
    const uint32_t detail = FrameGetChild(FrameGetChild(w.ListPage(), ATN_PAGE_CHILD_LIST), ATN_TLIST_CHILD_DETAIL);
    EXPECT_EQ(Text(FrameGetChild(detail, ATN_DETAIL_CHILD_NAME)).substr(0, 13), "61756{5008{},");
}

// The instance is picked in this order: the one viewed last if the tournament still has it, then
// the registered one, then 1.
TEST(AtnWindow, ATournamentOpensAtTheInstanceViewedLastWhileItStillExists) {
    Window w;
    FakeAtnAddTourn(5, 0, 4);
    w.OpenOn(5);
    EXPECT_TRUE(FrameIsShown(w.View()));
    EXPECT_EQ(w.ChosenInstance(), 1u);  // nothing remembered, not registered
    EXPECT_EQ(g_fakeAtn.requests.back(), (std::pair<uint32_t, uint32_t>{5, 1}));

    w.ChooseInstance(4);
    EXPECT_EQ(g_fakeAtn.requests.back(), (std::pair<uint32_t, uint32_t>{5, 4}));
    w.Close();
    w.OpenOn(5);
    EXPECT_EQ(w.ChosenInstance(), 4u);  // the last instance still exists

    // Gone from the tournament: the registered instance, else the first.
    w.Close();
    // Instance 4 was viewed last but 3 remain, so the registration for 2 decides.
    g_fakeAtn.tourns[5].instances = 3;
    g_fakeAtn.registered[5] = 2;
    w.OpenOn(5);
    EXPECT_EQ(w.ChosenInstance(), 2u);
    w.Close();
    AtnContextSetInstance(5, 9);
    g_fakeAtn.registered.clear();
    w.OpenOn(5);
    EXPECT_EQ(w.ChosenInstance(), 1u);

    // The context forgets with the game view's reset.
    AtnContextSetInstance(5, 3);
    AtnContextReset();
    EXPECT_EQ(AtnContextGetInstance(5), 0u);
}

TEST(AtnWindow, TheChooserAndModeMenuShowOnlyWithInstancesAndPhases) {
    Window w;
    FakeAtnAddTourn(5, 0, 2).period = 1;  // no phases
    g_fakeAtn.registered[5] = 2;
    w.OpenOn(5);
    // This frame id is used again after both broadcasts, so the window has to refill the chooser
    // and not replace it.
    const uint32_t chooser = FrameGetChild(w.View(), ATN_VIEW_CHILD_INSTANCES);
    EXPECT_EQ(CtlDropListGetCount(chooser), 2u);
    EXPECT_EQ(w.ChosenInstance(), 2u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(w.View(), ATN_VIEW_CHILD_MODE)));

    g_fakeAtn.tourns[5].period = 2;
    g_fakeAtn.tourns[5].instances = 3;
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_EQ(CtlDropListGetCount(chooser), 3u);
    EXPECT_EQ(w.ChosenInstance(), 2u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(w.View(), ATN_VIEW_CHILD_MODE)));

    g_fakeAtn.tourns[5].instances = 0;
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(chooser));
}

TEST(AtnWindow, AVanishedTournamentGoesBackToTheListOrClosesAWindowOpenedOnIt) {
    Window w;
    FakeAtnAddTourn(5);
    FakeAtnAddTourn(6);
    w.Open();
    FrameNotifyParent(w.ListPage(), ATN_LIST_NOTIFY_OPEN, (void*)(uintptr_t)5, nullptr);
    EXPECT_TRUE(FrameIsShown(w.View()));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(w.View(), ATN_VIEW_CHILD_BACK)));
    g_fakeAtn.tourns.erase(5);
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_TRUE(FrameIsShown(w.ListPage()));
    EXPECT_FALSE(FrameIsShown(w.View()));

    w.OpenOn(6);  // straight onto a tournament: no way back
    EXPECT_FALSE(FrameIsShown(FrameGetChild(w.View(), ATN_VIEW_CHILD_BACK)));
    g_fakeAtn.tourns.erase(6);
    const uint32_t window = w.window;
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    FrameLayoutRun();
    EXPECT_FALSE(FrameIsValid(window));
    // The window has destroyed itself; with the id left in place the destructor's Close would
    // destroy a frame that is gone.
    w.window = 0;
}

TEST(AtnWindow, TheDetailsReadTheTypeAndScheduleAndFallBackOnUnknownOnes) {
    Window w;
    // t refers to the tournament in the fake table, so the later assignments change what the
    // window reads at the next broadcast.
    IAtn::Tourn& t = FakeAtnAddTourn(5, 0, 1);
    t.numberA = 4;
    t.numberB = 8;
    t.period = 5;
    t.furtherCount = 0;
    t.ticketCount = 3;
    w.OpenOn(5);
    EXPECT_EQ(w.Detail(ATN_DETAIL_CHILD_NUMBERS), "59856{4,8}");
    EXPECT_EQ(w.Detail(ATN_DETAIL_CHILD_SCHEDULE), "62465{59879{}}");
    EXPECT_FALSE(FrameIsShown(FrameGetChild(FrameGetChild(w.View(), ATN_VIEW_CHILD_DETAIL), ATN_DETAIL_CHILD_FURTHER)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(FrameGetChild(w.View(), ATN_VIEW_CHILD_DETAIL), ATN_DETAIL_CHILD_DESC)));

    CLogCapture log;
    t.type = 2;
    t.period = 6;
    t.descText = 700;
    FrameBroadcastMsg(UI_MSG_TOURN_TABLE, nullptr, nullptr);
    EXPECT_EQ(w.Detail(ATN_DETAIL_CHILD_NUMBERS), "100298{}");
    EXPECT_EQ(w.Detail(ATN_DETAIL_CHILD_SCHEDULE), "62465{100298{}}");
    EXPECT_EQ(w.Detail(ATN_DETAIL_CHILD_DESC), "100298{}");
    EXPECT_TRUE(log.Contains("type 2"));
    EXPECT_TRUE(log.Contains("period 6"));
}

TEST(AtnWindow, TheMonthOfATypeOneDescriptionIsTheUtcMonth) {
    // 2026-01-31 23:30 UTC is already February east of Greenwich.
    const char* old = getenv("TZ");
    // setenv may overwrite or move the storage getenv points to, so the value is copied;
    // afterwards old serves just to tell whether TZ was set.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    IAtn::Tourn t{};
    t.type = 1;
    t.descText = 700;
    // 9161 days of 86400 seconds make 791510400, and 23:30 adds 84600. In Tokyo, nine hours ahead,
    // it is 08:30 on 1 February, so reading local time would give another month.
    t.second = 791595000;  // seconds from 2001-01-01 to 2026-01-31 23:30 UTC
    Array<char16_t> out(128);
    const std::string text = FrameTestReadableText(IAtn::Description(t, &out));
    // The zone is put back before the check. A TZ that was unset is removed again, since an empty
    // value is not the same as none.
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    // January's words: b 41160, c 39732, q 10696, p 10690, r 10666.
    EXPECT_EQ(text, "700{41160{},88057{39732{},10696{},10690{}},10666{}}");
}

TEST(AtnWindow, AChosenDisplayModeIsKeptAndOrdersTheParties) {
    Window w;
    IAtn::Tourn& t = FakeAtnAddTourn(5, 0, 1);
    t.progressValue = 3;  // done: the standings
    FakeAtnAddParty(5, 1, u"Solo");
    // Parties count from 0 here: Solo 0, Red 1, Blue 2. Red's 2 and Blue's 1 name each other and
    // make the pair.
    FakeAtnAddParty(5, 1, u"Red", 2);
    FakeAtnAddParty(5, 1, u"Blue", 1);
    w.OpenOn(5);
    const auto firstRow = [&] {
        const uint32_t parties = FrameGetChild(w.View(), ATN_VIEW_CHILD_PARTIES);
        const uint32_t categories = CtlViewGetPage(FrameGetChild(parties, ATN_PARTIES_CHILD_VIEW));
        const uint32_t list = FrameGetChild(CtlFrameListGetItemFrameId(categories, 2), ATN_CATEGORY_CHILD_ROWS);
        return Text(FrameGetChild(FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0), ATN_ROW_CHILD_NAME));
    };
    EXPECT_EQ(firstRow(), "64873{8{\"Red\"}}");  // pairings (mode 0): the pair first
    FrameNotifyParent(FrameGetChild(w.View(), ATN_VIEW_CHILD_MODE), UI_CTL_DROP_MENU_NOTIFY_CHOSEN,
                      (void*)(uintptr_t)ATN_MODE_ALL, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.values[0], ATN_MODE_ALL);
    EXPECT_EQ(firstRow(), "64873{8{\"Solo\"}}");  // every party in index order
    w.Close();
    w.OpenOn(5);  // the next opening keeps the mode chosen last
    EXPECT_EQ(firstRow(), "64873{8{\"Solo\"}}");
}
