// One group of the friends list (a header, its add entries and its entries, sorted by name),
// and one entry (the action button, the name and the status).
#include <cstring>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Friend/Friend.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlSmallBtnSkin.h"
#include "Game/Ui/Game/Controls/GmCharAction.h"
#include "Game/Ui/Game/Friends/GmFriendsList.h"
#include "Net/GameLib/GmName.h"

namespace {

// Which groups show their items; kept for the program's life, so the window reopens as left.
uint32_t s_expandedMask;

constexpr uint32_t STYLE_LIST = 768;
constexpr uint32_t STYLE_ADD = 0x92E000;
constexpr uint32_t STYLE_RENAME = 48;
// Indexed like m_allowed: element 0 belongs to the entry behind GM_FRIENDS_FLAG_ADD1, element 1 to
// the one behind GM_FRIENDS_FLAG_ADD2.
constexpr uint32_t TEXT_ADD_CUE[2] = {497, 498};
constexpr uint32_t TEXT_STYLE_FLAGS = 16;
constexpr uint32_t STYLE_NAME_WHISPER = 0xA0000, STYLE_NAME = 0xA0002, STYLE_STATUS = 0xA0000;
constexpr uint32_t COLOR_STATUS = 0xFFF0F0F0;

// Maps a capability flag to the child code of its add entry. Any value other than
// GM_FRIENDS_FLAG_ADD1 yields the second entry, so pass just one of the two add flags.
uint32_t AddItemOf(uint32_t flag) {
    return flag == GM_FRIENDS_FLAG_ADD1 ? GM_FRIENDS_GROUP_ITEM_ADD1 : GM_FRIENDS_GROUP_ITEM_ADD2;
}

// The buffer has one extra unit for the terminator, and the string is then cut at the first zero,
// so its size() is the length of the text and empty() works as a test for no input.
std::u16string EditText(uint32_t edit, uint32_t chars) {
    std::u16string buffer(chars + 1, u'\0');
    CtlEditGetText(edit, chars + 1, buffer.data());
    buffer.resize(StrLen(buffer.c_str()));
    return buffer;
}

// The table's entry of an id, or null once it is gone.
FriendEntry* FriendById(uint32_t id) {
    // FriendNext is also what walks the whole table from cursor 0, so starting it at an id can
    // yield a different entry. The id comparison turns that case into null.
    uint32_t cursor = id;
    FriendEntry* entry = FriendNext(&cursor);
    return entry && entry->id == id ? entry : nullptr;
}

// An entry frame's child code is its friend id, so the record is looked up afresh on each call and
// no pointer has to be kept with the frame.
FriendEntry* RecordOf(uint32_t entryFrame) { return FriendById(FrameGetChildCode(entryFrame)); }

// Entries sort by friend name, ASCII letters folded.
uint32_t SortByName(uint32_t a, uint32_t b) {
    // Either record may be gone from the table while its frame still exists. The result is then 0,
    // the same as for equal names.
    const FriendEntry* ra = RecordOf(a);
    const FriendEntry* rb = RecordOf(b);
    return ra && rb && StrCmpI(ra->friendName, rb->friendName, FRIEND_NAME_CHARS) > 0;
}

// What a group shows is derived from three things: its bit in s_expandedMask, the enabled state of
// its add entries, and whether its entry list is empty. ItemsVisibility applies the first two to
// the items, GroupVisibility applies the last two to the whole group. Code that changes one of
// these inputs has to rerun the matching method.
class CGroup : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMessage(uint32_t msgId, void* p1);
    void Measure(void* p1) const;

private:
    uint32_t List() const;
    // Returns 0 for an add entry that the group's flags did not call for, so callers test the
    // result before using it.
    uint32_t Item(uint32_t code) const { return FrameGetChild(List(), code); }
    uint32_t Entries() const;
    void ItemsVisibility();
    void GroupVisibility();
    void EnableAdds();
    void OnEntry(uint32_t id, uint32_t action);
    void OnAdd(uint32_t item, uint32_t notifyId);

    // Doubles as the bit position in s_expandedMask, which limits usable group numbers to 0
    // through 31.
    uint32_t m_group = 0;
    uint32_t m_flags = 0;
    // What the limits allow each add entry, so that a reset after a result keeps a full
    // category's entry disabled.
    bool m_allowed[2] = {true, true};
};

uint32_t CGroup::List() const {
    const uint32_t list = FrameGetChild(m_frameId, GM_FRIENDS_GROUP_CHILD_LIST);
    ASSERT_TEXT(list, "listFrame");
    return list;
}

uint32_t CGroup::Entries() const {
    const uint32_t entries = Item(GM_FRIENDS_GROUP_ITEM_ENTRIES);
    ASSERT_TEXT(entries, "friendList");
    return entries;
}

void CGroup::OnCreate(void* p1, uint32_t) {
    // p1 points at the create parameter, and that parameter is the group number itself cast to a
    // pointer. Group 0 therefore arrives as a valid p1 holding zero, which differs from a null p1.
    m_group = p1 ? (uint32_t) * (const uintptr_t*)p1 : GM_FRIENDS_GROUPS;
    m_flags = GmFriendsGroupFlags(m_group);
    const uint32_t list =
        FrameCreate(m_frameId, STYLE_LIST, GM_FRIENDS_GROUP_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
    const uint32_t header = CtlFrameListAddItem(list, 0, GM_FRIENDS_GROUP_ITEM_HEADER, UiCtlGroupHeaderProc,
                                                (void*)TextCode(GmFriendsGroupCaption(m_group)));
    // The header gets its open state from the same bit that ItemsVisibility reads, so arrow and
    // items agree from the start. With a mask of 5 (binary 101), groups 0 and 2 open and group 1
    // stays closed.
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)((s_expandedMask >> m_group) & 1),
                 nullptr);
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t flag = i ? GM_FRIENDS_FLAG_ADD2 : GM_FRIENDS_FLAG_ADD1;
        if (!(m_flags & flag)) continue;
        // Only entries named by the group's flags are created; for the others Item() finds no
        // child.
        const uint32_t edit = CtlFrameListAddItem(list, STYLE_ADD, AddItemOf(flag), UiCtlEditProc, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)GM_FRIENDS_NAME_CHARS, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(TEXT_ADD_CUE[i]), nullptr);
    }
    // Friend entries live in a nested list of their own. That keeps friend ids, used there as
    // child codes, apart from the item codes of the outer list, and lets sorting leave the header
    // and add entries alone.
    const uint32_t entries = CtlFrameListAddItem(list, 0, GM_FRIENDS_GROUP_ITEM_ENTRIES, CtlFrameListProc, nullptr);
    CtlFrameListSetSortHandler(entries, SortByName);
    // Both passes need all items in place. A group that has no add entries starts out hidden here,
    // because its entry list is still empty, and appears with its first entry.
    ItemsVisibility();
    GroupVisibility();
}

// Walks the direct items of the outer list, so the nested entry list is shown or hidden as a whole
// and its single entries are not visited.
void CGroup::ItemsVisibility() {
    const bool expanded = (s_expandedMask >> m_group) & 1;
    const uint32_t list = List();
    for (uint32_t item = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); item;
         item = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, item)) {
        // The header stays visible when the group is collapsed, since it is the control that opens
        // the group again.
        if (FrameGetChildCode(item) == GM_FRIENDS_GROUP_ITEM_HEADER) continue;
        // A disabled add entry is hidden even in an open group, which is how an entry barred by
        // the limits disappears.
        FrameShow(item, expanded && FrameIsEnabled(item));
    }
}

void CGroup::GroupVisibility() {
    // The test uses emptiness and enabled state, not what is currently visible. A collapsed group
    // thus keeps its header on screen as long as there is something to open it for.
    bool show = !CtlFrameListIsEmpty(Entries());
    for (uint32_t code : {GM_FRIENDS_GROUP_ITEM_ADD1, GM_FRIENDS_GROUP_ITEM_ADD2})
        if (uint32_t edit = Item(code)) show = show || FrameIsEnabled(edit);
    FrameShow(m_frameId, show);
}

// Writes the stored limits back to the add entries. Visibility depends on the enabled state, so
// callers run this before ItemsVisibility and GroupVisibility.
void CGroup::EnableAdds() {
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t flag = i ? GM_FRIENDS_FLAG_ADD2 : GM_FRIENDS_FLAG_ADD1;
        if (uint32_t edit = (m_flags & flag) ? Item(AddItemOf(flag)) : 0) FrameEnable(edit, m_allowed[i]);
    }
}

void CGroup::OnMessage(uint32_t msgId, void* p1) {
    switch (msgId) {
        case GM_FRIENDS_GROUP_MSG_ADD: {
            FriendEntry* entry = (FriendEntry*)p1;
            if (!entry) return;
            const uint32_t entries = Entries();
            // An id can have one frame per group. Removing an existing one first makes a repeated
            // add act as a refresh, because the new frame reads the record's current name and
            // status when it is created.
            if (FrameGetChild(entries, entry->id))
                FrameSendMsg(entries, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)entry->id, nullptr);
            CtlFrameListAddItem(entries, 0, entry->id, GmFriendsEntryProc, entry);
            // Only GroupVisibility is needed: the new frame sits inside the nested list, whose own
            // shown state has not changed.
            GroupVisibility();
            return;
        }
        case GM_FRIENDS_GROUP_MSG_ENABLE:
            // Only null or non-null matters in p1, and the one answer is stored for both add
            // entries.
            for (uint32_t i = 0; i < 2; ++i) m_allowed[i] = p1 != nullptr;
            EnableAdds();
            ItemsVisibility();
            GroupVisibility();
            return;
        case GM_FRIENDS_GROUP_MSG_REMOVE: {
            if (!p1) return;
            const uint32_t id = *(const uint32_t*)p1;
            const uint32_t entries = Entries();
            // The list broadcasts a removal to all groups, so not holding this id is an ordinary
            // case and is skipped quietly.
            if (FrameGetChild(entries, id))
                FrameSendMsg(entries, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)id, nullptr);
            GroupVisibility();
            return;
        }
        case GM_FRIENDS_GROUP_MSG_RESET:
            // Undoes the disabling done by OnAdd when a name was submitted, but only as far as
            // m_allowed permits.
            EnableAdds();
            for (uint32_t code : {GM_FRIENDS_GROUP_ITEM_ADD1, GM_FRIENDS_GROUP_ITEM_ADD2}) {
                const uint32_t edit = Item(code);
                // A null p1 means the request was refused: the typed name and the focus stay, so
                // the player can correct it. A non-null p1 clears both.
                if (!edit || p1 == nullptr) continue;
                CtlEditSetText(edit, u"");
                // Focus is dropped only if this entry holds it, so a reset does not take the
                // keyboard from some other control.
                if (FrameHasKeyFocus(edit)) FrameSetKeyFocus(0);
            }
            ItemsVisibility();
            GroupVisibility();
            return;
        default: return;
    }
}

void CGroup::OnEntry(uint32_t id, uint32_t action) {
    // The notification carries just an id, and the record may have gone since the frame was made.
    // An action on a missing record does nothing.
    FriendEntry* entry = FriendById(id);
    if (!entry) return;
    switch (action) {
        case GM_FRIENDS_ACTION_WHISPER: {
            // The buffer starts zeroed and is one unit longer than FRIEND_NAME_CHARS, so a name of
            // exactly that many units still ends in a zero.
            char16_t character[FRIEND_NAME_CHARS + 1] = {};
            memcpy(character, entry->characterName, sizeof(entry->characterName));
            FrameBroadcastMsg(GM_FRIENDS_MSG_WHISPER, character, nullptr);
            return;
        }
        case GM_FRIENDS_ACTION_TO_FRIENDS: FriendSetCategory(id, FRIEND_CATEGORY_FRIEND); return;
        // Both remove actions end in the same call; the separate codes matter to the action flags,
        // not to what happens here. The entry's frame is not touched, as frames are taken out by
        // GM_FRIENDS_GROUP_MSG_REMOVE.
        case GM_FRIENDS_ACTION_REMOVE:
        case GM_FRIENDS_ACTION_REMOVE_IGNORED: FriendRemove(id); return;
        case GM_FRIENDS_ACTION_TO_IGNORED: FriendSetCategory(id, FRIEND_CATEGORY_IGNORED); return;
        case GM_FRIENDS_ACTION_RENAME:
            // An open rename box of this group is destroyed first, so the child code stays unique
            // and the new box belongs to the entry chosen last.
            if (uint32_t open = FrameGetChild(m_frameId, GM_FRIENDS_GROUP_CHILD_RENAME)) FrameDestroy(open);
            FrameCreate(m_frameId, STYLE_RENAME, GM_FRIENDS_GROUP_CHILD_RENAME, GmFriendsRenameProc, entry, u"Rename");
            return;
        default: return;
    }
}

void CGroup::OnAdd(uint32_t item, uint32_t notifyId) {
    const uint32_t edit = Item(item);
    if (!edit) return;
    switch (notifyId) {
        case CTL_EDIT_NOTIFY_ENTER: {
            // A local copy is normalized and sent, so the text in the control stays as typed and
            // is still there if the request is refused.
            std::u16string name = EditText(edit, GM_FRIENDS_NAME_CHARS);
            if (name.empty()) return;
            // A name of blanks alone, or of one character, names nobody.
            if (GmNameNormalize(name.data())) return;
            // Normalizing works in place on the buffer and can leave a shorter text, so the
            // string's length is measured again.
            name.resize(StrLen(name.c_str()));
            GmFriendsListAddName(name.c_str(), m_group);
            // The call can end with this control destroyed, so its frame is checked before it is
            // used again.
            if (!FrameIsValid(edit)) return;
            // Blocks a second submission while the first is pending. GM_FRIENDS_GROUP_MSG_RESET
            // enables the entry again. Visibility is not recomputed here, so the disabled entry
            // does not vanish at once.
            FrameEnable(edit, false);
            FrameInvalidate(edit);
            return;
        }
        case CTL_EDIT_NOTIFY_ESCAPE:
            CtlEditSetText(edit, u"");
            if (FrameHasKeyFocus(edit)) FrameSetKeyFocus(0);
            return;
        // Tab gives up the focus but keeps the text, unlike Escape.
        case CTL_EDIT_NOTIFY_TAB:
            if (FrameHasKeyFocus(edit)) FrameSetKeyFocus(0);
            return;
        default: return;
    }
}

// Notifications of the group's list: an item's own, and an entry's through the entry list.
void CGroup::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    // Notifications come nested, one layer per list. A whisper on friend 42 arrives as an outer
    // message from the list child, whose p1 is a message from GM_FRIENDS_GROUP_ITEM_ENTRIES, whose
    // p1 in turn is the entry's message with childCode 42 and the action in p1. Each layer's code
    // and pointer are checked before the next is read.
    if (!m || m->childCode != GM_FRIENDS_GROUP_CHILD_LIST || m->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !m->p1)
        return;
    const FrameNotifyMsg* inner = (const FrameNotifyMsg*)m->p1;
    switch (inner->childCode) {
        case GM_FRIENDS_GROUP_ITEM_ENTRIES: {
            if (inner->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM || !inner->p1) return;
            const FrameNotifyMsg* entry = (const FrameNotifyMsg*)inner->p1;
            if (entry->notifyId == GM_FRIENDS_NOTIFY) OnEntry(entry->childCode, (uint32_t)(uintptr_t)entry->p1);
            return;
        }
        case GM_FRIENDS_GROUP_ITEM_HEADER:
            if (inner->notifyId != UI_CTL_GROUP_HEADER_NOTIFY_OPEN) return;
            // For group 2 the bit is 4: opening turns a mask of 1 into 5, closing turns it back
            // into 1, and the other groups' bits are kept.
            if (inner->p1) s_expandedMask |= 1u << m_group;
            else s_expandedMask &= ~(1u << m_group);
            // GroupVisibility is not needed, because opening or closing changes neither the entry
            // count nor the enabled state.
            ItemsVisibility();
            return;
        case GM_FRIENDS_GROUP_ITEM_ADD1:
        case GM_FRIENDS_GROUP_ITEM_ADD2: OnAdd(inner->childCode, inner->notifyId); return;
        default: return;
    }
}

void CGroup::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    const MathVec2 size = {sized->clientW, sized->clientH};
    FrameSetSize(List(), &size);
}

// The group asks for exactly what its list wants within the offered space, so its height follows
// the items.
void CGroup::Measure(void* p1) const {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    const MathVec2 max = {m->availW, m->availH};
    FrameGetDesiredSize(m->result, List(), &max);
}

// --- An entry ----------------------------------------------------------------------------------

class CEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnGetInsets(void* p2) override;
    void OnMouseDown(void* p1) override;
    // A null p1 means the pointer has left. The state is kept in m_over because Colour picks the
    // name's colour from it together with the group.
    void OnMouseFocus(void* p1) override {
        m_over = p1 != nullptr;
        Colour();
    }
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void Measure(void* p1) const;

private:
    void Colour();
    uint32_t m_group = 0;
    bool m_over = false;
};

void CEntry::OnCreate(void* p1, uint32_t) {
    // p1 points at the create parameter, which is itself the record pointer passed by
    // CGroup::OnMessage, hence the double indirection.
    const FriendEntry* entry = p1 ? *(const FriendEntry* const*)p1 : nullptr;
    ASSERT_TEXT(entry, "msg.createParam");
    // The group is worked out once and kept. When category or status changes, the list removes
    // this frame and adds a new one, so m_group needs no update.
    m_group = GmFriendsGroupOf(entry->category, entry->status);
    ASSERT_TEXT(m_group < GM_FRIENDS_GROUPS, "group < GM_FRIENDS_GROUPS");
    const uint32_t flags = GmFriendsGroupFlags(m_group);
    // The group's flag word also holds the actions its entries offer; the mask leaves just those
    // bits for the button.
    GmCharActionParam action = {flags & GM_FRIENDS_ACTION_MASK, {}};
    memcpy(action.name, entry->friendName, sizeof(action.name));
    // Forces a terminator, so a name that fills the whole array loses its last unit.
    action.name[GM_CHAR_ACTION_NAME_CHARS - 1] = 0;
    const uint32_t button =
        FrameCreate(m_frameId, 0, GM_FRIENDS_ENTRY_CHILD_ACTION, GmCharActionProc, &action, nullptr);
    FramePushClass(button, UiCtlSmallBtnSkinProc, 0);
    const uint32_t name =
        FrameCreate(m_frameId, (flags & GM_FRIENDS_FLAG_WHISPER) ? STYLE_NAME_WHISPER : STYLE_NAME,
                    GM_FRIENDS_ENTRY_CHILD_NAME, CtlTextProc, (void*)GmFriendsNameText(entry, m_group), nullptr);
    CtlSendMsg90(name, TEXT_STYLE_FLAGS);
    // Has to come after the name child is created, since Colour asserts that it exists.
    Colour();
    // A text code of 0 means this status has no caption. No status child is made then, and OnSized
    // gives its room to the name.
    if (const uint32_t text = GmFriendsStatusText(entry->status)) {
        const uint32_t status = FrameCreate(m_frameId, STYLE_STATUS, GM_FRIENDS_ENTRY_CHILD_STATUS, CtlTextProc,
                                            (void*)TextCode(text), nullptr);
        uint32_t color = COLOR_STATUS;
        CtlSendMsg89(status, (uintptr_t)&color);
    }
}

void CEntry::Colour() {
    const uint32_t name = FrameGetChild(m_frameId, GM_FRIENDS_ENTRY_CHILD_NAME);
    ASSERT_TEXT(name, "nameText");
    // A disabled name keeps the colour it has, so hovering does not alter it.
    if (!FrameIsEnabled(name)) return;
    uint32_t color = GmFriendsNameColor(m_group, m_over);
    CtlSendMsg89(name, (uintptr_t)&color);
}

void CEntry::OnGetInsets(void* p2) {
    if (MathRect* insets = (MathRect*)p2) *insets = {0.0f, 1.0f, 0.0f, 1.0f};
}

void CEntry::OnMouseDown(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    // Only a left double click passes; single clicks and other buttons do nothing here.
    if (!m || m->button != FRAME_BUTTON_LEFT || !(m->source & FRAME_POINTER_DOUBLE_CLICK)) return;
    if (!(GmFriendsGroupFlags(m_group) & GM_FRIENDS_FLAG_WHISPER)) return;
    // Sends the same notification as a choice in the action button, so CGroup::OnEntry handles
    // both ways of starting a whisper.
    FrameNotifyParent(m_frameId, GM_FRIENDS_NOTIFY, (void*)(uintptr_t)GM_FRIENDS_ACTION_WHISPER, nullptr);
}

// Passes the chosen action up unchanged in p1. The receiver learns which friend is meant from this
// frame's child code.
void CEntry::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->childCode != GM_FRIENDS_ENTRY_CHILD_ACTION || m->notifyId != GM_CHAR_ACTION_NOTIFY_CHOSEN) return;
    FrameNotifyParent(m_frameId, GM_FRIENDS_NOTIFY, m->p1, nullptr);
}

void CEntry::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    const float w = sized->clientW, h = sized->clientH;
    const uint32_t button = FrameGetChild(m_frameId, GM_FRIENDS_ENTRY_CHILD_ACTION);
    ASSERT_TEXT(button, "actionButton");
    const MathVec2 max = {w, h};
    MathVec2 buttonSize = {};
    FrameGetDesiredSize(&buttonSize, button, &max);
    MathVec2 at = {0.0f, 0.0f}, size = {buttonSize.x, h};
    FrameSetRect(button, &at, &size);
    // The button takes its desired width on the left, the status its own on the right, and the
    // name the rest. With w = 200, a button of 20 and a status of 50, right is 150 and the name
    // starts at 20 with width 130. Without a status, right stays 200 and the name gets 180.
    float right = w;
    if (const uint32_t status = FrameGetChild(m_frameId, GM_FRIENDS_ENTRY_CHILD_STATUS)) {
        MathVec2 statusSize = {};
        FrameGetDesiredSize(&statusSize, status, &max);
        right = w - statusSize.x;
        at = {right, 0.0f};
        size = {statusSize.x, h};
        FrameSetRect(status, &at, &size);
    }
    const uint32_t name = FrameGetChild(m_frameId, GM_FRIENDS_ENTRY_CHILD_NAME);
    at = {buttonSize.x, 0.0f};
    size = {right - buttonSize.x, h};
    FrameSetRect(name, &at, &size);
}

// An entry takes all the width offered, and its height is that of the action button alone; name
// and status text do not make it taller.
void CEntry::Measure(void* p1) const {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    const MathVec2 max = {m->availW, m->availH};
    MathVec2 button = {};
    FrameGetDesiredSize(&button, FrameGetChild(m_frameId, GM_FRIENDS_ENTRY_CHILD_ACTION), &max);
    *m->result = {m->availW, button.y};
}

}  // namespace

void GmFriendsGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GM_FRIENDS_GROUP_MSG_ADD:
        case GM_FRIENDS_GROUP_MSG_ENABLE:
        case GM_FRIENDS_GROUP_MSG_REMOVE:
        case GM_FRIENDS_GROUP_MSG_RESET:
            // The group's own messages need the instance. If it does not exist, they are dropped,
            // and in either case they do not reach UiCtlInstance.
            if (hdr->param && *hdr->param) ((CGroup*)UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, p1);
            return;
        case FRAME_MSG_MEASURE:
            // Measuring is answered by the instance when there is one; otherwise the message takes
            // the common path below.
            if (hdr->param && *hdr->param) {
                ((const CGroup*)UiCtlInstanceGet(hdr))->Measure(p1);
                return;
            }
            break;
        default: break;
    }
    UiCtlInstance<CGroup>(hdr, p1, p2);
}

// Measure is handled apart for the same reason as in GmFriendsGroupProc; everything else goes
// through UiCtlInstance to the overrides of CEntry.
void GmFriendsEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE && hdr->param && *hdr->param) {
        ((const CEntry*)UiCtlInstanceGet(hdr))->Measure(p1);
        return;
    }
    UiCtlInstance<CEntry>(hdr, p1, p2);
}
