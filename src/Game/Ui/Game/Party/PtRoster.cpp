/*
 * Shows a party's members and outgoing invitations, or in its incoming form the invitations
 * received, as a column of lists with one selection among them. Messages come in through Msg:
 * Build creates the lists and feeds the rows that already exist through Note, the same path later
 * notices take. An entry asks for selection by a notice through its list, and Select then tells
 * the old entry, the new entry and the parent frame, in that order. Because telling an entry needs
 * its frame, a selection has to be cleared before its entry is removed. Changes are gathered in a
 * flag that the owner polls, and each poll resets it.
 */
#include "Game/Ui/Game/Party/PtRoster.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtMinion.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_ROSTER_LIST_STYLE = 0x300;
constexpr uint32_t PT_ROSTER_STYLE_COMPACT = 0x1000;
constexpr uint32_t PT_ROSTER_HEADER_STYLE = 0x2300;
// These low fifteen bits of the roster's style are handed down to member entries through
// ItemStyle. A roster with 0x1000 and 0x4000 set passes on both; a bit from 0x8000 up stays with
// the roster.
constexpr uint32_t PT_ROSTER_ENTRY_STYLE_MASK = 0x7FFF;
constexpr uint32_t TEXT_HEADER_OTHER_AGENTS = 56559;
constexpr float PT_ROSTER_GAP = 2.0f;
constexpr float PT_ROSTER_TITLE_NARROWER = 8.0f;
constexpr uint32_t PT_ROSTER_STYLE_DIM = 0x4000;  // the title at opacity 0.7
constexpr float PT_ROSTER_DIM_OPACITY = 0.7f;
constexpr uint32_t PT_ROSTER_MOUSE_ENABLED = 17;
// The lists whose mouse flags follow the roster's enabled state.
constexpr uint32_t PT_ROSTER_ENABLED_LISTS[] = {PT_ROSTER_LIST_PLAYERS,    PT_ROSTER_LIST_HENCHMEN,
                                                PT_ROSTER_LIST_INVITES_IN, PT_ROSTER_LIST_OWN_AGENTS,
                                                PT_ROSTER_LIST_OTHER_AGENTS, PT_ROSTER_LIST_INVITES_OUT};
constexpr uint32_t TEXT_HEADER_OWN_AGENTS = 51862;

// The three invitation notices start with the id of the invitation's party, the others with the id
// of the party whose members changed. Note therefore handles the invitations before it compares
// the first word with its own party.
enum : uint32_t {
    NOTE_HENCHMAN_ADDED = 0x1000011B,
    NOTE_HENCHMAN_REMOVED = 0x1000011C,
    NOTE_HENCHMEN_CLEARED = 0x1000011D,
    NOTE_INVITE_IN = 0x10000120,
    NOTE_INVITE_OUT = 0x10000121,
    NOTE_PLAYER_ADDED = 0x10000123,
    NOTE_PLAYER_REMOVED = 0x10000128,
    NOTE_INVITE_ENDED = 0x10000131,
    NOTE_TEAM_AGENT_ADDED = 0x1000013B,
    NOTE_TEAM_AGENT_REMOVED = 0x1000013C,
};
// Subscribed to at the end of Build, and only by a roster that lists members. A new member notice
// needs a place here as well as a case in Note, or it will not arrive after creation.
constexpr uint32_t PT_ROSTER_MEMBER_NOTES[] = {NOTE_HENCHMAN_ADDED,    NOTE_HENCHMAN_REMOVED, NOTE_HENCHMEN_CLEARED,
                                               NOTE_PLAYER_ADDED,      NOTE_PLAYER_REMOVED,   NOTE_TEAM_AGENT_ADDED,
                                               NOTE_TEAM_AGENT_REMOVED};

// The party client's notices: a party id and a row, or a party id and words.
struct RowNote {
    // Must stay the first field: Note reads the first word of a payload as the party id before it
    // knows which shape the payload has.
    uint32_t partyId;
    const void* row;
};

// Rules kept between messages: each m_count equals the number of entries of that member type,
// m_totalCount is their sum, and a valid m_selection names an entry that is in its list. Team
// agents are listed but not counted, and they cannot be selected, since Tell has no case for them.
class CPtRoster {
public:
    CPtRoster(uint32_t frame, void* createParam) : m_frame(frame) {
        ASSERT_TEXT(createParam, "createParam");
        m_partyId = *(const uint32_t*)createParam;
    }
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    bool IncomingOnly() const { return FrameTestStyles(m_frame, PT_ROSTER_STYLE_INCOMING_INVITES_ONLY) != 0; }
    uint32_t List(uint32_t code) const { return FrameGetChild(m_frame, code); }
    uint32_t ItemStyle() const { return FrameTestStyles(m_frame, PT_ROSTER_ENTRY_STYLE_MASK); }

    void Build();
    float Stack(float w, float h, bool place) const;
    void CreateList(uint32_t code);
    void Enable(bool enabled);
    void CreateHeader(uint32_t code, uint32_t list, uint32_t text);
    void Note(uint32_t code, const void* payload);

    void AddCounted(uint32_t memberType, uint32_t listCode, uint32_t id, FrameProc proc, uint32_t style, void* param);
    void RemoveCounted(uint32_t memberType, uint32_t listCode, uint32_t id);
    void ClearCounted(uint32_t memberType, uint32_t listCode);
    void Uncount(uint32_t memberType, uint32_t count);
    void AddTeamAgent(uint32_t agent, void* param);
    void RemoveTeamAgent(uint32_t agent);
    void MoveTeamAgentToOwn(uint32_t agent);

    void Select(const PtSelection& request);
    void ClearSelection();
    bool SelectIncoming();
    void Tell(const PtSelection& selection, uint32_t valid);
    // The valid flag is part of the test because a cleared selection is all zeros and would
    // otherwise match a member whose type and id are both 0.
    bool Names(const PtSelection& selection, uint32_t memberType, uint32_t id) const {
        return selection.valid && selection.memberType == memberType && selection.id == id;
    }

    uint32_t m_frame;
    uint32_t m_partyId = 0;
    // Set when entries, a group's open state or the minion list change; read and reset by
    // PT_ROSTER_MSG_CHANGED.
    bool m_changed = false;
    // For a hero the id carries the owner's player id in its upper 16 bits, because heroes are
    // shown inside their owner's entry. Id 0x00050002 thus leads to the entry of player 5.
    PtSelection m_selection = {};
    uint32_t m_count[MEMBER_TYPES] = {};
    uint32_t m_totalCount = 0;
};

// Top down: the title (a little narrower), the players, henchmen and incoming invitations,
// the two groups of team agents under their headers, the outgoing invitations and the
// minion list, with small gaps after the title and before the minions. Gives the height used.
float CPtRoster::Stack(float w, float h, bool place) const {
    static constexpr uint32_t ORDER[] = {PT_ROSTER_TITLE,        PT_ROSTER_LIST_PLAYERS,    PT_ROSTER_LIST_HENCHMEN,
                                         PT_ROSTER_LIST_INVITES_IN, PT_ROSTER_HEADER_OWN_AGENTS, PT_ROSTER_LIST_OWN_AGENTS,
                                         PT_ROSTER_HEADER_OTHER_AGENTS, PT_ROSTER_LIST_OTHER_AGENTS,
                                         PT_ROSTER_LIST_INVITES_OUT, PT_ROSTER_MINIONS};
    // Counts down from the top edge, so after each subtraction it is the lower edge of the child
    // just handled. Measuring passes a height of 0 and lets it run negative, which makes the
    // result the height used in both cases.
    float offset = h;
    for (uint32_t code : ORDER) {
        const uint32_t child = List(code);
        // A child that is absent or hidden takes no height and brings no gap with it.
        if (!child || !FrameIsShown(child)) continue;
        if (code == PT_ROSTER_MINIONS) offset -= PT_ROSTER_GAP;
        const float width = code == PT_ROSTER_TITLE ? std::max(w - PT_ROSTER_TITLE_NARROWER, 0.0f) : w;
        MathVec2 size{};
        const MathVec2 limit = {width, 0.0f};
        // The height is asked for at the width the child will really get, so measuring and placing
        // agree.
        FrameGetDesiredSize(&size, child, &limit);
        offset -= size.y;
        if (place) {
            const MathVec2 at = {0.0f, offset}, extent = {width, size.y};
            FrameSetRect(child, &at, &extent);
        }
        if (code == PT_ROSTER_TITLE) offset -= PT_ROSTER_GAP;
    }
    // With w 200, h 100, a title 20 high and a player list 60 high, the title is 192 wide at y 80,
    // the gap leaves 78, the list lands at 18 and the result is 82. Measured with h 0, the offset
    // ends at -82 and the result is 82 again.
    return h - offset;
}

// The roster, its lists, their entries and the title follow the enabled state.
void CPtRoster::Enable(bool enabled) {
    // The on and off calls are opposites: one passes the enabled flags with an empty mask, the
    // other no flags with a full mask.
    auto mouse = [enabled](uint32_t frame) {
        if (enabled) FrameSetMouseFlags(frame, PT_ROSTER_MOUSE_ENABLED, 0);
        else FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
    };
    mouse(m_frame);
    for (uint32_t code : PT_ROSTER_ENABLED_LISTS) {
        const uint32_t listFrame = List(code);
        // An incoming roster and a member roster build different lists, and the invitation lists
        // exist only in an outpost, so some codes have no frame.
        if (!listFrame) continue;
        mouse(listFrame);
        uint32_t entry = 0, entryCode = 0;
        CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_FIRST, 0, &entry, &entryCode);
        while (entry) {
            FrameEnable(entry, enabled);
            const uint32_t after = entryCode;
            // Zeroed before the next lookup, so that the loop ends when the list has no further
            // item to give.
            entry = 0;
            CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_AFTER, after, &entry, &entryCode);
        }
    }
    if (const uint32_t title = FrameGetChild(m_frame, PT_ROSTER_TITLE)) FrameEnable(title, enabled);
}

void CPtRoster::CreateList(uint32_t code) {
    FrameCreate(m_frame, PT_ROSTER_LIST_STYLE, code, CtlFrameListProc, nullptr, nullptr);
}

// Creates a group's list together with its header. The header starts open but hidden, and it
// appears when the first agent is added to its list.
void CPtRoster::CreateHeader(uint32_t code, uint32_t list, uint32_t text) {
    // The list comes before the header, so that an open notice from the header, which Msg answers
    // by showing or hiding the list, finds it.
    CreateList(list);
    const char16_t* codedHeaderText = TextCode(text);
    ASSERT(codedHeaderText);
    const uint32_t header =
        FrameCreate(m_frame, PT_ROSTER_HEADER_STYLE, code, UiCtlGroupHeaderProc, (void*)codedHeaderText, nullptr);
    FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)1, nullptr);
    FrameShow(header, false);
    FrameShow(List(list), true);
}

// Order matters here: lists first, since AddCounted and AddTeamAgent assert that theirs exists,
// then the rows already known, then the subscriptions. Existing rows are dressed up as notices and
// sent through Note, so an entry is made the same way whether it was there at the start or came
// later.
void CPtRoster::Build() {
    const bool incoming = IncomingOnly();
    // The party's title is the server's text: a static text shows it, never read as markup.
    if (FrameTestStyles(m_frame, PT_ROSTER_STYLE_TITLE)) {
        const uint32_t title = FrameCreate(m_frame, 0, PT_ROSTER_TITLE, CtlTextProc, nullptr, nullptr);
        CtlTextSetCodedText(title, PtGetPartyTitle(m_partyId));
        if (FrameTestStyles(m_frame, PT_ROSTER_STYLE_DIM)) FrameSetOpacity(title, PT_ROSTER_DIM_OPACITY);
    }
    if (!incoming) {
        CreateList(PT_ROSTER_LIST_PLAYERS);
        CreateList(PT_ROSTER_LIST_HENCHMEN);
        CreateHeader(PT_ROSTER_HEADER_OWN_AGENTS, PT_ROSTER_LIST_OWN_AGENTS, TEXT_HEADER_OWN_AGENTS);
        CreateHeader(PT_ROSTER_HEADER_OTHER_AGENTS, PT_ROSTER_LIST_OTHER_AGENTS, TEXT_HEADER_OTHER_AGENTS);
    }
    // Invitations are listed only in an outpost. On another map neither invitation list exists and
    // no invitation notice is subscribed to.
    if (MissionCliGetMap() == MISSION_MAP_OUTPOST) {
        Array<uint32_t> parties;
        if (incoming) {
            CreateList(PT_ROSTER_LIST_INVITES_IN);
            PartyCliEnumIncoming(&parties);
            // A bare party id is payload enough here, because the invitation cases of Note read
            // only the first word when adding.
            for (uint32_t i = 0; i < parties.Count(); ++i) Note(NOTE_INVITE_IN, &parties[i]);
            FrameSubscribeMsg(m_frame, NOTE_INVITE_IN);
        } else {
            CreateList(PT_ROSTER_LIST_INVITES_OUT);
            PartyCliEnumOutgoing(&parties);
            for (uint32_t i = 0; i < parties.Count(); ++i) Note(NOTE_INVITE_OUT, &parties[i]);
            FrameSubscribeMsg(m_frame, NOTE_INVITE_OUT);
        }
        FrameSubscribeMsg(m_frame, NOTE_INVITE_ENDED);
    }
    // An incoming roster has no member lists, so it must leave before the member rows and their
    // subscriptions.
    if (incoming) return;
    for (uint32_t i = 0, n = PartyCliGetPlayerCount(m_partyId); i < n; ++i) {
        RowNote note = {m_partyId, PartyCliGetPlayer(m_partyId, i)};
        ASSERT_TEXT(note.row, "addMsg.member");
        Note(NOTE_PLAYER_ADDED, &note);
    }
    for (uint32_t i = 0, n = PartyCliGetHenchmanCount(m_partyId); i < n; ++i) {
        RowNote note = {m_partyId, PartyCliGetHenchman(m_partyId, i)};
        ASSERT_TEXT(note.row, "addMsg.henchman");
        Note(NOTE_HENCHMAN_ADDED, &note);
    }
    for (uint32_t i = 0, n = PartyCliGetTeamAgentCount(m_partyId); i < n; ++i) {
        RowNote note = {m_partyId, PartyCliGetTeamAgent(m_partyId, i)};
        ASSERT_TEXT(note.row, "addMsg.teamAgent");
        Note(NOTE_TEAM_AGENT_ADDED, &note);
    }
    for (uint32_t code : PT_ROSTER_MEMBER_NOTES) FrameSubscribeMsg(m_frame, code);
}

// A repeated add (the server may announce a member again) leaves the one entry and its count
// as they are: the entry follows its row by itself.
void CPtRoster::AddCounted(uint32_t memberType, uint32_t listCode, uint32_t id, FrameProc proc, uint32_t style,
                           void* param) {
    const uint32_t listFrame = List(listCode);
    ASSERT(listFrame);
    // The id is the item's key within its list, so one lookup tells whether the member is there.
    if (CtlFrameListGetItemFrameId(listFrame, id)) {
        LogMsgA(LOG_DEBUG, "PtRoster: member type %u id %u listed already", memberType, id);
        return;
    }
    const uint32_t item = CtlFrameListAddItem(listFrame, style, id, proc, param);
    // Enable reaches only the entries present at the time, so a new one takes over the roster's
    // state here.
    FrameEnable(item, FrameIsEnabled(m_frame));
    ++m_count[memberType];
    // The parent hears only of the step from 0 to 1. Further additions are silent until Uncount
    // brings the total back to 0.
    if (m_totalCount++ == 0) FrameNotifyParent(m_frame, PT_ROSTER_NOTIFY_NONEMPTY, (void*)(uintptr_t)1, nullptr);
    m_changed = true;
}

// Takes entries out of both counts after they have left their list. The counts are unsigned, so
// the checks come first: subtracting too much would wrap round to a huge number. With three
// henchmen and two players, clearing the henchmen takes the total from 5 to 2 and sends no notice;
// only reaching 0 does.
void CPtRoster::Uncount(uint32_t memberType, uint32_t count) {
    ASSERT(memberType < arrsize(m_count));
    ASSERT(m_count[memberType] >= count);
    ASSERT(m_totalCount >= count);
    m_count[memberType] -= count;
    m_totalCount -= count;
    // Clearing a list that was empty already passes a count of 0, and this test keeps that from
    // announcing an empty roster again.
    if (count && !m_totalCount) FrameNotifyParent(m_frame, PT_ROSTER_NOTIFY_NONEMPTY, (void*)(uintptr_t)0, nullptr);
    m_changed = true;
}

// A removal of an entry the roster does not show (announced twice, or never added) changes
// nothing: the counts stay those of the entries that exist.
void CPtRoster::RemoveCounted(uint32_t memberType, uint32_t listCode, uint32_t id) {
    const uint32_t listFrame = List(listCode);
    // A roster without this list comes here too, for example a member roster told that an incoming
    // invitation has ended.
    if (!listFrame || !CtlFrameListGetItemFrameId(listFrame, id)) {
        LogMsgA(LOG_DEBUG, "PtRoster: member type %u id %u is not listed", memberType, id);
        return;
    }
    // Clearing comes before the removal: Tell asserts that the entry still exists, and
    // SelectIncoming finds the neighbour from the entry's place in the list. A selected hero
    // counts as well when its owner leaves: with hero id 0x00050002, removing player 5 clears the
    // selection, since 0x00050002 >> 16 is 5.
    if (Names(m_selection, memberType, id) ||
        (memberType == MEMBER_TYPE_PLAYER && m_selection.valid && m_selection.memberType == MEMBER_TYPE_HERO &&
         m_selection.id >> 16 == id))
        ClearSelection();
    FrameSendMsg(listFrame, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)id, nullptr);
    Uncount(memberType, 1);
}

void CPtRoster::ClearCounted(uint32_t memberType, uint32_t listCode) {
    const uint32_t listFrame = List(listCode);
    if (!listFrame) return;
    // As in RemoveCounted, the selected entry has to be told while it is still there.
    if (m_selection.valid && m_selection.memberType == memberType) ClearSelection();
    FrameSendMsg(listFrame, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    Uncount(memberType, m_count[memberType]);
}

// Minions and allies with display flag 0x100 or 0x4000 belong to the minion roster; a compact
// roster lists only agents whose flags have 0x400.
void CPtRoster::AddTeamAgent(uint32_t agent, void* param) {
    // An agent without display data counts as having no flags, so a compact roster leaves it out.
    const uint32_t* display = CharCliGetAgentDisplay(agent);
    const uint32_t flags = display ? display[CHAR_NPC_FLAG_WORD] : 0;
    if (FrameTestStyles(m_frame, PT_ROSTER_STYLE_COMPACT) && !(flags & 0x400)) return;
    CharCliPetInfo info;
    const bool own = CharCliFindAgentInfo(agent, &info);
    // 0x4100 joins the two flags 0x100 and 0x4000. With flags 0x500 an agent passes the compact
    // test because of 0x400, but is dropped here because of 0x100 unless it is an own agent, which
    // is listed whatever these two flags say.
    if (!own && (flags & 0x4100)) return;
    const uint32_t listCode = own ? PT_ROSTER_LIST_OWN_AGENTS : PT_ROSTER_LIST_OTHER_AGENTS;
    const uint32_t listFrame = List(listCode);
    ASSERT(listFrame);
    // Both lists are searched, not only the one chosen now, so an agent does not appear twice if
    // its ownership became known between two notices.
    if (CtlFrameListGetItemFrameId(List(PT_ROSTER_LIST_OWN_AGENTS), agent) ||
        CtlFrameListGetItemFrameId(List(PT_ROSTER_LIST_OTHER_AGENTS), agent)) {
        LogMsgA(LOG_DEBUG, "PtRoster: team agent %u listed already", agent);
        return;
    }
    CtlFrameListAddItem(listFrame, ItemStyle(), agent, PtTeamAgentProc, param);
    FrameShow(FrameGetChild(m_frame, listCode == PT_ROSTER_LIST_OWN_AGENTS ? PT_ROSTER_HEADER_OWN_AGENTS
                                                                           : PT_ROSTER_HEADER_OTHER_AGENTS),
              true);
    m_changed = true;
}

void CPtRoster::RemoveTeamAgent(uint32_t agent) {
    // The notice does not say which group holds the agent, so both are tried. The first hit ends
    // the search, as an agent is in one list at most.
    for (uint32_t listCode : {PT_ROSTER_LIST_OTHER_AGENTS, PT_ROSTER_LIST_OWN_AGENTS}) {
        const uint32_t listFrame = List(listCode);
        if (!CtlFrameListGetItemFrameId(listFrame, agent)) continue;
        FrameSendMsg(listFrame, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)agent, nullptr);
        // A group's header is shown only while its list has entries, so the last removal hides it.
        if (CtlFrameListIsEmpty(listFrame))
            FrameShow(FrameGetChild(m_frame, listCode == PT_ROSTER_LIST_OWN_AGENTS ? PT_ROSTER_HEADER_OWN_AGENTS
                                                                                   : PT_ROSTER_HEADER_OTHER_AGENTS),
                      false);
        m_changed = true;
        return;
    }
    LogMsgA(LOG_DEBUG, "PtRoster: team agent %u is not listed", agent);
}

// The owner of a team agent became known after the agent was listed among the others.
void CPtRoster::MoveTeamAgentToOwn(uint32_t agent) {
    // Acts only if the agent is among the others and not yet among the own agents; a repeated
    // notice therefore changes nothing.
    if (!CtlFrameListGetItemFrameId(List(PT_ROSTER_LIST_OTHER_AGENTS), agent)) return;
    if (CtlFrameListGetItemFrameId(List(PT_ROSTER_LIST_OWN_AGENTS), agent)) return;
    // Removing first keeps the agent out of two lists at once, and it also hides the other group's
    // header if this was its last agent.
    RemoveTeamAgent(agent);
    // The row a team agent's entry gets starts with the agent id, which is also how Note reads it,
    // so the address of the id can stand in for a row.
    RowNote note = {m_partyId, &agent};
    CtlFrameListAddItem(List(PT_ROSTER_LIST_OWN_AGENTS), ItemStyle(), agent, PtTeamAgentProc, &note);
    FrameShow(FrameGetChild(m_frame, PT_ROSTER_HEADER_OWN_AGENTS), true);
    m_changed = true;
}

// Turns one notice into a change of the lists. Payloads come in two shapes, read as words or as a
// RowNote, and the code decides which view is valid. Additions carry a row, removals the member's
// id in the second word. Codes without a case are ignored.
void CPtRoster::Note(uint32_t code, const void* payload) {
    const uint32_t* words = (const uint32_t*)payload;
    const RowNote* rowNote = (const RowNote*)payload;
    switch (code) {
        case NOTE_INVITE_IN:
            if (!IncomingOnly()) return;
            AddCounted(MEMBER_TYPE_INVITE_IN, PT_ROSTER_LIST_INVITES_IN, words[0], PtPartyEntryProc,
                       PT_ROSTER_STYLE_INCOMING_INVITES_ONLY, (void*)words);
            // The first incoming invitation is selected at once. If a single invitation is
            // announced again while selected, SelectIncoming finds no neighbour and leaves things
            // as they are.
            if (m_count[MEMBER_TYPE_INVITE_IN] == 1) SelectIncoming();
            return;
        case NOTE_INVITE_OUT:
            if (IncomingOnly()) return;
            AddCounted(MEMBER_TYPE_INVITE_OUT, PT_ROSTER_LIST_INVITES_OUT, words[0], PtPartyEntryProc, 0, (void*)words);
            return;
        case NOTE_INVITE_ENDED:
            // Second words 0 and 2 end an incoming invitation, 1 and 3 an outgoing one; other
            // values are ignored.
            if (words[1] == 0 || words[1] == 2)
                RemoveCounted(MEMBER_TYPE_INVITE_IN, PT_ROSTER_LIST_INVITES_IN, words[0]);
            else if (words[1] == 1 || words[1] == 3)
                RemoveCounted(MEMBER_TYPE_INVITE_OUT, PT_ROSTER_LIST_INVITES_OUT, words[0]);
            return;
        default: break;
    }
    // From here on a notice concerns a party's members, so notices about another party stop here.
    if (words[0] != m_partyId) return;
    switch (code) {
        case NOTE_PLAYER_ADDED: {
            ASSERT_TEXT(rowNote->row, "msg.member");
            const uint32_t player = ((const PartyCliPlayer*)rowNote->row)->playerId;
            AddCounted(MEMBER_TYPE_PLAYER, PT_ROSTER_LIST_PLAYERS, player, PtPlayerProc, ItemStyle(), (void*)payload);
            return;
        }
        case NOTE_PLAYER_REMOVED: RemoveCounted(MEMBER_TYPE_PLAYER, PT_ROSTER_LIST_PLAYERS, words[1]); return;
        case NOTE_HENCHMAN_ADDED: {
            ASSERT_TEXT(rowNote->row, "msg.henchman");
            const uint32_t agent = ((const PartyCliHenchman*)rowNote->row)->agentId;
            AddCounted(MEMBER_TYPE_HENCHMAN, PT_ROSTER_LIST_HENCHMEN, agent, PtHenchmanProc, ItemStyle(),
                       (void*)payload);
            return;
        }
        case NOTE_HENCHMAN_REMOVED: RemoveCounted(MEMBER_TYPE_HENCHMAN, PT_ROSTER_LIST_HENCHMEN, words[1]); return;
        case NOTE_HENCHMEN_CLEARED: ClearCounted(MEMBER_TYPE_HENCHMAN, PT_ROSTER_LIST_HENCHMEN); return;
        case NOTE_TEAM_AGENT_ADDED:
            ASSERT_TEXT(rowNote->row, "msg.teamAgent");
            AddTeamAgent(*(const uint32_t*)rowNote->row, (void*)payload);
            return;
        case NOTE_TEAM_AGENT_REMOVED: RemoveTeamAgent(words[1]); return;
        default: return;
    }
}

// Tells the entry behind a selection whether it is now selected. The member type picks the list
// and the id picks the entry, except that a hero is reached through its owner in the player list.
// The entry must exist, and a member type that cannot be selected is fatal.
void CPtRoster::Tell(const PtSelection& selection, uint32_t valid) {
    uint32_t listCode = 0, code = selection.id;
    switch (selection.memberType) {
        case MEMBER_TYPE_HENCHMAN: listCode = PT_ROSTER_LIST_HENCHMEN; break;
        case MEMBER_TYPE_HERO: listCode = PT_ROSTER_LIST_PLAYERS, code = selection.id >> 16; break;
        case MEMBER_TYPE_INVITE_IN: listCode = PT_ROSTER_LIST_INVITES_IN; break;
        case MEMBER_TYPE_INVITE_OUT: listCode = PT_ROSTER_LIST_INVITES_OUT; break;
        case MEMBER_TYPE_PLAYER: listCode = PT_ROSTER_LIST_PLAYERS; break;
        default: FATAL_SWITCH(selection.memberType);
    }
    const uint32_t listFrame = List(listCode);
    ASSERT(listFrame);
    const uint32_t childFrame = CtlFrameListGetItemFrameId(listFrame, code);
    ASSERT(childFrame);
    // The full id goes along in the copy, so a player's entry can tell which of its heroes is
    // meant.
    PtSelection told = selection;
    told.valid = valid;
    FrameSendMsg(childFrame, PT_ENTRY_MSG_SELECTED, &told, nullptr);
}

// Makes the request the one selection. A request with valid 0 is a deselection and counts only if
// it names the present selection, so a late one from another entry cannot clear it.
void CPtRoster::Select(const PtSelection& request) {
    if (!request.valid && !Names(m_selection, request.memberType, request.id)) return;
    // The old entry is told before m_selection is overwritten, as its type and id are known only
    // from there.
    if (m_selection.valid) Tell(m_selection, 0);
    m_selection = request.valid ? request : PtSelection{};
    if (m_selection.valid) Tell(m_selection, 1);
    FrameNotifyParent(m_frame, PT_ROSTER_NOTIFY_SELECTION, &m_selection, nullptr);
}

void CPtRoster::ClearSelection() {
    // An incoming invitation hands the selection on to a neighbour if it has one. Select has then
    // already told both entries and the parent, so nothing is left to do here.
    if (m_selection.valid && m_selection.memberType == MEMBER_TYPE_INVITE_IN && SelectIncoming()) return;
    if (m_selection.valid) Tell(m_selection, 0);
    m_selection = {};
    FrameNotifyParent(m_frame, PT_ROSTER_NOTIFY_SELECTION, &m_selection, nullptr);
}

// Moves to the incoming invitation after the selected one, else the one before it; without a
// selection, to the first.
bool CPtRoster::SelectIncoming() {
    // Only an incoming roster may come here, as the list looked up below is built for no other.
    ASSERT(FrameTestStyles(m_frame, PT_ROSTER_STYLE_INCOMING_INVITES_ONLY));
    const uint32_t listFrame = List(PT_ROSTER_LIST_INVITES_IN);
    uint32_t frame = 0, code = 0;
    if (m_selection.valid && m_selection.memberType == MEMBER_TYPE_INVITE_IN) {
        CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_AFTER, m_selection.id, &frame, &code);
        if (!frame) CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_BEFORE, m_selection.id, &frame, &code);
    } else {
        CtlFrameListGetItem(listFrame, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    }
    // No neighbour, or an empty list, leaves the selection untouched; ClearSelection then empties
    // it.
    if (!frame) return false;
    // Select still has to tell the old entry, so this runs while that entry is in the list. With
    // invitations 4, 7 and 9 and 7 selected, removing 7 moves to 9; removing 9 next finds nothing
    // after it and goes back to 4.
    Select({MEMBER_TYPE_INVITE_IN, 1, code});
    return true;
}

void CPtRoster::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); return;
        case FRAME_MSG_ENABLE: Enable(p1 != nullptr); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // Placing uses the same walk as measuring, so the height reported below fits the
            // layout made here.
            Stack(sized->clientW, sized->clientH, true);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            *m->result = {m->availW, Stack(m->availW, 0.0f, false)};
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            // Headers are tested before the range test on list codes, so a header's notice cannot
            // be taken for a list's.
            if (note->childCode == PT_ROSTER_HEADER_OWN_AGENTS || note->childCode == PT_ROSTER_HEADER_OTHER_AGENTS) {
                if (note->notifyId != UI_CTL_GROUP_HEADER_NOTIFY_OPEN) break;
                FrameShow(List(note->childCode == PT_ROSTER_HEADER_OWN_AGENTS ? PT_ROSTER_LIST_OWN_AGENTS
                                                                              : PT_ROSTER_LIST_OTHER_AGENTS),
                          note->p1 != nullptr);
                m_changed = true;
                return;
            }
            if (note->childCode <= PT_ROSTER_LIST_INVITES_OUT && note->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                // A list wraps its entry's notice in its own: the outer one names the list, the
                // inner one says what the entry wants.
                const FrameNotifyMsg* entry = (const FrameNotifyMsg*)note->p1;
                if (entry->notifyId == PT_ENTRY_NOTIFY_OWNER_KNOWN && note->childCode == PT_ROSTER_LIST_OTHER_AGENTS)
                    MoveTeamAgentToOwn((uint32_t)(uintptr_t)entry->p1);
                else if (entry->notifyId == PT_ENTRY_NOTIFY_SELECT && entry->p1) Select(*(const PtSelection*)entry->p1);
                return;
            }
            if (note->childCode == PT_ROSTER_MINIONS &&
                (note->notifyId == PT_ROSTER_NOTIFY_NONEMPTY || note->notifyId == PT_ROSTER_NOTIFY_SELECTION)) {
                // The minion list's notices pass on unchanged, so the parent hears of them as if
                // they were the roster's own.
                FrameNotifyParent(m_frame, note->notifyId, note->p1, note->p2);
                return;
            }
            break;
        }
        case PT_ROSTER_MSG_SHOW_MINIONS: {
            // The minion list belongs to the game map and to the roster with party id 0; other
            // rosters ignore the request.
            if (MissionCliGetMap() != MISSION_MAP_GAME || m_partyId != 0) return;
            const uint32_t minions = FrameGetChild(m_frame, PT_ROSTER_MINIONS);
            // Created or destroyed only when the wish differs from what is there, so a repeated
            // request makes no second list.
            if (p1 && !minions) {
                uint32_t partyId = m_partyId;
                FrameCreate(m_frame, PT_ROSTER_LIST_STYLE, PT_ROSTER_MINIONS, PtMinionRosterProc, &partyId, nullptr);
            } else if (!p1 && minions) {
                FrameDestroy(minions);
            }
            m_changed = true;
            return;
        }
        case PT_ROSTER_MSG_PARTY_ID:
            if (p2) *(uint32_t*)p2 = m_partyId;
            return;
        case PT_ROSTER_MSG_SELECTION: {
            ASSERT(p2);
            PtSelection* selection = (PtSelection*)p2;
            *selection = m_selection;
            if (uint32_t minions = FrameGetChild(m_frame, PT_ROSTER_MINIONS)) {
                PtSelection theirs = {};
                FrameSendMsg(minions, PT_ROSTER_MSG_SELECTION, nullptr, &theirs);
                // A valid selection in the minion list takes precedence over the roster's own.
                if (theirs.valid) *selection = theirs;
            }
            return;
        }
        case PT_ROSTER_MSG_CHANGED: {
            uint32_t changed = m_changed;
            // Reading resets the flag, so one change is reported to one poll only. A poll without
            // a place for the answer still resets it.
            m_changed = false;
            if (uint32_t minions = FrameGetChild(m_frame, PT_ROSTER_MINIONS)) {
                uint32_t theirs = 0;
                FrameSendMsg(minions, PT_ROSTER_MSG_CHANGED, nullptr, &theirs);
                changed |= theirs;
            }
            if (p2) *(uint32_t*)p2 = changed;
            return;
        }
        default:
            // Codes from 0x10000000 up that have no case above are treated as notices for Note and
            // do not reach FrameDefProc, even when Note ignores them.
            if (hdr->msgId >= 0x10000000) {
                Note(hdr->msgId, p1);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtRoster>::Proc(hdr, p1, p2); }
