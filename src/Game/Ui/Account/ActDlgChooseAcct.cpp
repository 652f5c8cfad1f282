/*
 * Shows a sorted list of game accounts and reports the chosen name to the parent frame.
 * CActDlgChooseAcct makes the controls and fills the list. Each entry is a frame run by
 * ActDlgChooseAcctItemProc, which owns its copy of the name and gives it out by message for
 * sorting, for checking and for the final choice. Every selection goes through Update, which
 * decides whether the login button works; a click on that button, or a double click on an entry,
 * leads to Choose, which locks the button before it notifies the parent.
 */
#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/UiUrl.h"

// The choice among the game accounts the web login found for one login. The names are the
// server's: each is shown as plain text, never as markup. The choice is sent once; the login
// frame destroys the dialog after it.

namespace {

constexpr uint32_t TEXT_EXPLAIN = 88097, TEXT_CANCEL = 24, TEXT_LOGIN = 173;
constexpr uint32_t EXPLAIN_STYLE = 0x100, LIST_VIEW_STYLE = 0x20000, LIST_STYLE = 0x18000, BUTTON_STYLE = 0x40100;
constexpr uint32_t ITEM_TEXT_STYLE = 0x20300, ITEM_TEXT_FLAGS = 64;
constexpr uint32_t ITEM_COLOR = 0xFFF0F0F0, ITEM_COLOR_SELECTED = 0xFFFFEAB8;
constexpr uint32_t URL_ACCOUNTS = 10;
constexpr float ITEM_HEIGHT = 32.0f, BUTTON_WIDTH = 100.0f;
constexpr uint32_t PLACE_TEXT = 304, PLACE_BUTTON = 137, PLACE_LIST = 96;
constexpr uint32_t ITEM_HIGHLIGHT_LAYER = 2;
constexpr uint32_t FLAG_BLOCKED = 0x1, FLAG_TRANSACTION_ISSUED = 0x2;

// An item's name is its child 1; its selection highlight is drawn as its own content.
constexpr uint32_t ITEM_TEXT = 1;
// Sent by an item to its list. The dialog receives them wrapped inside CTL_FRAME_LIST_NOTIFY_ITEM,
// with the item's own notice in p1.
enum : uint32_t { ITEM_NOTIFY_SELECT = 8, ITEM_NOTIFY_DOUBLE = 9 };

// The count includes the terminator: "bob" gives 4 and an empty name gives 1. The array is emptied
// first, so 0 means that the item did not answer.
uint32_t ItemName(uint32_t item, Array<char16_t>* out) {
    out->SetCount(0);
    FrameSendMsg(item, ACT_CHOOSE_ACCT_ITEM_MSG_GET_NAME, nullptr, out);
    return out->Count();
}

// Code unit by code unit over the shorter name: a name that begins another keeps its place.
uint32_t ItemAfter(uint32_t a, uint32_t b) {
    Array<char16_t> nameA, nameB;
    ItemName(a, &nameA);
    ItemName(b, &nameB);
    const uint32_t shorter = std::min(StrLen(nameA.Ptr()), StrLen(nameB.Ptr()));
    for (uint32_t i = 0; i < shorter; ++i)
        if (nameA[i] != nameB[i]) return nameA[i] > nameB[i];
    return 0;
}

class CActDlgChooseAcct : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The child is the scrolling view; the list itself is the view's page, and the list calls need
    // that inner frame.
    uint32_t List() const { return CtlViewGetPage(Child(ACT_CHOOSE_ACCT_LIST)); }
    uint32_t Selected() const;
    void Update();
    void Choose();

    uint32_t m_flags = 0;
    // A member rather than a local because its address goes to the parent in the notice; the extra
    // place holds the terminator of a full-width name.
    char16_t m_chosen[NET_LOGIN_NAME_CHARS + 1] = {};
};

void CActDlgChooseAcct::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    FrameCreate(frame, EXPLAIN_STYLE, ACT_CHOOSE_ACCT_TEXT, CtlTextMlProc, (void*)TextCode(TEXT_EXPLAIN), nullptr);
    FrameCreate(frame, BUTTON_STYLE, ACT_CHOOSE_ACCT_BTN_LOGIN, UiCtlBtnProc, (void*)TextCode(TEXT_LOGIN), nullptr);
    FrameCreate(frame, BUTTON_STYLE, ACT_CHOOSE_ACCT_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
    FrameCreate(frame, LIST_VIEW_STYLE, ACT_CHOOSE_ACCT_LIST, UiCtlViewProc, &page, nullptr);
    const uint32_t list = List();
    ASSERT_TEXT(list, "list");
    // Set before any item is added, so that each of them is subject to the order.
    CtlFrameListSetSortHandler(list, ItemAfter);
    // Starts out empty, so the loop is skipped if the client has nothing to report.
    NetGameAccounts accounts = {nullptr, 0};
    NetGameClientGetGameAccounts(&accounts);
    for (uint32_t i = 0; i < accounts.count; ++i) {
        // A name of the full width has no terminator of its own.
        char16_t name[NET_LOGIN_NAME_CHARS + 1] = {};
        StrCopy(name, accounts.names[i], NET_LOGIN_NAME_CHARS + 1);
        // The code is the index in the server's list, not the place on screen. The name is a local
        // buffer, which the item copies while it is being created.
        CtlFrameListAddItem(list, 0, i, ActDlgChooseAcctItemProc, name);
    }
    uint32_t first = 0, firstCode = 0;
    // Sorting separates place from code: with "zed" as 0 and "amy" as 1, the top entry is code 1.
    // The list is therefore asked for its first item instead of assuming code 0.
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &firstCode);
    if (first) CtlFrameListSelect(list, firstCode);
    // With no accounts there is nothing to select, so the button is simply turned off.
    if (accounts.count) Update();
    else FrameEnable(Child(ACT_CHOOSE_ACCT_BTN_LOGIN), false);
}

// Gives the frame of the selected item, or 0 when there is no list or no selection.
uint32_t CActDlgChooseAcct::Selected() const {
    const uint32_t list = List();
    uint32_t code = 0;
    if (!list || !CtlFrameListGetSelection(list, &code)) return 0;
    return CtlFrameListGetItemFrameId(list, code);
}

// The login button: once the choice went out it stays off; the account already in use
// cannot be chosen again.
void CActDlgChooseAcct::Update() {
    // The flags are tested first, and the item is looked up only if they allow a login.
    bool enable = !(m_flags & (FLAG_BLOCKED | FLAG_TRANSACTION_ISSUED));
    if (enable) {
        const uint32_t item = Selected();
        Array<char16_t> name;
        const char16_t* inUse = MissionCliGetAccountName();
        // An item that gives no name keeps the button off. If no account is in use, the comparison
        // is skipped and any named item will do; with "amy" in use, "amy" turns the button off and
        // "bob" turns it on.
        enable = item && ItemName(item, &name) && (!inUse || !inUse[0] || StrCmp(name.Ptr(), inUse) != 0);
    }
    FrameEnable(Child(ACT_CHOOSE_ACCT_BTN_LOGIN), enable);
}

void CActDlgChooseAcct::Choose() {
    // Expects a selected item and no earlier choice. The button, kept off by Update in both cases,
    // is what upholds this.
    ASSERT_TEXT(!(m_flags & FLAG_TRANSACTION_ISSUED), "!(m_flags & FLAG_TRANSACTION_ISSUED)");
    const uint32_t item = Selected();
    ASSERT_TEXT(item, "selected");
    const uint32_t nameFrame = FrameGetChild(item, ITEM_TEXT);
    ASSERT_TEXT(nameFrame, "nameFrame");
    Array<char16_t> name;
    ItemName(item, &name);
    StrCopy(m_chosen, name.Count() ? name.Ptr() : u"", NET_LOGIN_NAME_CHARS + 1);
    // The flag is set before Update so that the button goes off, and before the notice so that a
    // second choice cannot start while the parent handles the first.
    m_flags |= FLAG_TRANSACTION_ISSUED;
    Update();
    // Must stay the last step, because the parent destroys the dialog after the choice and no
    // member may be used from then on.
    FrameNotifyParent(m_frameId, ACT_CHOOSE_ACCT_NOTIFY_CHOSEN, m_chosen, nullptr);
}

void CActDlgChooseAcct::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_CHOOSE_ACCT_TEXT:
            if (m->notifyId == CTL_TEXTML_NOTIFY_ANCHOR && (uintptr_t)m->p1 == 1) UiOpenUrl(URL_ACCOUNTS);
            break;
        case ACT_CHOOSE_ACCT_LIST:
            if (m->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)m->p1;
                // A double click presses the login button instead of calling Choose, and only
                // while the button is enabled, so it is held to the same conditions as a click.
                if (item && item->notifyId == ITEM_NOTIFY_DOUBLE && FrameIsEnabled(Child(ACT_CHOOSE_ACCT_BTN_LOGIN)))
                    FrameSendMsg(Child(ACT_CHOOSE_ACCT_BTN_LOGIN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
            } else if (m->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                // The new selection may be the account in use, so the button is judged again.
                Update();
            }
            break;
        case ACT_CHOOSE_ACCT_BTN_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(m_frameId, ACT_CHOOSE_ACCT_NOTIFY_CANCEL, nullptr, nullptr);
            break;
        case ACT_CHOOSE_ACCT_BTN_LOGIN:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) Choose();
            break;
    }
}

void CActDlgChooseAcct::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    // A size without area leaves the children where they are.
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    const float line = FrameGetFontHeight(m_frameId);
    // The space still free. Each placement below works on what the one before left of it, so the
    // order of the calls is the layout: text, a gap of one line, the two buttons, then the list.
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameSetMargins(Child(ACT_CHOOSE_ACCT_TEXT), PLACE_TEXT, &rect, nullptr);
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    FrameMarginsParams button = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_CHOOSE_ACCT_BTN_CANCEL), PLACE_BUTTON, &rect, &button);
    FrameSetMargins(Child(ACT_CHOOSE_ACCT_BTN_LOGIN), PLACE_BUTTON, &rect, &button);
    // The list may grow to the height that remains. When text and buttons have used up more than
    // there is, the difference would be negative and is held at 0.
    FrameMarginsParams list = {FrameMarginsParams::INPUT_MAX_HEIGHT, 0, std::max(rect.y1 - rect.y0, 0.0f), 0, 0, 0, 0};
    FrameSetMargins(Child(ACT_CHOOSE_ACCT_LIST), PLACE_LIST, &rect, &list);
}

// One account of the list: its name and the highlight while it is selected or under the
// pointer (the look of both together when it is both).
struct ActChooseItem {
    char16_t name[NET_LOGIN_NAME_CHARS + 1];
    bool selected;
    bool hovered;
};

// Needs the item in the frame's slot and its name child in place, so the create case calls it
// last. The colour goes to the name; the highlight is drawn by the content build that the
// invalidation asks for.
void ItemSetSelected(const FrameMsgHdr* hdr, bool selected) {
    ActChooseItem* item = (ActChooseItem*)*hdr->param;
    item->selected = selected;
    const uint32_t color = selected ? ITEM_COLOR_SELECTED : ITEM_COLOR;
    FrameSendMsg(FrameGetChild(hdr->frameId, ITEM_TEXT), CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameInvalidate(hdr->frameId);
}

}  // namespace

void ActDlgChooseAcctProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Sets the dialog's base procedure and stops there; all other messages go to the instance.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CActDlgChooseAcct>(hdr, p1, p2);
}

void ActDlgChooseAcctItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    // Null before creation and after destruction, which is why the cases below test it.
    ActChooseItem* item = hdr->param && *hdr->param ? (ActChooseItem*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const char16_t* name = p1 ? *(const char16_t* const*)p1 : nullptr;
            ASSERT_TEXT(name, "name");
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            item = new ActChooseItem();
            // The caller's buffer lasts only for its loop step, so the item keeps a copy. The
            // frame's slot owns the item until FRAME_MSG_DESTROY deletes it.
            StrCopy(item->name, name, NET_LOGIN_NAME_CHARS + 1);
            *hdr->param = (uintptr_t)item;
            const uint32_t text = FrameCreate(frame, ITEM_TEXT_STYLE, ITEM_TEXT, CtlTextProc, nullptr, nullptr);
            FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)ITEM_TEXT_FLAGS, nullptr);
            CtlTextSetText(text, item->name);  // the server's name, shown as it stands
            ItemSetSelected(hdr, false);
            break;
        }
        case FRAME_MSG_DESTROY:
            // The slot is zeroed afterwards, so a later message finds no item instead of a freed
            // one.
            delete item;
            *hdr->param = 0;
            break;
        case CTL_FRAME_LIST_ITEM_MSG_DESELECT:
            if (item) ItemSetSelected(hdr, false);
            return;
        case CTL_FRAME_LIST_ITEM_MSG_SELECT:
            if (item) ItemSetSelected(hdr, true);
            return;
        case ACT_CHOOSE_ACCT_ITEM_MSG_GET_NAME: {
            ASSERT_TEXT(item, "name");
            Array<char16_t>* out = (Array<char16_t>*)p2;
            // The terminator is copied too, because the readers use the array as a plain string.
            if (out) out->Copy(item->name, StrLen(item->name) + 1);
            return;
        }
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
            // Only the left button is reported, as a double click if the pointer source says so.
            // The press still goes on to the default procedure.
            if (m && m->button == FRAME_BUTTON_LEFT)
                FrameNotifyParent(frame, (m->source & FRAME_POINTER_DOUBLE_CLICK) ? ITEM_NOTIFY_DOUBLE : ITEM_NOTIFY_SELECT,
                                  nullptr, nullptr);
            break;
        }
        case FRAME_MSG_MOUSE_FOCUS:
            // Acts only on a real change, so repeated notices do not cause redrawing.
            if (item && item->hovered != (p1 != nullptr)) {
                item->hovered = p1 != nullptr;
                FrameInvalidate(frame);
            }
            break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The highlight belongs to the first layer bit; a build of other layers adds nothing.
            // Selected and hovered are passed separately so that both together can have their own
            // look.
            if (item && (m->layers & 0x1))
                UiArtAddHighlight(frame, &m->outer, ITEM_HIGHLIGHT_LAYER, item->selected, item->hovered, nullptr);
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            const MathVec2 offset = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
            FrameSetRect(FrameGetChild(frame, ITEM_TEXT), &offset, &size);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Takes the full width on offer at a fixed height, so 240 available gives 240 by 32,
            // whatever the name's length.
            if (m && m->result) *m->result = {m->availW, ITEM_HEIGHT};
            return;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
