#include "Game/Ui/Game/Templates/TemplatesStorageMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/Templates/TemplatesSave.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The template storage menu on the frame harness: the game view's answer to "is this
// template dialog open" comes from a set the test keeps, its requests are caught on the bus.

namespace {

constexpr uint32_t AGENT = 70;

struct Kit {
    CFrameDriverHarness h;
    uint32_t listener = 0, owner = 0, menu = 0;
    std::set<uint32_t> open;  // the template dialogs the view has open
    std::vector<std::string> posted;
    Kit() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.map = 2;
        h.Frames().On(0, UI_MSG_TEMPLATES_DIALOG_IS_OPEN, [this](const FrameMsgHdr*, void* p1, void* p2) {
            *(uint32_t*)p2 = open.count((uint32_t)(uintptr_t)p1) ? 1 : 0;
        });
        for (uint32_t msg : {UI_MSG_TEMPLATES_OPEN_LOAD, UI_MSG_TEMPLATES_OPEN_SAVE, UI_MSG_TEMPLATES_OPEN_MANAGE,
                             UI_MSG_TEMPLATES_OPEN_CODE})
            h.Frames().On(0, msg, [this, msg](const FrameMsgHdr*, void* p1, void*) {
                const uint32_t* w = (const uint32_t*)p1;
                // The save window reads the whole record (its build when no agent is named):
                // a shorter one is read past its end.
                if (msg == UI_MSG_TEMPLATES_OPEN_SAVE) {
                    TemplatesOpenSave whole;
                    memcpy(&whole, p1, sizeof(whole));
                    EXPECT_EQ(whole.agentId, w[1]);
                }
                posted.push_back(std::to_string(msg & 0xFFF) + ":" + std::to_string(w[0]) +
                                 (msg == UI_MSG_TEMPLATES_OPEN_MANAGE ? "" : "," + std::to_string(w[1])));
            });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_TEMPLATES_DIALOG_IS_OPEN);
        for (uint32_t msg : {UI_MSG_TEMPLATES_OPEN_LOAD, UI_MSG_TEMPLATES_OPEN_SAVE, UI_MSG_TEMPLATES_OPEN_MANAGE,
                             UI_MSG_TEMPLATES_OPEN_CODE})
            FrameSubscribeMsg(listener, msg);
        owner = FrameCreate(0, 0, 3, CFrameHarness::Proc(0), nullptr, nullptr);
        menu = FrameCreate(owner, 0, 16, TemplatesStorageMenuProc, nullptr, u"SaveLoad");
        CallLogTake();
    }
    ~Kit() {
        FrameDestroy(owner);
        FrameDestroy(listener);
        CallLogTake();
    }
    uint32_t DropMenu() const { return FrameGetChild(menu, 0); }
    void Set(uint32_t type, uint32_t agent) {
        FrameSendMsg(menu, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)type, nullptr);
        FrameSendMsg(menu, TEMPLATES_STORAGE_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    }
    // Opens the list as the button does.
    void OpenList() {
        uint32_t button = 0;
        FrameSendMsg(DropMenu(), UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
        FrameNotifyParent(button, UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED, nullptr, nullptr);
    }
    // The entries of the open list as "id" or "id-" when greyed.
    std::string Entries() const {
        std::string out;
        const uint32_t list = FrameGetChild(DropMenu(), UI_CTL_DROP_MENU_CHILD_LIST);
        for (uint32_t child = list ? FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0) : 0; child;
             child = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, child))
            if (FrameGetChildCode(child) == 0)
                out += std::to_string(FrameGetUserData(child)) + (FrameIsEnabled(child) ? " " : "- ");
        return out;
    }
};

}  // namespace

// Entries by type and agent, in their order; the equipment type scans its folder first.
TEST(TemplatesStorageMenu, EntriesByTypeAndAgent) {
    struct Case {
        uint32_t type, agent;
        const char* entries;
    } cases[] = {{1, AGENT, "1 3 2 0 "}, {0, AGENT, "1 3 2 0 "}, {1, 0, "2 0 "}, {2, AGENT, "2 "}, {2, 0, "2 "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.agent));
        Kit k;
        k.Set(c.type, c.agent);
        k.OpenList();
        EXPECT_EQ(k.Entries(), c.entries);
        const std::vector<std::string> scans = CallLogTake();
        EXPECT_EQ(std::count(scans.begin(), scans.end(), "TemplateScan(" + std::to_string(c.type) + ")"), c.type == 2 ? 0 : 1);
    }
}

// Each entry asks for the window of its own type; the code entry too.
TEST(TemplatesStorageMenu, OpenWindowsGreyTheirEntries) {
    struct Case {
        uint32_t type;
        std::set<uint32_t> open;
        uint32_t map;
        const char* entries;
    } cases[] = {
        {1, {}, 2, "1 3 2 0 "},
        {1, {5}, 2, "1 3- 2 0 "},          // equipment save
        {0, {5}, 2, "1 3 2 0 "},           // not the skills'
        {1, {2, 4}, 2, "1- 3 2- 0 "},      // load and manage
        {1, {}, 1, "1- 3 2 0 "},           // an explorable area
        {1, {0}, 2, "1 3 2 0- "},          // the equipment code window
        {0, {0}, 2, "1 3 2 0 "},           // is not the skills' code window
        {0, {1}, 2, "1 3 2 0- "},
        {1, {1}, 2, "1 3 2 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        Kit k;
        k.open = c.open;
        g_fakeUi.map = c.map;
        k.Set(c.type, AGENT);
        k.OpenList();
        EXPECT_EQ(k.Entries(), c.entries);
    }
}

// Closing or opening one of its windows refreshes an open menu at once; others' do not.
TEST(TemplatesStorageMenu, RefreshesWhenItsWindowsChange) {
    Kit k;
    k.Set(1, AGENT);
    k.open = {5};
    k.OpenList();
    EXPECT_EQ(k.Entries(), "1 3- 2 0 ");
    k.open = {};
    FrameBroadcastMsg(UI_MSG_TEMPLATES_DIALOG_CLOSE, (void*)(uintptr_t)6, nullptr);  // the skills' save
    EXPECT_EQ(k.Entries(), "1 3- 2 0 ");
    FrameBroadcastMsg(UI_MSG_TEMPLATES_DIALOG_CLOSE, (void*)(uintptr_t)5, nullptr);
    EXPECT_EQ(k.Entries(), "1 3 2 0 ");
    k.open = {4};
    uint32_t manage[1] = {2};
    FrameBroadcastMsg(UI_MSG_TEMPLATES_OPEN_MANAGE, manage, nullptr);
    EXPECT_EQ(k.Entries(), "1 3 2- 0 ");
    EXPECT_DEATH(FrameBroadcastMsg(UI_MSG_TEMPLATES_DIALOG_CLOSE, (void*)(uintptr_t)7, nullptr),
                 "dialog < GM_INT_TEMPLATES_DIALOGS");
}

TEST(TemplatesStorageMenu, ChoosingAnEntryAsksTheView) {
    Kit k;
    k.Set(1, AGENT);
    for (uint32_t entry : {1u, 3u, 2u, 0u})
        FrameNotifyParent(k.DropMenu(), UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)entry, nullptr);
    EXPECT_EQ(k.posted, (std::vector<std::string>{"444:1,70", "446:1,70", "445:1", "447:70,1"}));
    EXPECT_DEATH(FrameNotifyParent(k.DropMenu(), UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)4, nullptr),
                 "entry");
    EXPECT_DEATH(FrameSendMsg(k.menu, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)3, nullptr),
                 "templateType <= ACCOUNT_TEMPLATE_TYPES");
}
