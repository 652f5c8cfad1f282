// What the cursor does with the device: the counted show and hide requests, the hardware
// cursor's reload before drawing and the software quad drawn after the interface.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"

namespace {

using namespace IFrame;

constexpr uint32_t CURSOR_MATERIAL_FLAGS = 0x20003E0;  // drawn over everything, unlit
constexpr uint32_t CURSOR_SORT_ORDER = 11;
constexpr uint32_t CURSOR_TEX_OP = 13;  // blended by the image's alpha
constexpr uint32_t CURSOR_LAYER_FLAGS = 0x12;

FrameCursorState& s_cursor = FrCursorState();

// The software quad for the active image, its hotspot pixel's centre on {0, 0}.
void BuildModel(FrameCursorArt* art) {
    ASSERT_TEXT(s_cursor.software, "s_swCursorModel");
    ASSERT_TEXT(art->texture, "m_texture");
    FrCursorDropModel();
    if (!art->material) {
        uint32_t op = CURSOR_TEX_OP, layerFlags = CURSOR_LAYER_FLAGS;
        art->material = GrMaterialCreate(1, &art->texture, &op, &layerFlags, nullptr, nullptr, CURSOR_MATERIAL_FLAGS,
                                         CURSOR_SORT_ORDER);
    }
    float size = FRAME_CURSOR_SIZE * FrameGetPixelUnit();
    float dx = -((float)art->hotspotX / FRAME_CURSOR_SIZE + 1.0f / 64) * size;
    float dy = -(1.0f - (float)art->hotspotY / FRAME_CURSOR_SIZE - 1.0f / 64) * size;
    MathRect rect = {dx, dy, dx + size, dy + size};
    s_cursor.swModel = FrameQuadModel(&rect, {0, 0}, {1, 1}, art->material);
}

void PlaceModel() {
    if (!s_cursor.swModel) return;
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    MathRect whole = {0.0f, 0.0f, screen.x, screen.y};
    FrameSetOrthoProjection(&whole);
    MathVec3 at = {s_cursor.pointer.x * screen.x, s_cursor.pointer.y * screen.y, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &at);
    GrModelSetFrustum(s_cursor.swModel);
}

}  // namespace

int32_t FrameShowCursor(bool show) {
    bool wasShown = s_cursor.showCount >= 0;
    s_cursor.showCount += show ? 1 : -1;
    if (s_cursor.software || show == wasShown) return s_cursor.showCount;
    if (show) {
        if (s_cursor.activeArt) s_cursor.activeArt->dirty = true;
    } else {
        static const uint32_t NO_HOTSPOT[2] = {0, 0};
        if (GrDeviceIsCreated()) GrDeviceSetCursor(nullptr, nullptr, NO_HOTSPOT);
        // A hide that leaves the count at 0 or above (it followed a show) has hidden a cursor
        // that still counts as shown: it is loaded again at the next tick.
        if (s_cursor.showCount >= 0 && s_cursor.activeArt) s_cursor.activeArt->dirty = true;
    }
    uintptr_t p1 = show ? 1 : 0;
    FrameBroadcast(FRAME_MSG_CURSOR_SHOWN, (void*)p1, nullptr);
    return s_cursor.showCount;
}

bool FrameIsCursorShown() { return s_cursor.showCount >= 0; }

void FrCursorShowRequest(bool show) { FrameShowCursor(show); }

void FrCursorUpdate() {
    FrameCursorArt* art = s_cursor.activeArt;
    if (art && s_cursor.padPicturePending) {
        s_cursor.padPicturePending = false;
        FrGamepadShowFrameCursor(art->plain ? nullptr : art->texture);
    }
    if (s_cursor.software || s_cursor.showCount < 0 || !art || !art->dirty) return;
    ASSERT_TEXT(art->texture, "m_texture");
    uint32_t hotspot[2] = {art->hotspotX, art->hotspotY};
    GrDeviceSetCursor(nullptr, art->texture, hotspot);
    art->dirty = false;
}

void FrCursorDraw(float) {
    if (!s_cursor.software || s_cursor.showCount < 0 || !s_cursor.activeArt) return;
    if (!s_cursor.swModel) BuildModel(s_cursor.activeArt);
    PlaceModel();
    GrDeviceDrawModels(nullptr, 1, &s_cursor.swModel, 0);
}

void FrCursorOnScreenSize() {
    if (!s_cursor.software || !s_cursor.count) return;
    ASSERT_TEXT(s_cursor.activeArt, "s_activeArt");
    // The pixel unit changed: the quad is built again at the new size.
    FrCursorDropModel();
}
