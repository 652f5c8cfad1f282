#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Game/Templates/TemplatesCode.h"
#include "Game/Ui/Game/Templates/TemplatesLoad.h"
#include "Game/Ui/Game/Templates/TemplatesManage.h"
#include "Game/Ui/Game/Templates/TemplatesSave.h"
#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"
#include "Game/Ui/Game/Templates/TemplatesTestKit.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "TvStrWriter.h"

// The load, save, manage and code windows on the frame harness, the store's folder tree and
// the clients as knobs (support/fakes/FakeTemplatesReads.h); results are read from the chat
// lines and the requests logged.

namespace {

struct Kit {
    std::vector<std::u16string> inserted;  // UI_MSG_CHAT_INSERT texts
    std::vector<uint32_t> saveOpened;      // UI_MSG_TEMPLATES_OPEN_SAVE types
    CFrameDriverHarness h;
    uint32_t window = 0;
    Kit() {
        FakeUiRegisterTextFilesOnce();
        TemplatesKitStart();
        h.Frames().On(0, UI_MSG_CHAT_INSERT,
                      [this](const FrameMsgHdr*, void* p1, void*) { inserted.push_back((const char16_t*)p1); });
        h.Frames().On(0, UI_MSG_TEMPLATES_OPEN_SAVE, [this](const FrameMsgHdr*, void* p1, void*) {
            saveOpened.push_back(((const TemplatesOpenSave*)p1)->type);
        });
        const uint32_t listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_CHAT_INSERT);
        FrameSubscribeMsg(listener, UI_MSG_TEMPLATES_OPEN_SAVE);
        CallLogTake();
    }
    uint32_t Open(FrameProc proc, const void* param) {
        window = FrameCreate(0, 0, 9, proc, (void*)param, nullptr);
        CallLogTake();
        return window;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(window, code); }
    void Click(uint32_t code) const { FrameNotifyParent(Child(code), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }
    void Type(uint32_t code, const std::u16string& text) const {
        CtlEditSetText(Child(code), text.c_str());
        FrameNotifyParent(Child(code), CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    }
    std::u16string Edit(uint32_t code) const {
        char16_t text[300] = {};
        CtlEditGetText(Child(code), 300, text);
        return text;
    }
    std::string Buttons(std::initializer_list<uint32_t> codes) const {
        std::string out;
        for (uint32_t code : codes) out += !FrameIsShown(Child(code)) ? "-" : FrameIsEnabled(Child(code)) ? "E" : "d";
        return out;
    }
};

}  // namespace

// Load: a folder swaps Load for Open (27 for ".."); a skill template cannot be loaded while
// the party's membership is locked; loading applies, reports and closes.
TEST(TemplatesLoad, ButtonsFollowTheSelectionAndTheLock) {
    Kit k;
    TemplatesKitFolder(2, 0, u"a");
    TemplatesKitSkill(11, u"", u"Runner", 1);
    TemplatesKitSkill(12, u"", u"Other", 4);
    TemplatesKitSkill(13, u"a\\", u"Inner", 1);
    const uint32_t param[2] = {ACCOUNT_TEMPLATE_TYPE_SKILL, TEMPLATES_KIT_OWN};
    k.Open(TemplatesLoadProc, param);
    TemplatesKitWatchLabel(k.Child(TEMPLATES_LOAD_CHILD_OPEN));
    const uint32_t list = k.Child(TEMPLATES_LOAD_CHILD_LIST);
    const auto buttons = [&] { return k.Buttons({TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_LOAD_CHILD_OPEN}); };
    EXPECT_EQ(buttons(), "d-");
    TemplatesListSelection s = {12, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    EXPECT_EQ(buttons(), "d-");  // another profession
    s = {11, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    EXPECT_EQ(buttons(), "E-");
    g_fakeTemplates.partyLocked = true;
    FrameBroadcastMsg(UI_MSG_PARTY_MEMBERSHIP_LOCK, nullptr, nullptr);
    EXPECT_EQ(buttons(), "d-");
    g_fakeTemplates.partyLocked = false;
    FrameBroadcastMsg(UI_MSG_PARTY_MEMBERSHIP_LOCK, nullptr, nullptr);
    s = {2, 0};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    EXPECT_EQ(buttons(), "-E");
    EXPECT_EQ(TemplatesKitLabel(k.Child(TEMPLATES_LOAD_CHILD_OPEN)), "59775{}");
    k.Click(TEMPLATES_LOAD_CHILD_OPEN);
    s = {0, 0};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    EXPECT_EQ(TemplatesKitLabel(k.Child(TEMPLATES_LOAD_CHILD_OPEN)), "27{}");
    s = {13, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    k.Click(TEMPLATES_LOAD_CHILD_LOAD);
    EXPECT_FALSE(FrameIsValid(k.window));
    EXPECT_EQ(TemplatesKitCalls(), (std::vector<std::string>{"Attribs(10,[],[])", "Bar(10,[0,0,0,0,0,0,0,0])"}));
    EXPECT_EQ(TemplatesKitChat(), "50524{8{\"Own\"},54246{},\"Inner\"}");
}

// A template whose file cannot be read at load time is reported with 54097 and nothing is
// applied; the window closes all the same.
TEST(TemplatesLoad, AFailedReadIsReportedAndCloses) {
    Kit k;
    TemplatesKitSkill(11, u"", u"Runner", 1);
    const uint32_t param[2] = {ACCOUNT_TEMPLATE_TYPE_SKILL, TEMPLATES_KIT_OWN};
    k.Open(TemplatesLoadProc, param);
    TemplatesListSelection s = {11, 1};
    FrameSendMsg(k.Child(TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    g_fakeTemplates.stored[11].error = 2;
    k.Click(TEMPLATES_LOAD_CHILD_LOAD);
    EXPECT_FALSE(FrameIsValid(k.window));
    EXPECT_TRUE(TemplatesKitCalls().empty());
    EXPECT_EQ(TemplatesKitChat(), "54097{8{\"Own\"},54246{},\"Runner\"}");
}

// Equipment templates load while the membership is locked; a hero leaving disables loading
// and says so with 54099.
TEST(TemplatesLoad, EquipmentIgnoresTheLockAndAHeroLeavingStopsLoading) {
    Kit k;
    g_fakeTemplates.partyLocked = true;
    AccountTemplateDataEquip set = {};
    TemplatesKitStore(11, ACCOUNT_TEMPLATE_TYPE_EQUIP, u"", u"Set", set);
    const uint32_t param[2] = {ACCOUNT_TEMPLATE_TYPE_EQUIP, TEMPLATES_KIT_HERO};
    k.Open(TemplatesLoadProc, param);
    TemplatesListSelection s = {11, 1};
    FrameSendMsg(k.Child(TEMPLATES_LOAD_CHILD_LIST), TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    EXPECT_EQ(k.Buttons({TEMPLATES_LOAD_CHILD_LOAD}), "E");
    const uint32_t otherHero[2] = {7, 99};
    FrameBroadcastMsg(UI_MSG_HERO_REMOVED, (void*)otherHero, nullptr);
    EXPECT_EQ(k.Child(TEMPLATES_LOAD_CHILD_NOTICE), 0u);
    const uint32_t hero[2] = {7, TEMPLATES_KIT_HERO};
    FrameBroadcastMsg(UI_MSG_HERO_REMOVED, (void*)hero, nullptr);
    EXPECT_EQ(k.Buttons({TEMPLATES_LOAD_CHILD_LOAD}), "d");
    ASSERT_NE(k.Child(TEMPLATES_LOAD_CHILD_NOTICE), 0u);
    FrameDestroy(k.window);
}

// Save: a typed name the store has selects that template and saving overwrites it; a
// folder's name with a backslash selects the folder and empties the box; a name with
// backslashes goes to sub-folders; a joined name past the store's paths is refused as a bad
// name without writing.
TEST(TemplatesSave, TypedNamesMatchTheStoresRecords) {
    Kit k;
    TemplatesKitFolder(2, 0, u"Pvp");
    TemplatesKitSkill(11, u"", u"Runner", 1);
    TemplatesOpenSave open = {};
    open.type = ACCOUNT_TEMPLATE_TYPE_SKILL;
    open.skill = TemplatesKitBuild(1);
    k.Open(TemplatesSaveProc, &open);
    const uint32_t list = k.Child(TEMPLATES_SAVE_CHILD_LIST);
    const auto buttons = [&] { return k.Buttons({TEMPLATES_SAVE_CHILD_SAVE, TEMPLATES_SAVE_CHILD_OPEN}); };
    EXPECT_EQ(buttons(), "d-");
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"rUNNER");
    EXPECT_EQ(TemplatesKitSelected(list), "11,1");
    EXPECT_EQ(buttons(), "E-");
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"Runn");
    EXPECT_EQ(TemplatesKitSelected(list), "0,1");
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"pvp\\");
    EXPECT_EQ(TemplatesKitSelected(list), "2,0");
    EXPECT_EQ(k.Edit(TEMPLATES_SAVE_CHILD_NAME), u"");
    EXPECT_EQ(buttons(), "-E");
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"Runner");
    k.Click(TEMPLATES_SAVE_CHILD_SAVE);
    EXPECT_FALSE(FrameIsValid(k.window));
    EXPECT_EQ(TemplatesKitCalls(), (std::vector<std::string>{"Save(0,Runner)"}));
    EXPECT_EQ(g_fakeTemplates.stored.size(), 1u);  // overwritten
    EXPECT_EQ(TemplatesKitChat(), "50529{54246{},\"Runner\"}");

    struct Case {
        std::u16string typed;
        const char* call;
        const char* chat;
    };
    // In the folder "Pvp": the longest name the box takes joins past the store's paths.
    const Case cases[] = {
        {u"a\\b\\Deep", "Save(0,Pvp\\a\\b\\Deep)", "50529{54246{},\"Pvp\\\\a\\\\b\\\\Deep\"}"},
        {std::u16string(259, u'x'), nullptr, "54104{54246{},\"Pvp\\\\x"},
    };
    for (const Case& c : cases) {
        k.Open(TemplatesSaveProc, &open);
        k.Type(TEMPLATES_SAVE_CHILD_NAME, u"Pvp\\");
        k.Click(TEMPLATES_SAVE_CHILD_OPEN);
        k.Type(TEMPLATES_SAVE_CHILD_NAME, c.typed);
        k.Click(TEMPLATES_SAVE_CHILD_SAVE);
        const std::vector<std::string> calls = TemplatesKitCalls();
        EXPECT_EQ(calls.size(), c.call ? 1u : 0u);
        if (c.call && !calls.empty()) {
            EXPECT_EQ(calls[0], c.call);
        }
        EXPECT_EQ(TemplatesKitChat().substr(0, std::string(c.chat).size()), c.chat);
    }
}

// A save window for an agent's equipment waits for the inventory's description; its slots 7
// and 8 are left out and the count follows. A hero leaving first leaves nothing to save.
TEST(TemplatesSave, EquipmentOfAnAgentWaitsForTheDescription) {
    Kit k;
    TemplatesOpenSave open = {};
    open.type = ACCOUNT_TEMPLATE_TYPE_EQUIP;
    open.agentId = TEMPLATES_KIT_OWN;
    k.window = FrameCreate(0, 0, 9, TemplatesSaveProc, (void*)&open, nullptr);
    EXPECT_EQ(TemplatesKitCalls(), (std::vector<std::string>{"EquipSpec(11)", "Forget(1)", "Scan(1)"}));
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"Set");
    EXPECT_EQ(k.Buttons({TEMPLATES_SAVE_CHILD_SAVE}), "d");
    std::vector<uint32_t> described(50, 0);
    described[0] = 3;
    const uint32_t entries[3][7] = {{7, 1, 0, 0, 0, 0, 0}, {2, 1, 0, 0, 0, 0, 0}, {8, 1, 0, 0, 0, 0, 0}};
    for (uint32_t e = 0; e < 3; ++e)
        for (uint32_t w = 0; w < 7; ++w) described[1 + e * 7 + w] = entries[e][w];
    g_fakeTemplates.equipSpecs[TEMPLATES_KIT_OWN + 1] = described;
    const uint32_t inventory = TEMPLATES_KIT_OWN + 1;
    FrameBroadcastMsg(UI_MSG_EQUIP_SPEC_READY, (void*)&inventory, nullptr);
    EXPECT_EQ(k.Buttons({TEMPLATES_SAVE_CHILD_SAVE}), "E");
    k.Click(TEMPLATES_SAVE_CHILD_SAVE);
    ASSERT_EQ(g_fakeTemplates.stored.size(), 1u);
    const FakeTemplatesStored& saved = g_fakeTemplates.stored.begin()->second;
    EXPECT_EQ(saved.words[0], 1u);  // the one entry of slot 2
    EXPECT_EQ(saved.words[1], 2u);

    open.agentId = TEMPLATES_KIT_HERO;
    k.window = FrameCreate(0, 0, 9, TemplatesSaveProc, (void*)&open, nullptr);
    const uint32_t hero[2] = {7, TEMPLATES_KIT_HERO};
    FrameBroadcastMsg(UI_MSG_HERO_REMOVED, (void*)hero, nullptr);
    EXPECT_NE(k.Child(TEMPLATES_SAVE_CHILD_NOTICE), 0u);
    const uint32_t heroInventory = TEMPLATES_KIT_HERO + 1;
    g_fakeTemplates.equipSpecs[heroInventory] = described;
    FrameBroadcastMsg(UI_MSG_EQUIP_SPEC_READY, (void*)&heroInventory, nullptr);
    k.Type(TEMPLATES_SAVE_CHILD_NAME, u"Set");
    EXPECT_EQ(k.Buttons({TEMPLATES_SAVE_CHILD_SAVE}), "d");
    FrameDestroy(k.window);
}

// Manage: deleting removes the template from every open list of its type; renaming onto a
// name the store has fails with 63270 and keeps both.
TEST(TemplatesManage, DeleteAndRename) {
    Kit k;
    TemplatesKitSkill(11, u"", u"One", 1);
    TemplatesKitSkill(12, u"", u"Two", 1);
    const uint32_t type = ACCOUNT_TEMPLATE_TYPE_SKILL;
    k.Open(TemplatesManageProc, &type);
    const uint32_t pages = k.Child(TEMPLATES_MANAGE_CHILD_PAGES);
    const uint32_t page = CtlPageGetPageFrame(pages, 0);
    ASSERT_NE(page, 0u);
    const uint32_t list = FrameGetChild(page, TEMPLATES_PAGE_CHILD_LIST);
    const uint32_t param[2] = {ACCOUNT_TEMPLATE_TYPE_SKILL, TEMPLATES_KIT_OWN};
    const uint32_t load = FrameCreate(0, 0, 10, TemplatesLoadProc, (void*)param, nullptr);
    const uint32_t loadList = FrameGetChild(load, TEMPLATES_LOAD_CHILD_LIST);
    EXPECT_EQ(TemplatesKitEntries(loadList), "One Two");

    TemplatesListSelection s = {12, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    FrameNotifyParent(FrameGetChild(page, TEMPLATES_PAGE_CHILD_RENAME), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t dialog = FrameGetChild(page, TEMPLATES_PAGE_CHILD_DIALOG);
    ASSERT_NE(dialog, 0u);
    const uint32_t edit = FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_NAME);
    CtlEditSetText(edit, u"one");
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    FrameNotifyParent(FrameGetChild(dialog, TEMPLATES_RENAME_CHILD_RENAME), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(page, TEMPLATES_PAGE_CHILD_DIALOG), 0u);
    EXPECT_EQ(TemplatesKitChat(), "63270{54246{},\"Two\"}");
    EXPECT_EQ(TemplatesKitEntries(list), "One Two");

    FrameNotifyParent(FrameGetChild(page, TEMPLATES_PAGE_CHILD_DELETE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(TemplatesKitChat(), "54102{54246{},\"Two\"}");
    EXPECT_EQ(TemplatesKitEntries(list), "One");
    EXPECT_EQ(TemplatesKitEntries(loadList), "One");

    // A new name is taken inside the shown folder; a backslash moves the template down.
    s = {11, 1};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    FrameNotifyParent(FrameGetChild(page, TEMPLATES_PAGE_CHILD_RENAME), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    const uint32_t again = FrameGetChild(page, TEMPLATES_PAGE_CHILD_DIALOG);
    ASSERT_NE(again, 0u);
    CtlEditSetText(FrameGetChild(again, TEMPLATES_RENAME_CHILD_NAME), u"Sub\\One");
    TemplatesKitCalls();
    FrameNotifyParent(FrameGetChild(again, TEMPLATES_RENAME_CHILD_RENAME), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(TemplatesKitCalls(), (std::vector<std::string>{"Rename(11,Sub\\One)"}));
    EXPECT_EQ(TemplatesKitChat(), "63269{54246{},\"One\",\"Sub\\\\One\"}");
    ASSERT_EQ(g_fakeTemplates.stored.size(), 1u);
    EXPECT_EQ(g_fakeTemplates.stored.begin()->second.folder, u"Sub\\");

    // The page's close button closes the whole window.
    FrameNotifyParent(FrameGetChild(page, TEMPLATES_PAGE_CHILD_CLOSE), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(k.window));
    FrameDestroy(load);
}

// Code: an invalid code disables apply, save and chat; another profession's code allows
// Save only; the chat gets exactly "[name;code]".
TEST(TemplatesCode, ButtonsAndTheChatLink) {
    Kit k;
    Array<char16_t> own, other;
    AcctTemplateEncodeSkillsText(TemplatesKitBuild(1), &own);
    AcctTemplateEncodeSkillsText(TemplatesKitBuild(4), &other);
    TemplatesOpenCode open = {0, ACCOUNT_TEMPLATE_TYPE_SKILL, own.Ptr(), u"Runner"};
    k.Open(TemplatesCodeProc, &open);
    const auto buttons = [&] {
        return k.Buttons({TEMPLATES_CODE_CHILD_APPLY, TEMPLATES_CODE_CHILD_SAVE, TEMPLATES_CODE_CHILD_CHAT});
    };
    EXPECT_EQ(buttons(), "EEE");
    k.Click(TEMPLATES_CODE_CHILD_CHAT);
    ASSERT_EQ(k.inserted.size(), 1u);
    EXPECT_EQ(k.inserted[0], u"[Runner;" + std::u16string(own.Ptr()) + u"]");
    k.Type(TEMPLATES_CODE_CHILD_NAME, u"");
    EXPECT_EQ(buttons(), "EEd");
    k.Type(TEMPLATES_CODE_CHILD_CODE, other.Ptr());
    EXPECT_EQ(buttons(), "dEd");
    k.Click(TEMPLATES_CODE_CHILD_SAVE);
    EXPECT_EQ(k.saveOpened, std::vector<uint32_t>{ACCOUNT_TEMPLATE_TYPE_SKILL});
    k.Type(TEMPLATES_CODE_CHILD_CODE, u"not a code");
    EXPECT_EQ(buttons(), "ddd");
    k.Click(TEMPLATES_CODE_CHILD_CHAT);
    EXPECT_EQ(k.inserted.size(), 1u);
    FrameDestroy(k.window);
}

namespace {

// Writes a string file of the current language from a tvstr source into the default archive,
// and waits until its bytes can be read, so the text engine's next poll finds it.
void WriteStrings(uint32_t file, const std::string& source) {
    TvStrSource parsed;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TvStrParse(source, &parsed, &error)) << error;
    ASSERT_TRUE(TvStrWrite(parsed, &bytes, &error)) << error;
    const char16_t* path = ConstTextGetFileIds(TextGetLanguage())[file];
    uint32_t fileError = 0;
    HFile out = FileOpen(path, FILE_OPEN_WRITE, &fileError);
    ASSERT_TRUE(out);
    FileWrite(out, bytes.data(), (uint32_t)bytes.size());
    HandleClose(HandleOf(out));
    HFile in = FileOpen(path, FILE_OPEN_READ, &fileError);
    ASSERT_TRUE(in);
    FileUnlockData(in, FileLockData(in, nullptr));
    HandleClose(HandleOf(in));
}

}  // namespace

// Only the own character's code window is titled, with its name: the title lands in the name
// box and so names the chat link. A hero's window gets no title and its name box stays empty.
// The titles' strings are written for this test, so they resolve.
TEST(TemplatesCode, TheOwnCharacterTitlesTheWindowAndAHeroDoesNot) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        Kit k;
        WriteStrings(0, "8 = %str1%");                            // the agents' names
        WriteStrings(44160 / 1024, "128 = Skills of %str1%");     // the own skills' title
        WriteStrings(59955 / 1024, "563 = Equipment of %str1%");  // the own equipment's
        const TemplatesOpenCode hero = {TEMPLATES_KIT_HERO, ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr, nullptr};
        const uint32_t heroWindow = k.Open(TemplatesCodeProc, &hero);
        const TemplatesOpenCode own = {TEMPLATES_KIT_OWN, ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr, nullptr};
        k.Open(TemplatesCodeProc, &own);
        for (int i = 0; i < 8; ++i) TextUpdate(1000);
        EXPECT_EQ(k.Edit(TEMPLATES_CODE_CHILD_NAME), u"Skills of Own");
        EXPECT_TRUE(FrameIsEnabled(k.Child(TEMPLATES_CODE_CHILD_CHAT)));
        k.Click(TEMPLATES_CODE_CHILD_CHAT);
        ASSERT_EQ(k.inserted.size(), 1u);
        EXPECT_EQ(k.inserted[0].rfind(u"[Skills of Own;", 0), 0u);
        const uint32_t ownWindow = k.window;
        k.window = heroWindow;
        EXPECT_EQ(k.Edit(TEMPLATES_CODE_CHILD_NAME), u"");
        EXPECT_FALSE(FrameIsEnabled(k.Child(TEMPLATES_CODE_CHILD_CHAT)));
        FrameDestroy(heroWindow);
        FrameDestroy(ownWindow);
    });
}
