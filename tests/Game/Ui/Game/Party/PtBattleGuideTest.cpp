// The party battle guide over the real party client: the offered battles in their order, the
// main button by type, the name a named battle keeps across openings, and the tournament
// registrations that change the list under an open confirmation.
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/Party/PtBattleGuide.h"
#include "Game/Ui/Game/Party/PtContext.h"
#include "PtSearchFixture.h"
#include "support/LogCapture.h"

namespace {

constexpr uint32_t KIND_4 = 4;
constexpr uint32_t UI_REGISTRATIONS = 0x10000116;

struct OfferedBattle {
    uint32_t index;
    uint32_t type;
    uint32_t tournament;
};

class PtBattleGuideTest : public PtSearchFixture {
protected:
    void SetUp() override {
        PtSearchFixture::SetUp();
        PtContextReset();
        g_fakePt.map = 0;
        Mission(KIND_4, 8, 8);
        Own({}, true);
        ASSERT_TRUE(m_conn.Receive(0x1b9, {}));  // the party is ready
    }
    void TearDown() override {
        PtContextReset();
        PtSearchFixture::TearDown();
    }
    void Offer(const OfferedBattle& b) {
        ASSERT_TRUE(m_conn.Receive(0x1b3, {b.index, b.type, u"Arena", 3u, 0u, b.tournament}));
    }
    uint32_t Guide() { return FrameCreate(m_parent, 0, 0, PartyBattle, nullptr, nullptr); }
    static uint32_t List(uint32_t guide) { return CtlViewGetPage(FrameGetChild(guide, PT_BATTLE_CHILD_LIST)); }
    static std::vector<uint32_t> Listed(uint32_t guide) {
        std::vector<uint32_t> ids;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(List(guide), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            ids.push_back(code);
            const uint32_t after = code;
            frame = 0;
            CtlFrameListGetItem(List(guide), CTL_FRAME_LIST_AFTER, after, &frame, &code);
        }
        return ids;
    }
    static bool MainEnabled(uint32_t guide) { return FrameIsEnabled(FrameGetChild(guide, PT_BATTLE_CHILD_MAIN)); }
};

// Tournament battles first, then the plain ones by sort code, equal codes the one offered
// later first (the order's test holds for equal codes); types 8 and 9 never show, nor a type the place has no texts for
// (type 1 at a kind-4 outpost, logged).
TEST_F(PtBattleGuideTest, OfferedBattlesInSortOrder) {
    g_fakePartyNeighbours.tournaments = {7};
    g_fakePtSearch.tournaments[7] = {900, 2, 3, 70003, 1};
    for (const OfferedBattle& b :
         {OfferedBattle{1, 0, 0}, {2, 1, 0}, {3, 5, 0}, {4, 6, 7}, {5, 0, 0}, {6, 9, 0}, {7, 3, 0}})
        Offer(b);
    const uint32_t guide = Guide();
    EXPECT_EQ(Listed(guide), (std::vector<uint32_t>{4, 5, 1, 7, 3}));
    EXPECT_FALSE(MainEnabled(guide));  // nothing selected

    CtlFrameListSelect(List(guide), 4);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(guide, PT_BATTLE_CHILD_TOURNAMENT)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(guide, PT_BATTLE_CHILD_NAME)));
}

// Type 10 is listed with its button disabled; type 3 asks for a name, its button waits for
// one, and the name and the type chosen come back when the guide opens again.
TEST_F(PtBattleGuideTest, NamedBattleKeepsItsNameAndTenIsDisabled) {
    Offer({1, 10, 0});
    Offer({2, 3, 0});
    uint32_t guide = Guide();
    CtlFrameListSelect(List(guide), 1);
    EXPECT_FALSE(MainEnabled(guide));
    CtlFrameListSelect(List(guide), 2);
    const uint32_t name = FrameGetChild(guide, PT_BATTLE_CHILD_NAME);
    EXPECT_TRUE(FrameIsShown(name));
    EXPECT_FALSE(MainEnabled(guide));
    CtlEditSetText(name, u"Guild Team <x>");
    FrameNotifyParent(name, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(MainEnabled(guide));
    FrameDestroy(guide);

    guide = Guide();
    char16_t text[33] = {};
    CtlEditGetText(FrameGetChild(guide, PT_BATTLE_CHILD_NAME), 33, text);
    EXPECT_EQ(std::u16string(text), u"Guild Team <x>");
    EXPECT_TRUE(MainEnabled(guide));  // type 3 selected again
    Sent();
    FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_MAIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0xa4(2,Guild Team <x>)"}));
}

// A registration change refills the list at once; a confirmation whose tournament left the
// offer closes with it.
TEST_F(PtBattleGuideTest, RegistrationChangeRefillsAndClosesStaleConfirmation) {
    g_fakePartyNeighbours.tournaments = {8};
    g_fakePartyNeighbours.tickets[8] = 1;  // registered: the ticketed battle is offered
    g_fakePtSearch.tournaments[8] = {901, 1, 2, 70002, 0};
    Offer({1, 0, 0});
    Offer({2, 7, 8});
    const uint32_t guide = Guide();
    EXPECT_EQ(Listed(guide), (std::vector<uint32_t>{2, 1}));
    CtlFrameListSelect(List(guide), 2);
    ASSERT_TRUE(MainEnabled(guide));
    FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_MAIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    ASSERT_NE(FrameGetChild(guide, PT_BATTLE_CHILD_CONFIRM), 0u);

    g_fakePartyNeighbours.tickets.clear();
    FrameBroadcastMsg(UI_REGISTRATIONS, nullptr, nullptr);
    EXPECT_EQ(Listed(guide), (std::vector<uint32_t>{1}));
    EXPECT_EQ(FrameGetChild(guide, PT_BATTLE_CHILD_CONFIRM), 0u);
}

// Battles and tournaments arrive apart: a tournament battle naming a tournament the client
// does not know is left out, and a ticket battle whose tournament goes after it was picked
// is not entered. Both are logged; neither stops the program.
TEST_F(PtBattleGuideTest, BattlesOfUnknownTournamentsAreNeitherListedNorEntered) {
    g_fakePartyNeighbours.tournaments = {8, 9};
    g_fakePartyNeighbours.tickets[8] = 1;
    g_fakePtSearch.tournaments[8] = {901, 1, 2, 70002, 0};  // 9 is never described
    Offer({1, 0, 0});
    Offer({2, 7, 8});
    Offer({3, 6, 9});
    const uint32_t guide = Guide();
    EXPECT_EQ(Listed(guide), (std::vector<uint32_t>{2, 1}));

    CtlFrameListSelect(List(guide), 2);
    ASSERT_TRUE(MainEnabled(guide));
    g_fakePtSearch.tournaments.erase(8);
    Sent();
    FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_MAIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(guide, PT_BATTLE_CHILD_CONFIRM), 0u);
    EXPECT_EQ(Sent(), std::vector<std::string>{});
    CtlFrameListSelect(List(guide), 1);
    CtlFrameListSelect(List(guide), 2);
    EXPECT_FALSE(MainEnabled(guide));
}

// Cancelling takes the ready state back.
TEST_F(PtBattleGuideTest, CancelUnreadies) {
    Offer({1, 0, 0});
    const uint32_t guide = Guide();
    Sent();
    FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"0x99()"}));
}

}  // namespace

// The server replaces the ticket's battle without the change notice (0x1b5, or 0x1b3 of
// kind 6) while its confirmation is open: "Yes" enters nothing and is logged, and the guide
// goes on with the battle the table now holds.
TEST_F(PtBattleGuideTest, AConfirmedTicketWhoseBattleWasReplacedSilentlyIsNotEntered) {
    struct Case {
        const char* name;
        uint32_t msg, kind;
    };
    const Case cases[] = {{"0x1b5", 0x1b5, 0}, {"0x1b3 of kind 6", 0x1b3, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakePartyNeighbours.tournaments = {8};
        g_fakePartyNeighbours.tickets[8] = 1;
        g_fakePtSearch.tournaments[8] = {901, 1, 2, 70002, 0};
        ASSERT_TRUE(m_conn.Receive(0x1b9, {}));  // ready again: the row before cancelled
        ASSERT_TRUE(m_conn.Receive(0x1b4, {}));  // an empty table
        Offer({1, 0, 0});
        Offer({2, 7, 8});
        const uint32_t guide = Guide();
        CtlFrameListSelect(List(guide), 2);
        FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_MAIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        const uint32_t confirm = FrameGetChild(guide, PT_BATTLE_CHILD_CONFIRM);
        ASSERT_NE(confirm, 0u);
        ASSERT_TRUE(m_conn.Receive(c.msg, {2u, c.kind, u"Other", 3u, 0u, 0u}));
        ASSERT_NE(FrameGetChild(guide, PT_BATTLE_CHILD_CONFIRM), 0u);  // no notice came

        CLogCapture log;
        Sent();
        FrameNotifyParent(confirm, DLG_MSG_NOTIFY_YES, nullptr, nullptr);
        EXPECT_TRUE(log.Contains("Battle guide: no battle of tournament 8 is offered any more; not entered"));
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        ASSERT_TRUE(FrameIsValid(guide));
        // The box closes itself after its Yes, as the dialog class does.
        if (FrameIsValid(confirm)) FrameDestroy(confirm);
        // The guide still answers: its cancel takes the ready state back.
        FrameSendMsg(FrameGetChild(guide, PT_BATTLE_CHILD_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(Sent(), (std::vector<std::string>{"0x99()"}));
        if (FrameIsValid(guide)) FrameDestroy(guide);
    }
}
