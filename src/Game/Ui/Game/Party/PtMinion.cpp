/*
 * Lists a party's team agents in two groups, filled once at creation and then kept up to date by
 * the added and removed notifications. An agent's display flags decide whether it is listed and in
 * which group; a group is a header above a list, and the header appears with the first entry and
 * goes with the last. Entries report selection through their list; the roster holds the selection
 * and passes it to its parent. Changes gather in one flag until the parent asks with
 * PT_ROSTER_MSG_CHANGED, which also clears it. Measuring and placing run through the same stacking
 * routine, so the two agree.
 */
#include "Game/Ui/Game/Party/PtMinion.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_MINION_LIST_STYLE = 0x300;
constexpr uint32_t PT_MINION_HEADER_STYLE = 0x2300;
// With this style Build returns at once: no groups are made, no agents are read and no
// notifications are subscribed to.
constexpr uint32_t PT_MINION_STYLE_NO_LISTS = 0x8000;
// Narrows the roster to agents whose display flags also have DISPLAY_FLAG_COMPACT.
constexpr uint32_t PT_MINION_STYLE_COMPACT = 0x1000;
// The part of the roster's style handed on to its entries: the compact bit 0x1000 lies inside the
// mask, the no-lists bit 0x8000 outside it.
constexpr uint32_t PT_MINION_ENTRY_STYLE_MASK = 0x7FFF;
constexpr uint32_t TEXT_FIRST_GROUP = 88052, TEXT_SECOND_GROUP = 94075;
constexpr uint32_t DISPLAY_FLAG_FIRST = 0x100, DISPLAY_FLAG_COMPACT = 0x400, DISPLAY_FLAG_SECOND = 0x4000;
constexpr uint32_t NOTE_TEAM_AGENT_ADDED = 0x1000013B, NOTE_TEAM_AGENT_REMOVED = 0x1000013C;
constexpr uint32_t PT_MINION_MOUSE_ENABLED = 17;
// Each child is placed this much higher than a plain stack would put it.
constexpr float PT_MINION_RAISE = 5.0f;

// The payload of the added notification. Build makes the same structure for agents already
// present, so both ways in go through Add. The first word of the row is the agent id.
struct RowNote {
    uint32_t partyId;
    const void* row;
};

// An agent without a display row yet has no flags, and so is listed nowhere.
uint32_t DisplayFlags(uint32_t agent) {
    const uint32_t* display = CharCliGetAgentDisplay(agent);
    return display ? display[CHAR_NPC_FLAG_WORD] : 0;
}

class CPtMinions {
public:
    // The id is copied out here, so the caller's variable need not outlive the creation.
    CPtMinions(uint32_t frame, void* createParam) : m_frame(frame) {
        ASSERT_TEXT(createParam, "createParam");
        m_partyId = *(const uint32_t*)createParam;
    }
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    void Build();
    void CreateGroup(uint32_t list, uint32_t header, uint32_t text);
    // The second group wins when both flags are set: 0x4100 gives the second list, 0x100 the
    // first.
    uint32_t ListOf(uint32_t flags) const {
        return flags & DISPLAY_FLAG_SECOND ? PT_MINION_LIST_SECOND : PT_MINION_LIST_FIRST;
    }
    uint32_t HeaderOf(uint32_t list) const {
        return list == PT_MINION_LIST_SECOND ? PT_MINION_HEADER_SECOND : PT_MINION_HEADER_FIRST;
    }
    void Add(const RowNote& note);
    void Remove(uint32_t agent);
    void Select(const PtSelection& request);
    void Enable(bool on);
    float Stack(float w, float h, bool place) const;

    uint32_t m_frame;
    uint32_t m_partyId = 0;
    // Set by an entry added or removed and by a group opened or closed; stays set until
    // PT_ROSTER_MSG_CHANGED is answered.
    bool m_changed = false;
    // Its valid member is false while nothing is selected.
    PtSelection m_selection = {};
};

// The header starts open, to match its list, which is not hidden here. It is itself hidden because
// the list is still empty; Add shows it.
void CPtMinions::CreateGroup(uint32_t list, uint32_t header, uint32_t text) {
    FrameCreate(m_frame, PT_MINION_LIST_STYLE, list, CtlFrameListProc, nullptr, nullptr);
    const uint32_t frame =
        FrameCreate(m_frame, PT_MINION_HEADER_STYLE, header, UiCtlGroupHeaderProc, (void*)TextCode(text), nullptr);
    FrameSendMsg(frame, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);
    FrameShow(frame, false);
}

void CPtMinions::Build() {
    if (FrameTestStyles(m_frame, PT_MINION_STYLE_NO_LISTS)) return;
    CreateGroup(PT_MINION_LIST_FIRST, PT_MINION_HEADER_FIRST, TEXT_FIRST_GROUP);
    CreateGroup(PT_MINION_LIST_SECOND, PT_MINION_HEADER_SECOND, TEXT_SECOND_GROUP);
    // The groups have to exist before this loop, because Add looks up the list and the header
    // among the children.
    for (uint32_t i = 0, n = PartyCliGetTeamAgentCount(m_partyId); i < n; ++i) {
        RowNote note = {m_partyId, PartyCliGetTeamAgent(m_partyId, i)};
        ASSERT_TEXT(note.row, "addMsg.teamAgent");
        Add(note);
    }
    FrameSubscribeMsg(m_frame, NOTE_TEAM_AGENT_ADDED);
    FrameSubscribeMsg(m_frame, NOTE_TEAM_AGENT_REMOVED);
}

// A team agent announced again keeps its one entry.
void CPtMinions::Add(const RowNote& note) {
    const uint32_t agent = *(const uint32_t*)note.row;
    const uint32_t flags = DisplayFlags(agent);
    // An agent with neither group flag does not belong to this roster.
    if (!(flags & (DISPLAY_FLAG_FIRST | DISPLAY_FLAG_SECOND))) return;
    // In a compact roster flags of 0x100 are turned away here, while 0x500 passes.
    if (FrameTestStyles(m_frame, PT_MINION_STYLE_COMPACT) && !(flags & DISPLAY_FLAG_COMPACT)) return;
    const uint32_t list = ListOf(flags);
    const uint32_t listFrame = FrameGetChild(m_frame, list);
    if (!listFrame) return;
    if (CtlFrameListGetItemFrameId(listFrame, agent)) {
        LogMsgA(LOG_DEBUG, "PtMinionRoster: team agent %u listed already", agent);
        return;
    }
    // The agent id serves as the item's code. The duplicate test above and the lookup in Remove
    // both depend on that.
    const uint32_t item = CtlFrameListAddItem(listFrame, FrameTestStyles(m_frame, PT_MINION_ENTRY_STYLE_MASK), agent,
                                              PtTeamAgentProc, (void*)&note);
    // Enable reaches just the entries that exist when it runs, so a later one has to take over the
    // roster's present state here.
    FrameEnable(item, FrameIsEnabled(m_frame));
    FrameShow(FrameGetChild(m_frame, HeaderOf(list)), true);
    m_changed = true;
}

// A removal of an agent not listed changes nothing.
void CPtMinions::Remove(uint32_t agent) {
    const uint32_t list = ListOf(DisplayFlags(agent));
    const uint32_t listFrame = FrameGetChild(m_frame, list);
    if (!listFrame || !CtlFrameListGetItemFrameId(listFrame, agent)) {
        LogMsgA(LOG_DEBUG, "PtMinionRoster: team agent %u is not listed", agent);
        return;
    }
    FrameSendMsg(listFrame, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)agent, nullptr);
    // Tested after the removal, so that the header disappears together with its last entry and
    // Stack gives it no more room.
    if (CtlFrameListIsEmpty(listFrame)) FrameShow(FrameGetChild(m_frame, HeaderOf(list)), false);
    m_changed = true;
}

// A request that is not valid is a deselection, and it counts only when it names the current
// selection. With id 5 selected, a deselection of id 3 is ignored, so an entry losing its
// selection late can't clear a newer one; a deselection of id 5 with the same member type clears
// it. A valid request is stored and reported even when it repeats the current one.
void CPtMinions::Select(const PtSelection& request) {
    const bool current =
        m_selection.valid && m_selection.memberType == request.memberType && m_selection.id == request.id;
    if (!request.valid && !current) return;
    // A deselection stores an empty selection, so the parent receives valid as false and no stale
    // id.
    m_selection = request.valid ? request : PtSelection{};
    FrameNotifyParent(m_frame, PT_ROSTER_NOTIFY_SELECTION, &m_selection, nullptr);
}

void SetMouse(uint32_t frame, bool on) {
    if (on) FrameSetMouseFlags(frame, PT_MINION_MOUSE_ENABLED, 0);
    else FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
}

// The roster and its lists take the mouse or not; every entry follows the roster's state.
void CPtMinions::Enable(bool on) {
    SetMouse(m_frame, on);
    for (uint32_t list : {PT_MINION_LIST_FIRST, PT_MINION_LIST_SECOND}) {
        const uint32_t listFrame = FrameGetChild(m_frame, list);
        if (!listFrame) continue;
        SetMouse(listFrame, on);
        uint32_t item = 0, code = 0;
        // The walk goes on from the code of the item last returned and ends when no item frame
        // comes back.
        CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_FIRST, 0, &item, &code);
        while (item) {
            FrameEnable(item, on);
            CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_AFTER, code, &item, &code);
        }
    }
}

// Top down: the first group's header and list, then the second's; hidden ones take no room.
// Gives the height used.
float CPtMinions::Stack(float w, float h, bool place) const {
    // The offset is the top edge still free and falls from h, as y grows upwards. With h 200, a
    // header of 20 and a list of 60, the header goes to y 200 - 20 + 5 = 185 and the list to 180 -
    // 60 + 5 = 125; the result is 80. The raise shifts the children but is not part of the height
    // returned.
    float offset = h;
    for (uint32_t code :
         {PT_MINION_HEADER_FIRST, PT_MINION_LIST_FIRST, PT_MINION_HEADER_SECOND, PT_MINION_LIST_SECOND}) {
        const uint32_t child = FrameGetChild(m_frame, code);
        if (!child || !FrameIsShown(child)) continue;
        MathVec2 size{};
        const MathVec2 limit = {w, 0.0f};
        FrameGetDesiredSize(&size, child, &limit);
        if (place) {
            const MathVec2 at = {0.0f, offset - size.y + PT_MINION_RAISE}, extent = {w, size.y};
            FrameSetRect(child, &at, &extent);
        }
        offset -= size.y;
    }
    return h - offset;
}

void CPtMinions::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); return;
        case FRAME_MSG_ENABLE: Enable(p1 != nullptr); return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            Stack(sized->clientW, sized->clientH, true);
            return;
        }
        // The whole offered width is taken. Starting from 0 the offset runs negative, so children
        // of 20 and 60 end it at -80 and give a height of 80.
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            *m->result = {m->availW, Stack(m->availW, 0.0f, false)};
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // The list follows its header's open state and keeps its entries while hidden. The
            // layout has to be redone because Stack skips hidden children.
            if ((note->childCode == PT_MINION_HEADER_FIRST || note->childCode == PT_MINION_HEADER_SECOND) &&
                note->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
                FrameShow(FrameGetChild(m_frame, note->childCode == PT_MINION_HEADER_SECOND ? PT_MINION_LIST_SECOND
                                                                                            : PT_MINION_LIST_FIRST),
                          note->p1 != nullptr);
                FrameInvalidateLayout(m_frame);
                m_changed = true;
                return;
            }
            if ((note->childCode == PT_MINION_LIST_FIRST || note->childCode == PT_MINION_LIST_SECOND) &&
                note->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                // The list wraps what its entry sent: p1 of the list's notification is the entry's
                // own notification. Entry notifications other than a selection end here.
                const FrameNotifyMsg* entry = (const FrameNotifyMsg*)note->p1;
                if (entry->notifyId == PT_ENTRY_NOTIFY_SELECT && entry->p1) Select(*(const PtSelection*)entry->p1);
                return;
            }
            break;
        }
        case PT_ROSTER_MSG_SELECTION:
            ASSERT_TEXT(p2, "selection");
            *(PtSelection*)p2 = m_selection;
            return;
        case PT_ROSTER_MSG_CHANGED:
            // The flag is cleared even when the caller passes no place for the answer.
            if (p2) *(uint32_t*)p2 = m_changed;
            m_changed = false;
            return;
        case NOTE_TEAM_AGENT_ADDED: {
            const RowNote* note = (const RowNote*)p1;
            // The notification also arrives for other parties, so the party id is compared first.
            if (note->partyId == m_partyId && note->row) Add(*note);
            return;
        }
        case NOTE_TEAM_AGENT_REMOVED: {
            // Unlike the added notification, the second word here is the agent id itself, not a
            // pointer to a row.
            const uint32_t* words = (const uint32_t*)p1;
            if (words[0] == m_partyId) Remove(words[1]);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtMinionRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtMinions>::Proc(hdr, p1, p2); }
