// The party key action: what it offers for the current target, and the confirmed action sent.
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtFrameInternal.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t TEXT_INVITE_PLAYER = 79597;
constexpr uint32_t TEXT_INVITE_AGENT = 79598;
constexpr uint32_t TEXT_REMOVE_PLAYER = 79599;
constexpr uint32_t TEXT_REMOVE_HENCHMAN = 79600;
constexpr uint32_t TEXT_ACTION_REMOVE = 1209;
constexpr uint32_t TEXT_ACTION_INVITE = 68602;
constexpr uint32_t TEXT_CANCEL = 24;

// The character client's names are coded text already (the server's name inside a literal):
// they nest as coded text, or the title would show the name's codes in front of it.
IPtFrame::Proposal Offer(uint32_t kind, uint32_t memberType, uint32_t id, uint32_t titleText, const char16_t* name,
                         IPtFrame::ProposedAction* out) {
    out->title = name ? TextCodeFormat(titleText, TEXT_PARAM_CODED1, name, TEXT_PARAM_END)
                      : TextCodeFormat(titleText, TEXT_PARAM_STR1, u"", TEXT_PARAM_END);
    out->action = TextCode(kind == PT_ACTION_REMOVE ? TEXT_ACTION_REMOVE : TEXT_ACTION_INVITE);
    out->cancel = TextCode(TEXT_CANCEL);
    out->partyAction = {kind, memberType, id};
    return IPtFrame::PROPOSAL_ACTION;
}

IPtFrame::Proposal OfferRemoval(uint32_t memberType, uint32_t id, uint32_t titleText, const char16_t* name,
                                IPtFrame::ProposedAction* out) {
    if (!PtCanRemoveSelection({memberType, 1, id})) return IPtFrame::PROPOSAL_NONE;
    return Offer(PT_ACTION_REMOVE, memberType, id, titleText, name, out);
}

}  // namespace

IPtFrame::Proposal IPtFrame::Propose(uint32_t target, uint32_t partyId, ProposedAction* out) {
    if (!target) return PROPOSAL_SEARCH;
    uint32_t index = 0;
    const uint32_t player = AvCharGetPlayerId(target);
    if (player && PartyCliFindPlayer(partyId, player, &index))
        return OfferRemoval(MEMBER_TYPE_PLAYER, player, TEXT_REMOVE_PLAYER, CharCliPlayerGetName(player), out);
    if (!player) {
        if (!AvCharIsHenchman(target)) return PROPOSAL_SEARCH;
        if (PartyCliFindHenchman(partyId, target, &index))
            return OfferRemoval(MEMBER_TYPE_HENCHMAN, target, TEXT_REMOVE_HENCHMAN, CharCliAgentGetName(target), out);
    }
    uint32_t invitedPlayer = 0;
    if (!PtCanInviteAgent(target, &invitedPlayer)) return PROPOSAL_NONE;
    if (invitedPlayer)
        return Offer(PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, target, TEXT_INVITE_PLAYER,
                     CharCliPlayerGetName(invitedPlayer), out);
    return Offer(PT_ACTION_INVITE, MEMBER_TYPE_PLAYER, target, TEXT_INVITE_AGENT, CharCliAgentGetName(target), out);
}

// The invitation message carries a player id, so a player character is invited by the player
// its agent stands for; any other agent is hired by its agent id.
void IPtFrame::Perform(const PtPartyAction& action) {
    if (!action.id) return;
    if (action.kind == PT_ACTION_INVITE) {
        uint32_t player = 0;
        if (!PtCanInviteAgent(action.id, &player)) return;
        if (player) PartyCliInvitePlayer(player);
        else PartyCliInviteAgent(action.id);
        return;
    }
    if (action.kind != PT_ACTION_REMOVE) return;
    const PtSelection selection = {action.memberType, 1, action.id};
    if (PtCanRemoveSelection(selection)) PtRemoveSelection(selection);
}
