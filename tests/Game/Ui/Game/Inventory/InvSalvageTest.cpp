/*
 * Drives the real InvSalvageProc with no live item client behind it: each test fills global fakes,
 * creates the window from a six-word record, then acts as the user by sending clicks and
 * notifications to its child frames. Results are read back from three places: the child frames
 * themselves, the shared call log and a count of broadcasts. The fakes and the log are global, so
 * a fixture resets them on entry and drains the log on exit, and two fixtures must not be alive
 * together.
 */
#include "Game/Ui/Game/Inventory/InvSalvage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The salvage window over the item client's reads as knobs; its choices are the item client's
// logged requests ("Salvage78" cancel, "Salvage7a" materials, "SalvageChoice(n)").

namespace {

constexpr uint32_t TARGET = 60, RUNE = 61, INSCRIPTION = 62, SALVAGED = 63, KIT = 64;

// One open salvage window with its parent and a listener frame. The message handler captures this,
// so a fixture must stay where it was built.
struct Salvage {
    CFrameDriverHarness h;
    uint32_t parent = 0, window = 0, listener = 0;
    uint32_t done = 0;  // the game view's salvage-done broadcasts
    Salvage(std::vector<uint32_t> components, bool materials, uint32_t toolKind, uint32_t quantity = 1) {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        for (uint32_t item : {TARGET, RUNE, INSCRIPTION, SALVAGED, KIT}) g_fakeUi.items[item] = ItemCliData{};
        // Flag 0x1000 takes the materials option away: with it set and a rune in slot 0, the
        // options are {0} instead of {0, 3}.
        g_fakeUi.items[TARGET].flags = materials ? 0 : 0x1000;
        g_fakeGmAction.items[TARGET].formula = 7;
        g_fakeGmAction.items[KIT].kitModifier = toolKind;
        g_fakeGmAction.namedRows[45] = 2;
        g_fakeGmAction.namedRows[46] = 3;
        // The stack size belongs to the salvaged item, not to the target the prompt names.
        g_fakeGmItemReads.quantities[SALVAGED] = quantity;
        // Missing components become 0, meaning an empty slot, so {RUNE} turns into {RUNE, 0, 0}
        // and the three reads below stay in bounds.
        components.resize(3);
        h.Frames().On(0, UI_MSG_INV_SALVAGE, [this](const FrameMsgHdr*, void*, void*) { ++done; });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_INV_SALVAGE);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        // Word order matters: target, three component slots, salvaged item, tool. The array ends
        // with this constructor, so the pointer must not be relied on later.
        const uint32_t record[6] = {TARGET, components[0], components[1], components[2], SALVAGED, KIT};
        window = FrameCreate(parent, 0x141, 60, InvSalvageProc, (void*)record, u"Salvage");
        // Drops whatever creation logged, so that Calls() starts from the test's own actions.
        CallLogTake();
    }
    ~Salvage() {
        // The window goes with its parent. Both frames must be destroyed here, before the harness
        // member is torn down after this body.
        FrameDestroy(parent);
        FrameDestroy(listener);
        CallLogTake();
    }
    // A closed window can still have a valid id while it is being destroyed; that counts as
    // closed.
    bool Open() const { return FrameIsValid(window) && !FrameIsDestroying(window); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    uint32_t List() const { return Child(INV_SALVAGE_CHILD_LIST); }
    std::vector<uint32_t> Options() const {
        std::vector<uint32_t> codes;
        // The materials code is the last one, so the loop covers component slots 0 to 2 and then
        // 3, giving ascending codes.
        for (uint32_t code = 0; code <= INV_SALVAGE_OPTION_MATERIALS; ++code)
            if (FrameGetChild(List(), code)) codes.push_back(code);
        return codes;
    }
    std::u16string Text(uint32_t code) const {
        Array<char16_t> text;
        CtlTextMlGetCodedText(Child(code), &text);
        // An empty array may have no buffer, and a string must not be built from a null pointer.
        return text.Count() ? std::u16string(text.Ptr()) : u"";
    }
    void Press(uint32_t code) const { FrameSendMsg(Child(code), CTL_BTN_MSG_CLICK, nullptr, nullptr); }
    // Speaks for the list without checking that the option exists, which lets a test choose an
    // absent one.
    void Choose(uint32_t option) const {
        FrameNotifyParent(List(), CTL_FRAME_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)option, nullptr);
    }
    // Empties the whole log, dropping other entries, so a second call returns only what was
    // requested since the first.
    static std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Salvage", 0) == 0) calls.push_back(call);
        return calls;
    }
};

// Copies the text so that comparisons go by content rather than by pointer.
std::u16string Coded(const char16_t* text) { return text ? std::u16string(text) : u""; }

}  // namespace

// What the window offers, its prompt and chance, and whether materials ask first.
TEST(InvSalvage, OptionsPromptChanceAndConfirmation) {
    struct Case {
        const char* name;
        std::vector<uint32_t> components;
        bool materials;
        uint32_t toolKind;
        std::vector<uint32_t> options;
        // In these rows 51162 goes with materials alone and 38527 with any component on offer.
        uint32_t prompt;
        // Depends on the tool kind: 35 for kind 2, 0 for kind 6.
        int32_t chance;
        // True only where a component is offered beside the materials.
        bool asks;  // salvaging materials asks first
    } cases[] = {
        {"materials only", {}, true, 2, {3}, 51162, 35, false},
        {"components and materials", {RUNE, 0, INSCRIPTION}, true, 2, {0, 2, 3}, 38527, 35, true},
        {"a tool of kind 6 keeps only components", {0, RUNE}, true, 6, {1}, 38527, 0, false},
        {"an item without materials", {RUNE}, false, 2, {0}, 38527, 35, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Salvage s(c.components, c.materials, c.toolKind);
        EXPECT_EQ(s.Options(), c.options);
        EXPECT_EQ(InvSalvageChance(KIT), c.chance);
        EXPECT_EQ(s.Text(INV_SALVAGE_CHILD_PROMPT), Coded(TextCodeFormat(c.prompt, TEXT_PARAM_CODED1, TextCode(5000 + TARGET),
                                                                         TEXT_PARAM_END)));
        // Rows ending in a component, here {1} and {0}, have no materials to choose and stop after
        // the prompt.
        if (c.options.back() != INV_SALVAGE_OPTION_MATERIALS) continue;
        s.Choose(INV_SALVAGE_OPTION_MATERIALS);
        EXPECT_TRUE(FrameIsShown(s.Child(INV_SALVAGE_CHILD_PICTURE)));
        s.Press(INV_SALVAGE_CHILD_SALVAGE);
        // Open() comes first because an unasked salvage closes the window, leaving no child to
        // look up.
        EXPECT_EQ(s.Open() && s.Child(INV_SALVAGE_CHILD_CONFIRM) != 0, c.asks);
        EXPECT_EQ(Salvage::Calls(), c.asks ? std::vector<std::string>{} : std::vector<std::string>{"Salvage7a"});
        EXPECT_EQ(s.Open(), c.asks);
    }
}

// The chance shows the component's odds; a component goes at once.
TEST(InvSalvage, AComponentIsTakenAtOnce) {
    Salvage s({0, RUNE, INSCRIPTION}, true, 2);
    // Nothing has been chosen yet, so this and the hidden picture show that the window starts on a
    // component although materials are offered too.
    EXPECT_EQ(s.Text(INV_SALVAGE_CHILD_CHANCE),
              Coded(TextCodeFormat(38528, TEXT_PARAM_NUM1, 35u, TEXT_PARAM_CODED1, TextCode(5000 + SALVAGED), TEXT_PARAM_END)));
    EXPECT_FALSE(FrameIsShown(s.Child(INV_SALVAGE_CHILD_PICTURE)));
    s.Choose(0);  // absent: ignored
    s.Choose(2);
    s.Press(INV_SALVAGE_CHILD_SALVAGE);
    // The request carries the slot index, 2, not the item id 62.
    EXPECT_EQ(Salvage::Calls(), (std::vector<std::string>{"SalvageChoice(2)"}));
    EXPECT_FALSE(s.Open());
    EXPECT_EQ(s.done, 1u);
}

// "No" gives the window back; "yes" salvages the materials.
TEST(InvSalvage, TheConfirmationAnswers) {
    Salvage s({RUNE}, true, 2);
    s.Choose(INV_SALVAGE_OPTION_MATERIALS);
    s.Press(INV_SALVAGE_CHILD_SALVAGE);
    // The window is disabled while the question stands, and "no" must enable it again.
    EXPECT_FALSE(FrameIsEnabled(s.window));
    FrameNotifyParent(s.Child(INV_SALVAGE_CHILD_CONFIRM), DLG_MSG_NOTIFY_NO, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(s.window));
    EXPECT_TRUE(Salvage::Calls().empty());
    // No new choice is made: materials stay selected after "no", and the press raises a second
    // box.
    s.Press(INV_SALVAGE_CHILD_SALVAGE);
    FrameNotifyParent(s.Child(INV_SALVAGE_CHILD_CONFIRM), DLG_MSG_NOTIFY_YES, nullptr, nullptr);
    EXPECT_EQ(Salvage::Calls(), (std::vector<std::string>{"Salvage7a"}));
    EXPECT_FALSE(s.Open());
}

// The close box cancels; a stack stays open after its materials; the tool's removal closes.
TEST(InvSalvage, CloseStackAndTool) {
    {
        Salvage s({RUNE}, true, 2);
        FrameClose(s.window);
        EXPECT_EQ(Salvage::Calls(), (std::vector<std::string>{"Salvage78"}));
        EXPECT_FALSE(s.Open());
    }
    {
        Salvage s({}, true, 2, 5);
        // Five of the salvaged item and no components give prompt 50580, where a single one gives
        // 51162.
        EXPECT_EQ(s.Text(INV_SALVAGE_CHILD_PROMPT),
                  Coded(TextCodeFormat(50580, TEXT_PARAM_CODED1, TextCode(5000 + TARGET), TEXT_PARAM_END)));
        // Materials are the only option, so they need no choosing first.
        s.Press(INV_SALVAGE_CHILD_SALVAGE);
        EXPECT_EQ(Salvage::Calls(), (std::vector<std::string>{"Salvage7a"}));
        EXPECT_TRUE(s.Open());
        // The second word is the removed item. The rune's removal leaves the window open and the
        // kit's closes it.
        uint32_t other[4] = {1, RUNE, 0, 0}, tool[4] = {1, KIT, 0, 0};
        FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, other, nullptr);
        EXPECT_TRUE(s.Open());
        FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, tool, nullptr);
        EXPECT_FALSE(s.Open());
        EXPECT_EQ(s.done, 0u);  // a stack's window tells nothing when it goes
    }
}

// An offer naming no tool: a removal is logged and the window stays.
TEST(InvSalvage, NoToolIsLoggedNotFatal) {
    Salvage s({RUNE}, true, 2);
    // The last word, the tool, is 0. This second window shares the fixture's parent and is
    // destroyed with it.
    const uint32_t record[6] = {TARGET, RUNE, 0, 0, SALVAGED, 0};
    const uint32_t window = FrameCreate(s.parent, 0x141, 61, InvSalvageProc, (void*)record, u"Salvage");
    CLogCapture log;
    uint32_t words[4] = {1, RUNE, 0, 0};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, words, nullptr);
    EXPECT_TRUE(FrameIsValid(window));
    uint32_t logged = 0;
    for (const std::string& line : log.Take()) logged += line.find("knows no tool") != std::string::npos;
    // Both windows are open for the broadcast, but the fixture's own knows its kit, so just one
    // line is expected.
    EXPECT_EQ(logged, 1u);
}
