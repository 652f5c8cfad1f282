/*
 * Runs the skill bar's frame. Creation makes the eight slot frames and picks the mode type from
 * the map. After that a placement message may change the mode's edge, a size message positions
 * slots and hints, and a content build draws the frame art and brings the hints in line with the
 * gamepad. The mode and agent are remembered in a heap object whose pointer sits in the frame's
 * param, so an unchanged value is not sent to the slots again. The grid, edge and art calculations
 * take plain numbers and touch no frame.
 */
#include "Game/Ui/Game/GmSkBar.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmSkSlot.h"

namespace {

// Frame art of 64 x 64 drawn as a nine-part grid; the insets put 11 units of it beyond the
// bar towards the nearest screen edge and 7 on the other side.
constexpr GmSkBarMode s_skillBarModes[SKILL_BAR_MODE_TYPES][SKILL_BAR_MODE_EDGES] = {
    {
        {143021, {16, 11, 16, 7}, 10, 3, 0, 18, 0},
        {143022, {11, 16, 7, 16}, 12, 10, 18, 0, 0},
        {143022, {7, 16, 11, 16}, 10, 12, -18, 0, GM_SK_BAR_MIRROR_HORIZONTAL},
        {143021, {16, 7, 16, 11}, 3, 10, 0, -18, GM_SK_BAR_MIRROR_VERTICAL},
    },
    {
        {143023, {16, 11, 16, 7}, 10, 3, 0, 18, 0},
        {143024, {11, 16, 7, 16}, 12, 10, 18, 0, 0},
        {143024, {7, 16, 11, 16}, 10, 12, -18, 0, GM_SK_BAR_MIRROR_HORIZONTAL},
        {143023, {16, 7, 16, 11}, 3, 10, 0, -18, GM_SK_BAR_MIRROR_VERTICAL},
    },
};
constexpr uint32_t ART_SIDE = 64;
constexpr uint32_t ART_TEX_OP = 7, ART_FLAGS = 26, ART_LAYER = 0;
constexpr uint32_t HINT_ART = 382148;
// The style bits handed on to the slots at creation; the frame art and locked row bits concern
// only the bar itself.
constexpr uint32_t SLOT_STYLES = GM_SK_BAR_STYLE_ALWAYS_TIP | GM_SK_BAR_STYLE_PICK | GM_SK_BAR_STYLE_LIVE;
// One past the last valid index, so the first GmSkBarSetMode always counts as a change, and the
// content build can tell that no mode is set.
constexpr uint32_t MODE_NONE_EDGE = SKILL_BAR_MODE_EDGES, MODE_NONE_TYPE = SKILL_BAR_MODE_TYPES;

struct GmSkBar {
    uint32_t m_frameId;
    uint32_t m_agentId;
    uint32_t m_modeEdge;
    uint32_t m_modeType;
};

struct GmSkBarHint {
    uint32_t m_frameId;
    uint32_t m_modifier;
};

// Stops on a missing param as well as on an empty one, so handlers that use it must run between
// create and destroy.
GmSkBar* GmSkBarGet(const FrameMsgHdr* hdr) {
    GmSkBar* bar = hdr->param ? (GmSkBar*)*hdr->param : nullptr;
    ASSERT_TEXT(bar, "bar");
    return bar;
}

// Remembers the mode, passes it to the slots and asks for a redraw, because the art and its
// mirroring depend on both values.
void GmSkBarSetMode(GmSkBar* bar, uint32_t edge, uint32_t type) {
    if (edge == bar->m_modeEdge && type == bar->m_modeType) return;
    bar->m_modeEdge = edge;
    bar->m_modeType = type;
    // The slots receive a pointer to this local, which is good only for the duration of the send.
    GmSkSlotMode mode = {edge, type};
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        if (uint32_t slot = FrameGetChild(bar->m_frameId, i)) FrameSendMsg(slot, GM_SK_SLOT_MSG_SET_MODE, &mode, nullptr);
    FrameInvalidate(bar->m_frameId);
}

// The hints draw their background when asked for layer 0 and the bound button's glyph when
// asked for layer 2; until the frame system offers the gamepad's glyphs only the background shows.
void GmSkBarHintProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    GmSkBarHint* hint = hdr->param ? (GmSkBarHint*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The create parameter is the modifier number itself (1 or 2) carried in a pointer, not an
        // address.
        hint = new GmSkBarHint{hdr->frameId, (uint32_t)(uintptr_t) * (void* const*)p1};
        *hdr->param = (uintptr_t)hint;
        return;
    case FRAME_MSG_DESTROY:
        delete hint;
        *hdr->param = 0;
        return;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & 1) {
            // The square follows the frame's width up to the art's 64 units: a frame 40 wide gets
            // 40 x 40, one 90 wide gets 64 x 64.
            float side = std::min(64.0f, m->outer.x1 - m->outer.x0);
            MathRect rect = {0, 0, side, side};
            FrameContentAddArt(hdr->frameId, &rect, UiArtPath(HINT_ART).path, {64, 64}, {0, 0}, {64, 64}, ART_TEX_OP, 0,
                               0, nullptr);
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Can be called repeatedly: a hint that already exists is kept, so both the content build and the
// gamepad message may call it.
void GmSkBarShowGamepadHints(GmSkBar* bar, bool show) {
    bool created = false;
    for (uint32_t modifier = 1; modifier <= 2; ++modifier) {
        // Modifier 1 gives child 9 and modifier 2 gives child 10.
        uint32_t code = GM_SK_BAR_CHILD_HINT_FIRST - 1 + modifier;
        uint32_t child = FrameGetChild(bar->m_frameId, code);
        if (!show) {
            FrameDestroy(child);
            continue;
        }
        if (child) continue;
        child = FrameCreate(bar->m_frameId, 0, code, GmSkBarHintProc, (void*)(uintptr_t)modifier, nullptr);
        FrameSetDepthLayer(child, 1);
        FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
        created = true;
    }
    // A new hint gets its rectangle in GmSkBarPlace, so another layout is needed. Asking only
    // after a creation keeps ordinary content builds from invalidating the layout each time.
    if (created) FrameInvalidateLayout(bar->m_frameId);
}

void GmSkBarPlace(const GmSkBar* bar, float w, float h) {
    GmSkBarLayout layout = GmSkBarGetLayout(w, h, FrameTestStyles(bar->m_frameId, GM_SK_BAR_STYLE_LOCKED_ROW) != 0,
                                            FrameIsGamepadActive() != 0);
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i) {
        MathVec2 offset, size = {layout.icon, layout.icon};
        GmSkBarGetSlotOffset(layout, h, i, &offset.x, &offset.y);
        if (uint32_t slot = FrameGetChild(bar->m_frameId, i)) FrameSetRect(slot, &offset, &size);
        // The hints sit over the first slot of each half.
        if (i == 0 || i == 4) {
            uint32_t hint = FrameGetChild(bar->m_frameId, GM_SK_BAR_CHILD_HINT_FIRST + (i == 4 ? 1 : 0));
            if (hint) FrameSetRect(hint, &offset, &size);
        }
    }
}

void GmSkBarCreate(const FrameMsgHdr* hdr) {
    // Both mode values start out of range, and agent 0 means that a first request for agent 0
    // changes nothing.
    GmSkBar* bar = new GmSkBar{hdr->frameId, 0, MODE_NONE_EDGE, MODE_NONE_TYPE};
    *hdr->param = (uintptr_t)bar;
    uint32_t slotStyle = FrameTestStyles(hdr->frameId, SLOT_STYLES);
    // The slots must exist before the mode is set below, since GmSkBarSetMode reaches them as
    // children.
    for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
        FrameCreate(hdr->frameId, slotStyle, i, GmSkSlotProc, (void*)(uintptr_t)i, nullptr);
    uint32_t type = MissionCliGetMap() == MISSION_MAP_OUTPOST ? 1 : 0;
    // The bottom edge is a starting value that the placement message corrects. The type is decided
    // here once and later edge changes carry it along.
    GmSkBarSetMode(bar, 0, type);
    FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_STATE);
}

}  // namespace

GmSkBarLayout GmSkBarGetLayout(float w, float h, bool lockedRow, bool gamepad) {
    // Avoids dividing by zero below, and still returns 8 columns because GmSkBarGetSlotOffset
    // divides by the column count.
    if (h == 0) return {8, 1, 0, 0, 0};
    float gap = gamepad ? GM_SK_BAR_GAMEPAD_GAP : 0;
    // One eighth of the width left after the gap, limited by the height: 406 x 60 with a gap of 6
    // gives icons of 50.
    if (lockedRow) return {8, 1, std::min(h, (w - gap) * 0.125f), gap, 0};
    uint32_t columns = 1;
    float best = INFINITY;
    // Square icons in c columns and 8 / c rows have an aspect of c * c / 8, that is 0.125, 0.5, 2
    // or 8, and the nearest wins. An area of 200 x 100 has aspect 2 and gets 4 columns. On a tie
    // the smaller count stays: aspect 5 is 3 away from both 2 and 8, so it also gets 4.
    for (uint32_t c : {1u, 2u, 4u, 8u}) {
        float error = std::fabs(w / h - (float)(c * c) / 8.0f);
        if (error < best) {
            best = error;
            columns = c;
        }
    }
    uint32_t rows = 8 / columns;
    // Only a single row or column is split for the gamepad; the 2 and 4 column grids get no gap.
    float gapX = rows == 1 ? gap : 0, gapY = columns == 1 ? gap : 0;
    // The smaller of the two fits, so the whole grid stays inside the area: 406 x 50 in one row
    // with a gap of 6 gives min(50, 400 / 8) = 50.
    float icon = std::min((h - gapY) / (float)rows, (w - gapX) / (float)columns);
    return {columns, rows, icon, gapX, gapY};
}

void GmSkBarGetSlotOffset(const GmSkBarLayout& layout, float h, uint32_t slot, float* x, float* y) {
    ASSERT_TEXT(slot < CHAR_SKILL_HOTKEYS, "slot < CHAR_SKILL_HOTKEYS");
    // With 4 columns, icons of 50 and a height of 100, slot 5 is column 1, row 1, at (50, 0). In
    // one row with a gap of 6, slot 4 starts at 206. Spare height is left below the grid.
    uint32_t column = slot % layout.columns, row = slot / layout.columns;
    *x = (float)column * layout.icon;
    *y = h - layout.icon - (float)row * layout.icon;  // rows run downward, y grows upward
    // Slots 4-7 move past the gap that splits the bar into the gamepad's two halves.
    if (slot >= 4) {
        *x += layout.gapX;
        *y -= layout.gapY;
    }
}

uint32_t GmSkBarChooseEdge(float x, float y, float w, float h, float parentW, float parentH) {
    // A square bar counts as wide, and a centre exactly in the middle gives left or bottom. A 50 x
    // 400 bar at x 900 in a parent 1000 wide has its centre at 925, so it gets edge 2.
    if (h > w) return x + w / 2 > parentW / 2 ? 2 : 1;
    return y + h / 2 > parentH / 2 ? 3 : 0;
}

const GmSkBarMode* GmSkBarGetMode(uint32_t modeType, uint32_t modeEdge) {
    ASSERT_TEXT(modeType < SKILL_BAR_MODE_TYPES, "(unsigned)modeType < SKILL_BAR_MODE_TYPES");
    ASSERT_TEXT(modeEdge < SKILL_BAR_MODE_EDGES, "(unsigned)modeEdge < SKILL_BAR_MODE_EDGES");
    return &s_skillBarModes[modeType][modeEdge];
}

void GmSkBarGetArtRect(const GmSkBarMode& mode, const MathRect& outer, MathRect* art) {
    *art = {outer.x0 - mode.insets[0], outer.y0 - mode.insets[1], outer.x1 + mode.insets[2], outer.y1 + mode.insets[3]};
    // Mirroring is expressed by reversed coordinates, so the result can have x0 above x1 or y0
    // above y1. For a locked bar on the right edge spanning x 100 to 150, the insets 7 and 11 give
    // 93 to 161, returned as x0 = 161, x1 = 93. The swap must follow the growth, or the insets
    // would go to the wrong sides.
    if (mode.mirror & GM_SK_BAR_MIRROR_HORIZONTAL) std::swap(art->x0, art->x1);
    if (mode.mirror & GM_SK_BAR_MIRROR_VERTICAL) std::swap(art->y0, art->y1);
}

void GmSkBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        GmSkBarCreate(hdr);
        return;
    case FRAME_MSG_DESTROY:
        delete GmSkBarGet(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_CONTENT_BUILD: {
        GmSkBar* bar = GmSkBarGet(hdr);
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        // The range checks keep an unset mode away from GmSkBarGetMode, which would assert on it.
        if (FrameTestStyles(hdr->frameId, GM_SK_BAR_STYLE_FRAME_ART) && bar->m_modeEdge < SKILL_BAR_MODE_EDGES &&
            bar->m_modeType < SKILL_BAR_MODE_TYPES && (m->layers & (1u << ART_LAYER))) {
            const GmSkBarMode* mode = GmSkBarGetMode(bar->m_modeType, bar->m_modeEdge);
            MathRect art;
            GmSkBarGetArtRect(*mode, m->outerAgain, &art);
            FrameContentAddArtGrid(hdr->frameId, &art, UiArtPath(mode->artFileId).path, {ART_SIDE, ART_SIDE}, ART_TEX_OP,
                                   ART_FLAGS, ART_LAYER, nullptr);
        }
        // Picks up a gamepad that was already active when the bar was made, without waiting for a
        // state message.
        GmSkBarShowGamepadHints(bar, FrameIsGamepadActive() != 0);
        break;
    }
    case FRAME_MSG_PLACED: {
        GmSkBar* bar = GmSkBarGet(hdr);
        const FramePlacedMsg* m = (const FramePlacedMsg*)p1;
        uint32_t edge = GmSkBarChooseEdge(m->x, m->y, m->outerW, m->outerH, m->parentClientW, m->parentClientH);
        if (edge != bar->m_modeEdge) GmSkBarSetMode(bar, edge, bar->m_modeType);
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        GmSkBarPlace(GmSkBarGet(hdr), m->clientW, m->clientH);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Measures without the gamepad gap, so only the icons count: 500 x 50 available gives
        // eight icons of 50 and a result of 400 x 50.
        GmSkBarLayout layout = GmSkBarGetLayout(m->availW, m->availH,
                                                FrameTestStyles(hdr->frameId, GM_SK_BAR_STYLE_LOCKED_ROW) != 0, false);
        *m->result = {(float)layout.columns * layout.icon, (float)layout.rows * layout.icon};
        return;
    }
    case FRAME_MSG_GAMEPAD_STATE:
        // A message without data counts as an inactive gamepad and removes the hints.
        GmSkBarShowGamepadHints(GmSkBarGet(hdr), p1 && ((const FrameGamepadStateMsg*)p1)->active);
        break;
    case GM_SK_BAR_MSG_GET_ICON_SIZE: {
        ASSERT_TEXT(p2, "iconDims");
        MathVec2 offset, parent;
        uint32_t anchors;
        // Slot 0 can answer for the whole bar because GmSkBarPlace gives the slots one common
        // size. The size goes straight into the caller's vector and the other outputs are dropped.
        FrameGetPlacement(FrameGetChild(hdr->frameId, 0), &offset, (MathVec2*)p2, &parent, &anchors);
        return;
    }
    case GM_SK_BAR_MSG_SET_AGENT: {
        GmSkBar* bar = GmSkBarGet(hdr);
        uint32_t agent = (uint32_t)(uintptr_t)p1;
        if (agent == bar->m_agentId) return;
        bar->m_agentId = agent;
        for (uint32_t i = 0; i < CHAR_SKILL_HOTKEYS; ++i)
            if (uint32_t slot = FrameGetChild(hdr->frameId, i))
                FrameSendMsg(slot, GM_SK_SLOT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
