#include "Engine/Controls/CtlDef.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

namespace {

constexpr uint32_t TAB = OS_INPUT_KEY_TAB;

// Delivers a built-in message as the input parts do.
void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// A key pressed and released on the keyboard: it reaches the focus frame.
void PressKey(CFrameDriverHarness& h, uint32_t key, uint32_t modifiers) {
    h.Post(EVENT_KEY_DOWN, {key, 0, modifiers});
    h.Post(EVENT_KEY_UP, {key, 0, modifiers});
}

void Click(uint32_t frameId, uint32_t button) {
    FrameMouseMsg msg = {};
    msg.button = button;
    msg.over = 1;
    Send(frameId, FRAME_MSG_MOUSE_DOWN, &msg);
}

uint32_t Control(uint32_t parent, uint32_t style = CTL_STYLE_TAB_STOP) {
    return FrameCreate(parent, style, 0, CtlDefProc, nullptr, nullptr);
}

// A dialog of named frames:
//   c1 (tab stop), off (disabled box: cx), box (plain: c2, c3 disabled), c4 (no tab
//   stop), c5 (hidden), c6 (tab stop holding the tab stop inner).
struct Dialog {
    std::map<std::string, uint32_t> f;
    std::string Name(uint32_t id) const {
        for (const auto& [name, frameId] : f)
            if (frameId == id) return name;
        return id ? "?" : "none";
    }
};

Dialog MakeDialog(uint32_t parent = 0) {
    Dialog d;
    uint32_t dlg = d.f["dlg"] = FrameCreate(parent, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    d.f["c1"] = Control(dlg);
    uint32_t off = d.f["off"] = FrameCreate(dlg, FRAME_STYLE_DISABLED, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    d.f["cx"] = Control(off);
    uint32_t box = d.f["box"] = FrameCreate(dlg, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    d.f["c2"] = Control(box);
    d.f["c3"] = Control(box, CTL_STYLE_TAB_STOP | FRAME_STYLE_DISABLED);
    d.f["c4"] = Control(dlg, 0);
    d.f["c5"] = Control(dlg, CTL_STYLE_TAB_STOP | FRAME_STYLE_HIDDEN);
    uint32_t c6 = d.f["c6"] = Control(dlg);
    d.f["inner"] = Control(c6);
    return d;
}

}  // namespace

// Forward and backward through the dialog: disabled, hidden and non-stop controls and
// frames under a disabled ancestor are skipped, plain containers are entered, contents
// come before their container, and the walk wraps round at the dialog's ends.
TEST(CtlDef, TabAndShiftTabWalkTheDialogsTabStops) {
    struct Case {
        const char* from;
        uint32_t modifiers;
        const char* to;
    } const cases[] = {
        {"c1", 0, "c2"},
        {"c2", 0, "inner"},
        {"inner", 0, "c1"},
        {"c1", EVENT_MOD_SHIFT, "inner"},
        {"inner", EVENT_MOD_SHIFT, "c2"},
        {"c2", EVENT_MOD_SHIFT, "c1"},
        {"c1", EVENT_MOD_CTRL, "c1"},
        {"c1", EVENT_MOD_ALT, "c1"},
        {"c1", EVENT_MOD_SHIFT | EVENT_MOD_CTRL, "c1"},
    };
    CFrameDriverHarness h;
    Dialog d = MakeDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " +" + std::to_string(c.modifiers));
        FrameSetKeyFocus(d.f[c.from]);
        PressKey(h, TAB, c.modifiers);
        EXPECT_EQ(d.Name(FrameGetKeyFocus()), c.to);
    }
    // Other keys do not walk.
    FrameSetKeyFocus(d.f["c1"]);
    PressKey(h, OS_INPUT_KEY_TAB + 1, 0);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c1");
}

TEST(CtlDef, TabDoesNothingOutsideADialogOrWithOneTabStop) {
    CFrameDriverHarness h;
    uint32_t box = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    uint32_t a = Control(box), b = Control(box);
    FrameSetKeyFocus(a);
    PressKey(h, TAB, 0);
    EXPECT_EQ(FrameGetKeyFocus(), a) << "no dialog above: Tab is left to others";
    (void)b;

    uint32_t dlg = FrameCreate(0, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    uint32_t only = Control(dlg);
    Control(dlg, 0);
    FrameSetKeyFocus(only);
    PressKey(h, TAB, 0);
    EXPECT_EQ(FrameGetKeyFocus(), only) << "round the dialog and back to the start";
    PressKey(h, TAB, EVENT_MOD_SHIFT);
    EXPECT_EQ(FrameGetKeyFocus(), only);
}

// The dialog never keeps the focus itself: its first tab stop takes it, or nobody has it.
TEST(CtlDef, AFocusedDialogHandsTheFocusToItsFirstTabStop) {
    CFrameHarness h;
    Dialog d = MakeDialog();
    FrameSetKeyFocus(d.f["dlg"]);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c1");

    FrameEnable(d.f["c1"], false);
    FrameSetKeyFocus(d.f["dlg"]);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c2");

    uint32_t bare = FrameCreate(0, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    Control(bare, 0);
    FrameSetKeyFocus(bare);
    EXPECT_EQ(FrameGetKeyFocus(), 0u) << "no tab stop";
    uint32_t empty = FrameCreate(0, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    FrameSetKeyFocus(empty);
    EXPECT_EQ(FrameGetKeyFocus(), 0u) << "no children at all";
}

// A press inside a dialog that does not hold the focus, or its activation, focuses its
// first tab stop; a dialog that already holds it inside keeps it where it is.
TEST(CtlDef, APressOrActivationBringsTheFocusIntoTheDialog) {
    CFrameHarness h;
    Dialog d = MakeDialog();
    uint32_t outside = Control(0);
    FrameSetKeyFocus(outside);
    Click(d.f["dlg"], FRAME_BUTTON_RIGHT);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c1");
    FrameSetKeyFocus(d.f["c2"]);
    Click(d.f["dlg"], FRAME_BUTTON_LEFT);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c2");

    FrameSetKeyFocus(outside);
    Send(d.f["dlg"], FRAME_MSG_ACTIVATE, (void*)(uintptr_t)0);
    EXPECT_EQ(FrameGetKeyFocus(), outside) << "deactivated";
    Send(d.f["dlg"], FRAME_MSG_ACTIVATE, (void*)(uintptr_t)1);
    EXPECT_EQ(d.Name(FrameGetKeyFocus()), "c1");
}

TEST(CtlDef, APrimaryClickFocusesATabStop) {
    struct Case {
        uint32_t style;
        uint32_t button;
        bool focused;
    } const cases[] = {
        {CTL_STYLE_TAB_STOP, FRAME_BUTTON_LEFT, true},
        {CTL_STYLE_TAB_STOP, FRAME_BUTTON_RIGHT, false},
        {0, FRAME_BUTTON_LEFT, false},
    };
    CFrameHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        FrameSetKeyFocus(0);
        uint32_t f = Control(0, c.style);
        Click(f, c.button);
        EXPECT_EQ(FrameGetKeyFocus(), c.focused ? f : 0u);
    }
}

// Disabling a dialog disables everything below it except popup children and their
// subtrees, which keep their own states; enabling it again restores the rest.
TEST(CtlDef, ADialogIsEnabledAsAWhole) {
    CFrameHarness h;
    Dialog d = MakeDialog();
    uint32_t popup = FrameCreate(d.f["box"], FRAME_STYLE_POPUP, 0, CtlDefProc, nullptr, nullptr);
    uint32_t underPopup = Control(popup);
    FrameEnable(d.f["dlg"], false);
    for (const char* name : {"c1", "box", "c2", "c4", "c6", "inner"}) EXPECT_FALSE(FrameIsEnabled(d.f[name])) << name;
    EXPECT_TRUE(FrameIsEnabled(popup));
    EXPECT_TRUE(FrameIsEnabled(underPopup));

    FrameEnable(d.f["dlg"], true);
    for (const char* name : {"c1", "off", "cx", "box", "c2", "c3", "c4", "c6", "inner"})
        EXPECT_TRUE(FrameIsEnabled(d.f[name])) << name << ": enabling the dialog enables all of its contents";
}

// A control draws its own background: the whole-content request (kind 0) shows no layer
// colour, while other requests still reach the colour base.
TEST(CtlDef, ControlsShowNoLayerColourButAnswerOtherRequests) {
    CFrameDriverHarness h;
    uint32_t control = Control(0, 0);
    uint32_t plain = FrameCreate(0, 0, 0, FrameLayerColorProc, nullptr, nullptr);
    FramePushClass(control, CFrameHarness::Proc(0), 0);
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [](const FrameMsgHdr* hdr, void* p1, void* p2) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        if (msg->layers & 0x4) FrameContentRequest(hdr->frameId, 1, 0, &msg->client, 2, nullptr);
        FrameDefProc(hdr, p1, p2);
    });
    for (uint32_t f : {control, plain}) {
        Frame* rec = IFrame::FrameFromId(f);
        rec->rect.m_outer = rec->rect.m_client = rec->rect.m_clip = {0.0f, 0.0f, 20.0f, 20.0f};
    }
    FrameContentUpdate(0.016f);
    EXPECT_EQ(IFrame::FrameContentLayer(IFrame::FrameFromId(plain), 0).Count(), 1u);
    ASSERT_GE(IFrame::FrameContentLayerCount(IFrame::FrameFromId(control)), 3u);
    EXPECT_EQ(IFrame::FrameContentLayer(IFrame::FrameFromId(control), 0).Count(), 0u) << "kind 0 is swallowed";
    EXPECT_EQ(IFrame::FrameContentLayer(IFrame::FrameFromId(control), 2).Count(), 1u) << "kind 1 reaches the base";
}

// The walk's own contract: a null start is fatal, and a subtree walk reports reaching its
// stop frame without calling back for it.
TEST(CtlDef, WalkContracts) {
    CFrameHarness h;
    uint32_t dlg = FrameCreate(0, 0, 0, CtlDefDlgProc, nullptr, nullptr);
    uint32_t a = Control(dlg), b = Control(a);
    std::string seen;
    auto record = [](uint32_t frameId, void* user) -> uint32_t {
        *(std::string*)user += std::to_string(frameId) + " ";
        return 0;
    };
    EXPECT_EQ(CtlDefWalkSubtree(a, 0, FRAME_RELATION_CHILD_FIRST, FRAME_RELATION_CHILD_NEXT, record, &seen), 0u);
    EXPECT_EQ(seen, std::to_string(b) + " " + std::to_string(a) + " ") << "children before their parent";
    seen.clear();
    EXPECT_EQ(CtlDefWalkSubtree(a, b, FRAME_RELATION_CHILD_FIRST, FRAME_RELATION_CHILD_NEXT, record, &seen), 1u);
    EXPECT_EQ(seen, "");
    auto pick = [](uint32_t frameId, void*) -> uint32_t { return frameId * 10; };
    EXPECT_EQ(CtlDefWalkTabOrder(a, 0, pick, nullptr), b * 10) << "the callback's answer";
    EXPECT_DEATH(CtlDefWalkTabOrder(0, 0, pick, nullptr), "frameId");
    EXPECT_DEATH(CtlDefWalkSubtree(0, 0, FRAME_RELATION_CHILD_FIRST, FRAME_RELATION_CHILD_NEXT, pick, nullptr),
                 "frameId");
}

// --- The controller binding ---------------------------------------------------------------

namespace {

struct Counter {
    static inline int live = 0;
    static inline std::string log;
    Counter(uint32_t frameId, void* createParam) : frameId(frameId), param((const char*)createParam) { ++live; }
    ~Counter() { --live; }
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY || hdr->msgId >= FRAME_MSG_EX)
            log += std::to_string(hdr->msgId) + ":" + (param ? param : "-") + " ";
        FrameDefProc(hdr, p1, p2);
    }
    static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void*) {
        if (hdr->msgId == FRAME_MSG_CLASS_CREATE) *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc;
    }
    uint32_t frameId;
    const char* param;
};

}  // namespace

TEST(CtlInstance, TheFrameOwnsItsControllerFromCreateToDestroy) {
    CFrameHarness h;
    Counter::log.clear();
    uint32_t f = FrameCreate(0, 0, 0, CtlInstance<Counter>::Proc, (void*)"hello", nullptr);
    EXPECT_EQ(Counter::live, 1);
    EXPECT_TRUE(FrameHasClass(f, CtlDefProc)) << "the class named its base";
    FrameSendMsg(f, FRAME_MSG_EX, nullptr, nullptr);
    // A class pushed on top gets its own controller, without a create parameter.
    FramePushClass(f, CtlInstance<Counter>::Proc, 0);
    EXPECT_EQ(Counter::live, 2);
    FrameDestroy(f);
    EXPECT_EQ(Counter::live, 0);
    EXPECT_EQ(Counter::log, "9:hello 85:hello 9:- 11:- 11:hello ");

    FrameMsgHdr none = {f, FRAME_MSG_EX, nullptr, 0, 0, 0};
    uintptr_t empty = 0;
    FrameMsgHdr unset = {f, FRAME_MSG_EX, &empty, 0, 0, 0};
    EXPECT_DEATH(CtlInstance<Counter>::Ptr(&none), "hdr.param");
    EXPECT_DEATH(CtlInstance<Counter>::Ptr(&unset), "\\*hdr.param");
}
