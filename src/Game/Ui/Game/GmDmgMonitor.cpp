/*
 * Keeps a column of lines on screen, one for each skill that has lately hit the player.
 * GmDmgMonitorProc receives the damage message, and AddDamage picks the line for it: the one
 * already showing the skill, else a free one, else a new one if the height allows, else the
 * oldest. The monitor reads and changes a line's data through the GM_DMG_ENTRY messages, which
 * GmDmgEntryProc answers from the CEntry held in the frame's param. Lines age by themselves on
 * FRAME_MSG_PREPARE and become free once faded, but their frames stay in the list for reuse.
 */
#include "Game/Ui/Game/GmDmgMonitor.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/GmEffectFloater.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmTipSkill.h"

using namespace IGmEffect;

namespace {

constexpr uint32_t TEXT_STYLE = 256, COUNT_STYLE = 0x8101;
constexpr uint32_t TEXT_COLOUR = 0xFFFF8080;
constexpr uint32_t TEXT_FONT = 7;
constexpr float ICON_BOX = 32.0f;
constexpr float NAME_MIN_WIDTH = 100.0f;
constexpr float FADE_SECONDS = 0.25f;
constexpr float FREE_BELOW = 0.05f;
constexpr float RIGHT_SIDE = 0.75f;

// Half a font height plus the icon box, so 40 units with a 16 unit font. The measure answer, the
// room test in AddDamage and the cut in MonitorSized all use it and so agree on how many lines
// fit.
float EntryHeight(uint32_t frame) { return FrameGetFontHeight(frame) / 2.0f + ICON_BOX; }

// --- Lines ------------------------------------------------------------------------------------

struct CEntry {
    uint32_t m_frameId = 0;
    float m_age = 0.0f;
    uint32_t m_count = 1;
    uint32_t m_amount = 0;
    // 0 marks a free line; Age writes it once the fade is nearly done.
    uint32_t m_skillId = 0;
};

CEntry* GetEntry(const FrameMsgHdr* hdr) {
    CEntry* entry = hdr->param ? (CEntry*)*hdr->param : nullptr;
    ASSERT_TEXT(entry, "obj");
    return entry;
}

// The line counts as on the right when its right end lies beyond three quarters of the screen.
bool OnRight(uint32_t frame) {
    MathVec2 offset, size, parent, onRoot, fraction;
    uint32_t anchors = 0;
    FrameGetPlacement(frame, &offset, &size, &parent, &anchors);
    const MathVec2 end = {size.x, 0.0f};
    FrameMapPoint(&onRoot, frame, &end, 0);
    FrameGetScreenFraction(&fraction, &onRoot);
    return fraction.x > RIGHT_SIDE;
}

void ShowCount(const CEntry* e) {
    const uint32_t count = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_COUNT);
    CtlTextSetCodedText(count, TextCodeFormat(GM_DMG_TEXT_COUNT, TEXT_PARAM_NUM1, e->m_count, TEXT_PARAM_END));
    FrameShow(count, e->m_count > 1);
}

// The icon pops from 8 to 48 units and settles at 32, then holds for the rest of 2.25 s.
void MakeIcon(CEntry* e) {
    static constexpr GmEffectFloaterScalarKey OPACITY[] = {{0.0f, 0, 1.0f}};
    static constexpr GmEffectFloaterScalarKey SCALE[] = {
        {0.0f, 0, 8.0f}, {0.05f, GM_EFFECT_FLOATER_EASE_IN, 48.0f}, {0.1f, GM_EFFECT_FLOATER_EASE_IN, 32.0f}};
    static constexpr GmEffectFloaterPointKey POSITION[] = {
        {0.0f, 0, 16, 16},  {0.05f, 0, 16, 16}, {0.1f, 0, 16, 16},  {0.15f, 0, 16, 16}, {0.2f, 0, 16, 16},
        {0.25f, 0, 16, 16}, {0.3f, 0, 16, 16},  {0.35f, 0, 16, 16}, {0.4f, 0, 16, 16},  {0.45f, 0, 16, 16}};
    // The old icon goes first because the new one takes the same child code. Without a model the
    // line has no icon, which is why Age and EntrySized test for the child before using it.
    FrameDestroy(FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_ICON));
    HGrModel model = MakeSkillIconModel(e->m_skillId);
    if (!model) return;
    // The number after each table is its key count, here 1, 10 and 3, and has to change with the
    // table.
    GmEffectFloaterCreate record = {model, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, OPACITY, 1, POSITION, 10, SCALE, 3};
    const uint32_t icon = FrameCreate(e->m_frameId, TEXT_STYLE, GM_DMG_ENTRY_CHILD_ICON, GmEffectFloaterProc, &record, nullptr);
    HandleClose(HandleOf(model));
    SetSkillTip(icon, e->m_skillId, GM_TIP_SKILL_POWER_RANGE, 0);
    const bool right = OnRight(e->m_frameId);
    FrameSetTipPlacement(icon, right ? 12 : 10, right ? 10 : 12, nullptr);
    FrameSetMouseFlags(icon, 16, 17);
}

// Shared by a new line, a reused one and a repeated hit: it brings the line back to full opacity,
// restarts its age and rebuilds the icon, so the pop plays again. The amount given replaces the
// stored one, and m_count is left to the reset and add-hit messages.
void SetData(CEntry* e, const GmDmgEntryData& data) {
    FrameFadeOpacity(e->m_frameId, 1.0f, 1.0f, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
    e->m_age = 0.0f;
    e->m_amount = data.amount;
    e->m_skillId = data.skillId;
    SkillRow row = {};
    const uint32_t name = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_NAME);
    CtlTextSetCodedText(name, ReadSkill(data.skillId, &row) ? TextCode(row.nameText) : TextCode(0));
    MakeIcon(e);
    ShowCount(e);
}

// The age keeps counting while the player is dead or the pointer rests on the icon; only the fade
// is held back. A line that reached 10 s in that time starts to fade at the first prepare message
// afterwards, since 10 > 4.75.
void Age(CEntry* e, float seconds) {
    e->m_age += seconds;
    const uint32_t icon = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_ICON);
    if (ReadPlayerDeadInPlay() || (icon && FrameHasMouseFocus(icon))) return;
    if (e->m_age > GM_DMG_ENTRY_FADE_AFTER) {
        FrameFadeOpacity(e->m_frameId, 1.0f, 0.0f, FADE_SECONDS, 0);
        // Only the skill id is cleared; amount and count keep their old values until Restart
        // overwrites them. A later hit by the same skill no longer finds this line and starts
        // again from a count of 1.
        if (FrameGetOpacity(e->m_frameId) < FREE_BELOW) e->m_skillId = 0;
    }
    FrameInvalidate(e->m_frameId);
}

uint32_t MakeText(uint32_t frame, uint32_t style, uint32_t code) {
    const uint32_t text = FrameCreate(frame, style, code, CtlTextProc, nullptr, nullptr);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&TEXT_COLOUR, nullptr);
    FrameSetTextStyle(text, TEXT_FONT);
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    return text;
}

void EntryCreate(const FrameMsgHdr* hdr, const GmDmgEntryData* data) {
    ASSERT_TEXT(data, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!obj");
    CEntry* e = new CEntry;
    *hdr->param = (uintptr_t)e;
    e->m_frameId = hdr->frameId;
    // Both texts have to exist before SetData, which looks them up by child code to fill them.
    MakeText(hdr->frameId, TEXT_STYLE, GM_DMG_ENTRY_CHILD_NAME);
    MakeText(hdr->frameId, COUNT_STYLE, GM_DMG_ENTRY_CHILD_COUNT);
    SetData(e, *data);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_PREPARE);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
}

// Mirrored on the right side: the icon at the outer edge, then the count, then the name.
void EntrySized(const CEntry* e, const FrameSizedMsg* s) {
    if (!(s->clientW > 0.0f) || !(s->clientH > 0.0f)) return;
    const bool right = OnRight(e->m_frameId);
    const MathVec2 tipOffset = {right ? -ICON_BOX : ICON_BOX, 0.0f};
    FrameSetTipPlacement(e->m_frameId, right ? 12 : 10, right ? 12 : 10, &tipOffset);
    const float font = FrameGetFontHeight(e->m_frameId);
    const float bottom = font / 2.0f, height = std::max(s->clientH - bottom, 0.0f);
    float near = 0.0f;  // taken from the line's inner side so far
    // Here near counts from the icon's side in both layouts. With a width of 200 and a 16 unit
    // font the icon sits at x 0, or at 200 - 0 - 32 = 168 on the right; a count 20 wide starts at
    // 40, or at 200 - 40 - 20 = 140.
    auto place = [&](uint32_t child, MathVec2 size) {
        const float x = right ? s->clientW - near - size.x : near;
        const MathVec2 at = {x, bottom + (height - size.y) / 2.0f};
        FrameSetRect(child, &at, &size);
    };
    if (uint32_t icon = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_ICON)) place(icon, {ICON_BOX, ICON_BOX});
    near += font / 2.0f + ICON_BOX;
    const MathVec2 unbounded = {0.0f, 0.0f};
    const uint32_t count = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_COUNT);
    MathVec2 size = {};
    FrameGetDesiredSize(&size, count, &unbounded);
    place(count, size);
    near += size.x + font;
    const uint32_t name = FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_NAME);
    const float left = s->clientW - near;
    // The name is hidden rather than squeezed below 100 units. In the example above near is now 40
    // + 20 + 16 = 76, which leaves 124, so the name shows and gets at most 124.
    FrameShow(name, left >= NAME_MIN_WIDTH);
    FrameGetDesiredSize(&size, name, &unbounded);
    place(name, {std::min(size.x, std::max(left, 0.0f)), size.y});
}

// --- Monitor ----------------------------------------------------------------------------------

struct CMonitor {
    uint32_t m_frameId = 0;
    float m_width = 0.0f, m_height = 0.0f;
    // Child code for the next line added. It counts up and is not set back when lines are removed,
    // so the codes MonitorSized removes by stay distinct.
    uint32_t m_nextCode = 0;
};

CMonitor* GetMonitor(const FrameMsgHdr* hdr) {
    CMonitor* m = hdr->param ? (CMonitor*)*hdr->param : nullptr;
    ASSERT_TEXT(m, "obj");
    return m;
}

uint32_t List(const CMonitor* m) { return FrameGetChild(m->m_frameId, GM_DMG_MONITOR_CHILD_LIST); }

// Walks the list's children until f returns false. The next sibling is asked for after f has run
// on the current one, so f must not destroy the line it is given.
template <typename F>
void ForEachLine(const CMonitor* m, F f) {
    const uint32_t list = List(m);
    for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
        if (!f(c)) return;
}

GmDmgEntryData DataOf(uint32_t line) {
    GmDmgEntryData data = {};
    FrameSendMsg(line, GM_DMG_ENTRY_MSG_GET_DATA, &data, nullptr);
    return data;
}

// The reset goes first because setting the data also writes the count text, which has to start
// from 1 and not from the previous skill's hits.
void Restart(uint32_t line, const GmDmgEntryData& data) {
    FrameSendMsg(line, GM_DMG_ENTRY_MSG_RESET, nullptr, nullptr);
    FrameSendMsg(line, GM_DMG_ENTRY_MSG_SET_DATA, (void*)&data, nullptr);
}

void AddDamage(CMonitor* m, uint32_t amount, uint32_t skill) {
    // 0 is the mark of a free line, so a hit without a skill would otherwise match one.
    if (!skill) return;
    NoteSkillSeen(skill);
    uint32_t free = 0, lines = 0;
    bool done = false;
    // One pass looks for the skill, remembers the first free line and counts the lines. A match
    // ends the walk early, so free and lines are complete only while done is false.
    ForEachLine(m, [&](uint32_t line) {
        ++lines;
        GmDmgEntryData data = DataOf(line);
        if (data.skillId == skill) {
            // The line replaces its amount, so the sum is made here: 30 stored and a hit of 12
            // sends 42, and the add-hit message then raises the count.
            data.amount += amount;
            FrameSendMsg(line, GM_DMG_ENTRY_MSG_SET_DATA, &data, nullptr);
            FrameSendMsg(line, GM_DMG_ENTRY_MSG_ADD_HIT, nullptr, nullptr);
            done = true;
            return false;
        }
        if (!data.skillId && !free) free = line;
        return true;
    });
    if (done) return;
    const GmDmgEntryData data = {amount, skill};
    if (free) {
        Restart(free, data);
        return;
    }
    if ((float)(lines + 1) * EntryHeight(m->m_frameId) <= m->m_height) {
        CtlFrameListAddItem(List(m), 0, m->m_nextCode++, GmDmgEntryProc, (void*)&data);
        return;
    }
    uint32_t oldest = 0;
    // Starting below zero lets a line of age 0 be chosen; among equal ages the first in the list
    // wins.
    float oldestAge = -1.0f;
    ForEachLine(m, [&](uint32_t line) {
        float age = 0.0f;
        FrameSendMsg(line, GM_DMG_ENTRY_MSG_GET_AGE, &age, nullptr);
        if (age > oldestAge) oldest = line, oldestAge = age;
        return true;
    });
    ASSERT_TEXT(oldest, "oldest");
    Restart(oldest, data);
}

void MonitorSized(CMonitor* m, const FrameSizedMsg* s) {
    if (!(s->clientW > 0.0f) || !(s->clientH > 0.0f)) return;
    m->m_width = s->clientW;
    m->m_height = s->clientH;
    const MathVec2 origin = {0.0f, 0.0f}, size = {s->clientW, s->clientH};
    FrameSetRect(List(m), &origin, &size);
    const uint32_t keep = (uint32_t)std::floor(s->clientH / EntryHeight(m->m_frameId));
    uint32_t index = 0;
    uint32_t drop[64];
    uint32_t dropCount = 0;
    ForEachLine(m, [&](uint32_t line) {
        // Codes are gathered first and the lines removed after the walk, because removing one
        // during it would pull away the sibling the walk steps from. Lines go by their place in
        // the list, not by age.
        if (index++ >= keep && dropCount < 64) drop[dropCount++] = FrameGetChildCode(line);
        return true;
    });
    while (dropCount) FrameSendMsg(List(m), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)drop[--dropCount], nullptr);
}

void MonitorCreate(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    CMonitor* m = new CMonitor;
    *hdr->param = (uintptr_t)m;
    m->m_frameId = hdr->frameId;
    FrameSubscribeMsg(hdr->frameId, UI_MSG_DAMAGE_TAKEN);
    const uint32_t list = FrameCreate(hdr->frameId, 0, GM_DMG_MONITOR_CHILD_LIST, CtlFrameListProc, nullptr, nullptr);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    FrameSetMouseFlags(list, 0, 0xFFFFFFFF);
}

}  // namespace

void GmDmgEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Here p1 points at the create parameter, which is itself a pointer, hence the double
    // indirection.
    case FRAME_MSG_CREATE: EntryCreate(hdr, p1 ? *(const GmDmgEntryData* const*)p1 : nullptr); break;
    case FRAME_MSG_DESTROY:
        // The slot is zeroed after the delete so that a later GetEntry asserts instead of handing
        // out a dead pointer.
        delete GetEntry(hdr);
        *hdr->param = 0;
        break;
    case FRAME_MSG_PREPARE: Age(GetEntry(hdr), p1 ? *(const float*)p1 : 0.0f); return;
    case FRAME_MSG_SIZED: EntrySized(GetEntry(hdr), (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m->result) *m->result = {m->availW, EntryHeight(hdr->frameId)};
        return;
    }
    case GM_DMG_ENTRY_MSG_RESET: {
        CEntry* e = GetEntry(hdr);
        e->m_count = 1;
        FrameShow(FrameGetChild(e->m_frameId, GM_DMG_ENTRY_CHILD_COUNT), false);
        return;
    }
    case GM_DMG_ENTRY_MSG_GET_AGE: *(float*)p1 = GetEntry(hdr)->m_age; return;
    case GM_DMG_ENTRY_MSG_GET_DATA: *(GmDmgEntryData*)p1 = {GetEntry(hdr)->m_amount, GetEntry(hdr)->m_skillId}; return;
    case GM_DMG_ENTRY_MSG_ADD_HIT: {
        CEntry* e = GetEntry(hdr);
        ++e->m_count;
        ShowCount(e);
        return;
    }
    case GM_DMG_ENTRY_MSG_SET_DATA: SetData(GetEntry(hdr), *(const GmDmgEntryData*)p1); return;
    case GM_DMG_ENTRY_MSG_GET_COUNT: *(uint32_t*)p1 = GetEntry(hdr)->m_count; return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmDmgMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: MonitorCreate(hdr); break;
    case FRAME_MSG_DESTROY:
        delete GetMonitor(hdr);
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: MonitorSized(GetMonitor(hdr), (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: {
        // The default size, unless the list of lines it lays out wants one of its own.
        FrameDefProc(hdr, p1, p2);
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathVec2 wanted = {};
        const MathVec2 limit = {m->availW, m->availH};
        FrameGetDesiredSize(&wanted, FrameGetChild(hdr->frameId, GM_DMG_MONITOR_CHILD_LIST), &limit);
        if (wanted.x != 0.0f || wanted.y != 0.0f) *m->result = wanted;
        return;
    }
    case UI_MSG_DAMAGE_TAKEN:
        if (const uint32_t* words = (const uint32_t*)p1) AddDamage(GetMonitor(hdr), words[0], words[1]);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
