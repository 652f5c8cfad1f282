/*
 * Decides the party buttons' state from the party client and the selection, and keeps the invite
 * box's target and send time. RemoveTooltip expects the answer of RemoveEnabled for the same
 * selection, and CInvite needs a SetTarget before a Click without a typed name can invite.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"

namespace {

constexpr uint32_t TEXT_REMOVE = 1209;
constexpr uint32_t TEXT_CANCEL_INVITE = 1211;
constexpr uint32_t TEXT_NOT_OWN_HERO = 51805;
constexpr uint32_t TEXT_NOT_REMOVABLE = 51806;

}  // namespace

bool IPtButtons::RemoveEnabled(const PtSelection& selection) {
    return !PartyCliIsMembershipLocked() && PtCanRemoveSelection(selection);
}

uint32_t IPtButtons::RemoveTooltip(bool enabled, const PtSelection& selection) {
    if (enabled) return selection.memberType == MEMBER_TYPE_INVITE_OUT ? TEXT_CANCEL_INVITE : TEXT_REMOVE;
    // From here on the button is disabled, and memberType can say why only if something is
    // selected.
    if (!selection.valid) return TEXT_REMOVE;
    if (selection.memberType == MEMBER_TYPE_HERO) return TEXT_NOT_OWN_HERO;
    if (selection.memberType == MEMBER_TYPE_PLAYER && PartyCliIsLeader()) return TEXT_REMOVE;
    return TEXT_NOT_REMOVABLE;
}

bool IPtButtons::LeaveShown() {
    // Heroes and henchmen count as members, so one player with one hero makes 2 and sees the
    // button.
    const uint32_t members = PartyCliGetPlayerCount(0) + PartyCliGetHenchmanCount(0) + PartyCliGetHeroCount(0);
    return members >= 2 && !PartyCliIsMembershipLocked();
}

void IPtButtons::CInvite::SetTarget(uint32_t type, uint32_t id) {
    m_type = type;
    if (type == INVITE_TARGET_AGENT) m_agentId = id, m_lastSendMs = 0;
    else if (type == INVITE_TARGET_PLAYER) m_playerId = id, m_lastSendMs = 0;
}

bool IPtButtons::CInvite::Click(uint32_t nowMs, const char16_t* text) {
    // A send time of 0 means no wait. The unsigned difference survives the clock wrapping: a send
    // at 0xFFFFFF38 and a click at 200 are 400 ms apart, so the click is refused.
    if (m_lastSendMs && nowMs - m_lastSendMs < INVITE_INTERVAL_MS) return false;
    m_lastSendMs = nowMs;
    char16_t name[INVITE_NAME_UNITS];
    StrCopy(name, text ? text : u"", INVITE_NAME_UNITS);
    if (name[0]) {
        PartyCliInviteByName(name);
        return true;
    }
    switch (m_type) {
        case INVITE_TARGET_AGENT:
            ASSERT_TEXT(m_agentId, "m_inviteAgentId");
            PartyCliInviteAgent(m_agentId);
            break;
        case INVITE_TARGET_PLAYER:
            ASSERT_TEXT(m_playerId, "m_invitePlayerId");
            PartyCliInvitePlayer(m_playerId);
            break;
        default: return false;
    }
    return true;
}

uint32_t IPtButtons::ModeButtonImage(uint32_t buttonMode, bool partyHard, bool leader, bool locked) {
    constexpr uint32_t IMAGE_CURRENT = 1, IMAGE_UNAVAILABLE = 2, IMAGE_AVAILABLE = 0, HARD_IMAGES_FIRST = 3;
    // For a hard button in a normal party the two differ: the leader of an open party gets 0 + 3 =
    // 3, another member 2 + 3 = 5.
    const bool current = (buttonMode != 0) == partyHard;
    const uint32_t image = current ? IMAGE_CURRENT : (!leader || locked) ? IMAGE_UNAVAILABLE : IMAGE_AVAILABLE;
    return buttonMode ? image + HARD_IMAGES_FIRST : image;
}
