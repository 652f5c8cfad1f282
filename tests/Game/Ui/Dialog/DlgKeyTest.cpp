#include "Game/Ui/Dialog/DlgKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstKey.h"
#include "Game/Pref/Pref.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The key-binding page alone under a recording parent, its table in the preference fakes.

namespace {

class DlgKey : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        const uint32_t* defaults = ConstKeyGetDefaultBindings();
        g_fakeUiPrefs.keys.assign(defaults, defaults + KEYS);
        m_parent = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
        m_page = FrameCreate(m_parent, 0, 3, DlgKeyProc, nullptr, nullptr);
        FrameLayoutRun();
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        g_fakeUiPrefs = {};
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    void Notify(uint32_t code, uint32_t notify, uintptr_t p1 = 0, intptr_t p2 = 0) {
        FrameNotifyParent(Child(code), notify, (void*)p1, (void*)p2);
    }
    void ChooseAction(uint32_t action) { Notify(DLG_KEY_ACTIONS, DLG_KEY_NOTIFY_ACTION, action); }
    void Capture(int32_t key) { Notify(DLG_KEY_CAPTURE, DLG_KEY_NOTIFY_CAPTURED, 0, key); }
    void Click(uint32_t code) { Notify(code, CTL_BTN_NOTIFY_CLICK); }
    uint32_t BoundRows() const { return CtlListGetCount(Child(DLG_KEY_BOUND)); }
    std::string Binding() const {
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(DLG_KEY_BINDING), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    // A key of the default table bound to an action other than `not`.
    static uint32_t BoundKey(uint32_t notAction) {
        const uint32_t* table = ConstKeyGetDefaultBindings();
        for (uint32_t k = 0; k < KEYS; ++k)
            if (table[k] >= CONST_KEY_FIRST && table[k] < CONST_KEY_TERM && table[k] != notAction) return k;
        return KEYS;
    }

    CFrameDriverHarness m_harness;
    uint32_t m_parent = 0, m_page = 0;
};

TEST_F(DlgKey, OpensOnTheFirstActionWithTheDefaultsButtonOffForTheDefaultTable) {
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_DEFAULTS)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_UNDO)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_ASSIGN)));  // nothing captured
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_UNBIND)));
}

// A click on an action in the list (the item asks its list to be selected) reaches the page
// through the view: the bound-keys list then shows that action's keys.
TEST_F(DlgKey, ChoosingAnActionInTheListShowsItsKeys) {
    const uint32_t key = BoundKey(CONST_KEY_FIRST);
    const uint32_t action = ConstKeyGetDefaultBindings()[key];
    uint32_t list = 0;
    FrameSendMsg(Child(DLG_KEY_ACTIONS), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    ASSERT_NE(list, 0u);
    FrameNotifyParent(CtlFrameListGetItemFrameId(list, action), CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
    bool listed = false;
    for (uint32_t r = 0; r < BoundRows(); ++r) {
        CtlListItem row = {};
        row.fieldMask = CtlListItem::FIELD_USER;
        row.index = r;
        CtlListGetField(Child(DLG_KEY_BOUND), &row);
        listed |= row.user == key;
    }
    EXPECT_TRUE(listed);
}

// The actions are listed by their names as they read: each name takes its place as its text
// arrives (here three arrive out of their code order), and the list stays in order.
TEST_F(DlgKey, ActionsAreListedByTheirNamesAsTheNamesArrive) {
    uint32_t list = 0;
    FrameSendMsg(Child(DLG_KEY_ACTIONS), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    ASSERT_NE(list, 0u);
    const struct {
        uint32_t action;
        const char16_t* name;
    } names[] = {{CONST_KEY_FIRST, u"Zoom out"}, {CONST_KEY_FIRST + 1, u"Attack"}, {CONST_KEY_FIRST + 2, u"Move"}};
    for (const auto& n : names) {
        const FrameTextResolvedMsg text = {0, n.name};
        IFrame::FrameSendRecord(IFrame::FrameFromId(CtlFrameListGetItemFrameId(list, n.action)), FRAME_MSG_TEXT_RESOLVED,
                                (void*)&text, nullptr);
    }
    std::vector<uint32_t> order;
    for (uint32_t item = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); item;
         item = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, item)) {
        if (!order.empty()) {
            const uint32_t before = CtlFrameListGetItemFrameId(list, order.back());
            EXPECT_EQ(CtlTextSelectableCompare(before, item), 0u) << order.back() << " before " << FrameGetChildCode(item);
        }
        order.push_back(FrameGetChildCode(item));
    }
    EXPECT_EQ(order.size(), (size_t)(CONST_KEY_TERM - CONST_KEY_FIRST));
    auto at = [&](uint32_t action) { return std::find(order.begin(), order.end(), action) - order.begin(); };
    EXPECT_LT(at(CONST_KEY_FIRST + 1), at(CONST_KEY_FIRST + 2));
    EXPECT_LT(at(CONST_KEY_FIRST + 2), at(CONST_KEY_FIRST));
}

// The table holds one action per key: assigning a key bound elsewhere moves it.
TEST_F(DlgKey, AssigningABoundKeyMovesIt) {
    const uint32_t key = BoundKey(CONST_KEY_FIRST);
    ASSERT_LT(key, KEYS);
    const uint32_t before = ConstKeyGetDefaultBindings()[key];
    ChooseAction(CONST_KEY_FIRST);
    const uint32_t rows = BoundRows();
    Capture((int32_t)key);
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_KEY_ASSIGN)));
    Click(DLG_KEY_ASSIGN);
    EXPECT_EQ(DlgKeyGetTable()[key], CONST_KEY_FIRST);
    EXPECT_EQ(BoundRows(), rows + 1);
    EXPECT_EQ(g_fakeUiPrefs.keyStores, 1u);
    EXPECT_EQ(g_fakeUiPrefs.keys[key], CONST_KEY_FIRST);
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_KEY_DEFAULTS)));
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_KEY_UNDO)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_ASSIGN)));  // the capture was used
    // The action it had before no longer lists it.
    ChooseAction(before);
    for (uint32_t r = 0; r < BoundRows(); ++r) {
        CtlListItem row = {};
        row.fieldMask = CtlListItem::FIELD_USER;
        row.index = r;
        CtlListGetField(Child(DLG_KEY_BOUND), &row);
        EXPECT_NE(row.user, key);
    }
}

TEST_F(DlgKey, TheReservedKeyAndTheActionsOwnKeyCannotBeAssigned) {
    ChooseAction(CONST_KEY_FIRST);
    Capture((int32_t)CONST_KEY_NONE);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_ASSIGN)));
    const uint32_t key = BoundKey(CONST_KEY_TERM);
    ChooseAction(ConstKeyGetDefaultBindings()[key]);
    Capture((int32_t)key);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_ASSIGN)));
}

// Unbinding stores the key's own code; the binding text then says "unbound".
TEST_F(DlgKey, UnbindingGivesTheKeyItsOwnCode) {
    const uint32_t key = BoundKey(CONST_KEY_TERM);
    ChooseAction(ConstKeyGetDefaultBindings()[key]);
    ASSERT_GE(BoundRows(), 1u);
    uint32_t row = 0;
    for (;; ++row) {
        CtlListItem item = {};
        item.fieldMask = CtlListItem::FIELD_USER;
        item.index = row;
        CtlListGetField(Child(DLG_KEY_BOUND), &item);
        if (item.user == key) break;
    }
    CtlListSetSelection(Child(DLG_KEY_BOUND), row);
    Notify(DLG_KEY_BOUND, DLG_KEY_NOTIFY_ROW, row);
    ASSERT_TRUE(FrameIsEnabled(Child(DLG_KEY_UNBIND)));
    Capture((int32_t)key);
    Click(DLG_KEY_UNBIND);
    EXPECT_EQ(DlgKeyGetTable()[key], key);
    EXPECT_EQ(Binding(), "164{165{}}");
}

TEST_F(DlgKey, DefaultsAndUndo) {
    const uint32_t key = BoundKey(CONST_KEY_FIRST);
    ChooseAction(CONST_KEY_FIRST);
    Capture((int32_t)key);
    Click(DLG_KEY_ASSIGN);
    Click(DLG_KEY_DEFAULTS);
    EXPECT_EQ(DlgKeyGetTable()[key], ConstKeyGetDefaultBindings()[key]);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_DEFAULTS)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_KEY_UNDO)));  // the page opened on the defaults
    Capture((int32_t)key);
    Click(DLG_KEY_ASSIGN);
    Click(DLG_KEY_UNDO);
    EXPECT_EQ(DlgKeyGetTable()[key], ConstKeyGetDefaultBindings()[key]);
    EXPECT_EQ(g_fakeUiPrefs.keyStores, 4u);
}

// The capture field's rules: what it takes, what passes on, what clears it.
TEST_F(DlgKey, CaptureRules) {
    std::vector<intptr_t> told;
    m_harness.Frames().On(0, FRAME_MSG_NOTIFY, [&told](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == DLG_KEY_NOTIFY_CAPTURED) told.push_back((intptr_t)n->p2);
    });
    const uint32_t field = FrameCreate(m_parent, 0, 9, DlgKeyCaptureProc, nullptr, nullptr);
    auto press = [field](uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        IFrame::FrameDispatch(IFrame::FrameFromId(field), FRAME_MSG_KEY_DOWN, &msg, nullptr);
    };
    struct Step {
        uint32_t key;
        std::vector<intptr_t> told;  // what the parent hears
    };
    const Step steps[] = {
        {116, {}},      // the reserved key passes on
        {9, {9}},       // an empty field takes 9, 20, 22 and 18
        {20, {}},       // a key shown: 20 and 22 pass on
        {22, {}},
        {9, {}},
        {18, {-1}},     // and 18 clears it
        {18, {18}},     // into the empty field 18 is a key like any other
        {40, {40}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        told.clear();
        press(s.key);
        EXPECT_EQ(told, s.told);
    }
}

}  // namespace
