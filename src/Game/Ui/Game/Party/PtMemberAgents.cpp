// The roster's agent entries: a hero inside its owner's player entry, a henchman and a team
// agent. Each shows its agent with the agent name control and turns a click on it into a
// selection request to the roster; the commander buttons are not drawn yet. A hero entry
// keeps its slot as its user data, a team agent entry its agent id.
#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtMember.h"
#include "Game/Ui/Game/Party/PtMemberInternal.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

using namespace IPtMember;

namespace {

constexpr uint32_t PT_HERO_MSG_SLOT = 87;
constexpr uint32_t PT_HERO_NAME_OUTPOST_CLEARED = 0x40000;  // a hero in an outpost is never shown as gone
constexpr float PT_HERO_COMMANDER_ROOM = 20.0f;  // where the commander button stands
constexpr float PT_HERO_NAME_GAP = 2.0f;
constexpr uint32_t NOTE_AGENT_INFO = 0x10000049;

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

// Without its commander button a hero keeps the button's room, so heroes line up.
constexpr Step HERO_STEPS[] = {{0, 0, 0, PT_HERO_COMMANDER_ROOM + PT_HERO_NAME_GAP}, {CHILD_NAME, 0x60, 0x22, 0}};
constexpr Step AGENT_STEPS[] = {{CHILD_NAME, 0x60, 0x30, 0}};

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
            return;
        }
        case FRAME_MSG_DESTROY:
            delete data;
            *hdr->param = 0;
            return;
        case PT_HERO_MSG_SLOT: FrameSetUserData(frame, (uintptr_t)p1); return;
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
            break;
        default:
            if (EntryFrameMsg(hdr, p1, HERO_STEPS, arrsize(HERO_STEPS))) return;
            break;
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
                AskSelect(frame, MEMBER_TYPE_HENCHMAN, ((const FrameNotifyMsg*)p1)->p1, (uint32_t)FrameGetUserData(frame));
                return;
            }
            break;
        default:
            if (EntryFrameMsg(hdr, p1, AGENT_STEPS, arrsize(AGENT_STEPS))) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A team agent whose owner record arrives tells the roster, which lists it among its own.
void TeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const RowNote* note = CreateNote(p1);
            ASSERT_TEXT(note->row, "uiMsg.teamAgent");
            const uint32_t agent = *(const uint32_t*)note->row;
            FrameSetUserData(frame, agent);
            FrameEnable(CreateName(frame, PtGetAgentNameStyle(frame) | CHILD_STYLE, agent), FrameIsEnabled(frame));
            FrameSubscribeMsg(frame, NOTE_AGENT_INFO);
            return;
        }
        case NOTE_AGENT_INFO: {
            const uint32_t agent = *(const uint32_t*)p1;
            CharCliPetInfo info;
            if (agent == FrameGetUserData(frame) && CharCliFindAgentInfo(agent, &info))
                FrameNotifyParent(frame, PT_ENTRY_NOTIFY_OWNER_KNOWN, (void*)(uintptr_t)agent, nullptr);
            return;
        }
        default:
            if (EntryFrameMsg(hdr, p1, AGENT_STEPS, arrsize(AGENT_STEPS))) return;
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
