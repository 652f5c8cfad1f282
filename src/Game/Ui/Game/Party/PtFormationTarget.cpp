// The formation's roster part: the own party's roster in a scrolling view under the invite
// box, which offers the current target while the leader may invite more.
#include <algorithm>

#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtFormationInternal.h"
#include "Game/Ui/Game/Party/PtInvite.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_TARGET_VIEW = 0, PT_TARGET_INVITE = 1;
constexpr uint32_t PT_TARGET_VIEW_STYLE = 0x20300, PT_TARGET_ROSTER_STYLE = 0x300, PT_TARGET_INVITE_STYLE = 0x300;
constexpr uint32_t PT_TARGET_STYLE_COMPACT = 0x1000;
constexpr float PT_TARGET_GAP = 2.0f;

enum : uint32_t {
    NOTE_TARGET = 0x10000020,
    NOTE_HENCHMAN_ADDED = 0x1000011B,
    NOTE_HENCHMAN_REMOVED = 0x1000011C,
    NOTE_HERO_ADDED = 0x1000011E,
    NOTE_HERO_REMOVED = 0x1000011F,
    NOTE_LEADER = 0x10000122,
    NOTE_PLAYER_ADDED = 0x10000123,
    NOTE_PLAYER_REMOVED = 0x10000128,
    NOTE_LOCK = 0x1000012A,
};
// Build subscribes to each code in this table, and Msg needs a case for it; without one the
// message would only reach FrameDefProc.
constexpr uint32_t PT_TARGET_NOTES[] = {NOTE_TARGET,       NOTE_HENCHMAN_ADDED, NOTE_HENCHMAN_REMOVED,
                                        NOTE_HERO_ADDED,   NOTE_HERO_REMOVED,   NOTE_LEADER,
                                        NOTE_PLAYER_ADDED, NOTE_PLAYER_REMOVED, NOTE_LOCK};

// This layout fits the three "added" messages. The "removed" ones carry the id itself as their
// second word, so Msg reads them as plain words and must not follow row.
struct RowNote {
    uint32_t partyId;
    const uint32_t* row;  // its first word: a player id or an agent id
};

// Keeps two children in step with the party: the roster view, which is always laid out, and the
// invite box, which comes and goes by ShowRule. The children are looked up by id each time, so the
// only state held is the frame and the last selection.
class CPtFormationTarget {
public:
    CPtFormationTarget(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    void Build();
    void InviteTarget();
    void ShowRule();
    void MemberChanged(uint32_t agent);
    void Layout(const FrameSizedMsg& sized);
    uint32_t Invite() const { return FrameGetChild(m_frame, PT_TARGET_INVITE); }
    uint32_t View() const { return FrameGetChild(m_frame, PT_TARGET_VIEW); }

    uint32_t m_frame;
    PtSelection m_selection = {};
};

void CPtFormationTarget::Build() {
    uint32_t ownParty = 0;
    CtlViewFrameDesc page = {PT_TARGET_ROSTER_STYLE, PtRosterProc, &ownParty};
    FrameCreate(m_frame, PT_TARGET_VIEW_STYLE, PT_TARGET_VIEW, UiCtlViewProc, &page, nullptr);
    const uint32_t invite =
        FrameCreate(m_frame, PT_TARGET_INVITE_STYLE, PT_TARGET_INVITE, PtInviteProc, nullptr, nullptr);
    // The box starts hidden because ShowRule acts only on a difference: a box that is allowed then
    // goes through the full path of showing, layout request and message 88.
    FrameShow(invite, false);
    ShowRule();
    if (AvSelectGetTarget()) InviteTarget();
    for (uint32_t code : PT_TARGET_NOTES) FrameSubscribeMsg(m_frame, code);
}

// A player character is offered by its player, a hireable agent by itself.
void CPtFormationTarget::InviteTarget() {
    const uint32_t target = AvSelectGetTarget();
    uint32_t player = 0;
    if (target && PtCanInviteAgent(target, &player)) {
        if (player) PtInviteSetTarget(Invite(), IPtButtons::INVITE_TARGET_PLAYER, player);
        else PtInviteSetTarget(Invite(), IPtButtons::INVITE_TARGET_AGENT, target);
    } else {
        // Without a target, or with one that can't be invited, the box is reset, so it does not
        // keep offering the previous target.
        PtInviteSetTarget(Invite(), IPtButtons::INVITE_TARGET_NONE, 0);
    }
    ShowRule();
}

void CPtFormationTarget::ShowRule() {
    const bool show = !FrameTestStyles(m_frame, PT_TARGET_STYLE_COMPACT) && IPtFormation::CanInviteMore();
    const uint32_t invite = Invite();
    // Stopping when nothing changes avoids a needless layout, and message 88 goes out only when
    // the box turns from hidden to shown.
    if (FrameIsShown(invite) == show) return;
    FrameShow(invite, show);
    FrameRequestLayout(m_frame);
    if (show) CtlSendMsg88(invite);
}

// When the changed member is the current target, whether it can be invited may have changed too,
// so the offer is worked out again; otherwise the size limits alone matter. An agent of 0 means
// unresolved and must not match an absent target, which is 0 as well. Layout is requested either
// way, since the roster's height can change while the box stays as it was.
void CPtFormationTarget::MemberChanged(uint32_t agent) {
    if (agent && agent == AvSelectGetTarget()) InviteTarget();
    else ShowRule();
    FrameRequestLayout(m_frame);
}

// Gives the box its desired height at the high end of y and the view the rest. With a height of
// 300 and a box of 40, the box takes 260 to 300 and the view 0 to 258. If the box needs more than
// there is, the view's height stops at 0 instead of going negative.
void CPtFormationTarget::Layout(const FrameSizedMsg& sized) {
    float top = sized.clientH;
    const uint32_t invite = Invite();
    if (FrameIsShown(invite)) {
        MathVec2 desired{};
        const MathVec2 limit = {sized.clientW, 0.0f};
        FrameGetDesiredSize(&desired, invite, &limit);
        top -= desired.y;
        const MathVec2 at = {0.0f, top}, size = {sized.clientW, desired.y};
        FrameSetRect(invite, &at, &size);
        top -= PT_TARGET_GAP;
    }
    const MathVec2 at = {0.0f, 0.0f}, size = {sized.clientW, std::max(top, 0.0f)};
    FrameSetRect(View(), &at, &size);
}

void CPtFormationTarget::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); break;
        case FRAME_MSG_SIZED: Layout(*(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            const MathVec2 limit = {measure->availW, 0.0f};
            MathVec2 view{}, invite{};
            FrameGetDesiredSize(&view, View(), &limit);
            if (FrameIsShown(Invite())) FrameGetDesiredSize(&invite, Invite(), &limit);
            measure->result->x = measure->availW;
            // A hidden box leaves invite.y at 0 and adds no gap: a view of 120 alone gives 120,
            // with a box of 40 it gives 162. The gap has to match the one in Layout.
            measure->result->y = view.y + (invite.y > 0 ? invite.y + PT_TARGET_GAP : 0.0f);
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode != PT_TARGET_VIEW) break;
            if (note->notifyId == PT_ROSTER_NOTIFY_SELECTION) {
                // Copied into the member so that the pointer passed to the parent refers to this
                // object and not to the child's message data.
                m_selection = *(const PtSelection*)note->p1;
                FrameNotifyParent(m_frame, PT_FORMATION_TARGET_NOTIFY_SELECTION, &m_selection, nullptr);
                return;
            }
            if (note->notifyId == CTL_VIEW_NOTIFY_CHANGED) {
                uint32_t changed = 0;
                // A change in the view need not be a change in the roster, so the roster is asked
                // first; changed stays 0 if nothing answers, and the parent hears nothing.
                FrameSendMsg(View(), PT_ROSTER_MSG_CHANGED, nullptr, &changed);
                if (changed) FrameNotifyParent(m_frame, PT_FORMATION_TARGET_NOTIFY_CHANGED, nullptr, nullptr);
                return;
            }
            break;
        }
        case PT_FORMATION_TARGET_MSG_VIEW:
            if (p2) *(uint32_t*)p2 = View();
            return;
        case NOTE_TARGET: InviteTarget(); return;
        case NOTE_LEADER:
        case NOTE_LOCK: ShowRule(); return;
        case NOTE_HENCHMAN_ADDED:
        case NOTE_HENCHMAN_REMOVED:
        case NOTE_HERO_ADDED:
        case NOTE_HERO_REMOVED:
        case NOTE_PLAYER_ADDED:
        case NOTE_PLAYER_REMOVED: {
            const RowNote* note = (const RowNote*)p1;
            // Party 0 is the own party here; changes in other parties do not affect this panel.
            if (!note || note->partyId != 0) return;
            uint32_t agent = 0;
            // Each message names the member differently: henchmen and heroes by agent id, players
            // by player id, which is looked up only below 0x10000. Anything else gives 0, and
            // MemberChanged then just applies the show rule.
            if (hdr->msgId == NOTE_HENCHMAN_ADDED || hdr->msgId == NOTE_HERO_ADDED)
                agent = note->row ? note->row[0] : 0;
            else if (hdr->msgId == NOTE_PLAYER_ADDED)
                agent = note->row && note->row[0] < 0x10000 ? CharCliPlayerGetAgentId(note->row[0]) : 0;
            else if (hdr->msgId == NOTE_PLAYER_REMOVED)
                agent = ((const uint32_t*)p1)[1] < 0x10000 ? CharCliPlayerGetAgentId(((const uint32_t*)p1)[1]) : 0;
            else agent = ((const uint32_t*)p1)[1];
            MemberChanged(agent);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtFormationTargetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CPtFormationTarget>::Proc(hdr, p1, p2);
}
