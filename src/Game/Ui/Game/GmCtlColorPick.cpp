// The colour picker's least body: the list, the picked swatch, a plain row of quads.
#include "Game/Ui/Game/GmCtlColorPick.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstItem.h"

namespace {

constexpr uint32_t SWATCH_LAYER = 1, MARK_LAYER = 2;
constexpr uint32_t GREY = 0xFF808080, MARK = 0xFFFFEAB8;
constexpr float GAP = 2.0f;

// What the tests' getters ask (p1 -> State); a message of the least body's own.
constexpr uint32_t MSG_GET_STATE = 0x7F00;
struct State {
    int32_t selected;
    uint32_t count;
};

struct Picker {
    std::vector<uint32_t> colors;
    int32_t selected;
    float w, h;  // the client size
};

Picker* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Picker*)*hdr->param : nullptr; }

State Ask(uint32_t frameId) {
    State state = {-1, 0};
    if (frameId && FrameHasClass(frameId, GmCtlColorPickProc)) FrameSendMsg(frameId, MSG_GET_STATE, &state, nullptr);
    return state;
}

// The swatch's colour: the dye on the first material, grey for a colour the tables lack.
uint32_t SwatchArgb(uint32_t color) {
    if (color >= ITEM_COLORS) return GREY;
    uint8_t bgr[3] = {};
    ConstColorTransformToRgb(*ConstItemGetColorMaterial(color, 0), bgr);
    return 0xFF000000u | (uint32_t)bgr[2] << 16 | (uint32_t)bgr[1] << 8 | bgr[0];
}

float Side(uint32_t count, float w, float h) {
    if (!count) return 0.0f;
    return std::max(0.0f, std::min(h, (w - GAP * (float)(count - 1)) / (float)count));
}

void Build(uint32_t frameId, const Picker& picker, const FrameContentBuildMsg* m) {
    const float side = Side((uint32_t)picker.colors.size(), m->clientW, m->clientH);
    if (side <= 0.0f) return;
    for (size_t i = 0; i < picker.colors.size(); ++i) {
        const float x = (float)i * (side + GAP);
        const MathRect rect = {x, 0.0f, x + side, side};
        if (m->layers & (1u << SWATCH_LAYER)) {
            const uint32_t argb = SwatchArgb(picker.colors[i]);
            HGrMaterial material = GrMaterialCreateColorSimple(&argb);
            FrameContentAddMaterial(frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, SWATCH_LAYER, nullptr);
            HandleClose(HandleOf(material));
        }
        if ((m->layers & (1u << MARK_LAYER)) && (int32_t)i == picker.selected)
            FrameContentAddPattern(frameId, &rect, MARK, 0xFFFFFFFF, MARK_LAYER, nullptr);
    }
}

}  // namespace

int32_t GmCtlColorPickHit(uint32_t count, float w, float h, float x, float y) {
    const float side = Side(count, w, h);
    if (side <= 0.0f || x < 0.0f || y < 0.0f || y > side) return -1;
    const uint32_t index = (uint32_t)(x / (side + GAP));
    if (index >= count || x > (float)index * (side + GAP) + side) return -1;
    return (int32_t)index;
}

void GmCtlColorPickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Picker* picker = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const GmCtlColorPickParams* params = p1 ? *(const GmCtlColorPickParams* const*)p1 : nullptr;
        picker = new Picker{{}, -1, 0.0f, 0.0f};
        if (params && params->colors) {
            picker->colors.assign(params->colors, params->colors + params->colorCount);
            if (params->selected >= 0 && (uint32_t)params->selected < params->colorCount)
                picker->selected = params->selected;
        }
        *hdr->param = (uintptr_t)picker;
        break;
    }
    case FRAME_MSG_DESTROY:
        delete picker;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD:
        if (picker) Build(hdr->frameId, *picker, (const FrameContentBuildMsg*)p1);
        break;
    case FRAME_MSG_MOUSE_UP: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (!picker || !m || m->button != FRAME_BUTTON_LEFT || !m->over) break;
        const int32_t hit = GmCtlColorPickHit((uint32_t)picker->colors.size(), picker->w, picker->h, m->x, m->y);
        if (hit < 0) break;
        picker->selected = hit;
        FrameInvalidate(hdr->frameId);
        FrameNotifyParent(hdr->frameId, GMCTL_COLOR_PICK_NOTIFY_PICKED, (void*)(uintptr_t)hit, nullptr);
        return;
    }
    case FRAME_MSG_SIZED:
        if (picker && p1) {
            picker->w = ((const FrameSizedMsg*)p1)->clientW;
            picker->h = ((const FrameSizedMsg*)p1)->clientH;
        }
        break;
    case MSG_GET_STATE:
        if (picker && p1) *(State*)p1 = {picker->selected, (uint32_t)picker->colors.size()};
        return;
    case GMCTL_COLOR_PICK_MSG_SELECT: {
        if (!picker) return;
        // Callers map outside values to an index first; an index past the list is theirs.
        const uint32_t colorIndex = (uint32_t)(uintptr_t)p1;
        ASSERT_TEXT(colorIndex < picker->colors.size(), "colorIndex < m_colorCount");
        picker->selected = (int32_t)colorIndex;
        FrameInvalidate(hdr->frameId);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

int32_t GmCtlColorPickGetSelected(uint32_t frameId) { return Ask(frameId).selected; }
uint32_t GmCtlColorPickGetCount(uint32_t frameId) { return Ask(frameId).count; }
