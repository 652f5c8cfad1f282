// The key-binding page. The table maps each key to what it produces: an action, itself when
// unbound, or CONST_KEY_NONE for keys that stay reserved. A key has one action, an action
// any number of keys, so assigning a key simply takes it from whatever it did before.
#include "Game/Ui/Dialog/DlgKey.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstKey.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Dialog/DlgOptPage.h"

namespace {

constexpr uint32_t HIGHLIGHT = 0xFFFFEAB8;
constexpr uint32_t TEXT_HEADER = 38703, TEXT_ACTIONS = 167, TEXT_BINDING = 168, TEXT_BOUND = 169;
constexpr uint32_t TEXT_ASSIGN = 20, TEXT_UNBIND = 21, TEXT_DEFAULTS = 41930, TEXT_UNDO = 41982;
constexpr uint32_t TEXT_BOUND_TO = 164, TEXT_UNBOUND = 165;
// The fields that FillBound fills in for a row: the key number and its name.
constexpr uint32_t ROW_FIELDS = CtlListItem::FIELD_USER | CtlListItem::FIELD_TEXT;
// Negative because 0 counts as a valid index into the key table. It also marks an action that has
// not been selected yet.
constexpr int32_t NO_KEY = -1;
// The page tells the capture field that its key was assigned and the field is empty again
// (an id above the edit field's own messages).
constexpr uint32_t DLG_KEY_MSG_FORGET = 0x4000;

// Keys the capture field registers while it has the focus, and the ones with rules of their
// own: 9 (close), 20 and 22 pass on once a key is shown; 18 clears a shown key.
constexpr uint32_t CAPTURE_KEY_CLOSE = 9, CAPTURE_KEYS_FIRST = 32, CAPTURE_KEYS_LAST = 43;
constexpr uint32_t CAPTURE_KEY_PASS_A = 20, CAPTURE_KEY_PASS_B = 22, CAPTURE_KEY_CLEAR = 18;

// Counts the live pages. OnCreate and OnDestroy assert that there is at most one, because the
// tables below are shared by the whole file. The counting happens inside those assertions, so
// their expressions must be evaluated.
uint32_t s_instance;
// The working table, indexed by key. An entry equal to its own index means the key is unbound.
uint32_t s_keys[KEYS];
// The table as it was when the page was created; Undo restores it and is enabled by comparison
// with it.
uint32_t s_keysAtOpen[KEYS];
// The key the capture field shows, as last reported to the page, or NO_KEY. UpdateState is what
// changes it while the page is open.
int32_t s_currKey = NO_KEY;

uint32_t C(uint32_t page, uint32_t code) { return FrameGetChild(page, code); }

// Compares the whole table byte for byte, so the argument must hold KEYS entries.
bool DiffersFrom(const uint32_t* table) { return std::memcmp(s_keys, table, sizeof(s_keys)) != 0; }

// Called after each assign, unbind, defaults and undo, so a change reaches the preferences at once
// and there is no separate apply step.
void Store() { PrSetKeys(s_keys, KEYS); }

// The page object. OnNotify is the centre: it changes s_keys, then refreshes the list of bound
// keys through FillBound and the buttons and binding text through UpdateState, and finally saves.
// The capture field is a separate frame procedure that reports its key by notification.
class CDlgKey : public CDlgOptPage {
public:
    void OnCreate(void*, uint32_t) override;
    void OnDestroy() override { ASSERT_TEXT(!--s_instance, "!--s_instance"); }
    void OnNotify(void* p1) override;

private:
    uint32_t ActionList() const;
    int32_t SelectedAction() const;
    void FillBound();
    void UpdateState(int32_t key, bool checkButtons);
    void BuildLayout();

    int32_t m_action = NO_KEY;  // the action selected in the list
};

// The frame list the view scrolls, which holds one item per action. It is the view's page,
// not its fixed header, so that it scrolls and its selection reaches the page through the
// view.
uint32_t CDlgKey::ActionList() const {
    // Stays 0 when the view does not exist or gives no answer.
    uint32_t list = 0;
    if (uint32_t view = C(m_frameId, DLG_KEY_ACTIONS)) FrameSendMsg(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
}

// Requires a selected action. OnCreate sets one before the first use and OnNotify accepts only
// values in the same range, so the assertion holds from then on.
int32_t CDlgKey::SelectedAction() const {
    ASSERT_TEXT(m_action >= (int32_t)CONST_KEY_FIRST && m_action < (int32_t)CONST_KEY_TERM, "actionSelected");
    return m_action;
}

// Loads the tables first, then creates the children, then selects the first action and brings the
// dependent controls into line. The layout comes last because it refers to the children by code.
void CDlgKey::OnCreate(void*, uint32_t) {
    ASSERT_TEXT(!s_instance++, "!s_instance++");
    const uint32_t f = m_frameId;
    m_layout.SetFrame(f);
    FrameCreate(f, 0, DLG_KEY_HEADER, CtlTextProc, (void*)TextCode(TEXT_HEADER), nullptr);
    FrameSetTextStyle(C(f, DLG_KEY_HEADER), 8);
    // The statics outlive the page, so a key captured in an earlier opening has to be dropped
    // here.
    s_currKey = NO_KEY;
    // Both copies start out equal, so each opening of the page sets a new point for Undo to return
    // to.
    std::memcpy(s_keys, PrGetKeys(), sizeof(s_keys));
    std::memcpy(s_keysAtOpen, s_keys, sizeof(s_keys));
    // Creates a highlighted text. The plain numbers 1, 4 and 6 used as codes below are the labels
    // that BuildLayout places by the same numbers.
    auto label = [f](uint32_t code, uint32_t text) {
        const uint32_t frame = FrameCreate(f, 0, code, CtlTextProc, (void*)TextCode(text), nullptr);
        FrameSendMsg(frame, CTL_TEXT_MSG_SET_COLOR, (void*)&HIGHLIGHT, nullptr);
    };
    label(1, TEXT_ACTIONS);
    const uint32_t view = FrameCreate(f, 0x20000, DLG_KEY_ACTIONS, UiCtlViewProc, nullptr, nullptr);
    // The list is made as the view's page, so ActionList must ask the view for it instead of
    // looking for a child of this frame.
    CtlViewSetPage(view, 0, CtlFrameListSelectProc, nullptr);
    FramePushClass(view, UiCtlFrameArtProc, 0);
    const uint32_t list = ActionList();
    // Sorted by the names as they read: each name moves to its place when its text arrives.
    CtlFrameListSetSortHandler(list, CtlTextSelectableCompare);
    // The action number doubles as the item code, so a selection notice carries the action
    // directly, whatever place sorting gives the item.
    for (uint32_t action = CONST_KEY_FIRST; action < CONST_KEY_TERM; ++action)
        CtlFrameListAddItem(list, 0x4000, action, UiCtlSelectTextProc, (void*)ConstKeyGetName(action));
    FrameCreate(f, 0x40100, DLG_KEY_DESCRIPTION, CtlTextProc, nullptr, nullptr);
    FrameCreate(f, 0x100, DLG_KEY_CAPTURE, DlgKeyCaptureProc, nullptr, nullptr);
    label(6, TEXT_BINDING);
    label(DLG_KEY_BINDING, TEXT_ACTIONS);
    FrameSendMsg(C(f, DLG_KEY_BINDING), CTL_TEXT_MSG_SET_COLOR, (void*)&HIGHLIGHT, nullptr);
    label(4, TEXT_BOUND);
    const uint32_t bound = FrameCreate(f, 0, DLG_KEY_BOUND, UiCtlListSkinProc, nullptr, nullptr);
    FramePushClass(bound, UiCtlFrameArtProc, 0);
    FrameCreate(f, 0x444102, DLG_KEY_ASSIGN, UiCtlBtnProc, (void*)TextCode(TEXT_ASSIGN), nullptr);
    FrameCreate(f, 0x440102, DLG_KEY_UNBIND, UiCtlBtnProc, (void*)TextCode(TEXT_UNBIND), nullptr);
    FrameCreate(f, 0x440100, DLG_KEY_DEFAULTS, UiCtlBtnProc, (void*)TextCode(TEXT_DEFAULTS), nullptr);
    FrameCreate(f, 0x440100, DLG_KEY_UNDO, UiCtlBtnProc, (void*)TextCode(TEXT_UNDO), nullptr);
    FrameEnable(C(f, DLG_KEY_UNDO), false);

    // Set by hand before FillBound and UpdateState run, because both call SelectedAction, which
    // asserts that an action is chosen.
    m_action = CONST_KEY_FIRST;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)CONST_KEY_FIRST, nullptr);
    CtlTextSetCodedText(C(f, DLG_KEY_DESCRIPTION), ConstKeyGetInfoName(CONST_KEY_FIRST));
    FillBound();
    UpdateState(s_currKey, false);
    // UpdateState was told to leave the table buttons alone, so this one is set here: the saved
    // bindings may already differ from the defaults, while Undo has nothing to return to yet.
    FrameEnable(C(f, DLG_KEY_DEFAULTS), DiffersFrom(ConstKeyGetDefaultBindings()));
    BuildLayout();
}

// Rebuilds the list of keys bound to the selected action by scanning the whole table, since the
// table is indexed by key and several keys may hold one action. Unbind is switched off first and
// comes back when a row is selected.
void CDlgKey::FillBound() {
    const uint32_t f = m_frameId;
    FrameEnable(C(f, DLG_KEY_UNBIND), false);
    const uint32_t list = C(f, DLG_KEY_BOUND);
    CtlListClear(list);
    const uint32_t action = (uint32_t)SelectedAction();
    for (uint32_t k = 0; k < KEYS; ++k) {
        if (s_keys[k] != action) continue;
        CtlListItem row = {};
        row.fieldMask = ROW_FIELDS;
        // The row carries its key number, so Unbind can find the table entry without relying on
        // the row's position.
        row.user = k;
        row.index = CTL_LIST_INDEX_NULL;
        row.text = ConstKeyGetName(k);
        CtlListInsertRow(list, &row);
    }
}

// Records the captured key and refreshes what depends on it. Pass true for checkButtons after
// s_keys has changed; a new selection or capture leaves the table alone, so the two comparisons
// can be skipped.
void CDlgKey::UpdateState(int32_t key, bool checkButtons) {
    const uint32_t f = m_frameId;
    s_currKey = key;
    if (checkButtons) {
        FrameEnable(C(f, DLG_KEY_DEFAULTS), DiffersFrom(ConstKeyGetDefaultBindings()));
        FrameEnable(C(f, DLG_KEY_UNDO), DiffersFrom(s_keysAtOpen));
    }
    const uint32_t action = (uint32_t)SelectedAction();
    const bool captured = key >= 0 && key < (int32_t)KEYS;
    // Assign is offered only where it would change something: a key is captured, it is not the
    // reserved value, and it does not already produce the selected action.
    FrameEnable(C(f, DLG_KEY_ASSIGN),
                captured && (uint32_t)key != CONST_KEY_NONE && s_keys[(uint32_t)key] != action);
    const uint32_t text = C(f, DLG_KEY_BINDING);
    if (!captured) {
        CtlTextSetCodedText(text, TextCode(TEXT_ACTIONS));
        return;
    }
    const uint32_t entry = s_keys[(uint32_t)key];
    // If s_keys[50] is 50, key 50 shows as unbound; with another number in it, that number's name
    // is placed in the bound-to text.
    const char16_t* what = entry == (uint32_t)key ? TextCode(TEXT_UNBOUND) : ConstKeyGetName(entry);
    CtlTextSetCodedText(text, TextCodeFormat(TEXT_BOUND_TO, TEXT_PARAM_CODED1, what, TEXT_PARAM_END));
}

// Handles notices by child code. Changes to the table follow one pattern: edit s_keys, refresh the
// controls, then Store.
void CDlgKey::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (!n) return;
    const uint32_t f = m_frameId;
    switch (n->childCode) {
        case DLG_KEY_ACTIONS: {
            // A notice from a single item arrives wrapped: n->p1 points to the item's own notice,
            // whose childCode is the action. It leaves here so that the pointer is not read as an
            // action number below.
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                if (item && item->notifyId == CTL_TEXT_SEL_NOTIFY_RESOLVED && !item->p1)
                    CtlSendMsg96(ActionList(), item->childCode);
                break;
            }
            // The frame list's selection, passed on by the view: p1 the item code.
            const uintptr_t action = (uintptr_t)n->p1;
            // The range is checked before the value is stored, which keeps SelectedAction's
            // assertion true.
            if (n->notifyId != DLG_KEY_NOTIFY_ACTION || action < CONST_KEY_FIRST || action >= CONST_KEY_TERM) break;
            m_action = (int32_t)action;
            CtlTextSetCodedText(C(f, DLG_KEY_DESCRIPTION), ConstKeyGetInfoName((uint32_t)action));
            FillBound();
            // The captured key is kept, so the user may press a key first and choose the action
            // afterwards; Assign is judged again for the new pair.
            UpdateState(s_currKey, false);
            break;
        }
        case DLG_KEY_BOUND:
            // Unbind is enabled only while a row is selected, which is what its handler asserts.
            if (n->notifyId == DLG_KEY_NOTIFY_ROW)
                FrameEnable(C(f, DLG_KEY_UNBIND), (uint32_t)(uintptr_t)n->p1 != CTL_LIST_INDEX_NULL);
            break;
        case DLG_KEY_CAPTURE:
            // The key travels as a signed value in p2, so that NO_KEY arrives as -1 when the field
            // is cleared.
            if (n->notifyId == DLG_KEY_NOTIFY_CAPTURED) UpdateState((int32_t)(intptr_t)n->p2, false);
            break;
        case DLG_KEY_ASSIGN: {
            if (n->notifyId != CTL_BTN_NOTIFY_CLICK) break;
            const uint32_t action = (uint32_t)SelectedAction();
            ASSERT_TEXT(s_currKey >= 0 && (uint32_t)s_currKey < KEYS, "s_currKey < arrsize(s_keys)");
            // Overwriting the single entry is also what removes the key from its former action.
            s_keys[s_currKey] = action;
            FillBound();
            CtlEditSetText(C(f, DLG_KEY_CAPTURE), u"");
            // Clearing the text does not clear the key remembered in the field's class word.
            // Without this message the field would still count as showing a key and would let key
            // 9 pass instead of capturing it.
            FrameSendMsg(C(f, DLG_KEY_CAPTURE), DLG_KEY_MSG_FORGET, nullptr, nullptr);
            UpdateState(NO_KEY, true);
            Store();
            break;
        }
        case DLG_KEY_UNBIND: {
            if (n->notifyId != CTL_BTN_NOTIFY_CLICK) break;
            const uint32_t list = C(f, DLG_KEY_BOUND);
            CtlListItem row = {};
            row.fieldMask = CtlListItem::FIELD_USER;
            row.index = CtlListGetSelection(list);
            ASSERT_TEXT(row.index != CTL_LIST_INDEX_NULL, "item.index != CTL_LIST_INDEX_NULL");
            CtlListGetField(list, &row);
            ASSERT_TEXT(row.user < KEYS, "(unsigned)item.param < arrsize(s_keys)");
            // The key's own number marks it as unbound.
            s_keys[row.user] = row.user;
            CtlListDeleteRow(list, row.index);
            // The captured key may be the one just unbound, so its binding text and Assign are
            // refreshed as well.
            UpdateState(s_currKey, true);
            Store();
            break;
        }
        case DLG_KEY_DEFAULTS:
        case DLG_KEY_UNDO:
            if (n->notifyId != CTL_BTN_NOTIFY_CLICK) break;
            // Both sources replace the whole table. Undo returns to the state at opening, not to
            // the step before.
            std::memcpy(s_keys, n->childCode == DLG_KEY_UNDO ? s_keysAtOpen : ConstKeyGetDefaultBindings(), sizeof(s_keys));
            FillBound();
            UpdateState(s_currKey, true);
            Store();
            break;
        default: break;
    }
}

// The header across the top; the key side (at least 162 wide) on the right with the buttons
// under it, taken first; the action list and its description in what is left.
void CDlgKey::BuildLayout() {
    m_layout.Clear();
    const MathVec2 keySide = {162.0f, 0.0f}, button = {130.0f, 0.0f};
    m_layout.BeginColumn(3, 3, 1);
    m_layout.AddFrame(DLG_KEY_HEADER, 3, 0, 1);
    m_layout.BeginRow(3, 3, 1);
    m_layout.BeginColumn(2, 3, 1)->SetDims(&keySide, Ui::CLayout::DIMS_MIN);
    for (uint32_t code : {(uint32_t)DLG_KEY_CAPTURE, 6u, (uint32_t)DLG_KEY_BINDING, 4u})
        m_layout.AddFrame(code, 3, 0, 1);
    for (uint32_t code : {DLG_KEY_UNDO, DLG_KEY_DEFAULTS, DLG_KEY_UNBIND, DLG_KEY_ASSIGN})
        m_layout.AddFrame(code, 2, 2, 1)->SetDims(&button, Ui::CLayout::DIMS_FIXED);
    m_layout.AddFrame(DLG_KEY_BOUND, 3, 3, 1);
    m_layout.End();
    // What the key side leaves: the action list under its label, its description below.
    m_layout.BeginColumn(3, 3, 1);
    m_layout.AddFrame(1, 0, 0, 1);
    m_layout.AddFrame(DLG_KEY_DESCRIPTION, 3, 2, 1);
    // Added after the label and the description, so that the list gets the space they leave.
    m_layout.AddFrame(DLG_KEY_ACTIONS, 3, 3, 1);
    m_layout.End();
    m_layout.End();
    m_layout.End();
    FrameRequestLayout(m_frameId);
}

// --- The capture field ------------------------------------------------------------------------

// The class word holds the key shown, plus one (0: none).
uint32_t Shown(const FrameMsgHdr* hdr) { return hdr->param ? (uint32_t)*hdr->param : 0; }

// Stores the key plus one, since 0 has to mean an empty field: key 32 is kept as 33 and NO_KEY as
// 0. The parent receives the unshifted value and passes it to UpdateState.
void ShowKey(const FrameMsgHdr* hdr, int32_t key) {
    if (hdr->param) *hdr->param = key < 0 ? 0 : (uintptr_t)key + 1;
    FrameNotifyParent(hdr->frameId, DLG_KEY_NOTIFY_CAPTURED, nullptr, (void*)(intptr_t)key);
}

// Callback for TextDecode. The name may arrive after the field is gone, so the frame id is checked
// before use.
void ShowName(void* frame, const char16_t* text) {
    if (FrameIsValid((uint32_t)(uintptr_t)frame)) CtlEditSetText((uint32_t)(uintptr_t)frame, text);
}

}  // namespace

// Returns the live table, not a copy. It is all zeros until a page has been created and keeps its
// last contents after the page closes.
const uint32_t* DlgKeyGetTable() { return s_keys; }

// Measuring is answered by the shared options-page routine; other messages go to the page object.
void DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        DlgOptPageMeasure(hdr, p1, p2);
        return;
    }
    UiCtlInstance<CDlgKey>(hdr, p1, p2);
}

// Builds on the edit control but replaces typing with key capture: a key press shows the key's
// name and reports the key to the page. Cases that break go on to the edit control through
// FrameDefProc, cases that return stop here.
void DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlEditProc; return;
        case FRAME_MSG_CHAR: return;  // nothing is typed into the field
        // The keys are held only while the field has the focus. Registering and unregistering must
        // use the same keys and the same last argument, or a key would stay claimed after the
        // focus has moved on.
        case FRAME_MSG_KEY_FOCUS:
            if (p1) {
                FrameRegisterKey(frame, CAPTURE_KEY_CLOSE, 1);
                for (uint32_t k = CAPTURE_KEYS_FIRST; k <= CAPTURE_KEYS_LAST; ++k) FrameRegisterKey(frame, k, 4);
            } else {
                FrameUnregisterKey(frame, CAPTURE_KEY_CLOSE, 1);
                for (uint32_t k = CAPTURE_KEYS_FIRST; k <= CAPTURE_KEYS_LAST; ++k) FrameUnregisterKey(frame, k, 4);
            }
            break;
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg* key = (const FrameKeyMsg*)p1;
            if (!key || key->key >= CONST_KEY_NONE) break;  // 116 and above: the edit's own
            const bool shown = Shown(hdr) != 0;
            // With an empty field these keys are captured like others. Once a key is shown they
            // pass on: the first press of 9 is captured and the second does its usual work.
            if (shown && (key->key == CAPTURE_KEY_CLOSE || key->key == CAPTURE_KEY_PASS_A ||
                          key->key == CAPTURE_KEY_PASS_B))
                break;
            // In an empty field this key is captured as well, so pressing it twice first shows it
            // and then clears it.
            if (shown && key->key == CAPTURE_KEY_CLEAR) {
                CtlEditSetText(frame, u"");
                ShowKey(hdr, NO_KEY);
                return;
            }
            // A name still being decoded for an earlier key could arrive late and overwrite the
            // new one, so the pending request is dropped first.
            TextDecodeCancel(ShowName, (void*)(uintptr_t)frame);
            TextDecode(ConstKeyGetName(key->key), ShowName, (void*)(uintptr_t)frame);
            ShowKey(hdr, (int32_t)key->key);
            return;
        }
        case DLG_KEY_MSG_FORGET:
            // Resets the word without notifying, because the page that sends this message updates
            // its own state.
            if (hdr->param) *hdr->param = 0;
            return;
        // Drops the pending name before the frame goes, then lets the base class do its own
        // clean-up.
        case FRAME_MSG_DESTROY: TextDecodeCancel(ShowName, (void*)(uintptr_t)frame); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
