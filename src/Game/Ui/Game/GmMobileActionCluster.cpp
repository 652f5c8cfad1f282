/*
 * Builds and lays out a touch-style cluster of eight skill slots, a weapon bar, an action button
 * and target buttons on a grid of cells. GmMobileActionClusterProc creates the children once, then
 * recomputes the cell size and places them again on each size message. Clicks on the action and
 * target buttons arrive as child notifications and are passed to the parent as cluster
 * notifications, so the cluster itself carries out no action or targeting. The other procs here
 * adapt single children: the weapon bar's layout, the action button's press tracking and the
 * target buttons' image metrics.
 */
#include "Game/Ui/Game/GmMobileActionCluster.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmSkSlot.h"
#include "Game/Ui/Game/GmWeaponBar.h"

// The cluster's cells are a quarter of its width and a fifth of its height; every child is
// placed on whole cells, each edge rounded to a float on its own so that neighbours meet.

namespace {

constexpr uint32_t GRID_ROWS = 5;
// Layout uses the literal 0.25 for a cell's width, which has to change together with this number.
constexpr uint32_t GRID_COLS = 4;

// One skill slot's cell. The code is both the child code and the creation parameter of the slot.
struct ClusterSlot {
    uint32_t column, row, code;
};
// Slots 0 to 3 fill columns 0 and 1 of rows 2 and 1, and slots 4 to 7 fill columns 2 and 3 of rows
// 4 and 3. That leaves row 0 to the weapon bar, columns 2 and 3 of rows 1 and 2 to the action
// button, and columns 0 and 1 of row 3 to the target buttons. Moving a slot means checking it
// against those areas in Layout.
constexpr ClusterSlot s_clusterSlots[] = {
    {0, 2, 0}, {1, 2, 1}, {0, 1, 2}, {1, 1, 3}, {2, 4, 4}, {3, 4, 5}, {2, 3, 6}, {3, 3, 7},
};

// Select previous, nearest and next target: the view's key commands.
constexpr uint32_t s_targetButtonKeys[GM_MOBILE_TARGET_BUTTONS] = {158, 147, 149};

// The only style bits a creator can pass through to the slots; its other flags are masked off.
constexpr uint32_t SLOT_STYLE_FROM_CREATE = 0x6000;
constexpr uint32_t SLOT_STYLE = 0x8000;
constexpr uint32_t TARGET_ART = 382154;  // four 64 x 64 images side by side
constexpr uint32_t TARGET_PLACEMENT = 196;
constexpr uint32_t WEAPON_SETS = 4;
constexpr uint32_t WEAPON_SLOT_CODE_FIRST = 0x10000000;  // the weapon bar's child of set i

// Allocated on the create message, owned through the frame's parameter word and deleted on the
// destroy message. The cell sizes are 0 until the first size message.
struct Cluster {
    uint32_t frame = 0;
    float cellW = 0.0f;
    float cellH = 0.0f;
};

// Valid only between the create and destroy messages; outside them the word is empty and the
// assertions fire.
Cluster& Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param == nullptr || *hdr->param != 0, "hdr.param == NULL || *hdr.param != NULL");
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return *(Cluster*)*hdr->param;
}

// Takes the position and span in cells. With cells of 50 by 40, the action button at column 2, row
// 1, spanning 2 by 2, gets position (100, 80 - 40) and size (100, 80). A missing child is skipped.
void Place(const Cluster& c, uint32_t child, uint32_t column, uint32_t row, uint32_t columns, uint32_t rows) {
    if (!child) return;
    const float x0 = (float)column * c.cellW, y0 = (float)row * c.cellH;
    const float x1 = (float)(column + columns) * c.cellW, y1 = (float)(row + rows) * c.cellH;
    const MathVec2 at = {x0, y0};
    const MathVec2 size = {x1 - x0, y1 - y0};
    FrameSetRect(child, &at, &size);
}

void Create(uint32_t frame, const GmMobileActionClusterParam* param) {
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    const uint32_t flags = param ? param->flags : 0;
    const uint32_t agent = param ? param->agent : 0;
    const uint32_t style = (flags & SLOT_STYLE_FROM_CREATE) | SLOT_STYLE;
    // The map type is read once, here, so the slots keep this mode unless something else sends
    // them another.
    GmSkSlotMode mode = {0, MissionCliGetMap() == MISSION_MAP_OUTPOST ? 1u : 0u};
    for (const ClusterSlot& s : s_clusterSlots) {
        const uint32_t slot = FrameCreate(frame, style, s.code, GmSkSlotProc, (void*)(uintptr_t)s.code, nullptr);
        FrameSendMsg(slot, GM_SK_SLOT_MSG_SET_MODE, &mode, nullptr);
    }
    // The slots must exist by now, since the agent is sent to them as children. Agent 0 sends
    // nothing.
    if (agent) GmMobileActionClusterSetAgent(frame, agent);
    FrameCreate(frame, 0, GM_MOBILE_CHILD_WEAPON_BAR, GmMobileWeaponBarProc, nullptr, nullptr);
    FrameCreate(frame, 0, GM_MOBILE_CHILD_ACTION, GmMobileActionButtonProc, nullptr, nullptr);
    // If no list is made, the target buttons are still created, only without images. Button i uses
    // image i, so the last of the four images is not used here.
    HFrameImageList images = UiArtCreateImageList(17, 7, TARGET_ART, {64, 64}, {256, 64}, 4);
    for (uint32_t i = 0; i < GM_MOBILE_TARGET_BUTTONS; ++i) {
        const uint32_t button = FrameCreate(frame, 0, GM_MOBILE_CHILD_TARGET_FIRST + i, CtlBtnProc, nullptr, nullptr);
        // Pushed over the standard button so that it can answer the metrics query before the
        // button's own proc does.
        FramePushClass(button, GmMobileTargetButtonProc, 0);
        if (images) CtlBtnSetImage(button, images, i);
    }
    // The buttons keep their own handles.
    UiArtReleaseImageList(&images);
}

// Cell sizes must be set first, because Place and the target area below are computed from them.
void Layout(uint32_t frame, Cluster& c, const FrameSizedMsg& m) {
    c.cellW = m.clientW * 0.25f;
    c.cellH = m.clientH / (float)GRID_ROWS;
    for (const ClusterSlot& s : s_clusterSlots) Place(c, FrameGetChild(frame, s.code), s.column, s.row, 1, 1);
    Place(c, FrameGetChild(frame, GM_MOBILE_CHILD_WEAPON_BAR), 0, 0, 4, 1);
    Place(c, FrameGetChild(frame, GM_MOBILE_CHILD_ACTION), 2, 1, 2, 2);
    // The target buttons share two cells, so they do not sit on whole columns. With cells 60 wide
    // the area is 120 wide and each of the three buttons gets 40.
    MathRect margins = {0.0f * c.cellW, 3.0f * c.cellH, 2.0f * c.cellW, 4.0f * c.cellH};
    for (uint32_t i = 0; i < GM_MOBILE_TARGET_BUTTONS; ++i) {
        const uint32_t button = FrameGetChild(frame, GM_MOBILE_CHILD_TARGET_FIRST + i);
        if (!button) continue;
        FrameMarginsParams params = {FrameMarginsParams::INPUT_WIDTH, (2.0f * c.cellW - 0.0f * c.cellW) / 3.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, 0.0f};
        FrameSetMargins(button, TARGET_PLACEMENT, &margins, &params);
    }
}

// Only clicks from the action button and the target buttons are translated. A click from another
// child, such as a skill slot, is ignored here.
void OnNotify(uint32_t frame, const FrameNotifyMsg& n) {
    if (n.notifyId != CTL_BTN_NOTIFY_CLICK) return;
    if (n.childCode == GM_MOBILE_CHILD_ACTION) {
        FrameNotifyParent(frame, GM_MOBILE_NOTIFY_ACTION, nullptr, nullptr);
        return;
    }
    if (n.childCode >= GM_MOBILE_CHILD_TARGET_FIRST &&
        n.childCode < GM_MOBILE_CHILD_TARGET_FIRST + GM_MOBILE_TARGET_BUTTONS) {
        // The offset from the first target code picks the key: the second button gives index 1 and
        // so key 147. The parent receives the key itself in p1.
        const uint32_t key = s_targetButtonKeys[n.childCode - GM_MOBILE_CHILD_TARGET_FIRST];
        FrameNotifyParent(frame, GM_MOBILE_NOTIFY_TARGET_KEY, (void*)(uintptr_t)key, nullptr);
    }
}

}  // namespace

void GmMobileActionClusterGetGrid(uint32_t* rows, uint32_t* cols) {
    ASSERT_TEXT(rows && cols, "rows && cols");
    *rows = GRID_ROWS;
    *cols = GRID_COLS;
}

// Unlike the call in Create, this also passes on agent 0. Slots that do not exist are skipped.
void GmMobileActionClusterSetAgent(uint32_t cluster, uint32_t agent) {
    for (const ClusterSlot& s : s_clusterSlots)
        if (uint32_t slot = FrameGetChild(cluster, s.code))
            FrameSendMsg(slot, GM_SK_SLOT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
}

void GmMobileActionClusterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            Cluster* c = new Cluster;
            c->frame = hdr->frameId;
            *hdr->param = (uintptr_t)c;
            // On creation p1 points to the pointer to the parameters, hence the double step;
            // either may be null. The state is stored in the word beforehand, so a message
            // reaching the cluster while its children are being made can find it.
            Create(hdr->frameId, p1 ? *(const GmMobileActionClusterParam* const*)p1 : nullptr);
            break;
        }
        case FRAME_MSG_DESTROY:
            // The word is cleared after the delete, so a later Get asserts instead of returning
            // freed memory.
            delete &Get(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_SIZED: Layout(hdr->frameId, Get(hdr), *(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_NOTIFY: OnNotify(hdr->frameId, *(const FrameNotifyMsg*)p1); break;
        // Ends here, while the cases above go on to FrameDefProc.
        case GM_MOBILE_MSG_SET_AGENT: GmMobileActionClusterSetAgent(hdr->frameId, (uint32_t)(uintptr_t)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Built on GmWeaponBarProc, which it names as its base on class creation. Size and measure
// messages are answered here and not passed on, so this layout replaces the base's; the rest goes
// to FrameDefProc.
void GmMobileWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* create = (FrameClassCreateMsg*)p1;
            *create->baseProc = GmWeaponBarProc;
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            // The bar spans the cluster's full width, so a quarter of it matches a cluster column.
            // At a width of 400, set 2 starts at 200 and is 100 wide.
            const float cell = m->clientW * 0.25f;
            for (uint32_t i = 0; i < WEAPON_SETS; ++i) {
                const uint32_t slot = FrameGetChild(hdr->frameId, WEAPON_SLOT_CODE_FIRST + i);
                if (!slot) continue;
                const MathVec2 at = {(float)i * cell, 0.0f};
                const MathVec2 size = {cell, m->clientH};
                FrameSetRect(slot, &at, &size);
            }
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Claims all the space offered.
            if (m->result) *m->result = {m->availW, m->availH};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A press is followed by its mouse button. Button 0 down stores 1; button 1 going down or up
// changes nothing, as its value would be 2; button 0 up matches, clears the word and reports the
// click.
void GmMobileActionButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The parameter word holds the tracked button + 1 (0: no press tracked).
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            break;
        case FRAME_MSG_MOUSE_DOWN: {
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            if (mouse && !*hdr->param) *hdr->param = (uintptr_t)mouse->button + 1;
            break;
        }
        case FRAME_MSG_MOUSE_UP: {
            const FrameMouseMsg* mouse = (const FrameMouseMsg*)p1;
            if (mouse && *hdr->param == (uintptr_t)mouse->button + 1) {
                *hdr->param = 0;
                // Uses the standard button's click code, so the cluster's OnNotify treats this
                // frame like any other button.
                FrameNotifyParent(hdr->frameId, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
            }
            break;
        }
        case FRAME_MSG_DESTROY: *hdr->param = 0; break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            // The first child, if there is one, is stretched over the whole button.
            if (uint32_t display = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_FIRST, 0)) {
                const MathVec2 at = {0.0f, 0.0f};
                const MathVec2 size = {m->clientW, m->clientH};
                FrameSetRect(display, &at, &size);
            }
            break;
        }
        case FRAME_MSG_MEASURE: {
            // The default runs first so that its measured size is then overwritten by the
            // available size. Returning afterwards keeps it from running twice.
            FrameDefProc(hdr, p1, p2);
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (m->result) *m->result = {m->availW, m->availH};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Overrides two answers of the standard button, the metrics and content requests of kind 0, which
// are dropped. Without a metrics structure to fill, the query falls through to the default.
void GmMobileTargetButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case CTL_BTN_MSG_GET_METRICS:
            if (CtlBtnMetrics* metrics = (CtlBtnMetrics*)p2) {
                // Only the image, fitted, a little larger than the button.
                metrics->imageMode = 3.0f;
                metrics->marginLeft = metrics->marginTop = metrics->marginRight = metrics->marginBottom = -8.0f;
                return;
            }
            break;
        case FRAME_MSG_CONTENT_REQUEST:
            if (p1 && ((const FrameContentRequestMsg*)p1)->kind == 0) return;
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
