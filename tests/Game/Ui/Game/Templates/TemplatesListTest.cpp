#include "Game/Ui/Game/Templates/TemplatesList.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Frame/FrameTree.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeTemplatesReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "Game/Ui/Game/Templates/TemplatesTestKit.h"

// The template browser on the frame harness over the store's folder tree as knobs
// (support/fakes/FakeTemplatesReads.h): entries are read back in list order.

namespace {

struct Kit {
    std::vector<std::string> notes;  // the list's notifications to its owner: "id:p1"
    CFrameDriverHarness h;
    uint32_t owner = 0, list = 0;
    Kit() {
        FakeUiRegisterTextFilesOnce();
        TemplatesKitStart();
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (!list || n->frameId != list || n->notifyId < TEMPLATES_LIST_NOTIFY_DESELECTED) return;
            const uint32_t value = n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTED
                                       ? ((const TemplatesListSelection*)n->p1)->id * 10 +
                                             ((const TemplatesListSelection*)n->p1)->isTemplate
                                       : (uint32_t)(uintptr_t)n->p1;
            notes.push_back(std::to_string(n->notifyId) + ":" + std::to_string(value));
        });
        owner = FrameCreate(0, 0, 3, CFrameHarness::Proc(0), nullptr, nullptr);
        CallLogTake();
    }
    void Open(uint32_t type, uint32_t agent) {
        list = FrameCreate(owner, 0, 4, TemplatesListProc, nullptr, nullptr);
        FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        FrameSendMsg(list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)type, nullptr);
    }
    void Select(uint32_t id, uint32_t isTemplate) {
        TemplatesListSelection s = {id, isTemplate};
        FrameSendMsg(list, TEMPLATES_LIST_MSG_SELECT, &s, nullptr);
    }
    std::u16string Path() {
        char16_t path[TEMPLATES_PATH_CHARS] = {};
        FrameSendMsg(list, TEMPLATES_LIST_MSG_GET_PATH, nullptr, path);
        return path;
    }
};

}  // namespace

// ".." only below the top, then folders, then templates that fit, then greyed ones, each
// group in natural order; the order follows the target agent.
TEST(TemplatesList, OrderAtTheTopAndOneLevelDown) {
    Kit k;
    TemplatesKitFolder(1, 0, u"b");
    TemplatesKitFolder(2, 0, u"a");
    TemplatesKitFolder(3, 0, u"a\\inner");
    TemplatesKitSkill(10, u"", u"x10", 1);
    TemplatesKitSkill(11, u"", u"x2", 1);
    TemplatesKitSkill(12, u"", u"foreign", 4);
    TemplatesKitSkill(13, u"", u"broken", 1, 2);
    TemplatesKitSkill(14, u"a\\", u"deep", 1);
    k.Open(0, TEMPLATES_KIT_OWN);
    EXPECT_EQ(TemplatesKitEntries(k.list), "a/ b/ x2 x10 broken! foreign!");
    // Without a target nothing is greyed and names alone decide.
    FrameSendMsg(k.list, TEMPLATES_LIST_MSG_SET_AGENT, nullptr, nullptr);
    EXPECT_EQ(TemplatesKitEntries(k.list), "a/ b/ broken foreign x2 x10");
    FrameSendMsg(k.list, TEMPLATES_LIST_MSG_SET_AGENT, (void*)(uintptr_t)TEMPLATES_KIT_OWN, nullptr);
    // {0, 0} clears the selection at the top; one level down it selects "..".
    k.Select(11, 1);
    k.Select(0, 0);
    EXPECT_EQ(TemplatesKitSelected(k.list), "0,1");
    k.Select(2, 0);
    FrameSendMsg(k.list, TEMPLATES_LIST_MSG_ENTER, nullptr, nullptr);
    EXPECT_EQ(k.Path(), u"\\a\\");
    EXPECT_EQ(TemplatesKitEntries(k.list), "../ inner/ deep");
    k.Select(0, 0);
    EXPECT_EQ(TemplatesKitSelected(k.list), "0,0");
}

// ".." from two levels down goes back one level and keeps the trailing backslash; a
// double-clicked folder is entered and reported as 7 with 0, a template as 8 with its code.
TEST(TemplatesList, DoubleClicksWalkTheFolders) {
    Kit k;
    TemplatesKitFolder(2, 0, u"a");
    TemplatesKitFolder(3, 0, u"a\\inner");
    TemplatesKitSkill(14, u"a\\inner\\", u"deep", 1);
    k.Open(0, TEMPLATES_KIT_OWN);
    TemplatesKitActivate(k.list, 4);
    TemplatesKitActivate(k.list, 6);
    EXPECT_EQ(k.Path(), u"\\a\\inner\\");
    TemplatesKitActivate(k.list, 14 * 2 + 1);
    TemplatesKitActivate(k.list, 0);
    EXPECT_EQ(k.Path(), u"\\a\\");
    EXPECT_EQ(TemplatesKitEntries(k.list), "../ inner/");
    std::string notes;
    for (const std::string& n : k.notes)
        if (n[0] != '9') notes += n + " ";
    EXPECT_EQ(notes, "7:0 7:0 8:29 7:14 7:0 ");  // selecting ".." deselects the template first
}

// Templates the store adds, changes or removes follow in the list; a type that is not ready
// shows the wait frame until the store says it is.
TEST(TemplatesList, FollowsTheStore) {
    Kit k;
    g_fakeTemplates.readyOnScan = false;
    g_fakeTemplates.ready[0] = false;
    k.Open(0, TEMPLATES_KIT_OWN);
    EXPECT_NE(FrameGetChild(k.list, TEMPLATES_LIST_CHILD_WAIT), 0u);
    EXPECT_EQ(TemplatesKitCalls(), (std::vector<std::string>{"Forget(0)", "Scan(0)"}));
    TemplatesKitSkill(11, u"", u"x2", 1);
    g_fakeTemplates.ready[0] = true;
    FrameBroadcastMsg(UI_MSG_TEMPLATES_READY, (void*)(uintptr_t)0, nullptr);
    EXPECT_EQ(TemplatesKitEntries(k.list), "x2");
    TemplatesKitSkill(12, u"", u"x1", 4);
    FrameBroadcastMsg(UI_MSG_TEMPLATE_ADDED, (void*)(uintptr_t)12, nullptr);
    EXPECT_EQ(TemplatesKitEntries(k.list), "x2 x1!");
    g_fakeTemplates.stored[12].words[0] = 1;  // now of the target's profession
    FrameBroadcastMsg(UI_MSG_TEMPLATE_CHANGED, (void*)(uintptr_t)12, nullptr);
    EXPECT_EQ(TemplatesKitEntries(k.list), "x1 x2");
    FrameBroadcastMsg(UI_MSG_TEMPLATE_REMOVED, (void*)(uintptr_t)11, nullptr);
    EXPECT_EQ(TemplatesKitEntries(k.list), "x1");
    EXPECT_DEATH(FrameSendMsg(k.list, TEMPLATES_LIST_MSG_SET_TYPE, (void*)(uintptr_t)3, nullptr),
                 "templateType <= ACCOUNT_TEMPLATE_TYPES");
}
