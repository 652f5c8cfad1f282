// The colour picker: the table, the tinted pictures of its swatches and their grid.
#include "Game/Ui/Game/GmCtlColorPick.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlColorSwatch.h"

namespace {

// Shows a table of packed colours as clickable swatches. Class load makes the art list that the
// pickers share; creation allocates one image slot and one swatch child per colour, then
// BuildPictures tints a copy of the body for each slot and hands both lists to the swatches. A
// click comes back through OnNotify, which stores the index and tells the parent. The colour count
// is fixed at creation: a new table may change the tints and the selection, not the number of
// swatches.
constexpr uint32_t LIST_FORMAT = 17, LIST_TEX_OP = 7, LIST_LAYER_FLAGS = 402;
constexpr Coord2u SWATCH_DIMS = {32, 32};
constexpr uint32_t ART_IMAGES = 4;
constexpr uint32_t SWATCH_STYLE = 0;
// An item colour read as its dye colours, whose mix on the first material is the tint.
constexpr uint32_t ITEM_COLOR_AS_DYES = ITEM_COLOR_FLAG_DYED;

HFrameImageList s_art = nullptr;

struct Picker {
    uint32_t frameId;
    int32_t selected = -1;
    uint32_t colorCount;
    HFrameImageList list = nullptr;  // the tinted pictures, image i for swatch i
    uint32_t firstUntinted;
    uint32_t kind;
    uint32_t rows;
};

Picker* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Picker*)*hdr->param : nullptr; }

// A kind of zero takes the item path, where the colour is read as dyes on material 0; other values
// take the guild path.
void Tint(uint32_t packed, uint32_t kind, ConstColorTransform* out) {
    if (kind) {
        ConstColorGuildUnpack(packed, out);
    } else {
        ConstItemColorUnpack(packed, ITEM_COLOR_AS_DYES, 0, out);
    }
}

// Every swatch's picture from the table: one copy of the body, one tinted alias per colour.
void BuildPictures(Picker& p, const uint32_t* colors, int32_t selected) {
    HGrTexture body = GrTextureCreateEmpty(GR_FORMAT_DXT3, SWATCH_DIMS, 0, GR_TEXTURE_SINGLE_LEVEL);
    HGrTexture art = GrTextureCreateFromFile(UiArtPath(GM_CTL_COLOR_ART).path, GR_TEXTURE_BLIT_SOURCE);
    // The fourth 32-pixel image of the art strip, x 96 to 128, which is GM_CTL_COLOR_ART_BODY.
    const ImgRect bodyRect = {SWATCH_DIMS.x * 3, 0, SWATCH_DIMS.x * 4, SWATCH_DIMS.y};
    GrTextureBltRect(body, {0, 0}, art, bodyRect, 0, 0);
    HandleClose(HandleOf(art));
    // The old choice gets 0 before the loop sends 1 to the new one. During creation p.selected is
    // still -1, so nothing is sent.
    if (p.selected >= 0) CtlSendMsg86(FrameGetChild(p.frameId, (uint32_t)p.selected), 0);
    for (uint32_t i = 0; i < p.colorCount; ++i) {
        HGrTexture tinted = GrTextureCreateAlias(body);
        ConstColorTransform t;
        Tint(colors[i], p.kind, &t);
        GrTextureAdjustColor(tinted, t.c[0], t.c[1], t.c[2], t.c[3], t.c[4]);
        FrameImageListSetImage(p.list, i, tinted, {0, 0}, 0, 0);
        HandleClose(HandleOf(tinted));
        const uint32_t swatch = FrameGetChild(p.frameId, i);
        // firstUntinted reaches swatch 0 alone; a non-zero value makes that swatch draw the frame
        // art without its picture.
        GmCtlColorSwatchPictures pictures = {s_art, p.list, i == 0 ? p.firstUntinted : 0};
        FrameSendMsg(swatch, GM_CTL_COLOR_SWATCH_MSG_SET_PICTURES, &pictures, nullptr);
        if ((int32_t)i == selected) CtlSendMsg86(swatch, 1);
    }
    HandleClose(HandleOf(body));
    p.selected = selected;
}

void Create(const FrameMsgHdr* hdr, const GmCtlColorPickParams* params) {
    ASSERT_TEXT(!*hdr->param, "!obj");
    // A null table is accepted with a count of zero, which gives a picker without swatches.
    ASSERT_TEXT(params && (params->colors || !params->colorCount), "msg.createParam");
    Picker* p = new Picker{hdr->frameId, -1, params->colorCount, nullptr, params->firstUntinted, params->kind,
                           params->rows};
    *hdr->param = (uintptr_t)p;
    p->list = FrameImageListCreateEmpty(LIST_FORMAT, LIST_TEX_OP, LIST_LAYER_FLAGS, SWATCH_DIMS);
    for (uint32_t i = 0; i < p->colorCount; ++i) {
        // BuildPictures writes image i for swatch i, so this relies on the new list handing out 0,
        // 1, 2 in order. Without a list the swatches are still made but get no pictures.
        const uint32_t image = p->list ? FrameImageListAllocImage(p->list) : i;
        FrameCreate(hdr->frameId, SWATCH_STYLE, i, GmCtlColorSwatchProc, (void*)(uintptr_t)image, nullptr);
    }
    // A selection past the table from the caller is its own error, but a picker is still
    // usable without one.
    const int32_t selected = params->selected >= 0 && (uint32_t)params->selected < p->colorCount ? params->selected : -1;
    // The caller's table is read during this call and its pointer is not kept; later colours come
    // through GM_CTL_COLOR_MSG_SET_COLORS.
    if (p->list) BuildPictures(*p, params->colors, selected);
}

void Place(const Picker& p, const FrameSizedMsg* m) {
    // An empty client area leaves the swatches where they were.
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    for (uint32_t i = 0; i < p.colorCount; ++i) {
        const GmCtlColorCell cell = GmCtlColorPickCell(i, p.colorCount, p.rows, m->clientW, m->clientH);
        const MathVec2 offset = {cell.x, cell.y}, size = {cell.side, cell.side};
        if (const uint32_t swatch = FrameGetChild(p.frameId, i)) FrameSetRect(swatch, &offset, &size);
    }
}

void OnNotify(Picker& p, const FrameNotifyMsg* n) {
    if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICK || n->childCode >= p.colorCount) return;
    // Stored before the parent is told, so a parent that asks for the selection inside its handler
    // reads the new index.
    p.selected = (int32_t)n->childCode;
    FrameNotifyParent(p.frameId, GM_CTL_COLOR_NOTIFY_PICKED, (void*)(uintptr_t)n->childCode, nullptr);
}

}  // namespace

GmCtlColorCell GmCtlColorPickCell(uint32_t index, uint32_t count, uint32_t rows, float w, float h) {
    if (!count || !rows || w <= 0.0f || h <= 0.0f) return {0.0f, 0.0f, 0.0f};
    // Rounded up so that the last colours get a column: 10 colours in 3 rows give (10 + 2) / 3 = 4
    // columns. In a 200 by 120 picker the side is min(50, 40) = 40, and index 5 sits at x 40, y
    // 40.
    const uint32_t columns = (count + rows - 1) / rows;
    const float side = std::min(w / (float)columns, h / (float)rows);
    return {(float)(index % columns) * side, (float)(index / columns) * side, side};
}

void GmCtlColorPickProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Picker* p = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        s_art = UiArtCreateImageList(LIST_FORMAT, LIST_TEX_OP, GM_CTL_COLOR_ART, SWATCH_DIMS,
                                     {SWATCH_DIMS.x * ART_IMAGES, SWATCH_DIMS.y}, ART_IMAGES);
        return;
    case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_art); return;
    // p1 points to the creation parameter's pointer, hence the extra dereference.
    case FRAME_MSG_CREATE: Create(hdr, p1 ? *(const GmCtlColorPickParams* const*)p1 : nullptr); break;
    case FRAME_MSG_DESTROY:
        // Drops the picker's own reference; swatches hold theirs through duplicated handles.
        if (p && p->list) HandleClose(HandleOf(p->list));
        delete p;
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED:
        if (p) Place(*p, (const FrameSizedMsg*)p1);
        break;
    case FRAME_MSG_NOTIFY:
        if (p) OnNotify(*p, (const FrameNotifyMsg*)p1);
        return;
    case GM_CTL_COLOR_MSG_GET_SELECTION:
        if (p && p2) *(int32_t*)p2 = p->selected;
        return;
    case GM_CTL_COLOR_MSG_SET_SELECTION: {
        if (!p) return;
        const uint32_t colorIndex = (uint32_t)(uintptr_t)p1;
        ASSERT_TEXT(colorIndex < p->colorCount, "colorIndex < m_colorCount");
        CtlSendMsg85(FrameGetChild(hdr->frameId, colorIndex));
        // Written here as well, so the index holds even if the click brought no notification back.
        p->selected = (int32_t)colorIndex;
        return;
    }
    case GM_CTL_COLOR_MSG_SET_COLORS: {
        const GmCtlColorPickColors* colors = (const GmCtlColorPickColors*)p1;
        if (!p || !colors || !colors->colors || !p->list) return;
        // An index out of range means no selection here, unlike the selection message, which
        // asserts.
        const int32_t selected = colors->selected >= 0 && (uint32_t)colors->selected < p->colorCount ? colors->selected : -1;
        BuildPictures(*p, colors->colors, selected);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

int32_t GmCtlColorPickGetSelected(uint32_t frameId) {
    int32_t selected = -1;
    // The class is checked first because message numbers are per control: 85 sets the target agent
    // on the core action button.
    if (frameId && FrameHasClass(frameId, GmCtlColorPickProc))
        FrameSendMsg(frameId, GM_CTL_COLOR_MSG_GET_SELECTION, nullptr, &selected);
    return selected;
}

// Counts child codes upwards from 0 to the first gap, which works because Create numbers the
// swatches without gaps.
uint32_t GmCtlColorPickGetCount(uint32_t frameId) {
    if (!frameId || !FrameHasClass(frameId, GmCtlColorPickProc)) return 0;
    uint32_t count = 0;
    while (FrameGetChild(frameId, count)) ++count;
    return count;
}

// Smoothing must not be zero, as it is a divisor. With smoothing 0.075, dt 0.015, target 1 and a
// start at 0.85 at rest, x is 0.4, decay about 0.671, temp -0.06, and current moves to about
// 0.859.
void GmCtlColorSpringStep(float* current, float* velocity, float target, float smoothing, float dt) {
    const float omega = 2.0f / smoothing;
    const float x = omega * dt;
    // Approximates exp(-x) by the reciprocal of its series. From rest, a long step still ends
    // short of the target, because (1 + x) * decay stays between 0 and 1.
    const float decay = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float change = *current - target;
    const float temp = (*velocity + omega * change) * dt;
    *velocity = (*velocity - omega * temp) * decay;
    *current = target + (change + temp) * decay;
}
