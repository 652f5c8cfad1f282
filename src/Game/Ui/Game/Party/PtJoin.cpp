/*
 * Shows incoming party invitations in a roster view, with accept and decline buttons below it that
 * appear for the party leader. The selection lives in the roster and is asked for whenever it is
 * needed, so no copy can go stale here. Refresh derives the buttons' state from leadership and
 * selection, at creation and after a change of either. Measuring and placing share StackButtons,
 * which keeps the two in step. Whether there are invitations is reported to the parent, and this
 * panel does not show or hide itself.
 */
#include "Game/Ui/Game/Party/PtJoin.h"

#include <algorithm>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_JOIN_BUTTON_STYLE = 0x40300;
constexpr uint32_t PT_JOIN_VIEW_STYLE = 0x20200;
constexpr uint32_t TEXT_ACCEPT = 1219, TEXT_DECLINE = 1220;
constexpr uint32_t NOTE_LEADER = 0x10000122;
constexpr uint32_t PT_BUTTON_NOTIFY_CLICK = 7;
constexpr float PT_JOIN_BUTTON_MIN_WIDTH = 100.0f;

// The invitation the roster has selected; 0 for none.
uint32_t SelectedParty(uint32_t frame) {
    // Zeroed first, so a roster that does not answer counts as having no selection.
    PtSelection selection = {};
    FrameSendMsg(FrameGetChild(frame, PT_JOIN_VIEW), PT_ROSTER_MSG_SELECTION, nullptr, &selection);
    if (!selection.valid) return 0;
    // The view is created with the incoming-invites-only style, so a selection of another kind
    // breaks an assumption of this panel.
    ASSERT(selection.memberType == MEMBER_TYPE_INVITE_IN);
    // 0 is this function's answer for no selection, so a valid selection must not carry it.
    ASSERT_TEXT(selection.id, "selection.partyId");
    return selection.id;
}

void Refresh(uint32_t frame) {
    const bool leader = PartyCliIsLeader();
    // A player who is not the leader never causes the roster to be asked.
    const bool selected = leader && SelectedParty(frame) != 0;
    bool changed = false;
    for (uint32_t code : {PT_JOIN_ACCEPT, PT_JOIN_DECLINE}) {
        const uint32_t button = FrameGetChild(frame, code);
        // Compared before FrameShow, which would wipe out the old state. Enabling alone does not
        // count as a change, as it moves nothing.
        changed |= FrameIsShown(button) != leader;
        FrameShow(button, leader);
        FrameEnable(button, selected);
    }
    if (changed) FrameRequestLayout(frame);
}

// The shown buttons stack from the bottom, decline below accept, each as high as it wants
// (measured at least 100 wide); the invitations' view fills what stays above them. Gives
// the height the buttons take, and places them unless only measuring.
float StackButtons(uint32_t frame, float w, bool place) {
    float bottom = 0.0f;
    // The 100 applies to measuring; a placed button still gets the real width w, even if that is
    // smaller.
    const MathVec2 limit = {std::max(w, PT_JOIN_BUTTON_MIN_WIDTH), 0.0f};
    // Decline comes first because y starts at the bottom. If each button wants 24, decline lies at
    // 0, accept at 24, and 48 is returned; a hidden button takes no room.
    for (uint32_t code : {PT_JOIN_DECLINE, PT_JOIN_ACCEPT}) {
        const uint32_t button = FrameGetChild(frame, code);
        if (!button || !FrameIsShown(button)) continue;
        MathVec2 desired{};
        FrameGetDesiredSize(&desired, button, &limit);
        if (place) {
            const MathVec2 at = {0.0f, bottom}, size = {w, desired.y};
            FrameSetRect(button, &at, &size);
        }
        bottom += desired.y;
    }
    return bottom;
}

void Answer(uint32_t frame, bool accept) {
    // Read at the moment of the click, so the answer goes to what is selected now; with nothing
    // selected, nothing is sent.
    const uint32_t partyId = SelectedParty(frame);
    if (!partyId) return;
    if (accept) PartyCliAcceptInvite(partyId);
    else PartyCliDeclineInvite(partyId);
    // Both are disabled so that the same invitation is not answered twice; the next Refresh
    // enables them again if the leader has a selection.
    FrameEnable(FrameGetChild(frame, PT_JOIN_ACCEPT), false);
    FrameEnable(FrameGetChild(frame, PT_JOIN_DECLINE), false);
}

}  // namespace

void PtJoinProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            for (uint32_t code : {PT_JOIN_ACCEPT, PT_JOIN_DECLINE}) {
                const uint32_t button =
                    FrameCreate(frame, PT_JOIN_BUTTON_STYLE, code, UiCtlBtnProc,
                                (void*)TextCode(code == PT_JOIN_ACCEPT ? TEXT_ACCEPT : TEXT_DECLINE), nullptr);
                FrameSubclass(button, UiCtlBtnProc, 1, 0);
                FrameEnable(button, false);
            }
            // This and the page are locals, so their addresses hold only while the view is being
            // created.
            uint32_t ownParty = 0;
            CtlViewFrameDesc page = {PT_ROSTER_STYLE_INCOMING_INVITES_ONLY, PtRosterProc, &ownParty};
            FrameCreate(frame, PT_JOIN_VIEW_STYLE, PT_JOIN_VIEW, UiCtlViewProc, &page, nullptr);
            FrameSubscribeMsg(frame, NOTE_LEADER);
            // Needs the view and both buttons to exist, hence its place after their creation.
            Refresh(frame);
            break;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == PT_JOIN_ACCEPT || note->childCode == PT_JOIN_DECLINE) {
                if (note->notifyId == PT_BUTTON_NOTIFY_CLICK) Answer(frame, note->childCode == PT_JOIN_ACCEPT);
                return;
            }
            // A new selection updates the buttons. News of the roster being empty or not goes to
            // the parent with its value unchanged.
            if (note->childCode == PT_JOIN_VIEW) {
                if (note->notifyId == PT_ROSTER_NOTIFY_SELECTION) Refresh(frame);
                else if (note->notifyId == PT_ROSTER_NOTIFY_NONEMPTY)
                    FrameNotifyParent(frame, PT_JOIN_NOTIFY_HAS_INVITES, note->p1, nullptr);
                return;
            }
            break;
        }
        case NOTE_LEADER: Refresh(frame); return;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // The buttons are placed first because the height they take is the view's lower edge.
            const float bottom = StackButtons(frame, sized->clientW, true);
            if (const uint32_t view = FrameGetChild(frame, PT_JOIN_VIEW)) {
                // With less height than the buttons need, the view shrinks to 0 instead of going
                // negative.
                const MathVec2 at = {0.0f, bottom}, size = {sized->clientW, std::max(sized->clientH - bottom, 0.0f)};
                FrameSetRect(view, &at, &size);
            }
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            if (!measure || !measure->result) return;
            MathVec2 view{};
            // Height 0 leaves the view free to ask for its natural height, to which that of the
            // shown buttons is added.
            const MathVec2 limit = {measure->availW, 0.0f};
            if (const uint32_t child = FrameGetChild(frame, PT_JOIN_VIEW)) FrameGetDesiredSize(&view, child, &limit);
            *measure->result = {measure->availW, StackButtons(frame, measure->availW, false) + view.y};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
