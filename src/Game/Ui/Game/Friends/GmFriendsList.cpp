// The dialog, which holds the list or the re-authentication panel by the state of the
// connection to the authentication server, the list of groups, and the own-status row.
#include "Game/Ui/Game/Friends/GmFriendsList.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/UiReauth.h"

namespace {

constexpr uint32_t STYLE_CONTENT = 128;
constexpr uint32_t STYLE_VIEW = 0x20080;
uint32_t s_instanceCount;

// Picks the first content when the dialog is created. Later switches come from OnAppEvent, which
// goes by the state in the event instead of asking the connection.
void CreateContent(uint32_t dialog) {
    if (NetGameClientIsAuthConnected())
        FrameCreate(dialog, STYLE_CONTENT, GM_FRIENDS_DLG_CHILD_LIST, GmFriendsListProc, nullptr, u"FriendsList");
    else FrameCreate(dialog, STYLE_CONTENT, GM_FRIENDS_DLG_CHILD_REAUTH, UiReauthProc, nullptr, u"Reauth");
}

// The login state after a disconnect: the list while the connection is still usable.
void OnAppEvent(uint32_t dialog, const FrameAppEventMsg* m) {
    // The size and pointer are checked before four bytes of the payload are read as the state;
    // other events leave the content alone.
    if (!m || m->code != NET_RESULT_LOGIN_STATE || m->bytes < sizeof(uint32_t) || !m->payload) return;
    const bool usable = *(const uint32_t*)m->payload != 0;
    // The old content goes first, so the dialog holds either the list or the panel, not both. This
    // happens even if the same kind is created again: the new list is then filled from the friend
    // table, and text typed in an add entry is lost.
    FrameDestroyChildren(dialog);
    FrameCreate(dialog, STYLE_CONTENT, usable ? GM_FRIENDS_DLG_CHILD_LIST : GM_FRIENDS_DLG_CHILD_REAUTH,
                usable ? GmFriendsListProc : UiReauthProc, nullptr, usable ? u"FriendsList" : u"Reauth");
}

// --- The list ----------------------------------------------------------------------------------

class CFriendsList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotice(uint32_t msgId, void* p1);

private:
    uint32_t List() const;
    uint32_t Group(uint32_t group) const;
    void AddRecord(FriendEntry* entry);
    void UpdateLimits();
    void ResetAdds(uint32_t clear);
};

// Items are children of the view's page, not of this frame, so every lookup of a group has to
// start here.
uint32_t CFriendsList::List() const {
    const uint32_t list = CtlViewGetPage(FrameGetChild(m_frameId, GM_FRIENDS_LIST_CHILD_VIEW));
    ASSERT_TEXT(list, "containerFrame");
    return list;
}

// Group numbers are offset by GM_FRIENDS_ITEM_FIRST_GROUP to form child codes. The assertion
// requires that OnCreate has already added the group.
uint32_t CFriendsList::Group(uint32_t group) const {
    const uint32_t frame = FrameGetChild(List(), GM_FRIENDS_ITEM_FIRST_GROUP + group);
    ASSERT_TEXT(frame, "groupFrame");
    return frame;
}

void CFriendsList::OnCreate(void*, uint32_t) {
    const uint32_t view =
        FrameCreate(m_frameId, STYLE_VIEW, GM_FRIENDS_LIST_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
    // The list is the view's page: the view lays out and scrolls only its page.
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    const uint32_t list = List();
    CtlFrameListAddItem(list, 0, GM_FRIENDS_ITEM_STATUS, GmFriendsStatusProc, nullptr);
    // All groups are created, including those that will be empty; each one hides itself while it
    // has nothing to show. The number travels as the create parameter.
    for (uint32_t group = 0; group < GM_FRIENDS_GROUPS; ++group)
        CtlFrameListAddItem(list, 0, GM_FRIENDS_ITEM_FIRST_GROUP + group, GmFriendsGroupProc, (void*)(uintptr_t)group);
    // Cursor 0 starts the walk of the friend table. The groups must exist by now, because
    // AddRecord looks its group up and asserts that it is there.
    uint32_t cursor = 0;
    while (FriendEntry* entry = FriendNext(&cursor)) AddRecord(entry);
    UpdateLimits();
    // These are the notices that GmFriendsListProc hands to OnNotice. Subscribing comes last, when
    // the groups are filled and can take changes.
    for (uint32_t code : {GM_FRIENDS_MSG_ADDED, GM_FRIENDS_MSG_REFUSED, GM_FRIENDS_MSG_REMOVED, GM_FRIENDS_MSG_CHANGED})
        FrameSubscribeMsg(m_frameId, code);
}

void CFriendsList::AddRecord(FriendEntry* entry) {
    const uint32_t group = GmFriendsGroupOf(entry->category, entry->status);
    // Some combinations of category and status belong to no group. Such a record stays in the
    // table but gets no entry.
    if (group == GM_FRIENDS_NO_GROUP) return;
    FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_ADD, entry, nullptr);
}

// Asks again for each kind of add whether it is still allowed. The answer is sent as a pointer
// value, so 0 becomes null and disables the entry. The group remembers it for later resets.
void CFriendsList::UpdateLimits() {
    for (uint32_t group = 0; group < GM_FRIENDS_GROUPS; ++group) {
        const uint32_t flags = GmFriendsGroupFlags(group);
        if (flags & GM_FRIENDS_FLAG_ADD1)
            FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_ENABLE,
                         (void*)(uintptr_t)GmFriendsAddAllowed(GM_FRIENDS_FLAG_ADD1), nullptr);
        if (flags & GM_FRIENDS_FLAG_ADD2)
            FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_ENABLE,
                         (void*)(uintptr_t)GmFriendsAddAllowed(GM_FRIENDS_FLAG_ADD2), nullptr);
    }
}

// Ends the wait that began when a name was submitted. The notices handled here do not say which
// add entry asked, so all groups with add entries are reset; clear tells them whether to empty the
// text.
void CFriendsList::ResetAdds(uint32_t clear) {
    for (uint32_t group = 0; group < GM_FRIENDS_GROUPS; ++group)
        if (GmFriendsGroupFlags(group) & (GM_FRIENDS_FLAG_ADD1 | GM_FRIENDS_FLAG_ADD2))
            FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_RESET, (void*)(uintptr_t)clear, nullptr);
}

void CFriendsList::OnNotice(uint32_t msgId, void* p1) {
    switch (msgId) {
        case GM_FRIENDS_MSG_ADDED:
            // For this notice p1 points at a record pointer, not at the record, so both levels are
            // checked.
            if (!p1 || !*(FriendEntry**)p1) return;
            AddRecord(*(FriendEntry**)p1);
            UpdateLimits();
            ResetAdds(1);
            return;
        // Nothing was added, so limits and entries stand. The add entries are enabled again with
        // their text kept.
        case GM_FRIENDS_MSG_REFUSED: ResetAdds(0); return;
        case GM_FRIENDS_MSG_REMOVED:
            if (!p1) return;
            // p1 points at the id, in the form that the group's remove message expects. The notice
            // does not name a group, so each is asked and those without the id ignore it.
            for (uint32_t group = 0; group < GM_FRIENDS_GROUPS; ++group)
                FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_REMOVE, p1, nullptr);
            UpdateLimits();
            ResetAdds(1);
            return;
        case GM_FRIENDS_MSG_CHANGED: {
            const FriendChangeNote* note = (const FriendChangeNote*)p1;
            if (!note || !note->entry) return;
            // The record already holds its new category and status, so the old group can't be
            // worked out from it. The entry is removed everywhere and added again where it now
            // belongs. If that is no group, it just disappears from the list.
            uint32_t id = note->entry->id;
            for (uint32_t group = 0; group < GM_FRIENDS_GROUPS; ++group)
                FrameSendMsg(Group(group), GM_FRIENDS_GROUP_MSG_REMOVE, &id, nullptr);
            AddRecord(note->entry);
            UpdateLimits();
            ResetAdds(1);
            return;
        }
        default: return;
    }
}

// --- The own-status row ------------------------------------------------------------------------

constexpr uint32_t STYLE_STATIC = 0xA0000;
constexpr uint32_t COLOR_CHARACTER = 0xFFFFEAB8;
constexpr uint32_t TEXT_STYLE_FLAGS = 16, TEXT_STYLE = 8;
constexpr uint32_t TEXT_STATUS_LABEL = 490;
struct StatusItem {
    uint32_t text;
    uint32_t status;
};
// The array order is the order of the rows in the drop list, which differs from the status
// numbers: row 0 stands for status 1, row 1 for 3, row 2 for 2 and row 3 for 0. Selection is
// reported by row, so changing the order here changes both display and lookup together.
constexpr StatusItem STATUS_ITEMS[FRIEND_STATUSES] = {{494, 1}, {491, 3}, {492, 2}, {493, 0}};

void CreateStatusRow(uint32_t row) {
    const char16_t* name = CharCliPlayerGetName(MissionCliGetPlayerId());
    const uint32_t character =
        FrameCreate(row, STYLE_STATIC, GM_FRIENDS_STATUS_CHILD_NAME, CtlTextProc, nullptr, u"CharName");
    // Without a player name the text control is still created, just left with no text.
    if (name) CtlTextSetCodedText(character, name);
    uint32_t color = COLOR_CHARACTER;
    CtlSendMsg89(character, (uintptr_t)&color);
    CtlSendMsg90(character, TEXT_STYLE_FLAGS);
    FrameSetTextStyle(character, TEXT_STYLE);
    FrameCreate(row, STYLE_STATIC, GM_FRIENDS_STATUS_CHILD_LABEL, CtlTextProc, (void*)TextCode(TEXT_STATUS_LABEL),
                u"StatusLabel");
    const uint32_t list = FrameCreate(row, 0, GM_FRIENDS_STATUS_CHILD_LIST, UiCtlDropListProc, nullptr, u"StatusList");
    for (const StatusItem& item : STATUS_ITEMS) CtlDropListAddItem(list, TextCode(item.text), item.status);
    // Preselects the row of the current status by searching the table: status 0 is found at row 3.
    // A status outside the table's range leaves the selection untouched.
    const uint32_t status = FriendGetStatus();
    if (status < FRIEND_STATUSES)
        for (uint32_t i = 0; i < FRIEND_STATUSES; ++i)
            if (STATUS_ITEMS[i].status == status) CtlSendMsg96(list, i);
    FrameApplyForm(row, u"FriendsListStatus");
}

}  // namespace

void GmFriendsDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // One dialog may exist at a time: the count must be 0 before creation and return to 0
            // on destruction.
            ASSERT_TEXT(!s_instanceCount++, "!s_instanceCount++");
            CreateContent(hdr->frameId);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_APP_EVENT);
            break;
        case FRAME_MSG_DESTROY: ASSERT_TEXT(!--s_instanceCount, "!--s_instanceCount"); break;
        case FRAME_MSG_APP_EVENT: OnAppEvent(hdr->frameId, (const FrameAppEventMsg*)p1); break;
        default: break;
    }
    // All messages also go to the default handler, including those already handled above.
    FrameDefProc(hdr, p1, p2);
}

void GmFriendsListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GM_FRIENDS_MSG_ADDED:
        case GM_FRIENDS_MSG_REFUSED:
        case GM_FRIENDS_MSG_REMOVED:
        case GM_FRIENDS_MSG_CHANGED:
            // Friend notices are for the instance and end here; before it exists they are dropped.
            // Everything else goes through UiCtlInstance.
            if (hdr->param && *hdr->param) ((CFriendsList*)UiCtlInstanceGet(hdr))->OnNotice(hdr->msgId, p1);
            return;
        default: UiCtlInstance<CFriendsList>(hdr, p1, p2); return;
    }
}

void GmFriendsStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: CreateStatusRow(hdr->frameId); break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m && m->childCode == GM_FRIENDS_STATUS_CHILD_LIST && m->notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) {
                const uint32_t index = (uint32_t)(uintptr_t)m->p1;
                // The reported value is a row index and is checked against the table size before
                // the lookup. Choosing row 1 sets status 3.
                if (index < FRIEND_STATUSES) FriendSetStatus(STATUS_ITEMS[index].status);
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
