/*
 * Tracks the agents near the focus agent that can be talked to, picked up or opened, and shows
 * them as a list with one highlighted row. GmProximityTick drops queued agents that are gone or
 * too far and refreshes the queue at intervals, broadcasting additions and removals. List frames
 * know the queue only through those broadcasts: each keeps its own rows, moves its highlight by
 * key and passes an activation to its parent. The rows draw themselves and learn by message
 * whether they are highlighted.
 */
#include "Game/Ui/Game/GmProximityInteraction.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlScaledImage.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Game/Controls/GmPosseLabel.h"
#include "Game/Ui/Game/GmCoreAction.h"
#include "Game/Ui/Game/GmCtlItemImage.h"

// --- The queue ---------------------------------------------------------------------------

namespace {

// Codes 2 (talk), 3 (pick up) and 5 (open).
constexpr uint32_t PROXIMITY_ACTIONS = 0x2C;
// Paces the region query only; the range check of queued agents runs on each tick.
constexpr float REFRESH_SECONDS = 0.2f;
// What the region query may return: the agent views' filter for characters, items and
// gadgets that can be interacted with.
constexpr uint32_t PROXIMITY_FILTER = 0x0301FEB1;
// Refresh flips the mark between 0x55555555 and 0xAAAAAAAA. Two values are enough, because entries
// that miss a pass are removed in that pass.
constexpr uint32_t MARK_START = 0x55555555;

// An agent on offer, with the action code it had when queued and the mark of the last refresh that
// found it.
struct Queued {
    uint32_t agent;
    uint32_t interaction;
    uint32_t mark;
};

// candidates is scratch space for Refresh. The destructor runs at program exit and asserts an
// empty list, so GmProximityFlush has to come before that.
struct Queue {
    std::vector<Queued> m_list;
    float timer = 0.0f;
    Array<uint32_t> candidates;
    uint32_t mark = MARK_START;
    ~Queue() { ASSERT_TEXT(m_list.empty(), "m_list.Count() == 0"); }
};
Queue s_proximityQueue;

// The result stays squared, for comparison with KEEP_SQ and ADD_SQ without a square root. Height
// counts too.
float DistanceSq(const float* p, uint32_t agent) {
    float at[3];
    AvGetPosition(agent, at);
    const float dx = at[0] - p[0], dy = at[1] - p[1], dz = at[2] - p[2];
    return dx * dx + dy * dy + dz * dz;
}

// A queued agent is judged by the keep range alone, while a new one must pass both limits.
constexpr float KEEP_SQ = GM_PROXIMITY_KEEP_RANGE * GM_PROXIMITY_KEEP_RANGE;
constexpr float ADD_SQ = GM_PROXIMITY_ADD_RANGE * GM_PROXIMITY_ADD_RANGE;

// Copies the entry before erasing it, because the broadcast needs its values. Later entries shift
// down by one, so loops that call this run from the back.
void RemoveAt(size_t i) {
    GmProximityEntry entry = {s_proximityQueue.m_list[i].agent, s_proximityQueue.m_list[i].interaction};
    s_proximityQueue.m_list.erase(s_proximityQueue.m_list.begin() + (ptrdiff_t)i);
    FrameBroadcastMsg(GM_PROXIMITY_MSG_REMOVE, &entry, nullptr);
}

// Works by mark and sweep: agents found again get the current mark, entries still holding the
// other one are removed, and new agents are appended. Without a valid focus agent there are no
// candidates, so the whole queue is swept. For an observer the queue is left as it is.
void Refresh() {
    Queue& q = s_proximityQueue;
    if (MissionCliIsObserver()) return;
    float p[3] = {0, 0, 0};
    const uint32_t focus = AvGetFocusAgent();
    q.candidates.SetCount(0);
    if (focus && AgentIsValid(focus)) {
        AvGetFocusPoint(p);
        // The query takes a flat square, whose corners lie about 1.41 times the keep range away
        // and which carries no height. The loop below cuts the result down to a sphere.
        const float rect[4] = {p[0] - GM_PROXIMITY_KEEP_RANGE, p[1] - GM_PROXIMITY_KEEP_RANGE,
                               p[0] + GM_PROXIMITY_KEEP_RANGE, p[1] + GM_PROXIMITY_KEEP_RANGE};
        AvManagerEnumAgentsInRect(rect, PROXIMITY_FILTER, &q.candidates);
        for (uint32_t i = q.candidates.Count(); i-- > 0;) {
            if (DistanceSq(p, q.candidates[i]) > KEEP_SQ) {
                // The last element fills the hole. As the loop runs downwards, that element has
                // been tested already and none is skipped.
                q.candidates[i] = q.candidates[q.candidates.Count() - 1];
                q.candidates.SetCount(q.candidates.Count() - 1);
            }
        }
    }
    // New agents wait here until the sweep is done, so listeners hear a refresh's removals before
    // its additions.
    std::vector<GmProximityEntry> added;
    for (uint32_t i = q.candidates.Count(); i-- > 0;) {
        const uint32_t agent = q.candidates[i];
        auto queued = std::find_if(q.m_list.begin(), q.m_list.end(), [agent](const Queued& e) { return e.agent == agent; });
        if (queued != q.m_list.end()) {
            // Queued interactions keep their kind while they stay in range.
            queued->mark = q.mark;
            continue;
        }
        if (DistanceSq(p, agent) > ADD_SQ) continue;
        const uint32_t code = GmCoreActionGetWorldAction(agent);
        if (GmProximityAcceptsAction(code)) added.push_back({agent, code});
    }
    for (size_t i = q.m_list.size(); i-- > 0;)
        if (q.m_list[i].mark != q.mark) RemoveAt(i);
    for (GmProximityEntry& entry : added) {
        // The entry takes the mark of this pass. With the flipped value it would count as found in
        // the next pass even if its agent were missing there.
        q.m_list.push_back({entry.agent, entry.interaction, q.mark});
        FrameBroadcastMsg(GM_PROXIMITY_MSG_ADD, &entry, nullptr);
    }
    q.candidates.SetCount(0);
    // After the sweep the entries all carry the old value, so the flip makes each of them stale
    // until the next pass finds it.
    q.mark = ~q.mark;
}

}  // namespace

// The bound keeps the shift within the width of the mask for large codes. For code 5, 0x2C >> 5 is
// 1 and accepted; for code 4 the result is 2, whose low bit is 0.
bool GmProximityAcceptsAction(uint32_t code) { return code < 6 && ((PROXIMITY_ACTIONS >> code) & 1) != 0; }

// Removes lost agents on each call, without waiting for the interval; additions come only from
// Refresh.
void GmProximityTick(float elapsedSeconds) {
    Queue& q = s_proximityQueue;
    float p[3] = {0, 0, 0};
    AvGetFocusPoint(p);
    for (size_t i = q.m_list.size(); i-- > 0;) {
        const uint32_t agent = q.m_list[i].agent;
        if (!AvValidate(agent) || DistanceSq(p, agent) > KEEP_SQ) RemoveAt(i);
    }
    q.timer += elapsedSeconds;
    if (q.timer >= REFRESH_SECONDS) {
        // Subtracting keeps the remainder: 0.19 plus 0.03 makes 0.22, and 0.02 counts toward the
        // next refresh. After a long step, following ticks refresh once each until the timer falls
        // below the interval.
        q.timer -= REFRESH_SECONDS;
        Refresh();
    }
}

// Sends a removal for each entry, last first. Agents still in range are queued and announced again
// by a later refresh, which lets a list created in the meantime learn of them.
void GmProximityFlush() {
    while (!s_proximityQueue.m_list.empty()) RemoveAt(s_proximityQueue.m_list.size() - 1);
    // A new list starts as the program did: its first refresh a full interval away.
    s_proximityQueue.timer = 0.0f;
}

// --- The list ----------------------------------------------------------------------------

namespace {

constexpr uint32_t LIST_CHILD_GLYPH = 0, LIST_CHILD_ROWS = 2;
// GLYPH_TOP is measured up from the bottom edge: in a list 200 high the glyph starts at 128.4.
constexpr float GLYPH_SIZE = 28.0f, GLYPH_TOP = 57.6f + 14.0f;

// itemCode names the row in the child list control and stays fixed, while indexes into rows shift
// on removal.
struct Row {
    uint32_t agent;
    uint32_t interaction;
    uint32_t itemCode;
};

// State of one list frame. highlighted is an index into rows; between messages it is -1 only while
// there are no rows.
struct CtlInstance {
    uint32_t frame = 0;
    uint32_t nextItemCode = 0;
    std::vector<Row> rows;
    int32_t highlighted = -1;
};

CtlInstance* ListOf(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (CtlInstance*)*hdr->param;
}

uint32_t Rows(const CtlInstance* c) { return FrameGetChild(c->frame, LIST_CHILD_ROWS); }

void Glyph(CtlInstance* c, uint32_t rowIndex, bool on) {
    const uint32_t item = CtlFrameListGetItemFrameId(Rows(c), c->rows[rowIndex].itemCode);
    if (item) FrameSendMsg(item, GM_PROXIMITY_ITEM_MSG_HIGHLIGHT, (void*)(uintptr_t)(on ? 1 : 0), nullptr);
}

// Announces the highlighted agent to subscribers; a pair of zeros means that there is none.
void BroadcastGlyph(uint32_t agent, uint32_t interaction) {
    GmProximityEntry entry = {agent, interaction};
    FrameBroadcastMsg(GM_PROXIMITY_MSG_GLYPH, &entry, nullptr);
}

// Turns the old row off before the new one on, so a call for the row already highlighted leaves it
// on.
void Highlight(CtlInstance* c, uint32_t i) {
    ASSERT(i < c->rows.size());
    if (c->highlighted >= 0 && (size_t)c->highlighted < c->rows.size()) Glyph(c, (uint32_t)c->highlighted, false);
    c->highlighted = (int32_t)i;
    Glyph(c, i, true);
    BroadcastGlyph(c->rows[i].agent, c->rows[i].interaction);
}

// The key glyph of the step key shows only when there is something to step through.
void UpdateGlyph(CtlInstance* c) {
    const uint32_t glyph = FrameGetChild(c->frame, LIST_CHILD_GLYPH);
    HFrameImageList images = {};
    uint32_t index = 0, osKey = 0, button = 0, kind = 0;
    // The lookup comes last, so it runs only when a glyph is wanted, and its outputs are used only
    // if it succeeds.
    const bool show = FrameIsGamepadActive() && c->rows.size() >= 2 &&
                      UiInputGetKeyGlyph(GM_PROXIMITY_KEY_NEXT, &images, &index, &osKey, &button, &kind);
    if (show) CtlImageListSetImage(glyph, (uintptr_t)images, index);
    FrameShow(glyph, show);
}

void AddRow(CtlInstance* c, const GmProximityEntry& entry) {
    const uint32_t code = c->nextItemCode++;
    c->rows.push_back({entry.agent, entry.interaction, code});
    GmProximityEntry param = entry;
    CtlFrameListAddItem(Rows(c), 0, code, GmProximityItemProc, &param);
    // The first row of an empty list is highlighted at once. This has to follow the item's
    // creation, because Highlight sends a message to its frame.
    if (c->highlighted < 0) Highlight(c, 0);
    UpdateGlyph(c);
}

// Repairs the highlight after the removal. With row 2 highlighted, removing row 0 makes the index
// 1, still the same agent. Removing row 3 of four while it is highlighted gives min(3, 2) = 2, the
// new last row. An agent without a row here leaves the rows and highlight unchanged.
void RemoveRow(CtlInstance* c, uint32_t agent) {
    auto it = std::find_if(c->rows.begin(), c->rows.end(), [agent](const Row& r) { return r.agent == agent; });
    if (it != c->rows.end()) {
        const int32_t index = (int32_t)(it - c->rows.begin());
        FrameSendMsg(Rows(c), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)it->itemCode, nullptr);
        c->rows.erase(it);
        if (index < c->highlighted) {
            --c->highlighted;
        } else if (index == c->highlighted) {
            // Cleared first, because the old index now names another row or none, and Highlight
            // would send its off message there.
            c->highlighted = -1;
            if (c->rows.empty()) BroadcastGlyph(0, 0);
            else Highlight(c, std::min((uint32_t)index, (uint32_t)c->rows.size() - 1));
        }
    }
    UpdateGlyph(c);
}

void KeyCommand(CtlInstance* c, const FrameKeyMsg* key) {
    if (!key) return;
    if (key->key == GM_PROXIMITY_KEY_ACTIVATE) {
        if (c->highlighted < 0) return;
        const Row& row = c->rows[(size_t)c->highlighted];
        // The agent may have gone before its removal reached this list, so it is checked again
        // before the parent is told.
        if (!AvValidate(row.agent)) return;
        GmProximityEntry entry = {row.agent, row.interaction};
        FrameNotifyParent(c->frame, GM_PROXIMITY_NOTIFY_ACTIVATE, &entry, nullptr);
    } else if (key->key == GM_PROXIMITY_KEY_NEXT && !c->rows.empty()) {
        // Wraps round: with three rows, 2 leads to 0. A single row leads to itself and is
        // broadcast again.
        Highlight(c, (uint32_t)((c->highlighted + 1) % (int32_t)c->rows.size()));
    }
}

// The glyph column takes 28 units on the left and the rows take the rest, at least 1 wide so that
// a narrow list gives no negative size.
void Layout(const CtlInstance* c, const FrameSizedMsg* m) {
    if (!m) return;
    const MathVec2 glyphAt = {0.0f, m->clientH - GLYPH_TOP}, glyphSize = {GLYPH_SIZE, GLYPH_SIZE};
    FrameSetRect(FrameGetChild(c->frame, LIST_CHILD_GLYPH), &glyphAt, &glyphSize);
    const MathVec2 rowsAt = {GLYPH_SIZE, 0.0f}, rowsSize = {std::max(m->clientW - GLYPH_SIZE, 1.0f), m->clientH};
    FrameSetRect(Rows(c), &rowsAt, &rowsSize);
}

}  // namespace

// Create allocates the CtlInstance kept in *hdr->param, and destroy frees it and clears the slot;
// the handlers between reach it through ListOf. A new list starts without rows and does not ask
// for agents already queued.
void GmProximityListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            CtlInstance* c = new CtlInstance;
            c->frame = hdr->frameId;
            *hdr->param = (uintptr_t)c;
            const uint32_t glyph = FrameCreate(hdr->frameId, 0, LIST_CHILD_GLYPH, CtlImageListProc, nullptr, nullptr);
            FrameShow(glyph, false);
            FrameCreate(hdr->frameId, 0, LIST_CHILD_ROWS, CtlFrameListProc, nullptr, nullptr);
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_GAMEPAD_STATE);
            FrameSubscribeMsg(hdr->frameId, GM_PROXIMITY_MSG_ADD);
            FrameSubscribeMsg(hdr->frameId, GM_PROXIMITY_MSG_REMOVE);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            FrameRegisterKey(hdr->frameId, GM_PROXIMITY_KEY_NEXT, 0);
            FrameRegisterKey(hdr->frameId, GM_PROXIMITY_KEY_ACTIVATE, 0);
            return;
        }
        case FRAME_MSG_DESTROY: {
            CtlInstance* c = ListOf(hdr);
            // Subscribers would otherwise keep showing an agent that no longer has a highlighted
            // row in this list.
            if (c->highlighted >= 0) BroadcastGlyph(0, 0);
            delete c;
            *hdr->param = 0;
            break;
        }
        case FRAME_MSG_KEY_DOWN: KeyCommand(ListOf(hdr), (const FrameKeyMsg*)p1); return;
        case FRAME_MSG_SIZED: Layout(ListOf(hdr), (const FrameSizedMsg*)p1); break;
        case FRAME_MSG_GAMEPAD_STATE: UpdateGlyph(ListOf(hdr)); break;
        case GM_PROXIMITY_MSG_ADD:
            if (p1) AddRow(ListOf(hdr), *(const GmProximityEntry*)p1);
            return;
        case GM_PROXIMITY_MSG_REMOVE:
            if (p1) RemoveRow(ListOf(hdr), ((const GmProximityEntry*)p1)->agent);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// --- One row -----------------------------------------------------------------------------

namespace {

constexpr float ROW_HEIGHT = 28.8f, ROW_MIN_WIDTH = 24.0f;
// The invalidation mask of the key layer: 1 << ROW_LAYER_KEY is 0x20, so the two must change
// together.
constexpr uint32_t ROW_LAYER_GLYPH = 0x20;
constexpr uint32_t ROW_CHILD_IMAGE = 0, ROW_CHILD_NAME = 1;
// The row: the key glyph 24 units square at the left, the picture 24 square after it, the
// name after that, all 2.4 units from the bottom; the background art reaches 9.6 units in.
constexpr float ROW_CELL = 24.0f, ROW_INSET = 2.4f, ROW_ART_SHIFT = 9.6f;
constexpr uint32_t ROW_LAYER_ART = 0, ROW_LAYER_KEY = 5;
constexpr uint32_t ART_ROW = 382150, ART_ROW_W = 256, ART_ROW_H = 64, ART_TEX_OP = 7;
// The pictures of a character (list A) and of a gadget (list B); an item shows its own.
constexpr uint32_t ART_CHARACTER = 151338, ART_GADGET = 382152;
constexpr uint32_t INTERACTION_CHARACTER = 2, INTERACTION_ITEM = 3, INTERACTION_GADGET = 5;
constexpr uint32_t ITEM_IMAGE_STYLE = 0x80, ITEM_IMAGE_FLAGS = 0x402;
constexpr uint32_t NAME_STYLE_CHARACTER = 0x9000, NAME_STYLE_OTHER = 0x1000, NAME_TEXT_STYLE = 7;

// Shared by all rows, from class load to class unload. While a handle is null, BuildRow leaves the
// picture of that kind unset.
HFrameImageList s_characterImages, s_gadgetImages;

struct RowState {
    uint32_t frame;
    GmProximityEntry entry;
    bool highlighted;
};

RowState* RowOf(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (RowState*)*hdr->param;
}

// Characters and gadgets set a shared image on the image frame itself, whereas an item gets a
// child frame inside it that draws the item's own picture.
void BuildRow(const RowState& row) {
    const uint32_t image = FrameCreate(row.frame, 0, ROW_CHILD_IMAGE, CtlImageListProc, nullptr, nullptr);
    FramePushClass(image, UiCtlScaledImageProc, UI_CTL_SCALED_IMAGE_FIT);
    FrameSetMouseFlags(image, 0, ~0u);
    const uint32_t interaction = row.entry.interaction;
    if (interaction == INTERACTION_CHARACTER && s_characterImages) {
        CtlImageListSetImage(image, (uintptr_t)s_characterImages, 0);
    } else if (interaction == INTERACTION_GADGET && s_gadgetImages) {
        CtlImageListSetImage(image, (uintptr_t)s_gadgetImages, 0);
    } else if (interaction == INTERACTION_ITEM) {
        GmCtlItemImageParams item = {ITEM_IMAGE_FLAGS, 0, ItemCliGetAgentItemId(row.entry.agent), GM_CTL_ITEM_TYPE_ITEM};
        const uint32_t picture = FrameCreate(image, ITEM_IMAGE_STYLE, 0, GmCtlItemImageProc, &item, nullptr);
        FrameSetMouseFlags(picture, 0, ~0u);
    }
    const uint32_t nameStyle = interaction == INTERACTION_CHARACTER ? NAME_STYLE_CHARACTER : NAME_STYLE_OTHER;
    const uint32_t name = FrameCreate(row.frame, nameStyle, ROW_CHILD_NAME, GmPosseLabelProc, nullptr, nullptr);
    FrameSendMsg(name, GM_POSSE_LABEL_MSG_SET_AGENT, (void*)(uintptr_t)row.entry.agent, nullptr);
    FrameSendMsg(name, GM_POSSE_LABEL_MSG_SET_STYLE, (void*)(uintptr_t)NAME_TEXT_STYLE, nullptr);
    FrameSetMouseFlags(name, 0, ~0u);
}

// Adds content only for the layers named in m.layers, so a change of highlight can redraw the key
// glyph without the art.
void BuildRowContent(const RowState& row, const FrameContentBuildMsg& m) {
    if (m.layers & 1u << ROW_LAYER_ART) {
        // The art starts a little in from the glyph and keeps the row's width, so it runs
        // past the row's right edge by as much.
        const MathRect rect = {ROW_ART_SHIFT, 0.0f, m.clientW + ROW_ART_SHIFT, m.clientH};
        const UiArtPath art(ART_ROW);
        FrameContentAddArt(row.frame, &rect, art.path, {ART_ROW_W, ART_ROW_H}, {0, 0}, {ART_ROW_W, ART_ROW_H},
                           ART_TEX_OP, 0, ROW_LAYER_ART, nullptr);
    }
    if (row.highlighted && (m.layers & 1u << ROW_LAYER_KEY)) {
        HFrameImageList images = {};
        uint32_t index = 0, osKey = 0, button = 0, kind = 0;
        if (UiInputGetKeyGlyph(GM_PROXIMITY_KEY_ACTIVATE, &images, &index, &osKey, &button, &kind) && images) {
            // Runs from 2.4 to 26.4, which leaves another 2.4 below in a row 28.8 high.
            const MathRect rect = {0.0f, ROW_INSET, ROW_CELL, ROW_CELL + ROW_INSET};
            FrameContentAddImage(row.frame, &rect, images, index, ROW_LAYER_KEY, nullptr);
        }
    }
}

void LayoutRow(const RowState& row, const FrameSizedMsg& m) {
    const MathVec2 imageAt = {ROW_CELL, ROW_INSET}, imageSize = {ROW_CELL, ROW_CELL};
    FrameSetRect(FrameGetChild(row.frame, ROW_CHILD_IMAGE), &imageAt, &imageSize);
    // The name keeps the row's width less one cell, so it may reach a cell past the right edge.
    const MathVec2 nameAt = {2.0f * ROW_CELL, ROW_INSET};
    // In a row of 200 by 28.8 the name starts at 48 and is 176 wide, ending at 224, and is 24
    // high.
    const MathVec2 nameSize = {std::max(m.clientW - ROW_CELL, 0.0f), std::max(m.clientH - 2.0f * ROW_INSET, 0.0f)};
    FrameSetRect(FrameGetChild(row.frame, ROW_CHILD_NAME), &nameAt, &nameSize);
}

}  // namespace

void GmProximityItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_characterImages = UiArtCreateImageList(19, ART_TEX_OP, ART_CHARACTER, {32, 16}, {64, 32}, 1);
            s_gadgetImages = UiArtCreateImageList(17, ART_TEX_OP, ART_GADGET, {64, 64}, {64, 64}, 1);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_characterImages);
            UiArtReleaseImageList(&s_gadgetImages);
            break;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "hdr.param == NULL || *hdr.param != NULL");
            // p1 points to the creation parameter, which is itself a pointer, hence the two steps.
            // The entry is copied into the row because the one AddRow passes is a local variable.
            const GmProximityEntry* entry = p1 ? *(const GmProximityEntry* const*)p1 : nullptr;
            ASSERT(entry);
            RowState* row = new RowState{hdr->frameId, *entry, false};
            *hdr->param = (uintptr_t)row;
            BuildRow(*row);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);
            return;
        }
        case FRAME_MSG_CONTENT_BUILD:
            if (p1) BuildRowContent(*RowOf(hdr), *(const FrameContentBuildMsg*)p1);
            break;
        case FRAME_MSG_SIZED:
            if (p1) LayoutRow(*RowOf(hdr), *(const FrameSizedMsg*)p1);
            break;
        case FRAME_MSG_DESTROY:
            delete RowOf(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Takes the width on offer, but at least 24, at a fixed height.
            if (m && m->result) *m->result = {std::max(m->availW, ROW_MIN_WIDTH), ROW_HEIGHT};
            return;
        }
        case GM_PROXIMITY_ITEM_MSG_HIGHLIGHT: {
            RowState* row = RowOf(hdr);
            const bool on = p1 != nullptr;
            // A repeated state causes no redraw; a real change invalidates the key layer alone.
            if (row->highlighted != on) {
                row->highlighted = on;
                FrameInvalidateFlags(hdr->frameId, ROW_LAYER_GLYPH);
            }
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
