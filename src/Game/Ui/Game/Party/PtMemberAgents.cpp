// The roster's agent entries: a hero inside its owner's player entry, a henchman and a team
// agent. Each shows its agent with the agent name control and turns a click on it into a
// selection request to the roster. The local player's heroes and its pets carry a commander
// button numbered heroes first (slot + 1), then pets in the order of the character client's
// owner records. A hero entry keeps its slot as its user data.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtAgentCommanderBtn.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtMemberInternal.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

using namespace IPtMember;

namespace {

constexpr uint32_t PT_HERO_MSG_SLOT = 87;
constexpr uint32_t PT_HERO_NAME_OUTPOST_CLEARED = 0x40000;  // a hero in an outpost is never shown as gone
constexpr float PT_HERO_COMMANDER_ROOM = 20.0f;             // where the commander button stands
constexpr float PT_HERO_NAME_GAP = 2.0f;
constexpr uint32_t CHILD_COMMANDER = 1;
constexpr uint32_t COMMANDER_STYLE = 0;

// The game view's commander windows: asked whether one is open (agent id, out word), told to
// open or close one (agent id), and telling that one opened or closed (agent id).
enum : uint32_t {
    NOTE_AGENT_INFO = 0x10000049,
    NOTE_TEAM_AGENT_ADDED = 0x1000013B,  // {party, pointer to the agent id}
    NOTE_HERO_COMMANDER_CLOSED = 0x10000186,
    NOTE_HERO_COMMANDER_QUERY = 0x10000187,
    NOTE_HERO_COMMANDER_OPENED = 0x10000188,
    NOTE_HERO_COMMANDER_SHOW = 0x1000019D,
    NOTE_HERO_COMMANDER_CLOSE = 0x1000019C,
    NOTE_PET_INDEX = 0x100001AA,
    NOTE_PET_COMMANDER_CLOSE = 0x100001B0,
    NOTE_PET_COMMANDER_CLOSED = 0x100001B1,
    NOTE_PET_COMMANDER_QUERY = 0x100001B2,
    NOTE_PET_COMMANDER_SHOW = 0x100001B3,
    NOTE_PET_COMMANDER_OPENED = 0x100001B4,
};

struct RowNote {
    uint32_t partyId;
    const void* row;
};

// The record that announced the entry's member: the create parameter points at it.
const RowNote* CreateNote(const void* p1) {
    const RowNote* note = p1 ? *(const RowNote* const*)p1 : nullptr;
    ASSERT_TEXT(note, "msg.createParam");
    return note;
}

void AskSelect(uint32_t entry, uint32_t memberType, const void* wanted, uint32_t id) {
    const PtSelection ask = {memberType, wanted ? 1u : 0u, id};
    FrameNotifyParent(entry, PT_ENTRY_NOTIFY_SELECT, (void*)&ask, nullptr);
}

bool NameClicked(const void* p1) {
    const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
    return note->childCode == CHILD_NAME && note->notifyId == NAME_NOTIFY_CLICK;
}

void ShowSelected(uint32_t entry, uint32_t valid) {
    FrameSendMsg(FrameGetChild(entry, CHILD_NAME), NAME_MSG_SELECTED, (void*)(uintptr_t)valid, nullptr);
}

uint32_t Commander(uint32_t entry) { return FrameGetChild(entry, CHILD_COMMANDER); }

// Checked without a notification: the window it stands for is open already.
void SetCommanderChecked(uint32_t button, bool checked) {
    FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)(checked ? 1 : 0), nullptr);
}

bool CommanderWindowOpen(uint32_t askCode, uint32_t agent) {
    uint32_t open = 0;
    FrameBroadcastMsg(askCode, (void*)(uintptr_t)agent, &open);
    return open != 0;
}

// The commander button's CHECKED and UNCHECKED become the open and close requests.
bool CommanderToggled(const void* p1, uint32_t openCode, uint32_t closeCode, uint32_t agent) {
    const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
    if (note->childCode != CHILD_COMMANDER) return false;
    if (note->notifyId == CTL_BTN_NOTIFY_CHECKED) FrameBroadcastMsg(openCode, (void*)(uintptr_t)agent, nullptr);
    else if (note->notifyId == CTL_BTN_NOTIFY_UNCHECKED) FrameBroadcastMsg(closeCode, (void*)(uintptr_t)agent, nullptr);
    else return false;
    return true;
}

// Without its commander button a hero keeps the button's room, so heroes line up.
constexpr Step HERO_STEPS[] = {{0, 0, 0, PT_HERO_COMMANDER_ROOM + PT_HERO_NAME_GAP}, {CHILD_NAME, 0x60, 0x22, 0}};
constexpr Step HERO_COMMANDER_STEPS[] = {
    {CHILD_COMMANDER, 0x86, 0x86, 0}, {0, 0, 0, PT_HERO_NAME_GAP}, {CHILD_NAME, 0x60, 0x22, 0}};
constexpr Step AGENT_STEPS[] = {{CHILD_NAME, 0x60, 0x30, 0}};
constexpr Step PET_STEPS[] = {{CHILD_COMMANDER, 0x94, 0x94, 0}, {CHILD_NAME, 0x60, 0x30, 0}};

// Hero: {agent id, owner} from its row; the user data holds its slot.
struct HeroData {
    uint32_t agentId;
    uint32_t ownerPlayerId;
};

void HeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    HeroData* data = hdr->param ? (HeroData*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const PartyCliHero* hero = p1 ? *(const PartyCliHero* const*)p1 : nullptr;
            ASSERT_TEXT(hero, "uiMsg.hero");
            *hdr->param = (uintptr_t) new HeroData{hero->agentId, hero->ownerPlayerId};
            uint32_t style = PtGetAgentNameStyle(frame) | CHILD_STYLE;
            if (MissionCliGetMap() == MISSION_MAP_OUTPOST) style &= ~PT_HERO_NAME_OUTPOST_CLEARED;
            FrameEnable(CreateName(frame, style, hero->agentId), FrameIsEnabled(frame));
            if (hero->ownerPlayerId == MissionCliGetPlayerId()) {
                const uint32_t button =
                    FrameCreate(frame, COMMANDER_STYLE, CHILD_COMMANDER, PtAgentCommanderBtnProc, nullptr, nullptr);
                SetCommanderChecked(button, CommanderWindowOpen(NOTE_HERO_COMMANDER_QUERY, hero->agentId));
            }
            FrameSubscribeMsg(frame, NOTE_HERO_COMMANDER_CLOSED);
            FrameSubscribeMsg(frame, NOTE_HERO_COMMANDER_OPENED);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete data;
            *hdr->param = 0;
            return;
        case PT_HERO_MSG_SLOT:
            FrameSetUserData(frame, (uintptr_t)p1);
            if (const uint32_t button = Commander(frame))
                FrameSendMsg(button, PT_COMMANDER_BTN_MSG_SET_NUMBER, (void*)((uintptr_t)p1 + 1), nullptr);
            return;
        case NOTE_HERO_COMMANDER_CLOSED:
        case NOTE_HERO_COMMANDER_OPENED: {
            if ((uint32_t)(uintptr_t)p1 != data->agentId) return;
            const uint32_t button = Commander(frame);
            // Only the own heroes have the button; the server may name another owner's hero
            // with the agent id of an own one.
            if (!button) {
                LogMsgA(LOG_ERROR, "PtHero: commander of agent %u %s, but the entry (owner %u) has no button",
                        data->agentId, hdr->msgId == NOTE_HERO_COMMANDER_OPENED ? "opened" : "closed",
                        data->ownerPlayerId);
                return;
            }
            SetCommanderChecked(button, hdr->msgId == NOTE_HERO_COMMANDER_OPENED);
            return;
        }
        case PT_ENTRY_MSG_SELECTED: {
            const PtSelection* selection = (const PtSelection*)p1;
            if (selection->memberType == MEMBER_TYPE_HERO &&
                selection->id == PtMakeHeroKey(data->ownerPlayerId, data->agentId))
                ShowSelected(frame, selection->valid);
            return;
        }
        case FRAME_MSG_NOTIFY:
            if (NameClicked(p1)) {
                AskSelect(frame, MEMBER_TYPE_HERO, ((const FrameNotifyMsg*)p1)->p1,
                          PtMakeHeroKey(data->ownerPlayerId, data->agentId));
                return;
            }
            if (CommanderToggled(p1, NOTE_HERO_COMMANDER_SHOW, NOTE_HERO_COMMANDER_CLOSE, data->agentId)) return;
            break;
        default: {
            // Class messages carry no frame: only the layout asks for the button.
            const bool layout = hdr->msgId == FRAME_MSG_SIZED || hdr->msgId == FRAME_MSG_MEASURE;
            if (layout && Commander(frame) ? EntryFrameMsg(hdr, p1, HERO_COMMANDER_STEPS, arrsize(HERO_COMMANDER_STEPS))
                                           : EntryFrameMsg(hdr, p1, HERO_STEPS, arrsize(HERO_STEPS)))
                return;
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// Henchman: its agent id is the user data.
void HenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const RowNote* note = CreateNote(p1);
            ASSERT_TEXT(note->row, "uiMsg.henchman");
            const uint32_t agent = ((const PartyCliHenchman*)note->row)->agentId;
            FrameSetUserData(frame, agent);
            FrameEnable(CreateName(frame, PtGetAgentNameStyle(frame) | CHILD_STYLE, agent), FrameIsEnabled(frame));
            return;
        }
        case PT_ENTRY_MSG_SELECTED: {
            const PtSelection* selection = (const PtSelection*)p1;
            if (selection->memberType == MEMBER_TYPE_HENCHMAN && selection->id == FrameGetUserData(frame))
                ShowSelected(frame, selection->valid);
            return;
        }
        case FRAME_MSG_NOTIFY:
            if (NameClicked(p1)) {
                AskSelect(frame, MEMBER_TYPE_HENCHMAN, ((const FrameNotifyMsg*)p1)->p1,
                          (uint32_t)FrameGetUserData(frame));
                return;
            }
            break;
        default:
            if (EntryFrameMsg(hdr, p1, AGENT_STEPS, arrsize(AGENT_STEPS))) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Team agent: {agent id, commander index}. A team agent whose owner record arrives gets its
// commander button and number, and tells the roster, which lists it among its own.
struct TeamData {
    uint32_t agentId;
    uint32_t commanderIndex;  // 0 until the owner record is known
};

// Pets count on after the heroes: the agent's place among the owner records, from 1.
uint32_t PetNumber(uint32_t agent) {
    uint32_t cursor = 0, position = 0;
    for (uint32_t listed = CharCliAgentInfoEnum(&cursor); listed; listed = CharCliAgentInfoEnum(&cursor)) {
        ++position;
        if (listed == agent) return position + CharCliHeroCount();
    }
    ASSERT_TEXT(false, "agentId");
    return 0;
}

void RefreshTeamAgent(uint32_t frame, TeamData& data, bool notice) {
    CharCliPetInfo info;
    const bool owned = CharCliFindAgentInfo(data.agentId, &info);
    const uint32_t button = Commander(frame);
    if (owned != FrameIsShown(button)) {
        FrameShow(button, owned);
        FrameInvalidateLayout(frame);
    }
    if (!owned) return;
    data.commanderIndex = PetNumber(data.agentId);
    FrameSendMsg(button, PT_COMMANDER_BTN_MSG_SET_NUMBER, (void*)(uintptr_t)data.commanderIndex, nullptr);
    SetCommanderChecked(button, CommanderWindowOpen(NOTE_PET_COMMANDER_QUERY, data.agentId));
    for (uint32_t code : {NOTE_PET_COMMANDER_CLOSED, NOTE_PET_COMMANDER_OPENED, NOTE_PET_INDEX})
        FrameSubscribeMsg(frame, code);
    if (notice) FrameNotifyParent(frame, PT_ENTRY_NOTIFY_OWNER_KNOWN, (void*)(uintptr_t)data.agentId, nullptr);
}

void TeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    TeamData* data = hdr->param ? (TeamData*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const RowNote* note = CreateNote(p1);
            ASSERT_TEXT(note->row, "uiMsg.teamAgent");
            const uint32_t agent = *(const uint32_t*)note->row;
            data = new TeamData{agent, 0};
            *hdr->param = (uintptr_t)data;
            FrameSetUserData(frame, agent);
            FrameEnable(CreateName(frame, PtGetAgentNameStyle(frame) | CHILD_STYLE, agent), FrameIsEnabled(frame));
            const uint32_t button =
                FrameCreate(frame, COMMANDER_STYLE, CHILD_COMMANDER, PtAgentCommanderBtnProc, nullptr, nullptr);
            FrameShow(button, false);
            FrameSubscribeMsg(frame, NOTE_AGENT_INFO);
            FrameSubscribeMsg(frame, NOTE_TEAM_AGENT_ADDED);
            RefreshTeamAgent(frame, *data, false);
            return;
        }
        case FRAME_MSG_DESTROY:
            delete data;
            *hdr->param = 0;
            return;
        case NOTE_AGENT_INFO:
            if (*(const uint32_t*)p1 == data->agentId) RefreshTeamAgent(frame, *data, true);
            return;
        case NOTE_TEAM_AGENT_ADDED: {
            // Announced again: the entry follows what is known of the agent now.
            const RowNote* note = (const RowNote*)p1;
            if (note->row && *(const uint32_t*)note->row == data->agentId) RefreshTeamAgent(frame, *data, true);
            return;
        }
        case NOTE_PET_INDEX:
            if ((uint32_t)(uintptr_t)p1 == data->agentId) *(uint32_t*)p2 = data->commanderIndex;
            return;
        case NOTE_PET_COMMANDER_CLOSED:
        case NOTE_PET_COMMANDER_OPENED: {
            if ((uint32_t)(uintptr_t)p1 != data->agentId) return;
            const uint32_t button = Commander(frame);
            ASSERT_TEXT(button, "petFrame");
            SetCommanderChecked(button, hdr->msgId == NOTE_PET_COMMANDER_OPENED);
            return;
        }
        case FRAME_MSG_NOTIFY:
            if (CommanderToggled(p1, NOTE_PET_COMMANDER_SHOW, NOTE_PET_COMMANDER_CLOSE, data->agentId)) return;
            break;
        default:
            if (EntryFrameMsg(hdr, p1, PET_STEPS, arrsize(PET_STEPS))) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

namespace IPtMember {

uint32_t CreateName(uint32_t entry, uint32_t style, uint32_t agentId) {
    return FrameCreate(entry, style, CHILD_NAME, PtAgentNameProc, (void*)(uintptr_t)agentId, nullptr);
}

void LayOut(uint32_t frame, const Step* steps, uint32_t count, float w, float h, MathVec2* measure) {
    // Measuring offers no height: the children's own heights add up.
    MathRect rect = {0.0f, 0.0f, w, measure ? (h > 0.0f ? h : 1.0e6f) : h};
    if (rect.x1 <= 0.0f || rect.y1 <= 0.0f) return;
    MathVec2 occupied = {0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) {
        const Step& step = steps[i];
        if (step.leftInset > 0.0f) {
            if (measure) FrameInsetMarginsMeasure(step.leftInset, FRAME_PLACE_LEFT, &rect, &occupied);
            else FrameInsetMargins(step.leftInset, FRAME_PLACE_LEFT, &rect);
            continue;
        }
        const uint32_t child = FrameGetChild(frame, step.child);
        if (!child || !FrameIsShown(child)) continue;
        if (measure) FrameMeasureMargins(child, step.measureFlags, &rect, &occupied, nullptr);
        else FrameSetMargins(child, step.placeFlags, &rect, nullptr);
    }
    if (measure) *measure = {w, occupied.y};
}

bool EntryFrameMsg(const FrameMsgHdr* hdr, void* p1, const Step* steps, uint32_t count) {
    switch (hdr->msgId) {
        case FRAME_MSG_ENABLE:
            if (p1) FrameSetMouseFlags(hdr->frameId, MOUSE_ENABLED, 0);
            else FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
            if (const uint32_t name = FrameGetChild(hdr->frameId, CHILD_NAME)) FrameEnable(name, p1 != nullptr);
            return true;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            LayOut(hdr->frameId, steps, count, sized->clientW, sized->clientH, nullptr);
            return true;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            *m->result = {m->availW, 0.0f};
            LayOut(hdr->frameId, steps, count, m->availW, m->availH, m->result);
            return true;
        }
        default: return false;
    }
}

}  // namespace IPtMember

void PtHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2) { HeroProc(hdr, p1, p2); }
void PtHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2) { HenchmanProc(hdr, p1, p2); }
void PtTeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) { TeamAgentProc(hdr, p1, p2); }
