// The party window of the mobile HUD: a compact party window under a side panel that holds
// the hard-mode buttons or, while parties invite the player's, the join panel. The wrapper's
// user data bit 0 says whether it is expanded (its party window may then take all the height
// it is given).
#include "Base/Rtl/Array.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtJoin.h"
#include "Game/Ui/Game/Party/PtModeGroup.h"
#include "Game/Ui/Game/Party/PtUtil.h"

#include <algorithm>

namespace {

// Codes under which the wrapper creates its two children; the same codes come back as childCode in
// their notifications.
constexpr uint32_t MOBILE_SIDE = 0, MOBILE_PARTY = 1;
constexpr uint32_t MOBILE_PARTY_STYLE = 0x1300;
constexpr uint32_t MOBILE_EXPANDED = 0x1;
// This range is tested ahead of the switch in MobileProc, so a message the wrapper wants to handle
// itself needs an id outside 85 to 92. The minimum-size question, 88, lies inside it, so putting
// it to the wrapper gets the party window's answer.
constexpr uint32_t MOBILE_FIRST_FORWARDED = 85, MOBILE_LAST_FORWARDED = 92;
constexpr uint32_t PT_FRAME_MSG_MIN_SIZE = 88;  // p2 -> MathVec2
constexpr uint32_t SIDE_MODE = 0, SIDE_JOIN = 1;
constexpr uint32_t SIDE_MODE_STYLE = 0x1300;
constexpr uint32_t SIDE_NOTIFY_SHOWN = 7;  // p1: whether the panel has something to show
// Messages after which the mode buttons are judged again; the side panel subscribes to them when
// party forming is allowed.
constexpr uint32_t SIDE_NOTES[] = {0x10000035, 0x1000011A, 0x10000122};

// The size a frame wants at the given width, with a height limit of 0 standing for no limit. Frame
// 0 gives {0, 0}, so callers can pass a missing child without a test of their own.
MathVec2 Natural(uint32_t frame, float width) {
    MathVec2 size{};
    const MathVec2 limit = {width, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &limit);
    return size;
}

// The party window writes its answer through p2; the zeroed start keeps the result defined if
// nothing is written.
MathVec2 PartyMinimum(uint32_t wrapper) {
    MathVec2 minimum{};
    FrameSendMsg(FrameGetChild(wrapper, MOBILE_PARTY), PT_FRAME_MSG_MIN_SIZE, nullptr, &minimum);
    return minimum;
}

bool Expanded(uint32_t wrapper) { return (FrameGetUserData(wrapper) & MOBILE_EXPANDED) != 0; }

// Folds a missing and a hidden side panel into 0, so that neither takes up height in layout or
// measuring.
uint32_t ShownSide(uint32_t wrapper) {
    const uint32_t side = FrameGetChild(wrapper, MOBILE_SIDE);
    return side && FrameIsShown(side) ? side : 0;
}

// The side panel across the top at its natural height; the party window under it, no taller
// than its minimum while the wrapper is not expanded.
void LayOutMobile(uint32_t wrapper, float w, float h) {
    // y grows upwards, so the panel is placed down from h and `top` is the upper edge left to the
    // party window. With w 200, h 400, a panel wanting 60 and a party minimum of 150, the panel
    // covers 340 to 400 and the party window 190 to 340; expanded, the party window covers 0 to
    // 340.
    float top = h;
    if (const uint32_t side = ShownSide(wrapper)) {
        // Capped at h, so `top` cannot fall below 0 when the panel wants more than there is.
        const float sideH = std::min(Natural(side, w).y, h);
        const MathVec2 at = {0.0f, h - sideH}, size = {w, sideH};
        FrameSetRect(side, &at, &size);
        top -= sideH;
    }
    float partyH = top;
    // The minimum is asked for afresh on each layout, so a changed party needs no more than an
    // invalidated layout to take effect.
    if (!Expanded(wrapper)) partyH = std::min(partyH, PartyMinimum(wrapper).y);
    const MathVec2 at = {0.0f, top - partyH}, size = {w, partyH};
    FrameSetRect(FrameGetChild(wrapper, MOBILE_PARTY), &at, &size);
}

// An available size of 0 or less counts as unlimited. With a party minimum of 180 x 150, a panel
// wanting 60 and 200 x 400 available, the result is 180 x 210, or 180 x 400 when expanded.
MathVec2 MeasureMobile(uint32_t wrapper, float availW, float availH) {
    const MathVec2 minimum = PartyMinimum(wrapper);
    const float width = availW > 0.0f ? std::min(availW, minimum.x) : minimum.x;
    // An expanded wrapper with unlimited height has nothing to fill, so it falls through to the
    // natural height below.
    if (Expanded(wrapper) && availH > 0.0f) return {width, availH};
    const float height = minimum.y + Natural(ShownSide(wrapper), width).y;
    return {width, availH > 0.0f ? std::min(height, availH) : height};
}

void MobileProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    if (hdr->msgId >= MOBILE_FIRST_FORWARDED && hdr->msgId <= MOBILE_LAST_FORWARDED) {
        // p2 is handed on unchanged, so the party window's reply lands directly in the sender's
        // buffer.
        FrameSendMsg(FrameGetChild(frame, MOBILE_PARTY), hdr->msgId, p1, p2);
        return;
    }
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameCreate(frame, MOBILE_PARTY_STYLE, MOBILE_PARTY, PtFrameProc, nullptr, nullptr);
            // Hidden at first: the panel shows itself through its notification while it builds.
            FrameCreate(frame, FRAME_STYLE_HIDDEN, MOBILE_SIDE, PtFrameSideProc, nullptr, nullptr);
            break;
        case PT_FRAME_MOBILE_MSG_EXPAND:
            // p1 is a flag here, not a pointer. Just the expanded bit is set or cleared; the other
            // bits of the user data are kept.
            FrameSetUserData(frame, p1 ? FrameGetUserData(frame) | MOBILE_EXPANDED
                                       : FrameGetUserData(frame) & ~(uintptr_t)MOBILE_EXPANDED);
            FrameInvalidateLayout(frame);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == MOBILE_SIDE && note->notifyId == SIDE_NOTIFY_SHOWN) {
                // The panel's p1 is a yes or no carried as a pointer. Showing or hiding the panel
                // moves the party window's upper edge, hence the new layout.
                FrameShow(FrameGetChild(frame, MOBILE_SIDE), note->p1 != nullptr);
                FrameInvalidateLayout(frame);
                return;
            }
            if (note->childCode == MOBILE_PARTY && note->notifyId == PT_FRAME_NOTIFY_RESIZED) {
                FrameInvalidateLayout(frame);
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            LayOutMobile(frame, sized->clientW, sized->clientH);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            *m->result = MeasureMobile(frame, m->availW, m->availH);
            return;
        }
        default: break;
    }
    // Creation and notifications not taken above get the default handling too, since their cases
    // break instead of returning.
    FrameDefProc(hdr, p1, p2);
}

// The hard-mode buttons stand while the character may play hard mode and no invitation is
// shown; the wrapper learns whether the panel has anything to show.
void BuildModeButtons(uint32_t side) {
    // The join panel's visibility is an input here, so callers set it before they call.
    const uint32_t join = FrameGetChild(side, SIDE_JOIN);
    const bool joinShown = join && FrameIsShown(join);
    uint32_t group = FrameGetChild(side, SIDE_MODE);
    if (CharCliGetOwnByteValue() && !joinShown) {
        // An existing group is kept and merely enabled and refreshed again, so this can run on
        // each notification without piling up children. The buttons can be used by the leader
        // while membership is unlocked; others see them disabled.
        if (!group) group = FrameCreate(side, SIDE_MODE_STYLE, SIDE_MODE, PtModeGroupProc, nullptr, nullptr);
        FrameEnable(group, PartyCliIsLeader() && !PartyCliIsMembershipLocked());
        FrameSendMsg(group, PT_MODE_GROUP_MSG_REFRESH, nullptr, nullptr);
    } else if (group) {
        FrameDestroy(group);
        // The notification below tests `group`, so the destroyed frame's id must not survive.
        group = 0;
    }
    FrameInvalidateLayout(side);
    // Sent on each call, changed or not; the wrapper shows or hides the whole panel by it.
    FrameNotifyParent(side, SIDE_NOTIFY_SHOWN, (void*)(uintptr_t)(group || joinShown), nullptr);
}

void SideProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // When party forming is not allowed, the panel gets no children, subscribes to nothing
            // and sends no notification, so it stays hidden as the wrapper created it.
            if (PtIsPartyFormingAllowed()) {
                const uint32_t join = FrameCreate(frame, 0x300, SIDE_JOIN, PtJoinProc, nullptr, nullptr);
                Array<uint32_t> incoming;
                PartyCliEnumIncoming(&incoming);
                // Set from the invitations already waiting, before BuildModeButtons reads it;
                // otherwise the mode buttons would be chosen from the wrong state.
                FrameShow(join, incoming.Count() != 0);
                BuildModeButtons(frame);
                for (uint32_t code : SIDE_NOTES) FrameSubscribeMsg(frame, code);
            }
            FramePushClass(frame, UiCtlFrameArtProc, 0);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == SIDE_JOIN && note->notifyId == PT_JOIN_NOTIFY_HAS_INVITES) {
                // The join panel is switched first because BuildModeButtons decides by whether it
                // is shown.
                FrameShow(FrameGetChild(frame, SIDE_JOIN), note->p1 != nullptr);
                BuildModeButtons(frame);
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            const MathVec2 at = {0.0f, 0.0f}, size = {sized->clientW, sized->clientH};
            // Both children are given the full area. They do not cover each other, as
            // BuildModeButtons destroys the mode group while the join panel is shown.
            for (uint32_t code : {SIDE_MODE, SIDE_JOIN})
                if (const uint32_t child = FrameGetChild(frame, code); child && FrameIsShown(child))
                    FrameSetRect(child, &at, &size);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Stays 0 when neither child is shown, so an empty panel asks for no height.
            float height = 0.0f;
            for (uint32_t code : {SIDE_MODE, SIDE_JOIN})
                if (const uint32_t child = FrameGetChild(frame, code); child && FrameIsShown(child))
                    height = std::max(height, Natural(child, m->availW).y);
            *m->result = {m->availW, height};
            return;
        }
        default:
            // The ids sit in an array and cannot be case labels, so they are compared here.
            for (uint32_t code : SIDE_NOTES)
                if (hdr->msgId == code) {
                    BuildModeButtons(frame);
                    return;
                }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtFrameMobileProc(const FrameMsgHdr* hdr, void* p1, void* p2) { MobileProc(hdr, p1, p2); }
void PtFrameSideProc(const FrameMsgHdr* hdr, void* p1, void* p2) { SideProc(hdr, p1, p2); }
