/*
 * Shows one agent's bars, name and marks, and turns clicks on them into selection messages or
 * party announcements. Each frame owns a CStatus, kept in the frame's parameter from create to
 * destroy, whose state bits steer the bars and the name colour. Setting an agent or a player
 * recomputes those bits, hands the id to the children and refreshes them; afterwards ticks reread
 * the bars, while notices of death, removal and selection change single bits. Styles decide at
 * creation which children exist, so children are looked up by code and the optional ones tested
 * for 0.
 */
#include "Game/Ui/Game/GmAgentStatus.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/GmAgentStatusDot.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmCoreAction.h"

namespace {

// These bits go unconverted to GmAgentStatusNameColor, so their values must stay in agreement with
// that function.
enum : uint32_t { STATE_DEAD = 0x1, STATE_DISABLED = 0x2, STATE_HOVER = 0x4, STATE_GONE = 0x8, STATE_SELECTED = 0x10 };
constexpr uint32_t CHAR_FLAG_DEAD = 0x10;
constexpr uint32_t AGENT_TYPE_CHAR = 219;
constexpr uint32_t MOUSE_ENABLED = 17;
constexpr uint32_t BARS = AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH;
constexpr uint32_t UI_MSG_AGENT_CHAR_CREATED = 0x10000007, UI_MSG_AGENT_REMOVED = 0x10000008;
constexpr uint32_t UI_MSG_AGENT_CHAR_CHANGED = 0x10000009, UI_MSG_SELECTION_CHANGED = 0x10000020;
constexpr uint32_t UI_MSG_PARTY_PLAYER_FLAGS = 0x10000129;
constexpr uint32_t UI_MSG_GAME_SELECT = 0x100000b3, UI_MSG_GAME_SELECT_PLAYER = 0x100000b4;
constexpr uint32_t SELECT_DBL_CLICK = 0x1, SELECT_DUE_TO_CLICK = 0x2, SELECT_NO_INTERACT = 0x4;
constexpr uint32_t NOTIFY_SELECTED = 7;
constexpr uint32_t ANNOUNCE_DEAD = 0, ANNOUNCE_ENERGY = 1, ANNOUNCE_HEALTH = 5;
constexpr uint32_t BAR_STYLE = 0x8100;
constexpr uint32_t SKIN_DISABLED = 2, SKIN_ENERGY = 3, SKIN_TEAM = 5, SKIN_UNKNOWN = 8, SKIN_RESET = 9;
constexpr uint32_t COLOUR_NONE = 8, COLOUR_NO_VIEW = 7;
constexpr uint32_t TEXT_NUMBER = 4;
constexpr uint32_t PARTY_ICON_ART = 301080;
constexpr float THIN_SHARE = 0.08f, THIN_MIN = 4.0f, ROW_HEIGHT = 22.0f, ENERGY_STRIP = 12.0f;

// Shared by all status frames. SetPlayer hands it to each party icon it creates, so it has to
// outlive those icons.
HFrameImageList s_imageList;

// The state of one control, allocated in OnCreate and deleted on FRAME_MSG_DESTROY.
struct CStatus {
    uint32_t frameId = 0;
    uint32_t agent = 0;
    // Set by SetPlayer and cleared by SetAgent. When non-zero, a click reports this player instead
    // of the agent.
    uint32_t player = 0;
    // STATE_* bits. Disabled and selected persist over a change of agent; ComputeState derives the
    // others anew.
    uint32_t state = 0;
};

CStatus* Get(const FrameMsgHdr* hdr) {
    // Holds only between create and destroy; a message that needs the state outside that span
    // trips the assert.
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (CStatus*)*hdr->param;
}

bool Styled(const CStatus* s, uint32_t style) { return FrameTestStyles(s->frameId, style) != 0; }
uint32_t Child(const CStatus* s, uint32_t code) { return FrameGetChild(s->frameId, code); }

void SendStatic(uint32_t frame, uint32_t msg, uintptr_t value) { FrameSendMsg(frame, msg, (void*)value, nullptr); }

// Sends a bar its complete set of values, so nothing of the previous fill stays behind.
void GiveBar(uint32_t bar, const GmAgentStatusFill& fill, uint32_t skin, uint32_t colour) {
    SendStatic(bar, CTL_PROGRESS_MSG_SET_CURRENT, fill.value);
    const char16_t* number =
        fill.hasNumber ? TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, fill.number, TEXT_PARAM_END) : nullptr;
    // Null is sent too when there is no number, to replace an earlier text.
    SendStatic(bar, CTL_PROGRESS_MSG_SET_TEXT, (uintptr_t)number);
    SendStatic(bar, UI_CTL_PROGRESS_MSG_96, fill.lowMax);
    // Widened through intptr_t so that a negative rate keeps its sign in the pointer-sized
    // parameter.
    SendStatic(bar, UI_CTL_PROGRESS_MSG_97, (uintptr_t)(intptr_t)fill.arrows);
    SendStatic(bar, UI_CTL_PROGRESS_MSG_100, colour);
    SendStatic(bar, UI_CTL_PROGRESS_MSG_99, skin);
}

void EmptyBar(uint32_t bar, uint32_t skin) {
    // The reachable maximum is the full 2048, so an empty bar marks no part as out of reach.
    const GmAgentStatusFill empty = {0, GM_AGENT_STATUS_RANGE, 0, false, 0};
    GiveBar(bar, empty, skin, COLOUR_NONE);
}

void RefreshEnergy(const CStatus* s) {
    const uint32_t bar = Child(s, GM_AGENT_STATUS_CHILD_ENERGY);
    ASSERT_TEXT(bar, "energyFrame");
    // Disabled is tested before unknown and therefore wins when both apply; RefreshHealth keeps
    // the same order.
    if (s->state & STATE_DISABLED) return EmptyBar(bar, SKIN_DISABLED);
    if (!AvCharIsKnown(s->agent)) return EmptyBar(bar, SKIN_UNKNOWN);
    const GmAgentStatusStat stat = GmAgentStatusReadStat(s->agent, false);
    // The energy rate is divided by 0.33, the health rate by 2.0, so an arrow stands for a
    // different rate on each bar. The lowest number shown is 0 here and 1 for health.
    GiveBar(bar, GmAgentStatusFillBar(stat, 0.0f, 0.33f, 0.0f, Styled(s, AGENT_STATUS_STYLE_BARS_ONLY)), SKIN_ENERGY,
            COLOUR_NONE);
}

// The first match wins, so the order is a priority: flags 0x41 give skin 7 and flags 0x401 give
// skin 0.
uint32_t HealthSkin(uint32_t flags) {
    if (flags & 0x40) return 7;
    if (flags & 0x1) return 0;
    if (flags & 0x400) return 1;
    return SKIN_TEAM;
}

void RefreshHealth(const CStatus* s) {
    const uint32_t bar = Child(s, GM_AGENT_STATUS_CHILD_HEALTH);
    ASSERT_TEXT(bar, "healthFrame");
    const bool barsOnly = Styled(s, AGENT_STATUS_STYLE_BARS_ONLY);
    if (s->state & STATE_DISABLED) return EmptyBar(bar, SKIN_DISABLED);
    if (!AvCharIsKnown(s->agent)) {
        // With the assume-full style an agent not yet known gets a full bar made from a constant
        // stat: fraction and cap 1, rate 0. Without it the bar is empty in the unknown skin.
        if (!Styled(s, AGENT_STATUS_STYLE_ASSUME_FULL)) return EmptyBar(bar, SKIN_UNKNOWN);
        const GmAgentStatusStat full = {1.0f, 1, 0.0f, 1.0f, 0};
        return GiveBar(bar, GmAgentStatusFillBar(full, 0.0f, 2.0f, 1.0f, barsOnly), SKIN_TEAM, COLOUR_NONE);
    }
    const GmAgentStatusStat stat = GmAgentStatusReadStat(s->agent, true);
    uint32_t skin = SKIN_TEAM, colour = COLOUR_NONE;
    // The two branches exclude each other: with the team style the status flags do not change the
    // skin, and without it no team colour is sent.
    if (Styled(s, AGENT_STATUS_STYLE_TEAM_COLOR)) {
        colour = AvValidate(s->agent) ? GmAgentStatusReadTeamColor(s->agent) : COLOUR_NO_VIEW;
        // The team colour is the server's byte: one past the bar's colours shows none.
        if (colour > UI_CTL_PROGRESS_TEAM_NONE) {
            LogMsgA(LOG_ERROR, "Agent status: agent %u has team colour %u; shown without one", s->agent, colour);
            colour = COLOUR_NONE;
        }
    } else {
        skin = HealthSkin(stat.flags);
    }
    // A character so marked reaches only four fifths of the bar.
    const float scale = stat.flags & 0x20 ? 0.8f : 0.0f;
    // A scale of 0 means no scaling, not an empty bar.
    GiveBar(bar, GmAgentStatusFillBar(stat, scale, 2.0f, 1.0f, barsOnly), skin, colour);
}

// The style tests are needed because both refresh functions assert that their bar exists.
void RefreshBars(const CStatus* s) {
    if (Styled(s, AGENT_STATUS_STYLE_SHOW_ENERGY)) RefreshEnergy(s);
    if (Styled(s, AGENT_STATUS_STYLE_SHOW_HEALTH)) RefreshHealth(s);
}

void RefreshLook(const CStatus* s) {
    // Hover and selection reach the bars only with the highlight style; the name gets its colour
    // in either case.
    if (Styled(s, AGENT_STATUS_STYLE_HIGHLIGHT))
        for (uint32_t code : {GM_AGENT_STATUS_CHILD_HEALTH, GM_AGENT_STATUS_CHILD_ENERGY})
            if (const uint32_t bar = Child(s, code)) {
                SendStatic(bar, UI_CTL_PROGRESS_MSG_95, (s->state & STATE_HOVER) != 0);
                SendStatic(bar, UI_CTL_PROGRESS_MSG_98, (s->state & STATE_SELECTED) != 0);
            }
    if (const uint32_t name = Child(s, GM_AGENT_STATUS_CHILD_NAME)) {
        uint32_t colour = GmAgentStatusNameColor(s->state, Styled(s, AGENT_STATUS_STYLE_HIGHLIGHT));
        FrameSendMsg(name, GM_POSSE_LABEL_MSG_SET_COLOR, &colour, nullptr);
    }
}

// Run when the agent changes, before the new agent's values: clears the team colour and puts the
// reset skin on whichever bars exist.
void ResetBars(const CStatus* s) {
    for (uint32_t code : {GM_AGENT_STATUS_CHILD_HEALTH, GM_AGENT_STATUS_CHILD_ENERGY})
        if (const uint32_t bar = Child(s, code)) {
            SendStatic(bar, UI_CTL_PROGRESS_MSG_100, COLOUR_NONE);
            SendStatic(bar, UI_CTL_PROGRESS_MSG_99, SKIN_RESET);
        }
}

void ApplySelection(CStatus* s, uint32_t manual) {
    const bool outpost = GmAgentStatusReadInOutpost();
    // The test for a non-zero agent keeps an empty frame from matching a manual selection of 0 and
    // being marked as selected.
    if (s->agent && manual == s->agent) {
        // The parent hears only of the change to selected, so repeated notices for the same agent
        // do not notify it again.
        const bool newly = !(s->state & STATE_SELECTED);
        s->state |= STATE_SELECTED;
        if (newly && outpost) FrameNotifyParent(s->frameId, NOTIFY_SELECTED, (void*)1, nullptr);
    } else if (!outpost) {
        // In an outpost a party member keeps its mark while another agent is looked at.
        s->state &= ~STATE_SELECTED;
    }
    RefreshLook(s);
}

void ComputeState(CStatus* s) {
    // Disabled and selected are set by messages and cannot be read back from the agent, so they
    // are kept. Old state 0x13 is cut to 0x12, and the dead bit returns only if the agent's flags
    // still have it.
    s->state &= STATE_DISABLED | STATE_SELECTED;
    if (AvCharGetFlags(s->agent) & CHAR_FLAG_DEAD) s->state |= STATE_DEAD;
    if (FrameHasMouseFocus(s->frameId)) s->state |= STATE_HOVER;
    if (Styled(s, AGENT_STATUS_STYLE_SHOW_GONE) && !AvValidate(s->agent)) s->state |= STATE_GONE;
}

void SetAgent(CStatus* s, uint32_t agent) {
    // Must come before the assignment below, which would make the two ids equal.
    if (agent != s->agent) ResetBars(s);
    s->agent = agent;
    s->player = 0;
    // Reads s->agent, so it has to follow the assignment; the dots and the refreshes below then
    // use the new bits.
    ComputeState(s);
    if (Styled(s, AGENT_STATUS_STYLE_ACTION)) SendStatic(Child(s, GM_AGENT_STATUS_CHILD_ACTION), 85, agent);
    if (const uint32_t name = Child(s, GM_AGENT_STATUS_CHILD_NAME)) SendStatic(name, GM_POSSE_LABEL_MSG_SET_AGENT, agent);
    if (const uint32_t dots = Child(s, GM_AGENT_STATUS_CHILD_DOTS)) {
        SendStatic(dots, GM_AGENT_STATUS_DOT_MSG_SET_AGENT, agent);
        // A disabled frame keeps its dots hidden even when it is given another agent.
        FrameShow(dots, !(s->state & STATE_DISABLED));
    }
    FrameSetMouseFlags(s->frameId, MOUSE_ENABLED, 0);
    ApplySelection(s, AvSelectGetManual());
    RefreshBars(s);
    // OnLayout places the name by the agent's type and gives the dots room only while they are
    // shown, so a new agent can need a new layout.
    FrameInvalidateLayout(s->frameId);
}

// True for a member of the own party other than the controlled one, in an outpost and not while
// observing. The place itself is not used here; RefreshPartyIcon tests it.
bool InOwnPartyOutpost(uint32_t player) {
    uint32_t index = 0;
    return GmAgentStatusReadPartyIndex(player, &index) &&
           CharCliPlayerGetAgentId(player) != GmAgentStatusReadControlled() &&
           GmAgentStatusReadInOutpost() && !GmAgentStatusReadObserving();
}

void RefreshPartyIcon(const CStatus* s) {
    uint32_t index = 0;
    // Place 0 hides the icon but leaves it in existence, so a later party notice can show it
    // without creating it again.
    const bool shown = GmAgentStatusReadPartyIndex(s->player, &index) && index != 0;
    FrameShowOptional(Child(s, GM_AGENT_STATUS_CHILD_PARTY_ICON), shown);
}

void SetPlayer(CStatus* s, uint32_t player) {
    const uint32_t agent = CharCliPlayerGetAgentId(player);
    // As in SetAgent, the old id has to be compared before it is overwritten.
    if (agent != s->agent) ResetBars(s);
    s->agent = agent;
    s->player = player;
    ComputeState(s);
    RefreshLook(s);
    if (Styled(s, AGENT_STATUS_STYLE_ACTION)) SendStatic(Child(s, GM_AGENT_STATUS_CHILD_ACTION), 85, agent);
    if (const uint32_t name = Child(s, GM_AGENT_STATUS_CHILD_NAME)) SendStatic(name, GM_POSSE_LABEL_MSG_SET_PLAYER, player);
    // The icon is always rebuilt: one left from an earlier call would otherwise remain for a
    // player who should have none, or stand in the way of the new child with the same code.
    if (const uint32_t icon = Child(s, GM_AGENT_STATUS_CHILD_PARTY_ICON)) FrameDestroy(icon);
    if (InOwnPartyOutpost(player)) {
        CtlImageListImage image = {s_imageList, 1};
        const uint32_t icon =
            FrameCreate(s->frameId, 0, GM_AGENT_STATUS_CHILD_PARTY_ICON, CtlImageListProc, &image, nullptr);
        FrameSetDepthLayer(icon, 1);
        // The party notice is wanted only while an icon exists; the other branch drops the
        // subscription.
        FrameSubscribeMsg(s->frameId, UI_MSG_PARTY_PLAYER_FLAGS);
        RefreshPartyIcon(s);
    } else {
        FrameUnsubscribeMsg(s->frameId, UI_MSG_PARTY_PLAYER_FLAGS);
    }
    if (const uint32_t dots = Child(s, GM_AGENT_STATUS_CHILD_DOTS)) SendStatic(dots, GM_AGENT_STATUS_DOT_MSG_SET_AGENT, agent);
    FrameSetMouseFlags(s->frameId, MOUSE_ENABLED, 0);
    ApplySelection(s, AvSelectGetManual());
    RefreshBars(s);
    FrameInvalidateLayout(s->frameId);
}

void Enable(CStatus* s, bool enabled) {
    const uint32_t old = s->state;
    if (enabled) s->state &= ~STATE_DISABLED;
    else s->state |= STATE_DISABLED;
    // A repeated message with the same value ends here, before any child is touched.
    if (old == s->state) return;
    FrameShowOptional(Child(s, GM_AGENT_STATUS_CHILD_DOTS), enabled);
    if (const uint32_t name = Child(s, GM_AGENT_STATUS_CHILD_NAME)) SendStatic(name, GM_POSSE_LABEL_MSG_SHOW, enabled);
    // In an outpost a disabled frame still takes the mouse and can be clicked; elsewhere it loses
    // all mouse flags.
    if (enabled || GmAgentStatusReadInOutpost()) FrameSetMouseFlags(s->frameId, MOUSE_ENABLED, 0);
    else FrameSetMouseFlags(s->frameId, 0, 0xFFFFFFFFu);
    RefreshBars(s);
    RefreshLook(s);
}

void OnClick(const CStatus* s, const FrameMouseMsg* m) {
    if (m->button != FRAME_BUTTON_LEFT) return;
    const bool dbl = (m->source & FRAME_POINTER_DOUBLE_CLICK) != 0;
    uint32_t flags;
    if (Styled(s, AGENT_STATUS_STYLE_BARS_ONLY)) {
        // The announcement comes in addition to the selection: the broadcast below is still sent.
        // A dead agent announces only its death, a living one each stat whose bar the frame has.
        if (Styled(s, BARS) && GmChatIsAnnounceKeyHeld() && AvCharIsKnown(s->agent)) {
            if (s->state & STATE_DEAD) {
                CharCliSendAnnounce(ANNOUNCE_DEAD, s->agent);
            } else {
                if (Styled(s, AGENT_STATUS_STYLE_SHOW_HEALTH)) CharCliSendAnnounce(ANNOUNCE_HEALTH, s->agent);
                if (Styled(s, AGENT_STATUS_STYLE_SHOW_ENERGY)) CharCliSendAnnounce(ANNOUNCE_ENERGY, s->agent);
            }
        }
        // Here a double click keeps the no-interact bit: 0x7, against 0x6 for a single click. In
        // the other branch a double click gives 0x3 and a single one 0x6, so only there does it
        // drop that bit.
        flags = SELECT_DUE_TO_CLICK | SELECT_NO_INTERACT | (dbl ? SELECT_DBL_CLICK : 0);
    } else {
        flags = dbl ? SELECT_DUE_TO_CLICK | SELECT_DBL_CLICK : SELECT_DUE_TO_CLICK | SELECT_NO_INTERACT;
    }
    // The id and the message are chosen by the same test and must stay paired, since the record
    // does not say which kind of id it holds. It lies on the stack and is valid only during the
    // broadcast.
    uint32_t note[2] = {flags, s->player ? s->player : s->agent};
    FrameBroadcastMsg(s->player ? UI_MSG_GAME_SELECT_PLAYER : UI_MSG_GAME_SELECT, note, nullptr);
    // Sent on every left click in an outpost, even if the agent is already selected, unlike the
    // notification in ApplySelection.
    if (GmAgentStatusReadInOutpost()) FrameNotifyParent(s->frameId, NOTIFY_SELECTED, (void*)1, nullptr);
}

// Translates the control's styles into the bar's own bits, which do not coincide: 0x10000 is thin
// for the bar but show-energy for the control. Thin and flat together give 0x58100.
uint32_t BarStyle(const CStatus* s) {
    uint32_t style = BAR_STYLE;
    if (Styled(s, AGENT_STATUS_STYLE_THIN)) style |= 0x10000;
    if (Styled(s, AGENT_STATUS_STYLE_BAR_WIDE)) style |= 0x20000;
    if (Styled(s, AGENT_STATUS_STYLE_BAR_FLAT)) style |= 0x40000;
    if (Styled(s, AGENT_STATUS_STYLE_BAR_MOBILE)) style |= 0x80000;
    return style;
}

void OnCreate(const FrameMsgHdr* hdr, uint32_t agent) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    CStatus* s = new CStatus;
    // Has to be set before the first Styled call, which tests the styles of this frame.
    s->frameId = hdr->frameId;
    *hdr->param = (uintptr_t)s;
    if (Styled(s, AGENT_STATUS_STYLE_ACTION))
        FrameCreate(hdr->frameId, 0, GM_AGENT_STATUS_CHILD_ACTION, GmCoreActionProc, nullptr, nullptr);
    if (!Styled(s, AGENT_STATUS_STYLE_BARS_ONLY)) {
        uint32_t style = 0x100;
        if (Styled(s, AGENT_STATUS_STYLE_COMPACT)) style |= 0x1000;
        if (Styled(s, AGENT_STATUS_STYLE_BAR_WIDE)) style |= 0x4000;
        if (Styled(s, AGENT_STATUS_STYLE_ASSUME_FULL)) style |= 0x8000;
        const uint32_t name = FrameCreate(hdr->frameId, style, GM_AGENT_STATUS_CHILD_NAME, GmPosseLabelProc, nullptr, nullptr);
        SendStatic(name, GM_POSSE_LABEL_MSG_SET_FLAGS, 16);
    }
    for (const auto& [style, code] : {std::pair{AGENT_STATUS_STYLE_SHOW_HEALTH, GM_AGENT_STATUS_CHILD_HEALTH},
                                      std::pair{AGENT_STATUS_STYLE_SHOW_ENERGY, GM_AGENT_STATUS_CHILD_ENERGY}}) {
        if (!Styled(s, style)) continue;
        const uint32_t bar = FrameCreate(hdr->frameId, BarStyle(s), code, UiCtlProgressStatProc, nullptr, nullptr);
        ASSERT_TEXT(bar, "progressFrame");
        // The maximum is set before the first value arrives, because every fill is counted in
        // parts of 2048.
        SendStatic(bar, CTL_PROGRESS_MSG_SET_MAX, GM_AGENT_STATUS_RANGE);
        // The bars share their area with the name and the dots, so they go one layer behind.
        FrameSetDepthLayer(bar, -1);
    }
    if (!Styled(s, AGENT_STATUS_STYLE_COMPACT | AGENT_STATUS_STYLE_BARS_ONLY))
        FrameCreate(hdr->frameId, 0x100, GM_AGENT_STATUS_CHILD_DOTS, GmAgentStatusDotProc, nullptr, nullptr);
    // Comes after all children are created: it sends them the agent, and its bar refresh asserts
    // that the styled bars exist.
    SetAgent(s, agent);
    // Without a bar there is nothing to reread, and the tick handler asserts the bar styles.
    if (Styled(s, BARS)) FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
    for (uint32_t msg : {UI_MSG_AGENT_CHAR_CREATED, UI_MSG_AGENT_REMOVED, UI_MSG_AGENT_CHAR_CHANGED, UI_MSG_SELECTION_CHANGED})
        FrameSubscribeMsg(hdr->frameId, msg);
}

void OnMeasure(const CStatus* s, const FrameMeasureMsg* m) {
    MathVec2 size = {m->availW, ROW_HEIGHT};
    // The longer side is kept and the other becomes 8 percent of it: 200 x 50 gives 200 x 16, and
    // 100 x 300 gives 24 x 300. The minimum is applied last, so the short side is never below 4,
    // even if less is available.
    if (Styled(s, AGENT_STATUS_STYLE_THIN)) {
        if (m->availW >= m->availH) size = {m->availW, std::fmax(std::fmin(m->availW * THIN_SHARE, m->availH), THIN_MIN)};
        else size = {std::fmax(std::fmin(m->availH * THIN_SHARE, m->availW), THIN_MIN), m->availH};
    }
    // With both bars the energy strip is added to the height: a normal row of 22 becomes 34.
    if (Styled(s, AGENT_STATUS_STYLE_SHOW_ENERGY) && Styled(s, AGENT_STATUS_STYLE_SHOW_HEALTH)) size.y += ENERGY_STRIP;
    *m->result = size;
}

void Place(uint32_t frame, uint32_t flags, MathRect* margins, FrameMarginsParams* params = nullptr) {
    ASSERT_TEXT(frame, "childFrame");
    FrameSetMargins(frame, flags, margins, params);
}

// One margins rectangle passes from child to child, so the order matters: the bars are placed
// before the side insets and are not narrowed by them, while the icon, dots and name are.
void OnLayout(const CStatus* s, const FrameSizedMsg* m) {
    // An empty client area leaves nothing to place.
    if (m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
    if (const uint32_t action = Child(s, GM_AGENT_STATUS_CHILD_ACTION)) {
        Place(action, 134, &margins);
        FrameInsetMargins(3.0f, FRAME_PLACE_LEFT, &margins);
    }
    const uint32_t health = Child(s, GM_AGENT_STATUS_CHILD_HEALTH), energy = Child(s, GM_AGENT_STATUS_CHILD_ENERGY);
    if (health && energy) {
        // The strip has the same 12 units that OnMeasure adds when both bars exist.
        FrameMarginsParams strip = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, ENERGY_STRIP, 0, 0, 0, 0};
        Place(energy, 289, &margins, &strip);
        Place(health, 96, &margins);
    } else if (health || energy) {
        Place(health ? health : energy, 96, &margins);
    }
    FrameInsetMargins(3.0f, FRAME_PLACE_LEFT, &margins);
    FrameInsetMargins(4.0f, FRAME_PLACE_RIGHT, &margins);
    if (const uint32_t icon = Child(s, GM_AGENT_STATUS_CHILD_PARTY_ICON)) Place(icon, 134, &margins);
    const uint32_t dots = Child(s, GM_AGENT_STATUS_CHILD_DOTS);
    // Hidden dots take no room from the name.
    if (dots && FrameIsShown(dots)) {
        Place(dots, 138, &margins);
        FrameInsetMargins(4.0f, FRAME_PLACE_RIGHT, &margins);
    }
    if (const uint32_t name = Child(s, GM_AGENT_STATUS_CHILD_NAME)) {
        // With the assume-full style the name is placed as for a character, whatever type the
        // agent's view reports.
        if (Styled(s, AGENT_STATUS_STYLE_ASSUME_FULL) || AvGetType(s->agent) == AGENT_TYPE_CHAR) {
            FrameInsetMargins(2.0f, FRAME_PLACE_LEFT, &margins);
            Place(name, 6, &margins);
        } else {
            Place(name, 2, &margins);
        }
    }
}

void OnUiMsg(CStatus* s, uint32_t msgId, const uint32_t* w) {
    switch (msgId) {
    case UI_MSG_AGENT_CHAR_CREATED:
    case UI_MSG_AGENT_REMOVED: {
        // The agent views post both with the agent itself as the value, not a record.
        const uint32_t agent = (uint32_t)(uintptr_t)w;
        // The gone bit is tracked only with its style; ComputeState makes the same test.
        if (agent != s->agent || !Styled(s, AGENT_STATUS_STYLE_SHOW_GONE)) return;
        if (msgId == UI_MSG_AGENT_REMOVED) s->state |= STATE_GONE;
        else s->state &= ~STATE_GONE;
        RefreshLook(s);
        return;
    }
    default:
        // The other notices carry records; a poster that sent none is ignored.
        if (!w) return;
        break;
    }
    // Reached only with a record, so the cases below may read w.
    switch (msgId) {
    case UI_MSG_AGENT_CHAR_CHANGED:
        // w[2] holds the flags that changed and w[1] their new values. With w[2] = 0x20 nothing
        // happens here; with w[2] = 0x10 the dead state is taken from w[1].
        if (w[0] != s->agent || !(w[2] & CHAR_FLAG_DEAD)) return;
        // The flag must be translated, not copied: the character's dead flag 0x10 has the value of
        // STATE_SELECTED, while STATE_DEAD is 0x1.
        s->state = (s->state & ~STATE_DEAD) | (w[1] & CHAR_FLAG_DEAD ? (uint32_t)STATE_DEAD : 0u);
        RefreshBars(s);
        RefreshLook(s);
        return;
    case UI_MSG_SELECTION_CHANGED: ApplySelection(s, w[4]); return;
    case UI_MSG_PARTY_PLAYER_FLAGS:
        if (w[0] == 0 && w[1] == s->player) RefreshPartyIcon(s);
        return;
    }
}

}  // namespace

void GmAgentStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: {
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        char16_t path[3];
        MakeArchiveFilePath(PARTY_ICON_ART, path);
        s_imageList = FrameImageListCreate(2, 7, 18, {32, 32}, {128, 32}, path, 4);
        return;
    }
    case FRAME_MSG_CLASS_UNLOAD:
        if (s_imageList) HandleClose(HandleOf(s_imageList));
        s_imageList = nullptr;
        return;
    // p1 points to the create parameter, whose value is the agent id itself; a null p1 starts with
    // no agent.
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0); return;
    case FRAME_MSG_DESTROY:
        // The parameter is zeroed afterwards, so a late Get asserts instead of returning the
        // deleted state.
        delete Get(hdr);
        *hdr->param = 0;
        return;
    // Changes only the mouse flags. The disabled look belongs to GM_AGENT_STATUS_MSG_ENABLE, which
    // goes through Enable and its state bit.
    case FRAME_MSG_ENABLE:
        if (p1) FrameSetMouseFlags(hdr->frameId, MOUSE_ENABLED, 0);
        else FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        return;
    case FRAME_MSG_MOUSE_DOWN: OnClick(Get(hdr), (const FrameMouseMsg*)p1); return;
    case FRAME_MSG_MOUSE_FOCUS: {
        CStatus* s = Get(hdr);
        if (p1) s->state |= STATE_HOVER;
        else s->state &= ~STATE_HOVER;
        RefreshLook(s);
        return;
    }
    case FRAME_MSG_SIZED: OnLayout(Get(hdr), (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: OnMeasure(Get(hdr), (const FrameMeasureMsg*)p1); return;
    case FRAME_MSG_TICK:
        ASSERT_TEXT(FrameTestStyles(hdr->frameId, BARS),
                    "FrameTestStyles(ThisFrame(), (AGENT_STATUS_STYLE_SHOW_ENERGY | AGENT_STATUS_STYLE_SHOW_HEALTH))");
        // Ordinary changes of health and energy reach the bars through this reread, since the
        // character notice in OnUiMsg acts only on the dead flag.
        RefreshBars(Get(hdr));
        return;
    case GM_AGENT_STATUS_MSG_SET_AGENT: SetAgent(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_AGENT_STATUS_MSG_ENABLE: Enable(Get(hdr), p1 != nullptr); return;
    case GM_AGENT_STATUS_MSG_SET_PLAYER: SetPlayer(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_AGENT_STATUS_MSG_SET_SELECTED: {
        CStatus* s = Get(hdr);
        // Sets the bit without notifying the parent. Outside an outpost the next selection notice
        // for another agent clears it again in ApplySelection.
        if (p1) s->state |= STATE_SELECTED;
        else s->state &= ~STATE_SELECTED;
        RefreshLook(s);
        return;
    }
    case GM_AGENT_STATUS_MSG_LABEL_NAME:
    case GM_AGENT_STATUS_MSG_LABEL_PROFESSIONS:
        // In the bars-only style there is no name label, and the message is dropped.
        if (const uint32_t name = Child(Get(hdr), GM_AGENT_STATUS_CHILD_NAME))
            FrameSendMsg(name, hdr->msgId == GM_AGENT_STATUS_MSG_LABEL_NAME ? GM_POSSE_LABEL_MSG_SET_NAME
                                                                            : GM_POSSE_LABEL_MSG_SET_PROFESSIONS,
                         p1, p2);
        return;
    case UI_MSG_AGENT_CHAR_CREATED:
    case UI_MSG_AGENT_REMOVED:
    case UI_MSG_AGENT_CHAR_CHANGED:
    case UI_MSG_SELECTION_CHANGED:
    case UI_MSG_PARTY_PLAYER_FLAGS: OnUiMsg(Get(hdr), hdr->msgId, (const uint32_t*)p1); return;
    default: FrameDefProc(hdr, p1, p2); return;
    }
}
