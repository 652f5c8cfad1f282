/*
 * Runs a monitor that shows one agent's effects as child icons, or its upkeeps if the frame has
 * the upkeep style. SetAgent fills it from the stored records and subscribed notices add to it
 * later; both ways end in MakeIcon, and ActivateEffect then moves the icon to its place by the
 * sort group kept in its user data. The child order is therefore the display order, which OnSized
 * turns into lines. OnPlaced works out corner bits from the screen position, which steer those
 * lines and are passed on to the icons.
 */
#include "Game/Ui/Game/GmEffect.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/Game/GmEffectIcon.h"
#include "Game/Ui/Game/GmEffectInternal.h"

using namespace IGmEffect;

namespace {

constexpr float ICON_SIDE_START = 52.0f;
constexpr uint32_t ICON_STYLE = 0x300, ICON_STYLE_COMPACT = 0x1300;
constexpr uint32_t SKILL_TYPE_UNGUIDED = 8;  // effects of this type are not shown to the help guide

struct CMonitor {
    uint32_t m_frameId = 0;
    uint32_t m_agentId = 0;
    // An upper limit only; Side shrinks it to fit a smaller frame.
    float m_iconSide = ICON_SIDE_START;
    // The bits last worked out by OnPlaced; MakeIcon hands them to icons created later.
    uint32_t m_corners = 0;
    // 1 forces the corner bit of the running direction off, 2 forces it on, and other values leave
    // it to the screen position.
    uint32_t m_override = 0;
    // Only ever counts up, so an icon made or moved later gets a higher layer number than the ones
    // before it.
    int32_t m_depth = 0;
};

// For handlers that need the monitor: it asserts if no object is stored. FRAME_MSG_CREATE must not
// use it.
CMonitor* Get(const FrameMsgHdr* hdr) {
    CMonitor* monitor = hdr->param ? (CMonitor*)*hdr->param : nullptr;
    ASSERT_TEXT(monitor, "obj");
    return monitor;
}

// Tells icons from other children by code alone, so every icon code has to stay below
// CTL_EFFECT_UPKEEP_TERM.
bool IsIcon(uint32_t child) { return FrameGetChildCode(child) < CTL_EFFECT_UPKEEP_TERM; }
bool Upkeep(const CMonitor* m) { return FrameTestStyles(m->m_frameId, GM_EFFECT_STYLE_UPKEEP) != 0; }

uint32_t FirstChild(uint32_t frame) { return FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); }
uint32_t NextChild(uint32_t frame, uint32_t child) { return FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child); }

uint32_t CountIcons(uint32_t frame) {
    uint32_t count = 0;
    for (uint32_t c = FirstChild(frame); c; c = NextChild(frame, c)) count += IsIcon(c) ? 1 : 0;
    return count;
}

// Sort and lay out an icon that is new or changed.
void ActivateEffect(CMonitor* m, uint32_t icon) {
    const uint32_t code = FrameGetChildCode(icon);
    uint32_t group = (uint32_t)FrameGetUserData(icon);
    // True for an icon that already has a group, meaning this call reports a change and not a new
    // icon.
    const bool sorted = group != GM_EFFECT_GROUP_UNSORTED;
    if (!sorted) {
        uint32_t type = 0;
        if (code >= CTL_EFFECT_SKILL_FIRST && code < CTL_EFFECT_SKILL_TERM) {
            SkillRow row = {};
            if (ReadSkill(code - CTL_EFFECT_SKILL_FIRST, &row)) type = row.type;
        }
        group = GmEffectSortGroup(code, type);
        if (group == GM_EFFECT_GROUP_UNSORTED)
            LogMsgA(LOG_ERROR,
                    "GmEffect::ActivateEffect() ERROR: Skill type %u could not be assigned to a sort group. (Skill: %u) "
                    "\n PLEASE REPORT THIS ERROR IN THE FORUMS!",
                    type, code - CTL_EFFECT_SKILL_FIRST);
        // If no group was found the value stays unsorted, so the next activation tries again.
        FrameSetUserData(icon, group);
    }
    uint32_t before = 0;
    // Looks for the first other icon of a higher group. Going in front of it puts this icon behind
    // all of its own group: with groups 1, 4, 4, 13, a new 4 lands before the 13.
    for (uint32_t c = FirstChild(m->m_frameId); c; c = NextChild(m->m_frameId, c)) {
        if (c == icon || !IsIcon(c)) continue;
        if ((uint32_t)FrameGetUserData(c) > group) {
            before = c;
            break;
        }
    }
    // The icon is in place if the next icon after it is the one just found. A changed icon with
    // others of its group behind it is not, so it moves to the end of the group.
    uint32_t nextIcon = NextChild(m->m_frameId, icon);
    while (nextIcon && !IsIcon(nextIcon)) nextIcon = NextChild(m->m_frameId, nextIcon);
    const bool inPlace = nextIcon == before;
    if (!inPlace) {
        if (before) FrameMoveChild(icon, 1, before);
        else FrameMoveChild(icon, 1, 0);
        FrameInvalidateLayout(m->m_frameId);
        FrameRequestLayout(m->m_frameId);
    } else if (sorted) {
        // A known icon that did not move needs no pop-in and no new layout; a new one goes on even
        // when it is already in place.
        return;
    }
    FrameSendMsg(icon, GM_EFFECT_ICON_MSG_POP_IN, nullptr, nullptr);
    FrameSetDepthLayer(icon, m->m_depth++);
    FrameInvalidateLayout(m->m_frameId);
    FrameRequestLayout(m->m_frameId);
}

// The code must be free, which the callers check. In each of them record is a local variable, so
// the icon can rely on it only while it is being created.
void MakeIcon(CMonitor* m, uint32_t code, FrameProc proc, const void* record) {
    ASSERT_TEXT(!FrameGetChild(m->m_frameId, code), "!FrameGetChild(ThisFrame(), effectCode)");
    const uint32_t style = FrameTestStyles(m->m_frameId, GM_EFFECT_STYLE_COMPACT) ? ICON_STYLE_COMPACT : ICON_STYLE;
    const uint32_t icon = FrameCreate(m->m_frameId, style, code, proc, (void*)record, nullptr);
    FrameSetDepthLayer(icon, m->m_depth++);
    FrameSendMsg(icon, GM_EFFECT_ICON_MSG_CORNERS, (void*)(uintptr_t)m->m_corners, nullptr);
    // Must be set before ActivateEffect, which takes this value as the sign to look up the group.
    FrameSetUserData(icon, GM_EFFECT_GROUP_UNSORTED);
    FrameMoveChild(icon, 0, 0);
    ActivateEffect(m, icon);
}

void MakeCounterIfDue(CMonitor* m) {
    ASSERT_TEXT(m->m_agentId, "m_agentId");
    // A counter of 0 gets no icon, and an existing one is not made twice.
    if (!ReadCounter(m->m_agentId) || FrameGetChild(m->m_frameId, GM_EFFECT_CHILD_COUNTER)) return;
    const GmEffectIconAgent record = {m->m_agentId, 0};
    MakeIcon(m, GM_EFFECT_CHILD_COUNTER, GmEffectCounterIconProc, &record);
}

void MakeMoraleIfDue(CMonitor* m) {
    ASSERT_TEXT(m->m_agentId, "m_agentId");
    // A morale of exactly 100 gets no icon.
    if (ReadMorale(m->m_agentId) == 100 || FrameGetChild(m->m_frameId, GM_EFFECT_CHILD_MORALE)) return;
    const GmEffectIconAgent record = {m->m_agentId, 0};
    MakeIcon(m, GM_EFFECT_CHILD_MORALE, GmEffectMoraleIconProc, &record);
}

// From a notice, an icon that exists already hears of the effect itself.
void AddEffect(CMonitor* m, const CharCliBuffTarget& buff, bool fromNotice) {
    // This skill id stands for the mission status, which has a child code of its own and is made
    // at most once.
    if (buff.skill == GM_EFFECT_SKILL_MISSION_STATUS) {
        if (FrameGetChild(m->m_frameId, GM_EFFECT_CHILD_MISSION)) return;
        const GmEffectIconAgent record = {m->m_agentId, 0};
        MakeIcon(m, GM_EFFECT_CHILD_MISSION, GmEffectMissionIconProc, &record);
        return;
    }
    // The id comes from the server: no skill (0), or one past the codes the monitor can give,
    // is dropped here.
    if (!buff.skill || buff.skill >= CTL_EFFECT_SKILL_TERM - CTL_EFFECT_SKILL_FIRST) {
        LogMsgA(LOG_ERROR, "GmEffect::AddEffect (agent %u): skill %u out of range; dropped", m->m_agentId, buff.skill);
        return;
    }
    const uint32_t code = CTL_EFFECT_SKILL_FIRST + buff.skill;
    // Taken before MakeIcon, since afterwards the child is there in either case. An icon made here
    // must be told of its first effect. One that existed is told only while SetAgent reads the
    // records, for instance when a second effect has the same skill.
    const bool existed = FrameGetChild(m->m_frameId, code) != 0;
    if (!existed) {
        const GmEffectIconAgent record = {m->m_agentId, buff.skill};
        MakeIcon(m, code, GmEffectSkillIconProc, &record);
    }
    if (uint32_t icon = FrameGetChild(m->m_frameId, code); icon && !(existed && fromNotice))
        FrameSendMsg(icon, GM_EFFECT_ICON_MSG_ADD_EFFECT, (void*)&buff, nullptr);
    SkillRow row = {};
    if (ReadSkill(buff.skill, &row) && row.type != SKILL_TYPE_UNGUIDED) NoteSkillSeen(buff.skill);
}

void AddUpkeep(CMonitor* m, const CharCliBuffSource& upkeep) {
    // The limit keeps the code inside the upkeep range. Id 0 and an id already shown are dropped
    // further down without a log entry.
    if (upkeep.buffId >= CTL_EFFECT_UPKEEP_TERM - CTL_EFFECT_UPKEEP_FIRST) {
        LogMsgA(LOG_ERROR, "GmEffect::AddUpkeep (agent %u): buffId %u out of range; dropped", m->m_agentId, upkeep.buffId);
        return;
    }
    const uint32_t code = CTL_EFFECT_UPKEEP_FIRST + upkeep.buffId;
    if (!upkeep.buffId || FrameGetChild(m->m_frameId, code)) return;
    const GmEffectIconUpkeep record = {m->m_agentId, upkeep.skill, upkeep.value, upkeep.buffId, upkeep.targetAgent};
    MakeIcon(m, code, GmEffectUpkeepIconProc, &record);
}

void SetAgent(CMonitor* m, uint32_t agent) {
    if (agent == m->m_agentId) return;
    // The old icons have to go first: the new agent may need the same codes, and MakeIcon asserts
    // that a code is free. With agent 0 the monitor then stays empty.
    FrameDestroyChildren(m->m_frameId);
    m->m_agentId = agent;
    if (!agent) return;
    uint32_t cursor = 0;
    if (Upkeep(m)) {
        while (const CharCliBuffSource* upkeep = ReadNextUpkeep(agent, &cursor)) AddUpkeep(m, *upkeep);
        return;
    }
    // The order of creation does not decide the display: morale (group 1) ends up before the
    // counter (group 2) although it is made after it.
    MakeCounterIfDue(m);
    MakeMoraleIfDue(m);
    while (const CharCliBuffTarget* effect = ReadNextEffect(agent, &cursor)) AddEffect(m, *effect, false);
}

// Judges the frame by its centre. y grows upwards, so a fraction below 0.5 means the lower half of
// the screen.
uint32_t Corners(const CMonitor* m, const FramePlacedMsg* placed) {
    const MathVec2 centre = {placed->outerW / 2.0f, placed->outerH / 2.0f};
    MathVec2 onRoot = {}, fraction = {};
    FrameMapPoint(&onRoot, m->m_frameId, &centre, 0);
    FrameGetScreenFraction(&fraction, &onRoot);
    uint32_t corners = 0;
    if (fraction.x > 0.5f) corners |= GM_EFFECT_CORNER_RIGHT;
    if (fraction.y < 0.5f) corners |= GM_EFFECT_CORNER_LOWER;
    const bool tall = placed->outerH > placed->outerW;
    if (tall) corners |= GM_EFFECT_CORNER_TALL;
    // The override acts on the running direction only: bottom or top for a tall frame, right or
    // left otherwise.
    const uint32_t bit = tall ? GM_EFFECT_CORNER_LOWER : GM_EFFECT_CORNER_RIGHT;
    if (m->m_override == 1) corners &= ~bit;
    if (m->m_override == 2) corners |= bit;
    return corners;
}

void OnPlaced(CMonitor* m, const FramePlacedMsg* placed) {
    if (!placed) return;
    const uint32_t corners = Corners(m, placed);
    // Icons hear of the corners only when the bits change, not on every placement.
    if (corners == m->m_corners) return;
    m->m_corners = corners;
    for (uint32_t c = FirstChild(m->m_frameId); c; c = NextChild(m->m_frameId, c))
        if (IsIcon(c)) FrameSendMsg(c, GM_EFFECT_ICON_MSG_CORNERS, (void*)(uintptr_t)corners, nullptr);
    FrameInvalidateLayout(m->m_frameId);
}

// A frame of 200 by 40 with a side of 52 gives 40. The lower limit of 1 keeps the divisions by the
// side valid for a frame without any extent.
float Side(const CMonitor* m, float w, float h) { return std::max(std::min({w, h, m->m_iconSide}), 1.0f); }

void OnSized(CMonitor* m, const FrameSizedMsg* s) {
    const float w = s->clientW, h = s->clientH;
    const float g = Side(m, w, h);
    const bool vertical = w < h;
    // Along: the running direction; across: the lines. x and y swap for a vertical monitor.
    const float alongLength = vertical ? h : w, acrossLength = vertical ? w : h;
    const bool fromRight = (m->m_corners & GM_EFFECT_CORNER_RIGHT) != 0;
    const bool fromBottom = (m->m_corners & GM_EFFECT_CORNER_LOWER) != 0;
    // The first icon sits at the edge the corner bits name and the step leads away from it, so the
    // icons run inwards.
    const float x0 = fromRight ? w - g : 0.0f, dx = fromRight ? -g : g;
    const float y0 = fromBottom ? 0.0f : h - g, dy = fromBottom ? g : -g;
    const uint32_t perLine = std::max((uint32_t)std::floor(alongLength / g), 1u);
    // With room for a single line there is no wrapping, and icons beyond perLine continue past the
    // end of the frame.
    const bool wraps = std::floor(acrossLength / g) > 1.0f;
    uint32_t along = 0, across = 0;
    for (uint32_t c = FirstChild(m->m_frameId); c; c = NextChild(m->m_frameId, c)) {
        if (!IsIcon(c)) continue;
        const MathVec2 size = {g, g};
        const MathVec2 at = vertical ? MathVec2{x0 + dx * (float)across, y0 + dy * (float)along}
                                     : MathVec2{x0 + dx * (float)along, y0 + dy * (float)across};
        FrameSetRect(c, &at, &size);
        // In a frame of 200 by 100 with side 50 and no corner bits, the first icon is at (0, 50).
        // The fifth starts the second line at (0, 0).
        if (++along >= perLine && wraps) {
            along = 0;
            ++across;
        }
    }
}

void OnMeasure(CMonitor* m, const FrameMeasureMsg* msg) {
    if (!msg->result) return;
    if (FrameTestStyles(m->m_frameId, GM_EFFECT_STYLE_FILL_AREA)) {
        *msg->result = {msg->availW, msg->availH};
        return;
    }
    const float w = msg->availW, h = msg->availH;
    const float g = Side(m, w, h);
    const bool vertical = w < h;
    const float longSide = std::max(w, h), shortSide = std::min(w, h);
    const uint32_t along = (uint32_t)std::floor(longSide / g);
    // Less than one icon across still gives one line.
    const uint32_t lines = std::max((uint32_t)std::floor(shortSide / g), 1u);
    const uint32_t count = CountIcons(m->m_frameId);
    // Lines that would stay empty take no room, and without icons the size is 0.
    const float acrossSize = g * (float)std::min(count, lines);
    // Rounded up: 7 icons of side 50 on 2 lines need 4 along, so a wide monitor asks for 200 by
    // 100.
    const float alongSize = along <= 1 ? g : g * (float)((count + lines - 1) / lines);
    *msg->result = vertical ? MathVec2{acrossSize, alongSize} : MathVec2{alongSize, acrossSize};
}

void OnNotify(CMonitor* m, const FrameNotifyMsg* n) {
    if (!n || n->childCode >= CTL_EFFECT_UPKEEP_TERM) return;
    // A changed icon is sorted again; for one that asks to be removed, the layout is requested
    // after it is gone, so the others close the gap.
    if (n->notifyId == GM_EFFECT_ICON_NOTIFY_CHANGED) ActivateEffect(m, n->frameId);
    else if (n->notifyId == GM_EFFECT_ICON_NOTIFY_REMOVE) {
        FrameDestroy(n->frameId);
        FrameInvalidateLayout(m->m_frameId);
        FrameRequestLayout(m->m_frameId);
    }
}

void OnCreate(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CMonitor* m = new CMonitor;
    m->m_frameId = hdr->frameId;
    *hdr->param = (uintptr_t)m;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    // All four notices are subscribed whatever the style; GmEffectProc drops those that do not
    // suit it.
    FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_COUNTER_CHANGED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_MORALE_CHANGED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_BUFF_ADDED);
    FrameSubscribeMsg(hdr->frameId, UI_MSG_UPKEEP_ADDED);
}

// Relies on each of these notices beginning with the agent's id, the two BuffNote records
// included. A monitor without an agent matches none, which also meets the assertions on m_agentId.
bool ForAgent(const CMonitor* m, const void* p1) { return p1 && m->m_agentId && *(const uint32_t*)p1 == m->m_agentId; }

}  // namespace

// Lower groups come first: the three fixed icons, then upkeeps, then skills by type. Other types
// from 1 to 29 share group 13. Type 0, which ActivateEffect passes when a skill cannot be read,
// stays unsorted.
uint32_t GmEffectSortGroup(uint32_t code, uint32_t skillType) {
    switch (code) {
    case GM_EFFECT_CHILD_MISSION: return 0;
    case GM_EFFECT_CHILD_MORALE: return 1;
    case GM_EFFECT_CHILD_COUNTER: return 2;
    default: break;
    }
    if (code >= CTL_EFFECT_UPKEEP_FIRST && code < CTL_EFFECT_UPKEEP_TERM) return 3;
    ASSERT_TEXT(code >= CTL_EFFECT_SKILL_FIRST && code < CTL_EFFECT_SKILL_TERM, "effectCode");
    switch (skillType) {
    case 8: return 4;
    case 4: return 5;
    case 22: return 6;
    case 5: return 7;
    case 10: return 8;
    case 3: return 9;
    case 19: return 10;
    case 12: return 11;
    case 6: return 12;
    default: return skillType >= 1 && skillType <= 29 ? 13 : GM_EFFECT_GROUP_UNSORTED;
    }
}

void GmEffectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr); break;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: OnNotify(Get(hdr), (const FrameNotifyMsg*)p1); return;
    case FRAME_MSG_PLACED: OnPlaced(Get(hdr), (const FramePlacedMsg*)p1); break;
    case FRAME_MSG_SIZED: OnSized(Get(hdr), (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: OnMeasure(Get(hdr), (const FrameMeasureMsg*)p1); return;
    case GM_EFFECT_MSG_SET_AGENT: SetAgent(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_EFFECT_MSG_SET_ICON_SIDE: {
        CMonitor* m = Get(hdr);
        const float side = p1 ? *(const float*)p1 : ICON_SIDE_START;
        if (side == m->m_iconSide) return;
        m->m_iconSide = side;
        FrameInvalidateLayout(hdr->frameId);
        FrameRequestLayout(hdr->frameId);
        return;
    }
    case GM_EFFECT_MSG_SET_DISPLAY_MODE:
        // Only stored here; m_corners follows when OnPlaced next works out the corners.
        Get(hdr)->m_override = (uint32_t)(uintptr_t)p1;
        FrameInvalidateLayout(hdr->frameId);
        return;
    // p1 must point to a uint32_t, as it is written without a test.
    case GM_EFFECT_MSG_GET_CORNERS: *(uint32_t*)p1 = Get(hdr)->m_corners; return;
    case UI_MSG_AGENT_COUNTER_CHANGED: {
        CMonitor* m = Get(hdr);
        if (!Upkeep(m) && ForAgent(m, p1)) MakeCounterIfDue(m);
        return;
    }
    case UI_MSG_AGENT_MORALE_CHANGED: {
        CMonitor* m = Get(hdr);
        if (!Upkeep(m) && ForAgent(m, p1)) MakeMoraleIfDue(m);
        return;
    }
    case UI_MSG_BUFF_ADDED: {
        CMonitor* m = Get(hdr);
        const BuffNote<CharCliBuffTarget>* note = (const BuffNote<CharCliBuffTarget>*)p1;
        // The record pointer is tested because AddEffect takes the record by reference.
        if (!Upkeep(m) && note && note->record && ForAgent(m, p1)) AddEffect(m, *note->record, true);
        return;
    }
    case UI_MSG_UPKEEP_ADDED: {
        CMonitor* m = Get(hdr);
        const BuffNote<CharCliBuffSource>* note = (const BuffNote<CharCliBuffSource>*)p1;
        if (Upkeep(m) && note && note->record && ForAgent(m, p1)) AddUpkeep(m, *note->record);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
