// The quest list and its groups. A group is keyed by where its entries belong: the mission
// and its quests, the fixed group, or the hash of a group text (quests with equal texts
// share one group, whose heading and sort code come from the entry that created it).
#include "Game/Ui/Game/Quest/QuestList.h"

#include <string>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Quest/QuestEntry.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"

namespace {

constexpr uint32_t GROUPS_STYLE = 896, ENTRIES_STYLE = 768;
constexpr uint32_t PLACE_HEADER = 0x130, PLACE_ENTRIES = 0x60;
constexpr uint32_t TEXT_MISSION_GROUP = 1123, TEXT_FIXED_GROUP = 1124, TEXT_GROUP = 1125, TEXT_ALT_GROUP = 71288;
// Lower codes sort first. SORT_PLAIN is also the upper bound that a group checks on creation, so a
// new code has to be fitted in there and in Heading as well.
constexpr uint32_t SORT_MISSION = 0, SORT_FIXED = 1, SORT_ALT = 2, SORT_PLAIN = 3;

// Notifications of a group to the list (p1 const QuestTag* where there is one).
enum : uint32_t {
    GROUP_NOTIFY_SELECT = CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,  // 8: the group wants the selection
    GROUP_NOTIFY_CLEARED = 9,
    GROUP_NOTIFY_PICKED = 10,
    GROUP_NOTIFY_RESORT = 11,
};
// The same number as GROUP_NOTIFY_CLEARED, without a clash: this one goes from an entry to its
// group, the other from a group to the list. It must equal the constant in QuestEntry.cpp.
constexpr uint32_t ENTRY_NOTIFY_NAME_RESOLVED = 9;

// Open or closed by heading, for the program's life: a group destroyed and made again with
// the same heading, also in a later log, opens as the player left it.
std::unordered_map<std::u16string, bool>& OpenStates() {
    // Built at first use and shared by all quest lists. There is no lock, so it belongs to the
    // interactive thread.
    static std::unordered_map<std::u16string, bool> s_open;
    return s_open;
}

// Quest types reach the list from what the server sent: one the list has no entry kind for
// is left out and logged rather than taken as a broken client.
bool KnownType(const QuestTag& tag) {
    // The mission entry passes before the id check, since its code does not depend on a quest id.
    if (tag.questType == QUEST_TYPE_MISSION) return true;
    if (tag.questType != QUEST_TYPE_CHALLENGE) {
        LogMsgA(LOG_ERROR, "Quest list: entry of unknown quest type %u skipped", tag.questType);
        return false;
    }
    // The quest id is the server's; an entry's code has room below 0x7FFFFFFF only.
    if (tag.challengeCode >= 0x7FFFFFFF) {
        LogMsgA(LOG_ERROR, "Quest list: quest %u is past the entry codes; skipped", tag.challengeCode);
        return false;
    }
    return true;
}

// The item code of an entry within its group: 0 for the mission entry, and the first challenge
// code plus the id for a quest, so quest 5 gets first + 5. CQuestList runs KnownType before it
// sends a tag on, which keeps these asserts from firing on server data.
uint32_t EntryCode(const QuestTag& tag) {
    if (tag.questType == QUEST_TYPE_MISSION) return 0;
    ASSERT_TEXT(tag.questType == QUEST_TYPE_CHALLENGE, "No valid case for switch variable 'questTag.questType'");
    ASSERT_TEXT(tag.challengeCode < 0x7FFFFFFF,
                "questTag.challengeCode < (ITEM_CODE_CHALLENGE_TERM - ITEM_CODE_CHALLENGE_FIRST)");
    return QUEST_ITEM_CODE_CHALLENGE_FIRST + tag.challengeCode;
}

// Where a tag's entry belongs: its group key, and for a group it creates the heading and
// sort code.
uint32_t GroupKey(const QuestTag& tag, IQuest::QuestInfo* info) {
    *info = {u"", u"", 0};
    // The mission entry has no quest record, so info keeps its empty strings, which the sort code
    // and heading can still use.
    if (tag.questType == QUEST_TYPE_MISSION) return QUEST_GROUP_KEY_MISSION;
    ASSERT_TEXT(tag.questType == QUEST_TYPE_CHALLENGE, "No valid case for switch variable 'questTag.questType'");
    IQuest::ReadQuestInfo(tag.challengeCode, info);
    // The order decides when several flags are set: the mission group wins over the fixed one, and
    // both win over the group text. A quest with both flags therefore lands beside the mission
    // entry.
    if (info->flags & QUEST_FLAG_MISSION) return QUEST_GROUP_KEY_MISSION;
    if (info->flags & QUEST_FLAG_FIXED_GROUP) return QUEST_GROUP_KEY_FIXED;
    return StrHash(info->groupText);
}

// The two reserved keys decide first, so the alternative heading flag counts only for groups made
// from a group text. A mission quest that also carries that flag still sorts as 0.
uint32_t SortCode(uint32_t key, const IQuest::QuestInfo& info) {
    if (key == QUEST_GROUP_KEY_MISSION) return SORT_MISSION;
    if (key == QUEST_GROUP_KEY_FIXED) return SORT_FIXED;
    return (info.flags & QUEST_FLAG_ALT_HEADING) ? SORT_ALT : SORT_PLAIN;
}

// Builds the coded heading for a new group. It runs only when the list creates the group, so a
// later change of mission does not alter an existing heading.
void Heading(uint32_t sortCode, const IQuest::QuestInfo& info, Array<char16_t>* out) {
    switch (sortCode) {
        case SORT_MISSION: {
            const uint32_t mission = IQuest::ReadCurrentMission();
            // Between maps there is no mission to name.
            const uint32_t name = mission < QUEST_MISSION_NONE ? IQuest::ReadMissionNameText(mission) : TEXT_ID_EMPTY;
            TextCodeFormatToBuffer(out, TEXT_MISSION_GROUP, TEXT_PARAM_CODED1, TextCode(name), TEXT_PARAM_END);
            break;
        }
        case SORT_FIXED: TextCodeToBuffer(out, TEXT_FIXED_GROUP); break;
        case SORT_ALT:
            TextCodeFormatToBuffer(out, TEXT_ALT_GROUP, TEXT_PARAM_CODED1, info.groupText, TEXT_PARAM_END);
            break;
        case SORT_PLAIN:
            TextCodeFormatToBuffer(out, TEXT_GROUP, TEXT_PARAM_CODED1, info.groupText, TEXT_PARAM_END);
            break;
        default: FATAL_SWITCH(sortCode);
    }
}

uint32_t EntryGuide(uint32_t entry) {
    // Stays 0, an ordinary entry, if the frame does not answer.
    uint32_t guide = 0;
    FrameSendMsg(entry, QUEST_ENTRY_MSG_GET_GUIDE, nullptr, &guide);
    return guide;
}

// Guide entries first, then by the names as they read.
uint32_t EntryAfter(uint32_t a, uint32_t b) {
    const uint32_t guideA = EntryGuide(a), guideB = EntryGuide(b);
    // When just one of the two is a guide entry, a comes after b exactly when b is the guide:
    // values 0 and 1 give 1, values 1 and 0 give 0.
    if (guideA != guideB) return guideB;
    // The names come from the text controls, so the order can be right only once they are laid
    // out. That is why an entry reports its resolved name and the group then sends message 96 for
    // it.
    Array<char16_t> nameA(128), nameB(128);
    FrameSendMsg(a, QUEST_ENTRY_MSG_GET_NAME, nullptr, &nameA);
    FrameSendMsg(b, QUEST_ENTRY_MSG_GET_NAME, nullptr, &nameB);
    // Strictly greater, so of two equal names neither comes after the other.
    return StrCmp(nameA.Count() ? nameA.Ptr() : u"", nameB.Count() ? nameB.Ptr() : u"") > 0;
}

// By sort code, then by the headings as they read.
uint32_t GroupAfter(uint32_t a, uint32_t b) {
    uint32_t sortA = 0, sortB = 0;
    FrameSendMsg(a, QUEST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortA);
    FrameSendMsg(b, QUEST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortB);
    // The code decides alone when it differs: the mission group with 0 stays ahead of a plain
    // group with 3, whatever their headings say.
    if (sortA != sortB) return sortA > sortB;
    Array<char16_t> headA(128), headB(128);
    FrameSendMsg(a, QUEST_GROUP_MSG_GET_HEADING, nullptr, &headA);
    FrameSendMsg(b, QUEST_GROUP_MSG_GET_HEADING, nullptr, &headB);
    return StrCmp(headA.Count() ? headA.Ptr() : u"", headB.Count() ? headB.Ptr() : u"") > 0;
}

QuestTag EntryTag(uint32_t list, uint32_t code) {
    // Remains the empty tag when the list has no frame under this code.
    QuestTag tag = QUEST_TAG_NONE;
    uint32_t entry = 0;
    // The code travels in the pointer value itself; it is not an address.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)code, &entry);
    if (entry) FrameSendMsg(entry, QUEST_ENTRY_MSG_GET_TAG, nullptr, &tag);
    return tag;
}

bool HasItem(uint32_t list, uint32_t code) {
    uint32_t frame = 0;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)code, &frame);
    return frame != 0;
}

// One group: a header that opens and closes it, and a selectable list of its entries.
// Notifications from entries and header arrive in OnNotify and go up to CQuestList, with a tag
// where one is concerned; requests from CQuestList come down through HandleMsg. The group does not
// know its own key, only its heading and sort code.
class CQuestEntryGroup : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const QuestGroupCreate* create = p1 ? *(const QuestGroupCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        if (create->sortCode > SORT_PLAIN) FATAL_SWITCH(sortCode);
        m_sortCode = create->sortCode;
        const uint32_t len = StrLen(create->heading);
        // The heading is copied with its terminator, so a length of 3 takes 4 characters. The
        // creator's buffer is local to the call that adds the group, while this text is needed
        // later as the key of the open state.
        m_heading.SetCount(len + 1);
        for (uint32_t i = 0; i <= len; ++i) m_heading[i] = create->heading[i];
        const uint32_t header = FrameCreate(m_frameId, 0, QUEST_GROUP_CHILD_HEADER, UiCtlGroupHeaderProc,
                                            (void*)m_heading.Ptr(), u"Header");
        const uint32_t list =
            FrameCreate(m_frameId, ENTRIES_STYLE, QUEST_GROUP_CHILD_ENTRIES, CtlFrameListSelectProc, nullptr, u"Entries");
        CtlFrameListSetSortHandler(list, EntryAfter);
        // Header and list both start from the remembered state; asking for it also records a new
        // heading as open.
        const bool open = QuestGroupIsOpen(m_heading.Ptr());
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)open, nullptr);
        FrameShow(list, open);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        // Kept in a local because a notification to the parent may destroy this group, after which
        // the member can no longer be read.
        const uint32_t f = m_frameId;
        if (n->childCode == QUEST_GROUP_CHILD_ENTRIES) {
            const uint32_t list = Entries();
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
                // The tag lives on this stack frame, so receivers may use the pointer only during
                // the notification.
                QuestTag tag = EntryTag(list, (uint32_t)(uintptr_t)n->p1);
                FrameNotifyParent(f, GROUP_NOTIFY_CLEARED, &tag, nullptr);
            } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                const uint32_t code = (uint32_t)(uintptr_t)n->p1;
                // The group first asks for the selection in the outer list and only then reports
                // the picked tag.
                FrameNotifyParent(f, GROUP_NOTIFY_SELECT, nullptr, nullptr);
                // The parent may have destroyed the group while handling the request; from there
                // on, nothing of this object may be touched.
                if (!FrameIsValid(f) || FrameIsDestroying(f)) return;
                QuestTag tag = EntryTag(Entries(), code);
                FrameNotifyParent(f, GROUP_NOTIFY_PICKED, &tag, nullptr);
            } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                // The list control wraps an entry's own notification: p1 is the inner message,
                // whose childCode is the entry's item code.
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                if (item && item->notifyId == ENTRY_NOTIFY_NAME_RESOLVED) CtlSendMsg96(list, item->childCode);
            }
        } else if (n->childCode == QUEST_GROUP_CHILD_HEADER) {
            if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
                const bool open = n->p1 != nullptr;
                FrameShow(Entries(), open);
                // Showing or hiding the entries changes the group's height, so the old layout
                // cannot stand.
                FrameInvalidateLayout(f);
                FrameRequestLayout(f);
                // Stored under the coded heading, the same text OnCreate looks up, so a group made
                // again later finds it.
                OpenStates()[std::u16string(m_heading.Ptr())] = open;
            } else if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_RESOLVED && !n->p1) {
                // Groups with equal sort codes are ordered by the heading as it reads, so the list
                // has to place this group again once that text is known.
                FrameNotifyParent(f, GROUP_NOTIFY_RESORT, nullptr, nullptr);
            }
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, QUEST_GROUP_CHILD_HEADER), PLACE_HEADER, &rect, nullptr);
        // Entries of a closed group are not placed, just as OnMeasure gives them no height.
        if (FrameIsShown(Entries())) FrameSetMargins(Entries(), PLACE_ENTRIES, &rect, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const MathVec2 avail = {m->availW, 0.0f};
        MathVec2 header{}, entries{};
        FrameGetDesiredSize(&header, FrameGetChild(m_frameId, QUEST_GROUP_CHILD_HEADER), &avail);
        // A header of 20 with entries of 60 measures 80 when open and 20 when closed.
        if (FrameIsShown(Entries())) FrameGetDesiredSize(&entries, Entries(), &avail);
        *m->result = {m->availW, header.y + entries.y};
    }

    // Requests from the list. ADD, REMOVE and SELECT read a tag through p1 without a null check,
    // so the sender must supply one; queries write their answer through p2.
    bool HandleMsg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t list = Entries();
        switch (msgId) {
            case QUEST_GROUP_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(list); return true;
            case QUEST_GROUP_MSG_SELECT_FIRST: {
                CtlFrameListSelection sel = {};
                FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &sel);
                // An existing selection is kept; the first entry is chosen only when there is
                // none.
                if (sel.hasSelection) return true;
                uint32_t first = 0, code = 0;
                // The list writes the frame and the code through these pointers. A frame still 0
                // afterwards means the group has no entries.
                CtlFrameListGetMsg get = {CTL_FRAME_LIST_FIRST, 0, &first, &code};
                FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_ITEM, &get, nullptr);
                if (!first) return true;
                CtlFrameListSelect(list, code);
                return true;
            }
            case QUEST_GROUP_MSG_ADD: {
                const QuestTag* tag = (const QuestTag*)p1;
                const uint32_t code = EntryCode(*tag);
                // Adding a tag twice leaves one entry, so the sender need not check first.
                if (HasItem(list, code)) return true;
                CtlFrameListAddItem(list, 0, code,
                                    tag->questType == QUEST_TYPE_MISSION ? QuestMissionEntryProc : QuestChallengeEntryProc,
                                    (void*)tag);
                return true;
            }
            case QUEST_GROUP_MSG_IS_EMPTY:
                ASSERT_TEXT(p2, "isEmpty");
                *(uint32_t*)p2 = 0;
                // The answer is preset to 0, so a list that does not reply counts as not empty and
                // the group is kept.
                FrameSendMsg(list, CTL_FRAME_LIST_MSG_IS_EMPTY, nullptr, p2);
                return true;
            case QUEST_GROUP_MSG_GET_HEADING:
                ASSERT_TEXT(p2, "decodedNameText");
                FrameSendMsg(FrameGetChild(m_frameId, QUEST_GROUP_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_GET_NAME,
                             nullptr, p2);
                return true;
            case QUEST_GROUP_MSG_GET_SELECTED: {
                ASSERT_TEXT(p2, "questTag");
                CtlFrameListSelection sel = {};
                FrameSendMsg(list, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &sel);
                *(QuestTag*)p2 = sel.hasSelection ? EntryTag(list, sel.selectedCode) : QUEST_TAG_NONE;
                return true;
            }
            case QUEST_GROUP_MSG_GET_SORT_CODE:
                ASSERT_TEXT(p2, "sortCode");
                *(uint32_t*)p2 = m_sortCode;
                return true;
            case QUEST_GROUP_MSG_REMOVE: {
                const uint32_t code = EntryCode(*(const QuestTag*)p1);
                // The list sends a removal to each of its groups, so finding no such entry here is
                // normal.
                if (HasItem(list, code)) VnQuantitySetMax(list, code);
                return true;
            }
            case QUEST_GROUP_MSG_SELECT: {
                const uint32_t f = m_frameId;
                CtlFrameListSelect(list, EntryCode(*(const QuestTag*)p1));
                // Selecting can notify the parents and end in this group's destruction, hence the
                // local id and the check. The request goes out so that the outer list selects this
                // group along with the entry.
                if (FrameIsValid(f) && !FrameIsDestroying(f)) FrameNotifyParent(f, GROUP_NOTIFY_SELECT, nullptr, nullptr);
                return true;
            }
            default: return false;
        }
    }

private:
    uint32_t Entries() const { return FrameGetChild(m_frameId, QUEST_GROUP_CHILD_ENTRIES); }

    Array<char16_t> m_heading{128};
    uint32_t m_sortCode = SORT_PLAIN;
};

// The outer list, whose items are the groups, each stored under its group key as item code. Adding
// a tag creates its group when needed and removing the last entry drops it. The groups'
// notifications are translated here into the list's own for the parent, so the parent deals in
// tags and need not know of groups.
class CQuestList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t groups =
            FrameCreate(m_frameId, GROUPS_STYLE, QUEST_LIST_CHILD_GROUPS, CtlFrameListSelectProc, nullptr, u"Groups");
        CtlFrameListSetSortHandler(groups, GroupAfter);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != QUEST_LIST_CHILD_GROUPS || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM) return;
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (!item) return;
        // The select request has no case here because it carries the list control's own item code,
        // meant for the Groups frame that holds the group.
        switch (item->notifyId) {
            // p1 points at a tag on the group's stack; it is handed on within the same call, and a
            // receiver that wants to keep the tag must copy it.
            case GROUP_NOTIFY_CLEARED: FrameNotifyParent(m_frameId, QUEST_LIST_NOTIFY_CLEARED, item->p1, nullptr); break;
            case GROUP_NOTIFY_PICKED: FrameNotifyParent(m_frameId, QUEST_LIST_NOTIFY_PICKED, item->p1, nullptr); break;
            case GROUP_NOTIFY_RESORT: CtlSendMsg96(Groups(), item->childCode); break;
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const MathVec2 offset = {0.0f, 0.0f}, size = {m->clientW, m->clientH};
        FrameSetRect(Groups(), &offset, &size);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const MathVec2 avail = {m->availW, m->availH};
        FrameGetDesiredSize(m->result, Groups(), &avail);
    }

    bool HandleMsg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t groups = Groups();
        switch (msgId) {
            case QUEST_LIST_MSG_ADD: {
                const QuestTag* tag = (const QuestTag*)p1;
                ASSERT_TEXT(tag, "questTag");
                // A tag of unknown type or with too large an id counts as handled, so bad server
                // data costs one entry and not the client.
                if (!KnownType(*tag)) return true;
                IQuest::QuestInfo info;
                const uint32_t key = GroupKey(*tag, &info);
                uint32_t group = GroupOf(key);
                // Only the first entry of a group brings the heading and sort code; later ones
                // with the same key just join it.
                if (!group) {
                    Array<char16_t> heading(128);
                    const uint32_t sortCode = SortCode(key, info);
                    Heading(sortCode, info, &heading);
                    // Points into the local heading buffer, which is why the group copies the text
                    // while it is being created.
                    QuestGroupCreate create = {heading.Ptr(), sortCode};
                    // The key doubles as the item code, which lets GroupOf find the group again
                    // from a tag or from the selection.
                    group = CtlFrameListAddItem(groups, 0, key, QuestEntryGroupProc, &create);
                }
                FrameSendMsg(group, QUEST_GROUP_MSG_ADD, (void*)tag, nullptr);
                return true;
            }
            case QUEST_LIST_MSG_GET_SELECTED: {
                ASSERT_TEXT(p2, "questTag");
                *(QuestTag*)p2 = QUEST_TAG_NONE;
                CtlFrameListSelection sel = {};
                FrameSendMsg(groups, CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &sel);
                // The selection code of the outer list is a group key; that group then names its
                // selected entry. Without a selection the empty tag set above remains.
                if (sel.hasSelection) FrameSendMsg(GroupOf(sel.selectedCode), QUEST_GROUP_MSG_GET_SELECTED, nullptr, p2);
                return true;
            }
            case QUEST_LIST_MSG_REMOVE: {
                ASSERT_TEXT(p1, "questTag");
                if (!KnownType(*(const QuestTag*)p1)) return true;
                // Collect first: removing a group changes the list being walked.
                Array<uint32_t> codes(16);
                uint32_t frame = 0, code = 0;
                CtlFrameListGetMsg get = {CTL_FRAME_LIST_FIRST, 0, &frame, &code};
                FrameSendMsg(groups, CTL_FRAME_LIST_MSG_GET_ITEM, &get, nullptr);
                while (frame) {
                    codes.Add(code);
                    // The current code is copied into the request before the answer overwrites it.
                    // Frame is then zeroed, so the walk ends when no item follows: groups 7 and 9
                    // give 7, then 9, then nothing.
                    CtlFrameListGetMsg next = {CTL_FRAME_LIST_AFTER, code, &frame, &code};
                    frame = 0;
                    FrameSendMsg(groups, CTL_FRAME_LIST_MSG_GET_ITEM, &next, nullptr);
                }
                // Every group is tried instead of working out the key from the tag. GroupKey would
                // read the quest's record, which is fatal once the character no longer has the
                // quest, and its flags may have changed since it was added.
                for (uint32_t i = 0; i < codes.Count(); ++i) {
                    const uint32_t group = GroupOf(codes[i]);
                    // Looked up afresh, because handling an earlier group may already have taken
                    // this one away.
                    if (!group) continue;
                    FrameSendMsg(group, QUEST_GROUP_MSG_REMOVE, p1, nullptr);
                    uint32_t empty = 0;
                    FrameSendMsg(group, QUEST_GROUP_MSG_IS_EMPTY, nullptr, &empty);
                    // A group with no entries left goes too; its open state stays in OpenStates
                    // under the heading.
                    if (empty) VnQuantitySetMax(groups, codes[i]);
                }
                return true;
            }
            case QUEST_LIST_MSG_SELECT: {
                const QuestTag* tag = (const QuestTag*)p1;
                ASSERT_TEXT(tag, "questTag");
                // QUEST_TYPES stands for no quest and clears the selection. It is tested before
                // KnownType, which would log it as unknown and leave the selection as it was.
                if (tag->questType == QUEST_TYPES) {
                    CtlFrameListClearSelection(groups);
                    return true;
                }
                if (!KnownType(*tag)) return true;
                IQuest::QuestInfo info;
                const uint32_t group = GroupOf(GroupKey(*tag, &info));
                // A tag can be selected only after it was added: unlike ADD, this does not create
                // the missing group.
                ASSERT_TEXT(group, "groupFrame");
                FrameSendMsg(group, QUEST_GROUP_MSG_SELECT, p1, nullptr);
                return true;
            }
            default: return false;
        }
    }

private:
    uint32_t Groups() const { return FrameGetChild(m_frameId, QUEST_LIST_CHILD_GROUPS); }
    // Gives 0 for a key without a group, which ADD takes as the sign to create one.
    uint32_t GroupOf(uint32_t key) const { return HasItem(Groups(), key) ? FrameGetChild(Groups(), key) : 0; }
};

}  // namespace

bool QuestGroupIsOpen(const char16_t* heading) {
    // The insertion happens only when the heading is new, and either way the stored value is
    // returned. A heading the player closed stays false; one never seen is recorded as true.
    return OpenStates().emplace(std::u16string(heading), true).first->second;
}

void QuestEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance helper runs first, and hdr->param is tested only afterwards, since a message
    // may leave no object to pass it to.
    UiCtlInstance<CQuestEntryGroup>(hdr, p1, p2);
    if (hdr->param && *hdr->param) static_cast<CQuestEntryGroup*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}

void QuestListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestList>(hdr, p1, p2);
    // The handled result is dropped; answers to queries travel through p2.
    if (hdr->param && *hdr->param) static_cast<CQuestList*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}
