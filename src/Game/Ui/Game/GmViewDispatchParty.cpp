#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What players do that the view shows over their characters: what they say aloud, their
// badges on the name tags, and the party members the player has now met. Player ids come
// from the server: one past the character client's table is logged and dropped, as the client
// takes only ids of its table.

namespace {

enum : uint32_t {
    UI_MSG_PLAYER_BADGE = 0x10000067,
    UI_MSG_PLAYER_SPEECH = 0x10000082,
    UI_MSG_PARTY_MEMBER_ADDED = 0x10000123,
};
constexpr uint32_t GM_VIEW_PARTY_CODES[] = {UI_MSG_PLAYER_BADGE, UI_MSG_PLAYER_SPEECH, UI_MSG_PARTY_MEMBER_ADDED};

constexpr uint32_t PLAYER_IDS = 0x10000;  // the character client's player table

// Speech that becomes a bubble: said, shouted or emoted aloud, for three seconds, and a copy
// of what chat shows; not in an explorable map whose mission keeps its speech to chat.
constexpr uint32_t SPEECH_KINDS[] = {1, 3, 11};
constexpr uint32_t SPEECH_BUBBLE_MS = 3000;
constexpr uint32_t MISSION_FLAG_NO_BUBBLES = 0x40000;

constexpr uint32_t FRIEND_CATEGORY_MET = 3;

// The agent of a player the server names; 0 (logged when past the table) for none.
uint32_t PlayerAgent(uint32_t code, uint32_t player) {
    if (player >= PLAYER_IDS) {
        LogMsg(LOG_ERROR, u"GmView: UI message 0x%x names player %u, past the table; dropped", code, player);
        return 0;
    }
    return CharCliPlayerGetAgentId(player);
}

// {player, changed bits, badge}: the name tag shows it.
void Badge(uint32_t view, void* p1) {
    const uint32_t agent = PlayerAgent(UI_MSG_PLAYER_BADGE, *(const uint32_t*)p1);
    uint32_t code;
    if (!agent || !GmViewAgentCode(GM_VIEW_RANGE_NAME_TAG, agent, &code)) return;
    if (uint32_t tag = FrameGetChild(view, code)) FrameSendMsg(tag, UI_MSG_PLAYER_BADGE, p1, nullptr);
}

void Speech(uint32_t view, const CharCliNoteText82* speech) {
    bool aloud = false;
    for (uint32_t kind : SPEECH_KINDS) aloud = aloud || speech->value == kind;
    if (!aloud || !speech->text) return;
    if (MissionCliGetMap() == MISSION_MAP_GAME && (MissionCliGetMissionFlags() & MISSION_FLAG_NO_BUBBLES)) return;
    const uint32_t agent = PlayerAgent(UI_MSG_PLAYER_SPEECH, speech->player);
    if (!agent) return;
    AtMonologParam bubble = {agent, speech->text, SPEECH_BUBBLE_MS, 1};
    GmViewCreateMonolog(view, &bubble);
}

// {party, the new row}; the row starts with the player id.
struct RowNote {
    uint32_t party;
    const uint32_t* row;
};

void MemberAdded(const RowNote* note) {
    const uint32_t* player = note->row;
    if (!player) return;
    const uint32_t agent = PlayerAgent(UI_MSG_PARTY_MEMBER_ADDED, *player);
    if (agent && agent == CharCliAgentGetControlled()) return;
    if (*player < PLAYER_IDS) GmApiRememberPlayer(*player, FRIEND_CATEGORY_MET);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_PLAYER_BADGE:
            if (IGmView::HasRecord(msgId, p1)) Badge(view, p1);
            return true;
        case UI_MSG_PLAYER_SPEECH:
            if (IGmView::HasRecord(msgId, p1)) Speech(view, (const CharCliNoteText82*)p1);
            return true;
        case UI_MSG_PARTY_MEMBER_ADDED:
            if (IGmView::HasRecord(msgId, p1)) MemberAdded((const RowNote*)p1);
            return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_PARTY = {GM_VIEW_PARTY_CODES, std::size(GM_VIEW_PARTY_CODES), Handle};
