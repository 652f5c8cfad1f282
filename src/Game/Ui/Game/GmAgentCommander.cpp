/*
 * Runs the hero commander window as a frame procedure with a small heap state, the frame and its
 * hero, kept in the frame's parameter slot. Creation builds the child frames without a hero; a
 * later set-agent message stores the hero, retitles the window and passes the agent on to the
 * children. Sizing places the children inside the window and hangs the effect monitors below it.
 * Messages about an agent are acted on when they concern this window's hero. A lookup of hero
 * records by hero id serves the title.
 */
#include "Game/Ui/Game/GmAgentCommander.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmAgentDoll.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmCommanderReads.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmEffect.h"
#include "Game/Ui/Game/GmSkBar.h"

// The hero commander: the window through which the player steers one hero, titled with the
// hero's place in the party, its professions and name.

namespace {

constexpr uint32_t TEXT_TITLE_NUMBERED = 50497, TEXT_TITLE = 44155, TEXT_UNKNOWN = 704;
constexpr uint32_t MODE_STYLE = 0x100, DOLL_STYLE = 0x2000, EFFECTS_STYLE = 0x4100, BAR_STYLE_GAME = 0x14100,
                   BAR_STYLE_OUTPOST = 0x16100, STATUS_STYLE = 0x90100, STATUS_BARS_STYLE = 0xA0100,
                   TARGET_STYLE = 0x100, EFFECTS_SMALL_STYLE = 0x6100;
constexpr uint32_t UI_MSG_AGENT_LEVEL = 0x10000014, UI_MSG_AGENT_PROFESSIONS = 0x1000001D,
                   UI_MSG_PLAYER_NAME_CHANGED = 0x1000001E;
constexpr uint32_t NOTIFY_CLOSED = 7, NOTIFY_CREATED = 8;
constexpr uint32_t PLACE_LEFT_BOTTOM = 133, PLACE_WIDE_BOTTOM = 33, PLACE_LEFT_TOP = 148, PLACE_RIGHT_MIDDLE = 138;
constexpr uint32_t EDGE_BOTTOM = 1, EDGE_LEFT = 4, EDGE_RIGHT = 8, EDGE_TOP = 16;
constexpr float TARGET_SIDE = 32.0f, SMALL_ICON_LIMIT = 26.0f, BELOW = 9.0f, EFFECTS_GAP = 3.0f;

struct Commander {
    uint32_t frame;
    // The agent id of the hero, not the hero id that GmHeroCommanderFind takes; 0 until the first
    // GM_COMMANDER_MSG_SET_AGENT with an agent.
    uint32_t hero;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

void UpdateTitle(const Commander& c) {
    // Label and name are gathered in local arrays, so both stay available while the title is
    // formatted from them.
    Array<char16_t> label, name;
    TextAppendCoded(&label, IGmCommander::ReadAgentLabel(c.hero));
    const char16_t* agentName = IGmCommander::ReadAgentName(c.hero);
    TextAppendCoded(&name, agentName ? agentName : TextCode(TEXT_UNKNOWN));
    IGmCommander::HeroState hero = {};
    // A hero whose record went with its leaving the party keeps the plain title until its
    // window closes.
    const GmContextCommander* record =
        IGmCommander::ReadHero(c.hero, &hero) ? GmHeroCommanderFind(hero.heroId) : nullptr;
    if (record) {
        // rosterIndex counts from 0 and the title from 1: index 0 is shown as 1.
        FrameSetTitle(c.frame, TextCodeFormat(TEXT_TITLE_NUMBERED, TEXT_PARAM_NUM1, record->rosterIndex + 1,
                                              TEXT_PARAM_CODED1, label.Ptr(), TEXT_PARAM_CODED2, name.Ptr(),
                                              TEXT_PARAM_END));
    } else {
        FrameSetTitle(c.frame, TextCodeFormat(TEXT_TITLE, TEXT_PARAM_CODED1, label.Ptr(), TEXT_PARAM_CODED2,
                                              name.Ptr(), TEXT_PARAM_END));
    }
}

// Moves the window to another hero. Repeating the current one does nothing, which includes a 0
// sent before any hero was set. The id is stored before UpdateTitle, which reads it from the
// state.
void SetHero(Commander& c, uint32_t hero) {
    if (hero == c.hero) return;
    c.hero = hero;
    UpdateTitle(c);
    void* agent = (void*)(uintptr_t)hero;
    // These children share one message; the bar and the doll have their own and are told
    // separately below. Codes 0, 1 and 2 are the same ones Layout places as a row of square
    // buttons.
    const uint32_t told[] = {GM_HERO_COMMANDER_CHILD_EFFECTS, GM_HERO_COMMANDER_CHILD_STATUS,
                             GM_HERO_COMMANDER_CHILD_STATUS_BARS, GM_HERO_COMMANDER_CHILD_EFFECTS_SMALL,
                             GM_HERO_COMMANDER_CHILD_TARGET, 0, 1, 2};
    for (uint32_t code : told)
        FrameSendMsg(Child(c.frame, code), GM_COMMANDER_MSG_SET_AGENT, agent, nullptr);
    FrameSendMsg(Child(c.frame, GM_HERO_COMMANDER_CHILD_BAR), GM_SK_BAR_MSG_SET_AGENT, agent, nullptr);
    const uint32_t doll = Child(c.frame, GM_HERO_COMMANDER_CHILD_DOLL);
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, agent, nullptr);
    const GmDollPoseMsg pose = {3, 1};
    FrameSendMsg(doll, AGENT_DOLL_MSG_POSE, (void*)&pose, nullptr);
    // Sent last, so listeners find the title and the children already on the new hero.
    FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_HERO_SET, agent, nullptr);
}

void Build(uint32_t frame) {
    // Each mode child gets the address of the loop variable as its create parameter, so the value
    // has to be read during FrameCreate; the address is of no use afterwards.
    for (uint32_t mode = 0; mode < GM_COMMANDER_AI_MODES; ++mode)
        FrameCreate(frame, MODE_STYLE, GM_HERO_COMMANDER_CHILD_MODE_FIRST + mode, GmAgentCommanderModeProc,
                    (void*)&mode, nullptr);
    const uint32_t doll = FrameCreate(frame, DOLL_STYLE, GM_HERO_COMMANDER_CHILD_DOLL, GmAgentDollProc, nullptr, nullptr);
    const GmDollCameraMsg camera = {0, 0, 14};
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    FrameCreate(frame, EFFECTS_STYLE, GM_HERO_COMMANDER_CHILD_EFFECTS, GmEffectProc, nullptr, nullptr);
    // The bar's style is fixed here, from the map type at the moment the window is created.
    const uint32_t barStyle = IGmCommander::ReadMapType() != MISSION_MAP_OUTPOST ? BAR_STYLE_GAME : BAR_STYLE_OUTPOST;
    FrameCreate(frame, barStyle, GM_HERO_COMMANDER_CHILD_BAR, GmSkBarProc, nullptr, nullptr);
    FrameCreate(frame, STATUS_STYLE, GM_HERO_COMMANDER_CHILD_STATUS, GmAgentStatusProc, nullptr, nullptr);
    FrameCreate(frame, STATUS_BARS_STYLE, GM_HERO_COMMANDER_CHILD_STATUS_BARS, GmAgentStatusProc, nullptr, nullptr);
    FrameCreate(frame, TARGET_STYLE, GM_HERO_COMMANDER_CHILD_TARGET, GmAgentCommanderTargetProc, nullptr, nullptr);
    FrameCreate(frame, EFFECTS_SMALL_STYLE, GM_HERO_COMMANDER_CHILD_EFFECTS_SMALL, GmEffectProc, nullptr, nullptr);
}

// Fixes both width and height. Layout passes empty parameters for the skill bar instead and reads
// the resulting height back.
FrameMarginsParams Square(float side) {
    return {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, side, side, 0, 0, 0, 0};
}

// The effects monitors hang below the window, the small icons first.
void HangEffects(uint32_t frame, float width, uint32_t smallCode, float smallSide, uint32_t largeCode,
                 float largeSide) {
    const MathVec2 room = {width, 0.0f};
    MathVec2 small = {}, large = {};
    const uint32_t smallFrame = Child(frame, smallCode), largeFrame = Child(frame, largeCode);
    // The icon side is set before the desired size is asked for, so that the measurement is made
    // with the new side.
    FrameSendMsg(smallFrame, GM_EFFECT_MSG_SET_ICON_SIDE, &smallSide, nullptr);
    FrameGetDesiredSize(&small, smallFrame, &room);
    const MathVec2 smallAt = {0.0f, -BELOW - small.y};
    FrameSetRect(smallFrame, &smallAt, &small);
    FrameSendMsg(largeFrame, GM_EFFECT_MSG_SET_ICON_SIDE, &largeSide, nullptr);
    FrameGetDesiredSize(&large, largeFrame, &room);
    // y grows upwards, so places below the window are negative. With small icons 26 high and large
    // ones 40 high, the small frame sits at -9 - 26 = -35 and the large one at -9 - 26 - 3 - 40 =
    // -78. An empty small monitor of height 0 still leaves the gap of 3.
    const MathVec2 largeAt = {0.0f, -BELOW - small.y - EFFECTS_GAP - large.y};
    FrameSetRect(largeFrame, &largeAt, &large);
}

// Works from the bottom up: the target and the bar share the lowest row, and the doll, the mode
// buttons and the two status frames share the space above it. The rectangle r is handed from step
// to step, so the order of the placements matters.
void Layout(uint32_t frame, const FrameSizedMsg& m) {
    const float W = m.clientW, H = m.clientH;
    MathRect r = {0.0f, 0.0f, W, H};
    FrameMarginsParams target = Square(TARGET_SIDE);
    FrameSetMargins(Child(frame, GM_HERO_COMMANDER_CHILD_TARGET), PLACE_LEFT_BOTTOM, &r, &target);
    const float f = std::max(0.0f, target.h);
    FrameInsetMargins(2.0f, EDGE_LEFT, &r);
    FrameMarginsParams bar = {};
    FrameSetMargins(Child(frame, GM_HERO_COMMANDER_CHILD_BAR), PLACE_WIDE_BOTTOM, &r, &bar);
    // The taller of the target and the bar sets the row. In a window 100 high with a target of 32
    // and a bar of 40, the row is 40, and with the inset of 3 the doll gets a side of 57.
    const float g = bar.h, row = std::max(f, g);
    r = {0.0f, 0.0f, W, H};
    FrameInsetMargins(row, EDGE_BOTTOM, &r);
    FrameInsetMargins(3.0f, EDGE_BOTTOM, &r);
    FrameInsetMargins(3.0f, EDGE_LEFT, &r);
    FrameMarginsParams doll = Square(r.y1 - r.y0);
    FrameSetMargins(Child(frame, GM_HERO_COMMANDER_CHILD_DOLL), PLACE_LEFT_TOP, &r, &doll);
    FrameInsetMargins(2.0f, EDGE_BOTTOM | EDGE_TOP, &r);
    // The buttons are 4 smaller than the remaining height, and never negative in a very low
    // window: 53 gives 49.
    const float m4 = std::max(0.0f, r.y1 - r.y0 - 4.0f);
    // Placed from the right edge inwards, so the last one, code 0, ends up leftmost.
    for (uint32_t code : {2u, 1u, 0u}) {
        FrameMarginsParams button = Square(m4);
        FrameSetMargins(Child(frame, code), PLACE_RIGHT_MIDDLE, &r, &button);
    }
    FrameInsetMargins(4.0f, EDGE_LEFT, &r);
    FrameInsetMargins(2.0f, EDGE_RIGHT, &r);
    // The status frames split what is left into halves. If r runs from 45 to 98, A is 26.5: the
    // bars start at 71.5 in the upper half, the other status frame at 45.
    const float A = (r.y1 - r.y0) / 2.0f;
    const MathVec2 statusSize = {r.x1 - r.x0, A}, barsAt = {r.x0, r.y1 - A}, statusAt = {r.x0, r.y0};
    FrameSetRect(Child(frame, GM_HERO_COMMANDER_CHILD_STATUS_BARS), &barsAt, &statusSize);
    FrameSetRect(Child(frame, GM_HERO_COMMANDER_CHILD_STATUS), &statusAt, &statusSize);
    // The small icons are capped at 26 while the large ones follow the bar: a bar height of 40
    // gives 26 and 40, a height of 20 gives 20 for both.
    HangEffects(frame, W, GM_HERO_COMMANDER_CHILD_EFFECTS_SMALL, std::min(SMALL_ICON_LIMIT, g),
                GM_HERO_COMMANDER_CHILD_EFFECTS, g);
}

// For messages whose p1 points at the agent id. The is-open and retitle messages carry the id in
// p1 itself and are compared directly in the procedure; mixing the two would read an id as an
// address.
bool IsHero(const Commander* c, const void* p1) { return c && c->hero && p1 && *(const uint32_t*)p1 == c->hero; }

constexpr uint32_t SUBSCRIBED[] = {UI_MSG_AGENT_LEVEL, UI_MSG_AGENT_PROFESSIONS, UI_MSG_PLAYER_NAME_CHANGED,
                                   UI_MSG_HERO_COMMANDER_IS_OPEN, UI_MSG_HERO_COMMANDER_RETITLE};

}  // namespace

// Cases that break go on to FrameDefProc, those that return have dealt with the message alone. The
// state is missing before creation and after destruction, so the other cases test c first.
void GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Commander* c = hdr->param ? (Commander*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            c = new Commander{hdr->frameId, 0};
            *hdr->param = (uintptr_t)c;
            Build(hdr->frameId);
            for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(hdr->frameId, msg);
            // The parent is told after the children exist and the subscriptions are made, so it
            // may set the hero right away.
            FrameNotifyParent(hdr->frameId, NOTIFY_CREATED, nullptr, nullptr);
            break;
        case FRAME_MSG_DESTROY:
            delete c;
            // The slot is emptied so that a later message finds no state instead of a freed one.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CLOSE_QUERY:
            // Closing is announced here while the state still holds the hero; it is freed on
            // FRAME_MSG_DESTROY.
            if (c) {
                FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_CLOSED, (void*)(uintptr_t)c->hero, nullptr);
                FrameNotifyParent(hdr->frameId, NOTIFY_CLOSED, nullptr, nullptr);
            }
            break;
        case FRAME_MSG_SIZED:
            if (c && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            return;
        case GM_COMMANDER_MSG_SET_AGENT:
            if (c) SetHero(*c, (uint32_t)(uintptr_t)p1);
            return;
        case UI_MSG_AGENT_LEVEL:
        case UI_MSG_AGENT_PROFESSIONS:
        case UI_MSG_PLAYER_NAME_CHANGED:
            if (IsHero(c, p1)) UpdateTitle(*c);
            return;
        case UI_MSG_HERO_COMMANDER_IS_OPEN:
            ASSERT_TEXT(p2, "isOpen");
            // Only a match writes, and it writes 1; the asker has to start from 0, as a window
            // with another hero leaves the answer untouched.
            if (c && c->hero && (uint32_t)(uintptr_t)p1 == c->hero) *(uint32_t*)p2 = 1;
            return;
        case UI_MSG_HERO_COMMANDER_RETITLE:
            if (c && c->hero && (uint32_t)(uintptr_t)p1 == c->hero) UpdateTitle(*c);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Returns a pointer into the context's array, so it should not be kept across changes to that
// array; null when the id is absent or the array is empty.
const GmContextCommander* GmHeroCommanderFind(uint32_t heroId) {
    const Array<GmContextCommander>& records = GmContextGet()->heroCommanders;
    // Sorted by hero id: a binary search.
    uint32_t low = 0, high = records.Count();
    // Finds the first record whose id is not below heroId. With ids 3, 7, 9 a search for 8 goes to
    // low 2, then high 2, and stops at 9, which the final comparison rejects.
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (records[mid].heroId < heroId) low = mid + 1;
        else high = mid;
    }
    return low < records.Count() && records[low].heroId == heroId ? &records[low] : nullptr;
}
