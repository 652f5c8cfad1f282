/*
 * Runs the character select screen against a fake account and checks its slot order, sorting,
 * deletion, renaming and play. SelectScreen fills the fakes, creates a recording parent and then
 * the screen, which reads the account as it is built. Clicks and broadcast results drive it from
 * there. Notifications to the parent become short text lines in told, each starting with the
 * notification's number, and server requests are read from the call log. The slot order and sort
 * mode live in fake preferences, so a test that needs them stores them before it builds the
 * screen.
 */
#include "Game/Ui/Pregame/UiChSelect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Pregame/UiChDialog.h"
#include "Game/Ui/Pregame/UiChInfo.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

using namespace FrameKit;

// The select screen as the pre-game frame's child 1 under a recording parent, over the
// account's list as the login leaves it in the network client (its fake): what the screen
// tells the pre-game, what it asks of the server, and what it stores as the slot order.

namespace {

// The summary goes through the real encoder, so the screen can decode it like one from the server.
// The status lands in value, where 107 makes play open the forced rename.
NetCharacterEntry Character(const char16_t* name, uint32_t pvp = 0, uint32_t status = 0) {
    NetCharacterEntry e = {};
    StrCopy(e.name, name, NET_CHARACTER_NAME_CHARS);
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_CHAPTER] = 2;
    s.slot[CHAR_SUMMARY_LEVEL] = 20;
    s.slot[CHAR_SUMMARY_PVP] = pvp;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    e.summaryBytes = bytes.Count();
    memcpy(e.summary, bytes.Ptr(), bytes.Count());
    e.value = status;
    return e;
}

// Stops at the terminator or after chars units, so a name that fills its whole array is still read
// within bounds.
std::string Name(const char16_t* name, uint32_t chars = NET_CHARACTER_NAME_CHARS) {
    std::u16string s;
    for (uint32_t i = 0; i < chars && name[i]; ++i) s += name[i];
    return CallLogUtf8(s.c_str());
}

std::vector<uint8_t> StoredOrder() { return UiChSelectOrderRead(PrGetString(PREF_STRING_SLOT_ORDER)); }
// The string is built from a bare pointer and so ends at the first zero unit: the packed order has
// to be terminated and hold no zero unit before its end.
void StoreOrder(const std::vector<uint8_t>& bytes) {
    const std::vector<char16_t> units = UiChSelectOrderPack(bytes);
    g_fakeUiPrefs.strings[PREF_STRING_SLOT_ORDER] = std::u16string(units.data());
}

// Builds one screen over the global fakes. The notify handler keeps this pointer, so the object
// has to stay where it was built, and two of them should not live at once.
struct SelectScreen {
    CFrameDriverHarness h;
    uint32_t parent = 0, screen = 0;
    std::vector<std::string> told;  // what the pre-game heard
    // The account: its characters, its slots beyond the first two and its current character.
    SelectScreen(std::vector<NetCharacterEntry> characters, uint32_t extraSlots = 0, const char16_t* current = u"") {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.characters = std::move(characters);
        // Feature 1 holds the slots beyond the first two: 0 gives two slots in all, 2 gives four.
        // The whole map is replaced, so feature 89 is absent and no paid renames are granted.
        g_fakeUi.features = {{1, extraSlots}};
        g_fakeUi.currentCharacter = current;
        g_fakeUi.paidRenamesUsed = 0;
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            // Keeps what the select screen itself sends; standard notifications, numbered below
            // FRAME_NOTIFY_EX, are left out of the record.
            if (m->childCode != PREGAME_CHILD_SELECT || m->notifyId < FRAME_NOTIFY_EX) return;
            std::string line = std::to_string(m->notifyId);
            switch (m->notifyId) {
                case PREGAME_SELECT_NOTIFY_ADD: {
                    // A null character stands for an empty slot and is written as a dash, so an
                    // empty slot reads "8 -".
                    const UiPregameSlotAdd* add = (const UiPregameSlotAdd*)m->p1;
                    line += add->character ? " " + Name(add->character->name) : " -";
                    break;
                }
                case PREGAME_SELECT_NOTIFY_CREATE:
                // The slot number travels in the pointer itself; the cast to a signed type lets a
                // negative one read as such.
                case PREGAME_SELECT_NOTIFY_FOCUS: line += " " + std::to_string((int32_t)(intptr_t)m->p1); break;
                case PREGAME_SELECT_NOTIFY_DELETED: line += " " + Name((const char16_t*)m->p1); break;
                case PREGAME_SELECT_NOTIFY_RENAMED: {
                    const UiPregameRename* r = (const UiPregameRename*)m->p1;
                    line += " " + Name(r->oldName) + " " + Name(r->newName);
                    break;
                }
                case PREGAME_SELECT_NOTIFY_PLAY: {
                    const NetCharacterEntry* c = (const NetCharacterEntry*)m->p1;
                    line += " " + Name(c->name) + " " + std::to_string(c->value);
                    break;
                }
            }
            told.push_back(line);
        });
        // Emptied before the screen exists, so requests made during its creation still show up in
        // Asked.
        CallLogTake();
        screen = FrameCreate(parent, FRAME_STYLE_FILL, PREGAME_CHILD_SELECT, UiChSelect, nullptr, nullptr);
    }
    // The frames go first, while the account they show is still there. The fakes are then cleared
    // because they outlive the test; this also wipes the stored slot order, which has to be stored
    // again for the next screen.
    ~SelectScreen() {
        FrameDestroy(parent);
        g_fakeUi.characters.clear();
        g_fakeUi.currentCharacter.clear();
        g_fakeUiPrefs.strings.clear();
        g_fakeUiPrefs.enums.clear();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(screen, code); }
    // Hands over the lines and leaves told empty. Tests call it before a step to be sure that
    // later lines come from that step.
    std::vector<std::string> Told() { return std::exchange(told, {}); }
    // The slots as the pre-game heard them last (after the last clear).
    std::vector<std::string> Slots() const {
        // Replays told without emptying it: "10" clears the slots and "8 " adds one. For example
        // "10", "8 A", "10", "8 B", "8 -" gives B and a dash. After Told it sees just the lines
        // that came since.
        std::vector<std::string> slots;
        for (const std::string& line : told) {
            if (line == "10") slots.clear();
            else if (line.rfind("8 ", 0) == 0) slots.push_back(line.substr(2));
        }
        return slots;
    }
    // What was asked of the server since the last call.
    std::vector<std::string> Asked() {
        // Takes the whole log, so lines of other kinds are lost to later calls as well.
        std::vector<std::string> asked;
        for (const std::string& line : CallLogTake())
            if (line.rfind("Character", 0) == 0 || line.rfind("NetCancel", 0) == 0) asked.push_back(line);
        return asked;
    }
    void Click(uint32_t code) { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    void Select(const char16_t* name) { FrameSendMsg(screen, UI_CH_SELECT_MSG_SELECT_NAME, (void*)name, nullptr); }
    // The event points at the caller's payload and takes its size from the type, so the payload
    // must be the exact result structure and live through the broadcast.
    template <typename T>
    void Post(uint32_t code, const T& payload) {
        FrameAppEventMsg result = {code, 0, sizeof(payload), &payload};
        IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
    }
    void PostName(uint32_t code, uint32_t error, const char16_t* name) {
        NetCharacterNameResult r = {};
        r.error = error;
        StrCopy(r.name, name, NET_CHARACTER_NAME_CHARS);
        Post(code, r);
    }
};

}  // namespace

// The stored slot order: one byte per character in name order, position + 1. An order that
// names a position twice or past the list, or leaves a character out, is repaired and stored.
TEST(UiChSelect, SlotOrderIsAppliedRepairedAndStored) {
    struct Case {
        const char* what;
        std::vector<const char16_t*> names;
        uint32_t extraSlots;
        std::vector<uint8_t> stored;
        std::vector<std::string> slots;
        std::vector<uint8_t> after;
    };
    // With bytes 3, 1, 4 for A, B, C, A goes to position 2, B to 0 and C to 3, which leaves
    // position 1 empty. With 2, 2, 1 the first holder keeps position 1, C has 0, and B moves to
    // the free position 2, stored as 3. A 9 in a list of three slots is replaced in the same way.
    // In the last case the bytes beyond the one character are kept as they are.
    const Case cases[] = {
        {"no order yet", {u"C", u"A", u"B"}, 2, {}, {"A", "B", "C", "-"}, {1, 2, 3}},
        {"kept as stored", {u"A", u"B", u"C"}, 2, {3, 1, 4}, {"B", "-", "A", "C"}, {3, 1, 4}},
        {"a duplicate byte", {u"A", u"B", u"C"}, 2, {2, 2, 1}, {"C", "A", "B", "-"}, {2, 3, 1}},
        {"a byte past the list", {u"A", u"B"}, 1, {9, 1}, {"B", "A", "-"}, {2, 1}},
        {"a byte past the list's end", {u"A", u"B"}, 0, {255, 255}, {"A", "B"}, {1, 2}},
        {"more bytes than characters", {u"A"}, 0, {2, 1, 7}, {"-", "A"}, {2, 1, 7}},
    };
    for (const Case& c : cases) {
        std::vector<NetCharacterEntry> list;
        for (const char16_t* n : c.names) list.push_back(Character(n));
        // Has to be inside the loop and before the screen: the previous screen's destructor wiped
        // the preference, and the order is applied on creation.
        StoreOrder(c.stored);
        SelectScreen s(list, c.extraSlots);
        EXPECT_EQ(s.Slots(), c.slots) << c.what;
        EXPECT_EQ(StoredOrder(), c.after) << c.what;
    }
}

// Without extra slots the account still has two, both empty. The request to create in slot 0 comes
// after the slots have been announced.
TEST(UiChSelect, AnAccountWithoutCharactersGoesToCreationInSlotZero) {
    SelectScreen s({});
    EXPECT_EQ(s.Slots(), (std::vector<std::string>{"-", "-"}));
    EXPECT_EQ(s.told.back(), "9 0");
    EXPECT_TRUE(s.Asked().empty());
}

TEST(UiChSelect, TheCurrentCharacterIsSelectedAndShownInTheInfoPanel) {
    SelectScreen s({Character(u"Ann"), Character(u"Bob")}, 0, u"Bob");
    const std::vector<std::string> told = s.Told();
    // The order counts: the list is cleared, then filled, and only then is slot 1, Bob's, given
    // the focus, since it must exist by that time.
    EXPECT_EQ(told, (std::vector<std::string>{"10", "8 Ann", "8 Bob", "16 1"}));
    ASSERT_NE(s.Child(UI_CH_SELECT_INFO), 0u);
    uint32_t valid = 0;
    FrameSendMsg(s.Child(UI_CH_SELECT_INFO), UI_CH_INFO_MSG_SUMMARY_VALID, nullptr, &valid);
    EXPECT_EQ(valid, 1u);
    uint32_t slot = 99;
    FrameSendMsg(s.screen, UI_CH_SELECT_MSG_GET_SELECTED, nullptr, &slot);
    EXPECT_TRUE(FrameIsShown(s.Child(UI_CH_SELECT_PLAY)));
    EXPECT_FALSE(FrameIsShown(s.Child(UI_CH_SELECT_PLAY_NO_CHAR)));
}

TEST(UiChSelect, SortModesOrderTheList) {
    const std::vector<NetCharacterEntry> list = {Character(u"Cid"), Character(u"Ann", 1), Character(u"Bob"),
                                                 Character(u"Dee", 1)};
    // Taken by itself this order would give Dee, Cid, Bob, Ann. The sort modes below have to
    // override it.
    StoreOrder({4, 3, 2, 1});
    g_fakeUiPrefs.enums[PREF_ENUM_CHAR_SORT_ORDER] = UI_CH_SORT_NAME;
    {
        SelectScreen s(list, 3);
        EXPECT_EQ(s.Slots(), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee", "-"}));
        // The sort control picks the PvP order: stored and applied at once.
        FrameNotifyParent(s.Child(UI_CH_SELECT_SORT), CTL_DROP_LIST_NOTIFY_SELECTION, (void*)uintptr_t(UI_CH_SORT_PVP),
                          nullptr);
        EXPECT_EQ(PrGetEnum(PREF_ENUM_CHAR_SORT_ORDER), UI_CH_SORT_PVP);
        // Told was not emptied, so it holds both lists; Slots drops the first at the second clear.
        // Ann and Dee are the PvP characters and come first, each group being in name order.
        EXPECT_EQ(s.Slots(), (std::vector<std::string>{"Ann", "Dee", "Bob", "Cid", "-"}));
    }
}

// Sort mode 2: empty slots last, an undecodable or outdated summary after the others, then
// PvP characters first, then names.
TEST(UiChSelect, TheModeTwoComparatorIsAnOrder) {
    UiChSelectEntry empty{-1, NetCharacterEntry{}};
    UiChSelectEntry ann{-1, Character(u"Ann")}, bob{-1, Character(u"Bob")}, pvp{-1, Character(u"Zed", 1)};
    // Three bytes starting with 0xFF do not decode as a summary, which puts this entry behind the
    // readable ones.
    UiChSelectEntry bad{-1, Character(u"Bad")};
    bad.record.summaryBytes = 3;
    bad.record.summary[0] = 0xFF;
    struct Case {
        const UiChSelectEntry* a;
        const UiChSelectEntry* b;
        bool later;
    };
    // Pairs are tried both ways round, and an entry is not later than itself, as a sort needs. Ann
    // is later than Zed because PvP outranks the name, and the bad summary still comes before an
    // empty slot.
    const Case cases[] = {
        {&empty, &ann, true}, {&ann, &empty, false}, {&empty, &empty, false}, {&bob, &ann, true},
        {&ann, &bob, false},  {&ann, &pvp, true},    {&pvp, &ann, false},     {&bad, &ann, true},
        {&ann, &bad, false},  {&bad, &empty, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiChSelectIsLater(*c.a, *c.b), c.later) << Name(c.a->record.name) << " vs " << Name(c.b->record.name);
}

// Follows a deletion from button to result: the dialog confirms, the screen sends the request and
// waits, and the result rebuilds the slots.
TEST(UiChSelect, DeletingACharacterFreesItsPositionInTheStoredOrder) {
    StoreOrder({1, 2, 3});
    SelectScreen s({Character(u"A"), Character(u"B"), Character(u"C")}, 2);
    s.Select(u"B");
    s.Click(UI_CH_SELECT_DELETE);
    const uint32_t dialog = s.Child(UI_CH_SELECT_DELETE_DIALOG);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(FrameHasClass(dialog, UiCtlDlgProc));
    EXPECT_FALSE(FrameIsEnabled(s.screen));
    // The dialog's report is sent by hand, so no name has to be typed. The dialog itself asks
    // nothing of the server; the request comes from the screen.
    FrameNotifyParent(dialog, UI_CH_DIALOG_NOTIFY_DONE, (void*)u"B", nullptr);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"CharacterDelete(B)"}));
    EXPECT_NE(s.Child(UI_CH_SELECT_DELETE_WAIT), 0u);
    // The server deleted it: the client lists it no more.
    g_fakeUi.characters.erase(g_fakeUi.characters.begin() + 1);
    s.Told();
    s.PostName(NET_RESULT_CHARACTER_DELETE, 0, u"B");
    // B's byte is taken out and the others keep their values, so 1, 2, 3 becomes 1, 3. C stays at
    // position 2 and the slot between is left empty instead of closing up.
    EXPECT_EQ(StoredOrder(), (std::vector<uint8_t>{1, 3}));
    EXPECT_EQ(s.told.front(), "11 B");
    EXPECT_EQ(s.Slots(), (std::vector<std::string>{"A", "-", "C", "-"}));
    EXPECT_EQ(s.Child(UI_CH_SELECT_DELETE_WAIT), 0u);
    EXPECT_TRUE(FrameIsEnabled(s.screen));
}

TEST(UiChSelect, DeletionResultsOneAndErrorsChangeNothingAndNoneShownIsIgnored) {
    CLogCapture log;
    StoreOrder({1, 2});
    {
        // The inner scope destroys this screen before the next is built, as both would use the
        // same fakes and hear the same broadcasts.
        SelectScreen s({Character(u"A"), Character(u"B")});
        s.Told();
        s.PostName(NET_RESULT_CHARACTER_DELETE, 1, u"A");
        s.PostName(NET_RESULT_CHARACTER_DELETE, 41, u"A");
        EXPECT_TRUE(s.Told().empty());
        EXPECT_NE(s.Child(UI_CH_SELECT_ERROR), 0u);
        EXPECT_EQ(StoredOrder(), (std::vector<uint8_t>{1, 2}));
    }
    // An account without characters hears of a deletion: logged, nothing else.
    SelectScreen none({});
    none.Told();
    none.PostName(NET_RESULT_CHARACTER_DELETE, 0, u"A");
    EXPECT_TRUE(none.Told().empty());
    EXPECT_TRUE(log.Contains("a deletion result while no character is shown"));
}

TEST(UiChSelect, BoughtSlotsAppendEmptySlotsWithoutARebuild) {
    SelectScreen s({Character(u"A")}, 0);
    s.Told();
    // The account grows from two slots to four. Two adds with no "10" before them show that the
    // existing slots were left alone.
    g_fakeUi.features[1] = 2;
    const uint32_t none = 0;
    s.Post(NET_RESULT_RIGHTS_REPLACED, none);
    EXPECT_EQ(s.Told(), (std::vector<std::string>{"8 -", "8 -"}));
}

TEST(UiChSelect, TheCurrentCharacterPlaysWithoutAServerCall) {
    SelectScreen s({Character(u"Ann"), Character(u"Bob")}, 0, u"Ann");
    s.Told();
    // Picks row 1 of the status list, whose value is 3. The play notification carries that value
    // in place of the 0 the character was made with.
    FrameSendMsg(s.Child(UI_CH_SELECT_STATUS), CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(1), nullptr);
    s.Click(UI_CH_SELECT_PLAY);
    EXPECT_EQ(s.Told(), (std::vector<std::string>{"15 Ann 3"}));
    // Ann is already the account's current character, so no selection has to be made on the server
    // first.
    EXPECT_TRUE(s.Asked().empty());
}

TEST(UiChSelect, AnotherCharacterIsSelectedByTransactionAndResult35SendsItsRecord) {
    SelectScreen s({Character(u"Ann"), Character(u"Bob")}, 0, u"Ann");
    s.Select(u"Bob");
    s.Told();
    FrameSendMsg(s.Child(UI_CH_SELECT_STATUS), CTL_DROP_LIST_MSG_SELECT, (void*)uintptr_t(3), nullptr);
    s.Click(UI_CH_SELECT_PLAY);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"CharacterSelect(Bob)"}));
    EXPECT_FALSE(FrameIsEnabled(s.screen));
    EXPECT_NE(s.Child(UI_CH_SELECT_SELECT_WAIT), 0u);
    // Play is held back until the server confirms the selection. The record sent afterwards
    // carries the value of status row 3, which is 0.
    EXPECT_TRUE(s.Told().empty());
    const uint32_t ok = 0;
    s.Post(NET_RESULT_CHARACTER_SELECT, ok);
    EXPECT_EQ(s.Told(), (std::vector<std::string>{"15 Bob 0"}));
    EXPECT_TRUE(FrameIsEnabled(s.screen));
    EXPECT_EQ(s.Child(UI_CH_SELECT_SELECT_WAIT), 0u);
    // A refusal opens the error box and plays nothing.
    s.Click(UI_CH_SELECT_PLAY);
    const uint32_t refused = 44;
    s.Post(NET_RESULT_CHARACTER_SELECT, refused);
    EXPECT_TRUE(s.Told().empty());
    EXPECT_NE(s.Child(UI_CH_SELECT_ERROR), 0u);
}

TEST(UiChSelect, PlayStatus107OpensTheForcedRename) {
    SelectScreen s({Character(u"Ann"), Character(u"Old Name", 0, 107)}, 0, u"Ann");
    s.Select(u"Old Name");
    s.Told();
    s.Click(UI_CH_SELECT_PLAY);
    // Status 107 stops play before any request: the character is neither selected on the server
    // nor handed to the pre-game until it has a new name.
    EXPECT_TRUE(s.Asked().empty());
    EXPECT_TRUE(s.Told().empty());
    const uint32_t dialog = s.Child(UI_CH_SELECT_RENAME_DIALOG);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(FrameHasClass(dialog, UiChRenameProc));
    EXPECT_FALSE(FrameIsEnabled(s.screen));
    // The dialog's success: the slot, the card and the panel take the new name.
    UiChRenamed renamed = {};
    StrCopy(renamed.oldName, u"Old Name", NET_CHARACTER_NAME_CHARS);
    StrCopy(renamed.newName, u"New Name", NET_CHARACTER_NAME_CHARS);
    FrameNotifyParent(dialog, UI_CH_DIALOG_NOTIFY_DONE, &renamed, nullptr);
    EXPECT_EQ(s.Told(), (std::vector<std::string>{"14 Old Name New Name"}));
}

TEST(UiChSelect, PlayingANameTheListLacksIsLoggedAndIgnored) {
    CLogCapture log;
    SelectScreen s({Character(u"Ann")}, 0, u"Ann");
    s.Told();
    FrameSendMsg(s.screen, UI_CH_SELECT_MSG_PLAY_NAME, (void*)u"Nobody", nullptr);
    EXPECT_TRUE(s.Told().empty());
    EXPECT_TRUE(s.Asked().empty());
    // A null name is ignored just like an unknown one.
    FrameSendMsg(s.screen, UI_CH_SELECT_MSG_PLAY_NAME, nullptr, nullptr);
    EXPECT_TRUE(s.Told().empty());
    EXPECT_TRUE(log.Contains("no character 'Nobody' to play"));
}

TEST(UiChSelect, NoPaidRenamesLeftHidesTheRenameButton) {
    SelectScreen s({Character(u"Ann")}, 0, u"Ann");
    // Feature 89 is absent here, which counts as none granted. The test looks at whether the
    // button is enabled, not whether it is shown.
    EXPECT_FALSE(FrameIsEnabled(s.Child(UI_CH_SELECT_RENAME)));
    g_fakeUi.features[89] = 1;
    const uint32_t none = 0;
    s.Post(NET_RESULT_RIGHTS_REPLACED, none);
    EXPECT_TRUE(FrameIsEnabled(s.Child(UI_CH_SELECT_RENAME)));
    // The account's access changed on the UI bus: refreshed the same way.
    g_fakeUi.paidRenamesUsed = 1;
    IFrame::FrameBroadcast(0x10000006, nullptr, nullptr);
    // One granted and one used leaves none, so the button is disabled again although the grant
    // itself did not change.
    EXPECT_FALSE(FrameIsEnabled(s.Child(UI_CH_SELECT_RENAME)));
}

// The selection's result names a character the list no longer holds (the server removed it
// meanwhile): logged, nothing played.
TEST(UiChSelect, ASelectionResultForACharacterNoLongerListedPlaysNothing) {
    CLogCapture log;
    SelectScreen s({Character(u"Ann"), Character(u"Bob")}, 0, u"Ann");
    s.Select(u"Bob");
    s.Click(UI_CH_SELECT_PLAY);
    EXPECT_EQ(s.Asked(), (std::vector<std::string>{"CharacterSelect(Bob)"}));
    // Bob goes after the request is out and before its result, so the name being waited for is no
    // longer in the list.
    g_fakeUi.characters.pop_back();
    s.Told();
    const uint32_t ok = 0;
    s.Post(NET_RESULT_CHARACTER_SELECT, ok);
    EXPECT_TRUE(s.Told().empty());
    // The screen has to be usable again even though nothing is played, or the player would be
    // stuck behind the wait.
    EXPECT_TRUE(FrameIsEnabled(s.screen));
    EXPECT_TRUE(log.Contains("names another character; not played"));
}
