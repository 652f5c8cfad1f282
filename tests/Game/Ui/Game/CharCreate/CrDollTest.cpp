// The creation preview's dressing over the body page's screen: which equipment the figure
// wears on which page, slots kept while their dye is asked, items put on only once their
// files are in the archive (the test archive copy holds them back until the test writes
// them) with one waiting icon per slot that waits, and unknown items logged and left off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Game/Ui/Game/CharCreate/CrAppearanceDoll.h"
#include "Game/Ui/Game/CharCreate/CrSlotDownload.h"
#include "Game/Ui/UiGame.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "CrBodyFixture.h"

namespace {

constexpr uint32_t PRESENT_FILE = 164437;  // in the test archive
constexpr uint32_t HELD_FILE_A = 0x1F01, HELD_FILE_B = 0x1F02;  // not, until written
constexpr uint32_t EQUIP_SLOTS_SHOWN = 7;                       // 0..6: what the creation slots map to

struct DollScreen : CrBodyScreen {
    uint32_t doll = 0;
    void Open() { doll = Page(4, CrAppearanceDollProc, u"Doll"); }
    uint32_t Download() const { return FrameGetChild(doll, CR_DOLL_CHILD_DOWNLOAD); }
    bool WaitingIcon(uint32_t equipSlot) const { return FrameGetChild(Download(), equipSlot + 1) != 0; }
};

size_t Count(const std::vector<std::string>& calls, const std::string& call) {
    return (size_t)std::count(calls.begin(), calls.end(), call);
}

// Which equipment slots the figure wears, by page and the head check box.
struct ShowCase {
    uint32_t state;
    bool head;
    uint32_t shownMask;  // bit per equipment slot 0..6
};
constexpr ShowCase SHOW_CASES[] = {
    {CREATE_STATE_APPEARANCE, false, 0x6C}, {CREATE_STATE_APPEARANCE, true, 0x6C},
    {CREATE_STATE_BODY, false, 0x6F},       {CREATE_STATE_BODY, true, 0x7F},
    {CREATE_STATE_NAME, true, 0x6C},
};

}  // namespace

TEST(CrDoll, WearsTheHandsOnTheBodyPageAndTheHeadOnlyWhenAsked) {
    EXPECT_IN_CHILD({
        DollScreen s;
        for (uint32_t a = 0; a < EQUIP_SLOTS_SHOWN; ++a) s.Equip(a, 100 + a, PRESENT_FILE);
        CrContextSetState(s.context, CREATE_STATE_APPEARANCE);
        s.Open();
        EXPECT_EQ(s.appearances.size(), 1u);
        for (const ShowCase& k : SHOW_CASES) {
            SCOPED_TRACE(testing::Message() << "page " << k.state << " head " << k.head);
            if (k.head) CrContextSetFlags(s.context, CR_FLAG_SHOW_HEADGEAR);
            else CrContextClearFlags(s.context, CR_FLAG_SHOW_HEADGEAR);
            FrameBroadcastMsg(CR_MSG_STATE, nullptr, nullptr);  // the page may be unchanged
            CrContextSetState(s.context, k.state);
            const std::map<uint32_t, uint32_t> worn = s.Worn();
            for (uint32_t a = 0; a < EQUIP_SLOTS_SHOWN; ++a)
                EXPECT_EQ(worn.at(a), (k.shownMask >> a & 1) ? 100 + a : 0) << "equipment slot " << a;
        }
    });
}

TEST(CrDoll, ANewSexStripsAllNineSlotsBeforeTheNewLook) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Equip(2, 102, PRESENT_FILE);
        CrContextSetState(s.context, CREATE_STATE_BODY);
        s.Open();
        s.items.clear();
        s.appearances.clear();
        CrContextSetSex(s.context, 1 - CrContextGetSex(s.context));
        ASSERT_GE(s.items.size(), 9u);
        for (uint32_t a = 0; a < 9; ++a) EXPECT_EQ(s.items[a], std::make_pair(0u, a));
        EXPECT_EQ(s.appearances, std::vector<uint32_t>{CrContextGetCurrentAppearance(s.context)});
        EXPECT_EQ(s.Worn().at(2), 102u);  // dressed again after the new look
        // A property of the same figure only sends the new word.
        s.items.clear();
        FrameBroadcastMsg(CR_MSG_APPEARANCE, nullptr, nullptr);
        EXPECT_TRUE(s.items.empty());
        EXPECT_EQ(s.appearances.size(), 2u);
    });
}

// A slot whose dye is asked of the server keeps what it shows until the new item comes.
TEST(CrDoll, ASlotWaitingForItsDyeKeepsWhatItShows) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Equip(2, 102, PRESENT_FILE);
        s.Equip(3, 103, PRESENT_FILE);
        CrContextSetState(s.context, CREATE_STATE_BODY);
        s.Open();
        CrContextSetSlotColour(s.context, 1, CrContextGetSlotColour(s.context, 1) == 2 ? 3 : 2);
        ASSERT_TRUE(CrContextIsSlotBusy(s.context, 1));
        s.items.clear();
        s.Equip(2, 202, PRESENT_FILE);  // what the inventory holds meanwhile is not shown
        FrameBroadcastMsg(CR_MSG_SLOT_ITEM, (void*)1, nullptr);
        FrameBroadcastMsg(CR_MSG_STATE, nullptr, nullptr);
        const std::map<uint32_t, uint32_t> worn = s.Worn();
        EXPECT_EQ(worn.count(2), 0u);
        EXPECT_EQ(worn.at(3), 103u);
    });
}

// Items go on only when every file is present; each slot that waits has one icon, and a file
// is asked of the download once.
TEST(CrDoll, WaitsForTheFilesWithOneIconPerSlot) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Equip(2, 102, HELD_FILE_A);
        s.Equip(3, 103, HELD_FILE_B);
        s.Equip(5, 105, PRESENT_FILE);
        CrContextSetState(s.context, CREATE_STATE_BODY);
        CallLogTake();
        s.Open();
        std::map<uint32_t, uint32_t> worn = s.Worn();
        EXPECT_EQ(worn.at(2), 0u);
        EXPECT_EQ(worn.at(3), 0u);
        EXPECT_EQ(worn.at(5), 105u);
        EXPECT_TRUE(s.WaitingIcon(2));
        EXPECT_TRUE(s.WaitingIcon(3));
        EXPECT_FALSE(s.WaitingIcon(5));
        s.Settle(5);
        FrameBroadcastMsg(CR_MSG_STATE, nullptr, nullptr);  // dressed again: nothing asked again
        std::vector<std::string> calls = CallLogTake();
        EXPECT_EQ(Count(calls, "Download(" + std::to_string(HELD_FILE_A) + ")"), 1u);
        EXPECT_EQ(Count(calls, "Download(" + std::to_string(HELD_FILE_B) + ")"), 1u);
        EXPECT_EQ(Count(calls, "Download(" + std::to_string(PRESENT_FILE) + ")"), 1u);

        // One file arrives: its item goes on at the next frames, its icon fades away; the
        // other slot waits on.
        s.archive.Write(HELD_FILE_A, 0, {1, 2, 3, 4});
        for (int i = 0; i < 600 && s.Worn().at(2) != 102u; ++i) s.h.Run(16);
        EXPECT_EQ(s.Worn().at(2), 102u);
        s.Settle(60);
        EXPECT_FALSE(s.WaitingIcon(2));
        EXPECT_TRUE(s.WaitingIcon(3));
        EXPECT_EQ(s.Worn().at(3), 0u);
        EXPECT_TRUE(CrDollItemReady(102));
        EXPECT_FALSE(CrDollItemReady(103));
    });
}

TEST(CrDoll, AnUnknownItemIsLoggedAndLeftOff) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Equip(5, 105, PRESENT_FILE);
        g_fakeCreate.equipped[5] = 999;  // the inventory holds an item the item client lacks
        CrContextSetState(s.context, CREATE_STATE_BODY);
        CLogCapture log;
        s.Open();
        EXPECT_TRUE(log.Contains("Invalid item id 999 set on slot 5"));
        EXPECT_EQ(s.Worn().at(5), 0u);
        EXPECT_FALSE(s.WaitingIcon(5));
    });
}

// While the root waits for the play answer of a created character, nothing new is put on.
TEST(CrDoll, NothingGoesOnOnceTheCharacterIsCreated) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Equip(5, 105, PRESENT_FILE);
        CrContextSetState(s.context, CREATE_STATE_BODY);
        s.h.Frames().On(2, UI_MSG_ASK_DISCONNECT, [](const FrameMsgHdr*, void*, void* p2) { *(uint32_t*)p2 = 1; });
        const uint32_t root = FrameCreate(0, 0, 7, CFrameHarness::Proc(2), nullptr, nullptr);
        FrameSubscribeMsg(root, UI_MSG_ASK_DISCONNECT);
        s.Open();
        EXPECT_EQ(s.Worn().at(5), 0u);
        s.Settle(3);
        EXPECT_EQ(s.Worn().at(5), 0u);
        FrameDestroy(root);
        s.Settle(3);
        EXPECT_EQ(s.Worn().at(5), 105u);
    });
}

TEST(CrDoll, ShowsAndHidesTheFigureWithItself) {
    EXPECT_IN_CHILD({
        DollScreen s;
        s.Open();
        FrameShow(s.doll, false);
        FrameShow(s.doll, true);
        EXPECT_EQ(s.shown, (std::vector<uint32_t>{0, 1}));
    });
}
