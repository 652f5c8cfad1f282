/*
 * Puts the mission select dialog on a frame driver and checks it from outside: input goes to its
 * child frames, and results come from the notifications its parent receives and from whether the
 * dialog frame still exists. Each test or table row builds its own Dialog fixture, which registers
 * the parent's notification handler before creating the dialog. The fixture also holds the lists
 * the dialog is given, so a test can change them and create the dialog again.
 */
#include "Game/Ui/Game/GmSelectMission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"

// The select mission dialog: what it reports for the entry and foe option chosen, the random
// choices among them, the double click and cancel.

namespace {

constexpr uint32_t MISSIONS_OFFERED[] = {12, 57, 301};
// The first number of each option is the value an answer carries. The drop list has the random
// option at index 0, so index 2 stands for FOES[1], value 701.
constexpr GmSelectMissionFoeOption FOES[] = {{700, 9001, 9101}, {701, 9002, 9102}, {702, 9003, 9103}};

// The driver is the first member, so it outlives the frames that the destructor removes. create
// points at the missions and foes members of this same object, so a Dialog must not be copied or
// moved.
struct Dialog {
    CFrameDriverHarness driver{1024, 768};
    GmSelectMissionList missions = {MISSIONS_OFFERED, 3, 3};
    GmSelectMissionFoeList foes = {FOES, 3, 3};
    GmSelectMissionCreate create = {&missions, &foes};
    uint32_t parent = 0, dialog = 0;
    std::vector<GmSelectMissionChoice> answers;
    Dialog() {
        FakeUiRegisterTextFilesOnce();
        driver.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The choice is copied, so it can be read after the dialog has closed; a notification
            // without a payload is not counted as an answer.
            if (n->notifyId == GM_SELECT_MISSION_NOTIFY_CHOSEN && n->p1) answers.push_back(*(const GmSelectMissionChoice*)n->p1);
        });
        parent = FrameCreate(0, FRAME_STYLE_FILL, 5, CFrameHarness::Proc(0), nullptr, u"View");
        dialog = FrameCreate(parent, 0, 62, SelectMission, &create, u"SelectMission");
    }
    ~Dialog() { FrameDestroy(parent); }
    // The list is the page inside a view control, so the view has to be asked for it; the result
    // stays 0 if nothing fills it in.
    uint32_t List() const {
        uint32_t list = 0;
        FrameSendMsg(FrameGetChild(dialog, GM_SELECT_MISSION_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        return list;
    }
    uint32_t Foes() const { return FrameGetChild(dialog, GM_SELECT_MISSION_CHILD_FOES); }
    void PickFoe(uint32_t index) { CtlSendMsg96(FrameGetChild(Foes(), GM_SELECT_MISSION_FOE_CHILD_DROP), index); }
    void Click(uint32_t button) { FrameNotifyParent(FrameGetChild(dialog, button), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
};

// 0 is not among the offered missions, so a random entry reported unresolved fails this check.
bool Offered(uint32_t mission) {
    for (uint32_t m : MISSIONS_OFFERED)
        if (m == mission) return true;
    return false;
}

}  // namespace

// The random entry comes first and the offered missions follow in their order.
TEST(GmSelectMission, ListsTheRandomEntryThenTheMissions) {
    Dialog d;
    std::vector<uint32_t> codes;
    uint32_t code = 0, frame = 0;
    CtlFrameListGetItem(d.List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        codes.push_back(code);
        // code is both the position to continue from and an output, so the old value is kept
        // apart. frame is cleared before each call so that the walk ends when no further entry is
        // found.
        const uint32_t at = code;
        frame = 0;
        CtlFrameListGetItem(d.List(), CTL_FRAME_LIST_AFTER, at, &frame, &code);
    }
    EXPECT_EQ(codes, std::vector<uint32_t>({0, 12, 57, 301}));
}

// Accepting reports the chosen mission and option and closes the dialog; the random entry
// and the random option report one of the offered ones (never 0), for any seed.
TEST(GmSelectMission, AcceptReportsTheChoiceWithRandomPicksAmongTheOffered) {
    // mission and foe are compared only when the matching random flag is false; the zeros in the
    // random rows are placeholders. foeIndex counts from the random option at 0, so {301, 3, ...}
    // expects FOES[2], value 702.
    struct Case {
        uint32_t entry, foeIndex, seed;
        bool randomMission, randomFoe;
        uint32_t mission, foe;
    };
    const Case cases[] = {
        {57, 2, 1, false, false, 57, 701},
        {301, 3, 1, false, false, 301, 702},
        {0, 0, 1, true, true, 0, 0},
        {0, 1, 7, true, false, 0, 700},
        {12, 0, 99, false, true, 12, 0},
        {0, 0, 12345, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        // Seeded before the dialog exists, so a draw made at creation or on accept comes from this
        // row's seed.
        RandSeed(c.seed, c.seed + 1);
        Dialog d;
        CtlFrameListSelect(d.List(), c.entry);
        d.PickFoe(c.foeIndex);
        d.Click(GM_SELECT_MISSION_CHILD_ACCEPT);
        ASSERT_EQ(d.answers.size(), 1u);
        const GmSelectMissionChoice got = d.answers[0];
        if (c.randomMission) EXPECT_TRUE(Offered(got.mission)) << got.mission;
        else EXPECT_EQ(got.mission, c.mission);
        if (c.randomFoe) EXPECT_TRUE(got.foeValue >= 700 && got.foeValue <= 702) << got.foeValue;
        else EXPECT_EQ(got.foeValue, c.foe);
        EXPECT_FALSE(FrameIsValid(d.dialog));
    }
}

// Selecting an entry names its mission in the foe pane; a double click on an entry accepts.
TEST(GmSelectMission, ADoubleClickAcceptsTheEntry) {
    Dialog d;
    const uint32_t entry = CtlFrameListGetItemFrameId(d.List(), 301);
    FrameMouseMsg press = {};
    press.button = 0;
    press.source = FRAME_POINTER_DOUBLE_CLICK;
    // Sent straight to the entry's frame, so no cursor position or hit test is involved; the
    // pointer source alone marks it as a double click.
    IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
    ASSERT_EQ(d.answers.size(), 1u);
    EXPECT_EQ(d.answers[0].mission, 301u);
    EXPECT_FALSE(FrameIsValid(d.dialog));
}

TEST(GmSelectMission, ASinglePressSelectsAndNamesTheMission) {
    Dialog d;
    const uint32_t entry = CtlFrameListGetItemFrameId(d.List(), 57);
    FrameMouseMsg press = {};
    IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
    EXPECT_TRUE(d.answers.empty());
    uint32_t selected = 0;
    ASSERT_TRUE(CtlFrameListGetSelection(d.List(), &selected));
    EXPECT_EQ(selected, 57u);
    Array<char16_t> name;
    CtlTextGetCodedText(FrameGetChild(d.Foes(), GM_SELECT_MISSION_FOE_CHILD_MISSION), &name);
    EXPECT_EQ(std::u16string(name.Ptr()), std::u16string(TextCode(ConstMissionGetClientData(57)->nameText)));
}

TEST(GmSelectMission, CancelReportsNothing) {
    Dialog d;
    // An entry is selected first, so the empty answers show that Cancel drops a choice already
    // made.
    CtlFrameListSelect(d.List(), 12);
    d.Click(GM_SELECT_MISSION_CHILD_CANCEL);
    EXPECT_TRUE(d.answers.empty());
    EXPECT_FALSE(FrameIsValid(d.dialog));
}

// Mission ids past the mission table in the list handed over (the server's formation list):
// each is logged and left out, so neither an entry nor the random choice names it; with no
// known mission at all only Cancel is left.
TEST(GmSelectMission, MissionsPastTheTableAreLoggedAndLeftOut) {
    struct Case {
        const char* name;
        std::vector<uint32_t> ids;
        std::vector<uint32_t> listed;
    };
    // MISSIONS itself is the first id past the table, so it tests the boundary. listed includes
    // the random entry's code 0, which is expected to vanish too when no mission remains.
    const Case cases[] = {
        {"one past the table", {57, MISSIONS, 0xFFFFFFFF}, {0, 57}},
        {"none known", {MISSIONS + 5}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d;
        // The fixture has already created a dialog with the normal list, so that one is replaced.
        // create still points at d.missions, so overwriting the member is enough for the new
        // dialog to get the new ids.
        FrameDestroy(d.dialog);
        d.missions = {c.ids.data(), (uint32_t)c.ids.size(), (uint32_t)c.ids.size()};
        CLogCapture log;
        d.dialog = FrameCreate(d.parent, 0, 62, SelectMission, &d.create, u"SelectMission");
        EXPECT_TRUE(log.Contains("SelectMission: mission " + std::to_string(c.ids.back()) +
                                 " is past the mission table; left out"));
        std::vector<uint32_t> codes;
        uint32_t code = 0, frame = 0;
        CtlFrameListGetItem(d.List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const uint32_t at = code;
            frame = 0;
            CtlFrameListGetItem(d.List(), CTL_FRAME_LIST_AFTER, at, &frame, &code);
        }
        EXPECT_EQ(codes, c.listed);
        EXPECT_EQ(FrameIsEnabled(FrameGetChild(d.dialog, GM_SELECT_MISSION_CHILD_ACCEPT)), !c.listed.empty());
        if (!c.listed.empty()) {
            // With 57 the only known mission, the random entry has a single possible result and no
            // seed is needed.
            CtlFrameListSelect(d.List(), GM_SELECT_MISSION_RANDOM);
            d.Click(GM_SELECT_MISSION_CHILD_ACCEPT);
            ASSERT_EQ(d.answers.size(), 1u);
            EXPECT_EQ(d.answers[0].mission, 57u);
        } else {
            d.Click(GM_SELECT_MISSION_CHILD_CANCEL);
            EXPECT_FALSE(FrameIsValid(d.dialog));
        }
    }
}
