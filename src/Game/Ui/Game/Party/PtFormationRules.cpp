/*
 * Decides what the formation's start button does and when a held start goes out. OnClick either
 * asks for confirmation or runs Act, which toggles readiness, sends a request or opens the mission
 * choice, depending on the outpost, the mission's flags and whether the party is formed. Act sets
 * a busy bit before it calls the party client, and later callbacks clear it to enable the button
 * again.
 */
#include "Base/Rtl/Err.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtFormationInternal.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t MISSION_FLAG_SMALL_PARTY_WARNING = 1u << 8;
constexpr uint32_t MISSION_FLAG_NO_PARTY_FORMING = 1u << 19;
constexpr uint32_t MISSION_FLAG_CHOOSE_MISSION = 1u << 20;

// An id outside the table yields 0, so a click there neither warns about size nor opens a choice.
uint32_t MissionFlags() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGetClientData(mission)->flags : 0;
}

uint32_t MissionKind() {
    const uint32_t mission = MissionCliGetMissionId();
    return mission < MISSIONS ? ConstMissionGetClientData(mission)->kind : 0;
}

}  // namespace

IPtFormation::Click IPtFormation::CStart::OnClick() {
    const uint32_t flags = MissionFlags();
    if ((flags & MISSION_FLAG_SMALL_PARTY_WARNING) && !(flags & MISSION_FLAG_NO_PARTY_FORMING) &&
        PtGetPartySize(0) < PtGetSmallPartyLimit())
        return CLICK_CONFIRM;
    Act(1);
    return CLICK_ACTED;
}

void IPtFormation::CStart::Act(uint32_t value) {
    if (PtIsReadyOutpost()) {
        m_busy |= BUSY_REQUEST;
        if (PartyCliIsReady()) PartyCliReadyCancel();
        else PartyCliReadyRequest();
        return;
    }
    // A formed party asks for readiness even where a mission must be chosen.
    if (!(MissionFlags() & MISSION_FLAG_CHOOSE_MISSION) || PartyCliIsFormed()) {
        m_busy |= BUSY_REQUEST;
        if (PartyCliIsFormed()) PartyCliRequestReady();
        else PartyCliSelectMission(PARTY_MISSION_NONE, 0, value);
        return;
    }
    m_busy |= BUSY_MISSION_CHOICE;
    PartyCliRequestFormationList();
}

void IPtFormation::CStart::OnMissionChosen(uint32_t missionId, uint32_t value) {
    ASSERT_TEXT(missionId < MISSIONS, "msg.mission < MISSIONS");
    // Assigned, not or-ed: the choice is over, so 0x1 becomes 0x2.
    m_busy = BUSY_REQUEST;
    PartyCliSelectMission(missionId, value, 0);
}

void IPtFormation::CStart::OnMissionChoiceBusy(bool busy) {
    if (busy) m_busy |= BUSY_MISSION_CHOICE;
    else m_busy &= ~BUSY_MISSION_CHOICE;
}

bool IPtFormation::CStart::OnEntering(bool on) {
    const uint32_t pending = m_pending;
    // Cleared before sending, so a held start goes out once at most.
    m_pending = 0;
    if (pending) {
        PartyCliJoinBattleForTournament(pending);
        return false;
    }
    return on;
}

bool IPtFormation::CStart::OnStatusStart(uint32_t value) {
    if (PartyCliIsReady()) {
        PartyCliJoinBattleForTournament(value);
        return false;
    }
    m_pending = value;
    return true;
}

bool IPtFormation::CanInviteMore() {
    if (!PartyCliIsLeader() || PartyCliIsMembershipLocked()) return false;
    // Kind 4 skips both size limits; otherwise a party of 8 with a limit of 8 is full.
    if (MissionKind() == 4) return true;
    return PtGetPartySize(0) < PtGetMaxPartySize() && PartyCliGetPlayerCount(0) < PtGetMaxPlayerCount();
}
