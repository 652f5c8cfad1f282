/*
 * Shows the rosters of observed teams, either one at a time in a panel or several side by side in
 * a strip. In the panel, a switch of team buttons holds the chosen party and notifies the panel,
 * which replaces its roster view; the panel also asks the switch directly after creation and after
 * a spawn message. The strip gets its parties from the observed teams notification and requests a
 * layout, and the sizing that follows creates, shows or hides the rosters. Party id 0 stands for
 * no team in both the switch and the panel.
 */
#include "Game/Ui/Game/Party/PtObserved.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Party/PtObservedInternal.h"
#include "Game/Ui/Game/Party/PtRoster.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_SWITCH_BUTTON_STYLE = 0x10A0000;
constexpr uint32_t TEXT_TEAR_OFF = 1234;
// A button's tip above it, its lower-left corner on the button's upper-left one.
constexpr uint32_t PT_SWITCH_TIP_PLACE = 8, PT_SWITCH_TIP_ALIGN = 1;
constexpr uint32_t PT_STRIP_ROSTER_STYLE = 0x17300;  // compact, the party's name at opacity 0.7
constexpr uint32_t NOTE_OBSERVED_TEAMS = 0x1000010E;
constexpr float PT_STRIP_PARTY_WIDTH = 280.0f;
constexpr float PT_STRIP_GAP = 4.0f;

// One button per team party (child code party id + 1), then the tear-off button; rows of
// 24 x 24 buttons from the top left. A click on a team's button chooses it; one on the
// tear-off button asks for a further window showing the chosen team.
class CPtSwitch {
public:
    CPtSwitch(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Build(); return;
            // The answer is 0 as long as no team has been chosen.
            case PT_SWITCH_MSG_CHOSEN:
                ASSERT_TEXT(p2, "partyId");
                *(uint32_t*)p2 = m_chosen;
                return;
            // A further window starts with the team named in the request. A party without a button
            // here leaves the choice as it was.
            case PT_SWITCH_MSG_SPAWN:
                if (p1) Choose(((const PtSpawnRequest*)p1)->partyId);
                return;
            case FRAME_MSG_NOTIFY: {
                const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
                if (note->notifyId != CTL_BTN_NOTIFY_CLICK) break;
                // The tear-off code is tested first, since it does not stand for a party. Any
                // other code is the party id plus one: code 8 chooses party 7.
                if (note->childCode == PT_SWITCH_TEAR_OFF) TearOff(note->frameId);
                else Choose(note->childCode - 1);
                return;
            }
            case FRAME_MSG_SIZED: {
                const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
                const std::vector<uint32_t> tearOff = TearOffFlags();
                const std::vector<MathVec2> places =
                    IPtObserved::SwitchPlaces(tearOff, sized->clientW, sized->clientH);
                // The places come in the order of the flags, which is the order of m_buttons, so
                // one index serves both.
                for (size_t i = 0; i < places.size(); ++i) {
                    const MathVec2 size = {IPtObserved::SWITCH_BUTTON_SIDE, IPtObserved::SWITCH_BUTTON_SIDE};
                    FrameSetRect(m_buttons[i], &places[i], &size);
                }
                return;
            }
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
                if (measure && measure->result)
                    *measure->result = IPtObserved::SwitchSize(TearOffFlags(), measure->availW);
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    void Build() {
        const std::vector<uint32_t> parties = IPtObserved::TeamParties();
        const MathVec2 noOffset = {0.0f, 0.0f};
        for (uint32_t partyId : parties) {
            const uint32_t button =
                FrameCreate(m_frame, PT_SWITCH_BUTTON_STYLE, partyId + 1, PtObserveButtonProc, nullptr, nullptr);
            // The party id travels in the pointer argument itself; it is not an address.
            FrameSendMsg(button, PT_OBSERVE_BUTTON_MSG_SET_PARTY, (void*)(uintptr_t)partyId, nullptr);
            const char16_t* title = PtGetPartyTitle(partyId);
            // The title is the server's name of the team: shown as it stands.
            if (title && title[0]) FrameSetTip(button, UI_TIP_STYLE_QUOTED, UiTipProc, title, StrBytes(title));
            FrameSetTipPlacement(button, PT_SWITCH_TIP_PLACE, PT_SWITCH_TIP_ALIGN, &noOffset);
            m_buttons.push_back(button);
        }
        // Choose finds its button among the children, so it can run only after the loop. Without a
        // team m_chosen stays 0 and the parent is told nothing.
        if (!parties.empty()) Choose(parties[0]);
        const uint32_t tearOff =
            FrameCreate(m_frame, PT_OBSERVE_STYLE_TEAR_OFF, PT_SWITCH_TEAR_OFF, PtObserveButtonProc, nullptr, nullptr);
        const char16_t* tip = TextCode(TEXT_TEAR_OFF);
        FrameSetTip(tearOff, 0, UiTipProc, tip, StrBytes(tip));
        FrameSetTipPlacement(tearOff, PT_SWITCH_TIP_PLACE, PT_SWITCH_TIP_ALIGN, &noOffset);
        // Added last, so that it follows the team buttons in the layout.
        m_buttons.push_back(tearOff);
    }

    // One flag per button, 1 for the tear-off button: two teams give 0, 0, 1. The flags are read
    // from the styles, so measuring and placing work from the same description.
    std::vector<uint32_t> TearOffFlags() const {
        std::vector<uint32_t> flags;
        for (uint32_t button : m_buttons) flags.push_back(FrameTestStyles(button, PT_OBSERVE_STYLE_TEAR_OFF) != 0);
        return flags;
    }

    // Choosing the chosen party again changes nothing; the chosen button stands in front.
    void Choose(uint32_t partyId) {
        const uint32_t button = FrameGetChild(m_frame, partyId + 1);
        if (partyId == m_chosen || !button) return;
        // Nothing is unchecked on the first choice, when m_chosen is still 0. Later the old button
        // is unchecked and moved back before the new one is raised, so one button at most stands
        // in front.
        if (uint32_t old = m_chosen ? FrameGetChild(m_frame, m_chosen + 1) : 0) {
            FrameSendMsg(old, CTL_BTN_MSG_SET_CHECKED, nullptr, nullptr);
            FrameSetDepthLayer(old, 0);
        }
        FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
        FrameSetDepthLayer(button, 1);
        // Stored before the parent is told, so that a parent asking back during the notification
        // gets the new party.
        m_chosen = partyId;
        FrameNotifyParent(m_frame, PT_SWITCH_NOTIFY_CHOSEN, (void*)(uintptr_t)partyId, nullptr);
    }

    // The request names the chosen team and where the tear-off button is on the screen.
    void TearOff(uint32_t button) {
        // Without a chosen team there is nothing for a further window to show.
        if (!m_chosen) return;
        // In the button's own coordinates one corner is (0, 0) and the opposite one is its size;
        // both are mapped. At an unscaled position of (100, 300), a 24 x 24 button gives 100, 300,
        // 124, 324.
        MathVec2 size = {}, corner = {}, far = {};
        FrameGetPlacement(button, nullptr, &size, nullptr, nullptr);
        const MathVec2 origin = {0.0f, 0.0f};
        FrameMapPoint(&corner, button, &origin, 0);
        FrameMapPoint(&far, button, &size, 0);
        // The request lives on the stack, so a receiver may use it during the notification only.
        PtSpawnRequest request = {corner.x, corner.y, far.x, far.y, m_chosen};
        FrameNotifyParent(m_frame, PT_SWITCH_NOTIFY_SPAWN, &request, nullptr);
    }

    uint32_t m_frame;
    uint32_t m_chosen = 0;
    std::vector<uint32_t> m_buttons;  // in creation order, the tear-off button last
};

// A strip of team rosters from left to right. Rosters are made during sizing, when the width tells
// how many fit, and are hidden rather than destroyed when they are no longer wanted.
class CPtStrip {
public:
    CPtStrip(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                // Stays hidden until a teams notification leaves at least one party in the list.
                FrameShow(m_frame, false);
                FrameSubscribeMsg(m_frame, FRAME_MSG_MOUSE_FOCUS_CHANGED);
                FrameSubscribeMsg(m_frame, NOTE_OBSERVED_TEAMS);
                // Called after both subscriptions, so that a teams notification sent in answer
                // would not be missed.
                CharCliObserverGet();
                return;
            case FRAME_MSG_MOUSE_FOCUS_CHANGED: {
                const uint32_t over = ((const FrameMouseFocusMsg*)p1)->newFocus;
                // The mouse counts as over the strip when it is on the strip or on anything inside
                // it. No focus at all gives false.
                m_hovered = over && (over == m_frame || FrameIsAncestor(m_frame, over));
                break;
            }
            case NOTE_OBSERVED_TEAMS: {
                struct Teams {
                    uint32_t count;
                    const uint32_t* keys;
                };
                const Teams* teams = (const Teams*)p1;
                // The list is told whether the mouse is over the strip and decides itself what to
                // take over. When it reports no change, visibility and layout stay as they are.
                if (!m_list.Update(teams->count, teams->keys, m_hovered)) return;
                FrameShow(m_frame, !m_list.Parties().empty());
                // Rosters are not made here: the layout leads to a sizing, and Rebuild does the
                // work there.
                FrameRequestLayout(m_frame);
                return;
            }
            case FRAME_MSG_SIZED: {
                const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
                // Runs on every sizing, so Rebuild has to cope with rosters that already exist.
                Rebuild(sized->clientW, sized->clientH);
                break;
            }
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
                if (!measure || !measure->result) return;
                const float wanted = PT_STRIP_PARTY_WIDTH * (float)m_list.Parties().size();
                // Three parties want 3 x 280 = 840; offered 600, the strip takes 600, and the
                // height is then found for that width.
                const float width = wanted < measure->availW ? wanted : measure->availW;
                *measure->result = {width, TallestRoster(width)};
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    // The first rosters that fit are shown, created when missing, side by side from the left
    // in equal widths 4 apart; the others are hidden. A change asks for a new layout, as the
    // strip's height follows its rosters.
    void Rebuild(float width, float height) {
        const std::vector<uint32_t>& parties = m_list.Parties();
        const uint32_t shown = IPtObserved::ShownCount(width, (uint32_t)parties.size());
        const float each = RosterWidth(width, shown);
        bool changed = false;
        std::vector<uint32_t> used;
        for (uint32_t i = 0; i < shown; ++i) {
            uint32_t partyId = parties[i];
            const uint32_t code = partyId + PT_STRIP_ROSTER_CODE;
            uint32_t roster = FrameGetChild(m_frame, code);
            // An existing roster is reused under its party's code, so a team that comes back gets
            // its old roster again.
            if (!roster) {
                roster = FrameCreate(m_frame, PT_STRIP_ROSTER_STYLE, code, PtRosterProc, &partyId, nullptr);
                changed = true;
            }
            // Has to be read before the roster is shown, or the change would go unnoticed. A newly
            // made roster already counts as changed.
            changed |= !FrameIsShown(roster);
            FrameShow(roster, true);
            // With rosters 286 wide the second starts at (286 + 4) x 1 = 290.
            const MathVec2 at = {(each + PT_STRIP_GAP) * (float)i, 0.0f}, size = {each, height};
            FrameSetRect(roster, &at, &size);
            used.push_back(roster);
        }
        for (uint32_t roster : m_rosters) {
            bool inUse = false;
            for (uint32_t kept : used) inUse |= roster == kept;
            // The ids are kept from earlier passes, so a roster's frame may be gone by now;
            // validity is tested before anything else is asked of it.
            if (!inUse && FrameIsValid(roster) && FrameIsShown(roster)) {
                FrameShow(roster, false);
                changed = true;
            }
        }
        // Adds just the new ones, so that an id is never held twice however often the strip is
        // sized.
        for (uint32_t roster : used) {
            bool known = false;
            for (uint32_t old : m_rosters) known |= roster == old;
            if (!known) m_rosters.push_back(roster);
        }
        // Requested only after a change. The next pass then finds the same rosters shown and asks
        // for nothing, which ends the cycle of layout and rebuild.
        if (changed) FrameRequestLayout(m_frame);
    }

    // The gaps are taken off before dividing: 576 for two rosters gives (576 - 4) / 2 = 286. None
    // shown is answered first, as it would divide by zero, and a width too small for the gaps
    // gives 0 instead of a negative width.
    static float RosterWidth(float width, uint32_t shown) {
        if (!shown) return 0.0f;
        return std::max((width - PT_STRIP_GAP * (float)(shown - 1)) / (float)shown, 0.0f);
    }

    // The highest of the rosters the strip shows at that width.
    float TallestRoster(float width) const {
        const std::vector<uint32_t>& parties = m_list.Parties();
        const uint32_t shown = IPtObserved::ShownCount(width, (uint32_t)parties.size());
        // The same count and width as in Rebuild, so the height measured belongs to the width the
        // rosters will get.
        const MathVec2 limit = {RosterWidth(width, shown), 0.0f};
        float tallest = 0.0f;
        for (uint32_t i = 0; i < shown; ++i) {
            const uint32_t roster = FrameGetChild(m_frame, parties[i] + PT_STRIP_ROSTER_CODE);
            // A roster not made yet adds no height, so the first measure can give 0. Once Rebuild
            // has made it, the layout it requests measures again with the roster present.
            if (!roster) continue;
            MathVec2 desired{};
            FrameGetDesiredSize(&desired, roster, &limit);
            tallest = std::max(tallest, desired.y);
        }
        return tallest;
    }

    uint32_t m_frame;
    bool m_hovered = false;
    // The parties in strip order; ShownCount tells how many from its front are shown.
    IPtObserved::CList m_list;
    std::vector<uint32_t> m_rosters;  // every roster made, shown or not
};

}  // namespace

void PtObserveSwitchProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtSwitch>::Proc(hdr, p1, p2); }
void PtObservedPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtStrip>::Proc(hdr, p1, p2); }

namespace {

constexpr uint32_t PT_OBSERVE_SWITCH = 0, PT_OBSERVE_VIEW = 1;
constexpr uint32_t PT_OBSERVE_VIEW_STYLE = 0x20300;
constexpr uint32_t PT_OBSERVE_NOTIFY_SHOWN = 7, PT_OBSERVE_NOTIFY_SPAWN = 8, PT_OBSERVE_NOTIFY_CHANGED = 9;
constexpr uint32_t PT_VIEW_NOTIFY_PAGE = 0x7FFFFFFF;
constexpr uint32_t PT_OBSERVE_MSG_ROSTER_HEIGHT = 85;  // -, float*: the roster view's desired height
constexpr float PT_OBSERVE_GAP = 8.0f;

// The observe panel: the team switch above the chosen team's roster.
class CPtObserve {
public:
    CPtObserve(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                FrameCreate(m_frame, 0x300, PT_OBSERVE_SWITCH, PtObserveSwitchProc, nullptr, nullptr);
                // The switch has picked its first team during its own creation. Asking for it here
                // covers the case that its notification had no effect, and Show ignores a repeated
                // party.
                ShowChosen();
                return;
            case FRAME_MSG_NOTIFY: {
                const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
                if (note->childCode == PT_OBSERVE_SWITCH && note->notifyId == PT_SWITCH_NOTIFY_CHOSEN) {
                    Show((uint32_t)(uintptr_t)note->p1);
                    return;
                }
                if (note->childCode == PT_OBSERVE_SWITCH && note->notifyId == PT_OBSERVE_NOTIFY_SPAWN) {
                    // Passed up in the same call, because the request is a local of the switch.
                    FrameNotifyParent(m_frame, PT_OBSERVE_NOTIFY_SPAWN, note->p1, nullptr);
                    return;
                }
                if (note->childCode == PT_OBSERVE_VIEW && note->notifyId == PT_VIEW_NOTIFY_PAGE) {
                    uint32_t changed = 0;
                    // Asking clears the roster's flag, so the parent hears of a change once.
                    FrameSendMsg(note->frameId, PT_ROSTER_MSG_CHANGED, nullptr, &changed);
                    if (changed) FrameNotifyParent(m_frame, PT_OBSERVE_NOTIFY_CHANGED, nullptr, nullptr);
                    return;
                }
                break;
            }
            case PT_SWITCH_MSG_SPAWN:
                FrameSendMsg(FrameGetChild(m_frame, PT_OBSERVE_SWITCH), PT_SWITCH_MSG_SPAWN, p1, nullptr);
                // Brings the roster in line with the switch. If the request named a party without
                // a button, the choice is unchanged and the present roster stays.
                ShowChosen();
                return;
            case PT_OBSERVE_MSG_ROSTER_HEIGHT:
                // Only the roster view's height, without the switch and the gap, and measured with
                // a width limit of 0. Without a view the answer is 0.
                if (p2) *(float*)p2 = DesiredHeight(FrameGetChild(m_frame, PT_OBSERVE_VIEW), 0.0f);
                return;
            case FRAME_MSG_SIZED: {
                const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
                Layout(sized->clientW, sized->clientH);
                return;
            }
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
                if (!measure || !measure->result) return;
                const float w = measure->availW;
                // The gap is counted even while there is no roster view: a switch 24 high then
                // gives 24 + 8 + 0 = 32.
                const float top = DesiredHeight(FrameGetChild(m_frame, PT_OBSERVE_SWITCH), w);
                *measure->result = {w, top + PT_OBSERVE_GAP + DesiredHeight(FrameGetChild(m_frame, PT_OBSERVE_VIEW), w)};
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    static float DesiredHeight(uint32_t child, float width) {
        if (!child) return 0.0f;
        MathVec2 desired{};
        const MathVec2 limit = {width, 0.0f};
        FrameGetDesiredSize(&desired, child, &limit);
        return desired.y;
    }
    // The switch across the top, the chosen team's roster below it, 8 units apart.
    void Layout(float w, float h) {
        float top = h;
        if (const uint32_t sw = FrameGetChild(m_frame, PT_OBSERVE_SWITCH)) {
            const float height = std::min(DesiredHeight(sw, w), h);
            top = h - height;
            const MathVec2 at = {0.0f, top}, size = {w, height};
            FrameSetRect(sw, &at, &size);
        }
        if (const uint32_t view = FrameGetChild(m_frame, PT_OBSERVE_VIEW)) {
            const float height = std::max(top - PT_OBSERVE_GAP, 0.0f);
            const MathVec2 at = {0.0f, 0.0f}, size = {w, height};
            FrameSetRect(view, &at, &size);
        }
    }

    // The teams come from the server: a match without a known team shows no roster.
    void ShowChosen() {
        // Stays 0 if the switch has no chosen team, or if nothing answers.
        uint32_t partyId = 0;
        FrameSendMsg(FrameGetChild(m_frame, PT_OBSERVE_SWITCH), PT_SWITCH_MSG_CHOSEN, nullptr, &partyId);
        if (!partyId) {
            LogMsgA(LOG_ERROR, "PtObserve: no team party to show");
            return;
        }
        Show(partyId);
    }
    void Show(uint32_t partyId) {
        // A repeated party would otherwise destroy and rebuild its view, since the notification
        // and ShowChosen can both bring the same one.
        if (partyId == m_shown) return;
        m_shown = partyId;
        // The old view has to go first, as the new one is created under the same child code.
        FrameDestroy(FrameGetChild(m_frame, PT_OBSERVE_VIEW));
        CtlViewFrameDesc page = {0x300, PtRosterProc, &partyId};
        FrameCreate(m_frame, PT_OBSERVE_VIEW_STYLE, PT_OBSERVE_VIEW, UiCtlViewProc, &page, nullptr);
        FrameRequestLayout(m_frame);
        // Sent when the new view is in place, so that a parent asking for the roster height in
        // return measures the new roster.
        FrameNotifyParent(m_frame, PT_OBSERVE_NOTIFY_SHOWN, (void*)(uintptr_t)partyId, nullptr);
    }

    uint32_t m_frame;
    // The party whose roster is in the view, 0 before the first one.
    uint32_t m_shown = 0;
};

}  // namespace

void PtObserveProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtObserve>::Proc(hdr, p1, p2); }
