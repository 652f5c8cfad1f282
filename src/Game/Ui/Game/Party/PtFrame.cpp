/*
 * Runs the party window as a shell around one of three bodies. Build picks the observe panel, the
 * roster view or the formation panel from the observer state and the map, and later code tells the
 * mode by which child exists. PtFrameProc passes the game view's messages down to that body, while
 * ChildNote turns the body's notifications into resizes, titles, colours or notifications to the
 * parent. The window keeps no state of its own: the observed party's id lives in the observe
 * child's user data.
 */
#include "Game/Ui/Game/Party/PtFrame.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/RandCrt.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstKey.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtFrameInternal.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_FRAME_STYLE_COMPACT = 0x1000;
constexpr uint32_t PT_FRAME_CHILD_ROSTER_VIEW = 0, PT_FRAME_CHILD_FORMATION = 1, PT_FRAME_CHILD_OBSERVE = 2;
constexpr uint32_t PT_FRAME_VIEW_STYLE = 0x20380;
// Message numbers count per receiving frame: 87 sent to this window asks for its placement, while
// 87 sent to the formation asks for its roster's height.
constexpr uint32_t PT_FRAME_MSG_PLACEMENT = 87;
constexpr uint32_t PT_FRAME_MSG_SHOW_MINIONS = 89;
constexpr uint32_t PT_FRAME_MSG_MISSION = 90;  // the game view's mission choice, for the formation
constexpr uint32_t PT_FRAME_MSG_SPAWN = 91;
constexpr uint32_t PT_FRAME_MSG_CHOOSING =
    92;  // the mission choice is open (0: cancelled)  // a further window is told its spawn request
constexpr uint32_t PT_FRAME_MSG_RANDOM_COLOR = 0x100001AF;
constexpr uint32_t PT_FRAME_MSG_DIALOG_COLOR = 0x7FFFFFFF;
constexpr uint32_t PT_BROADCAST_PARTY_SEARCH = 0x100001AE;
constexpr uint32_t PT_TEAM_ALPHA = 190;
constexpr uint32_t PT_FRAME_MSG_MIN_SIZE = 88;
constexpr uint32_t PT_FRAME_FORMATION_MSG_ROSTER_HEIGHT = 87, PT_FRAME_OBSERVE_MSG_ROSTER_HEIGHT = 85;
constexpr float PT_FRAME_MIN_WIDTH = 200.0f;
constexpr uint32_t TEXT_TITLE = 1207;
constexpr uint32_t PT_KEY_ACTION_PARTY = 191;
constexpr uint32_t TEXT_TITLE_SIZE = 52068;
// Dialog flags of the window's dialog class: outside outposts, in an outpost with and without
// party forming.
constexpr uint32_t PT_DLG_FLAGS_GAME = 91, PT_DLG_FLAGS_FORMING = 88, PT_DLG_FLAGS_FIXED = 64;

// A compact window gets no dialog class in Build, so it has no colour or title of its own and
// leaves its sizing to the parent.
bool Compact(uint32_t frame) { return FrameTestStyles(frame, PT_FRAME_STYLE_COMPACT) != 0; }

// A colorId of 0 sends a colour of 0. For a team, the table's alpha is replaced by 190 (0xBE), so
// 0xFF112233 goes out as 0xBE112233. Frames without the dialog class are skipped, as the message
// is meant for that class.
void SetColor(uint32_t frame, uint32_t colorId) {
    if (Compact(frame) || !FrameHasClass(frame, UiCtlDlgProc)) return;
    uint32_t color = 0;
    if (colorId) {
        ConstColorGetTeam(&color, colorId);
        color = (color & 0x00FFFFFF) | PT_TEAM_ALPHA << 24;
    }
    FrameSendMsg(frame, PT_FRAME_MSG_DIALOG_COLOR, (void*)(uintptr_t)color, nullptr);
}

// Tries the observed party's title first, then the own party's size against its maximum where
// forming is allowed. A null or empty result falls back to the general title, so the window is not
// left unnamed.
void SetTitle(uint32_t frame) {
    if (Compact(frame)) return;
    const char16_t* title = nullptr;
    if (uint32_t observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE))
        title = PtGetPartyTitle((uint32_t)FrameGetUserData(observe));
    else if (PtIsPartyFormingAllowed() && FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
        title = TextCodeFormat(TEXT_TITLE_SIZE, TEXT_PARAM_NUM1, PtGetPartySize(0), TEXT_PARAM_NUM2,
                               PtGetMaxPartySize(), TEXT_PARAM_END);
    if (!title || !*title) title = TextCode(TEXT_TITLE);
    FrameSetTitle(frame, title);
    // In a game map the party key toggles the window: its title names the key.
    uint32_t enumIndex = 0, osKey = 0;
    if (MissionCliGetMap() == MISSION_MAP_GAME && FrameKeyFindRemap(PT_KEY_ACTION_PARTY, &enumIndex, &osKey))
        FrameSetHotkeyText(frame, ConstKeyGetName(osKey));
}

// The least size: 200 wide; as high as the body without its roster, plus 100 for the roster
// (200 x 50 around the roster view of a game map).
MathVec2 MinimumSize(uint32_t frame) {
    if (FrameGetChild(frame, PT_FRAME_CHILD_ROSTER_VIEW)) return {PT_FRAME_MIN_WIDTH, 50.0f};
    uint32_t body = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION), rosterMsg = PT_FRAME_FORMATION_MSG_ROSTER_HEIGHT;
    // Both panels answer the same question, the height of their roster, but under different
    // message numbers, so body and rosterMsg must change together.
    if (!body) body = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE), rosterMsg = PT_FRAME_OBSERVE_MSG_ROSTER_HEIGHT;
    if (!body) return {PT_FRAME_MIN_WIDTH, 50.0f};
    MathVec2 desired{};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&desired, body, &unbounded);
    // Stays 0 if the body does not answer, which counts its whole height as fixed. A body of 340
    // with a roster of 180 gives 160 + 100 = 260; the max keeps a roster taller than the measured
    // body from shrinking the reserve of 100.
    float roster = 0.0f;
    FrameSendMsg(body, rosterMsg, nullptr, &roster);
    return {PT_FRAME_MIN_WIDTH, std::max(desired.y - roster, 0.0f) + 100.0f};
}

// A compact window only reports that its content changed, and its parent does the sizing; any
// other is resized against its current minimum.
void Resize(uint32_t frame) {
    if (Compact(frame)) {
        FrameNotifyParent(frame, PT_FRAME_NOTIFY_RESIZED, nullptr, nullptr);
        return;
    }
    const MathVec2 minimum = MinimumSize(frame);
    PtResizeWindow(frame, minimum.x, minimum.y);
}

// A compact window, or one in an outpost without party forming, sizes itself to its content
// at a width of 150.
void InitialSize(uint32_t frame) {
    if (!Compact(frame) && (MissionCliGetMap() != MISSION_MAP_OUTPOST || PtIsPartyFormingAllowed())) {
        Resize(frame);
        return;
    }
    FrameSetDefSize(frame, 150, 50);
    MathVec2 desired{};
    const MathVec2 limit = {150.0f, 0.0f};
    // Measures the window itself at the fixed width, so the body must exist by now; Build
    // therefore calls this last.
    FrameGetDesiredSize(&desired, frame, &limit);
    FrameSetSize(frame, &desired);
}

void Build(uint32_t frame) {
    const bool outpost = MissionCliGetMap() == MISSION_MAP_OUTPOST;
    const bool forming = PtIsPartyFormingAllowed();
    // The dialog class has to be in place before the SetColor calls below, which do nothing on a
    // frame without it.
    if (!Compact(frame))
        FramePushClass(frame, UiCtlDlgProc,
                       !outpost  ? PT_DLG_FLAGS_GAME
                       : forming ? PT_DLG_FLAGS_FORMING
                                 : PT_DLG_FLAGS_FIXED);
    // Observing is tested before the map, so an observer gets the observe panel in an outpost as
    // well.
    if (MissionCliIsObserver()) {
        const uint32_t observe = FrameCreate(frame, 0x380, PT_FRAME_CHILD_OBSERVE, PtObserveProc, nullptr, nullptr);
        // The party comes from the observe child's user data; ChildNote replaces it when the
        // observed party changes.
        SetColor(frame, MissionCliGetPartyTeamColor((uint32_t)FrameGetUserData(observe)));
    } else if (!outpost) {
        uint32_t ownParty = 0;
        CtlViewFrameDesc page = {0, PtRosterProc, &ownParty};
        FrameCreate(frame, PT_FRAME_VIEW_STYLE, PT_FRAME_CHILD_ROSTER_VIEW, UiCtlViewProc, &page, nullptr);
        // The party client holds what the server sent: a game map without an own party is
        // logged, and the window goes without a team colour.
        const uint32_t partyId = PartyCliGetOwnPartyId();
        if (partyId) SetColor(frame, MissionCliGetPartyTeamColor(partyId));
        else LogMsgA(LOG_ERROR, "PtFrame: a game map without an own party");
    } else {
        // 0x1380 is 0x380 with the compact bit 0x1000 added, which hands the window's compact
        // style on to the formation.
        FrameCreate(frame, Compact(frame) ? 0x1380 : 0x380, PT_FRAME_CHILD_FORMATION, PtFormationProc, nullptr,
                    nullptr);
    }
    // Title and size both look up the body by child id, so they have to follow its creation.
    SetTitle(frame);
    FrameSubscribeMsg(frame, PT_FRAME_MSG_RANDOM_COLOR);
    PtSubscribeRosterNotifications(frame);
    InitialSize(frame);
}

// Works out what the party key offers for the current target. Without a target it broadcasts the
// party search; otherwise IPtFrame::Propose chooses between the search, an action for the parent
// to confirm, and nothing. A confirmed action comes back later as PT_FRAME_MSG_PERFORM.
void Propose(uint32_t frame) {
    if (MissionCliGetMap() == MISSION_MAP_GAME || !PtIsPartyFormingAllowed()) return;
    const uint32_t target = AvSelectGetTarget();
    if (!target) {
        FrameBroadcastMsg(PT_BROADCAST_PARTY_SEARCH, nullptr, nullptr);
        return;
    }
    const uint32_t formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION);
    if (!formation) return;
    // The formation answers its roster's party id when asked with the roster's message.
    uint32_t partyId = 0;
    uint32_t ask[2] = {PT_ROSTER_MSG_PARTY_ID, 0};
    FrameSendMsg(formation, PT_FORMATION_MSG_TO_ROSTER, ask, &partyId);
    IPtFrame::ProposedAction proposed = {};
    switch (IPtFrame::Propose(target, partyId, &proposed)) {
        case IPtFrame::PROPOSAL_SEARCH: FrameBroadcastMsg(PT_BROADCAST_PARTY_SEARCH, nullptr, nullptr); return;
        case IPtFrame::PROPOSAL_ACTION: {
            // The request borrows its texts from proposed, which dies when this call returns, so
            // the parent must copy whatever it keeps beyond the notification.
            PtPartyActionRequest request = {proposed.title.c_str(), proposed.action.c_str(), proposed.cancel.c_str(),
                                            proposed.partyAction};
            FrameNotifyParent(frame, PT_FRAME_NOTIFY_ACTION, &request, nullptr);
            return;
        }
        default: return;
    }
}

void ChildNote(uint32_t frame, const FrameNotifyMsg& note) {
    switch (note.childCode) {
        case PT_FRAME_CHILD_ROSTER_VIEW: {
            // The view hands its page's notifications on, and control messages to its page.
            uint32_t changed = 0;
            // The notification's id is not looked at: any note from the view leads to this
            // question, and only a changed roster resizes the window.
            FrameSendMsg(note.frameId, PT_ROSTER_MSG_CHANGED, nullptr, &changed);
            if (changed) Resize(frame);
            return;
        }
        case PT_FRAME_CHILD_FORMATION:
            if (note.notifyId == 7) FrameNotifyParent(frame, PT_FRAME_NOTIFY_SELECT_MISSION, note.p1, nullptr);
            else if (note.notifyId == 8 || note.notifyId == 9) Resize(frame);
            return;
        case PT_FRAME_CHILD_OBSERVE:
            if (note.notifyId == 7) {
                const uint32_t partyId = (uint32_t)(uintptr_t)note.p1;
                // Stored before SetTitle, which reads the party id back from the user data; the
                // other way round the title would name the previous party.
                FrameSetUserData(note.frameId, partyId);
                SetColor(frame, MissionCliGetPartyTeamColor(partyId));
                SetTitle(frame);
            } else if (note.notifyId == 8) {
                FrameNotifyParent(frame, PT_FRAME_NOTIFY_OPEN_PARTY, note.p1, nullptr);
            } else if (note.notifyId == 9) {
                Resize(frame);
            }
            return;
        default: return;
    }
}

}  // namespace

void PtFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        // The parent decides about closing: p2 is handed on for its answer, and default handling
        // is skipped.
        case FRAME_MSG_CLOSE_QUERY: FrameNotifyParent(frame, PT_FRAME_NOTIFY_CLOSE, nullptr, p2); return;
        case FRAME_MSG_CREATE: Build(frame); break;
        case FRAME_MSG_NOTIFY: ChildNote(frame, *(const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_MEASURE: PtMeasureBody(frame, p1); return;
        case PT_FRAME_MSG_MIN_SIZE:
            if (p2) *(MathVec2*)p2 = MinimumSize(frame);
            return;
        case PT_FRAME_MSG_PROPOSE: Propose(frame); return;
        case PT_FRAME_MSG_PERFORM:
            if (p1) IPtFrame::Perform(*(const PtPartyAction*)p1);
            return;
        // The formation gives its own placement, an observe panel counts as 1, and a roster view
        // leaves the answer at 0.
        case PT_FRAME_MSG_PLACEMENT: {
            ASSERT_TEXT(p2, "placement");
            uint32_t placement = 0;
            if (uint32_t formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
                FrameSendMsg(formation, PT_FORMATION_MSG_PLACEMENT, nullptr, &placement);
            else if (FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE)) placement = 1;
            *(uint32_t*)p2 = placement;
            return;
        }
        case PT_FRAME_MSG_SHOW_MINIONS:
            if (uint32_t view = FrameGetChild(frame, PT_FRAME_CHILD_ROSTER_VIEW)) {
                FrameSendMsg(view, PT_ROSTER_MSG_SHOW_MINIONS, p1, nullptr);
            } else if (uint32_t formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION)) {
                // The formation's roster lies deeper than a direct child, so message and value
                // travel as a pair that the formation unpacks for it. A roster view takes the
                // message directly and passes it to its page.
                uint32_t ask[2] = {PT_ROSTER_MSG_SHOW_MINIONS, (uint32_t)(uintptr_t)p1};
                FrameSendMsg(formation, PT_FORMATION_MSG_TO_ROSTER, ask, nullptr);
            }
            return;
        // The mission choice is the formation's: a window that lost it (the body changed
        // while the choice stood open) has nobody to tell.
        case PT_FRAME_MSG_MISSION:
            if (uint32_t formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
                FrameSendMsg(formation, PT_FORMATION_MSG_MISSION, p1, nullptr);
            return;
        case PT_FRAME_MSG_CHOOSING:
            if (uint32_t formation = FrameGetChild(frame, PT_FRAME_CHILD_FORMATION))
                FrameSendMsg(formation, PT_FORMATION_MSG_CHOOSING, p1, nullptr);
            return;
        case PT_FRAME_MSG_SPAWN:
            if (uint32_t observe = FrameGetChild(frame, PT_FRAME_CHILD_OBSERVE))
                FrameSendMsg(observe, PT_SWITCH_MSG_SPAWN, p1, nullptr);
            return;
        case PT_FRAME_MSG_RANDOM_COLOR:
            ASSERT(FrameHasClass(frame, UiCtlDlgProc));
            // Gives 1 to 8: a remainder of 0 becomes 1, because SetColor takes 0 as no team
            // colour.
            SetColor(frame, 1 + RandCrt() % 8);
            return;
        default:
            if (PtIsRosterNotification(hdr->msgId)) {
                // The first word is the party id. Only the own party, 0, can alter the size shown
                // in the title, but a change in any party may alter the layout, so Resize runs
                // regardless.
                if (p1 && *(const uint32_t*)p1 == 0) SetTitle(frame);
                Resize(frame);
                return;
            }
            break;
    }
    // Creation and child notifications also arrive here after their own handling; the cases that
    // return keep their message from the default procedure.
    FrameDefProc(hdr, p1, p2);
}
