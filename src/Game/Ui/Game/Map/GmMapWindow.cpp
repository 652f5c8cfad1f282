/*
 * Runs one map frame from the messages the frame system sends it. Creation allocates a GmMapWindow
 * and keeps its address in the frame's param slot, where later messages find it until destruction
 * clears the slot. The window owns a camera and an ordered list of layers; pointer, wheel and key
 * handlers change the camera, and layers and arrow are drawn through it. A prepare message moves
 * the camera before layers and arrow are updated, so those see the new view. A press goes to the
 * layers first and starts a drag if none takes it.
 */
#include "Game/Ui/Game/Map/GmMapWindow.h"

#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

using namespace IGmMapDraw;

namespace {

constexpr uint32_t TEXT_TITLE = 699, TEXT_TITLE_NAMED = 55784;
constexpr uint32_t FILE_ARROW = 23867, FILE_ARROW_OBSERVER = 158487, FILE_DRAG_CURSOR = 89821;
constexpr uint32_t ARROW_LAYER_VALUE = 402, ARROW_OP = 7;
constexpr float ZOOM_KEY_STEP = 0.5f, ZOOM_DRAG_SCALE = 0.25f, ZOOM_WHEEL_SCALE = 0.004166667f;
constexpr uint32_t MOD_CTRL = 0x2, MOD_SHIFT = 0x4;
// Create subscribes to these, but GmMapWindowProc passes a message on to the layers only inside
// GM_MAP_NOTIFY_FIRST..GM_MAP_NOTIFY_LAST, so a code added here must lie in that range to have an
// effect.
constexpr uint32_t NOTIFY_CODES[] = {0x10000090, 0x100000A0, 0x100000A1, 0x100000CD, 0x1000014E,
                                     0x10000150, 0x10000151, 0x10000152, 0x10000153, 0x10000154};
constexpr FrameGamepadOverride GAMEPAD_KEYS[] = {{7, GM_MAP_KEY_ZOOM_OUT}, {8, GM_MAP_KEY_ZOOM_IN}};

struct GmMapWindow {
    float width = 0, height = 0;
    GmMapFollow follow;
    MathVec2 dragPoint{};
    bool panned = false;  // the held press moved the map: its release is no click
    uint32_t frame = 0;
    std::vector<CGmMapLayer*> layers;
    float arrowOpacity = 1.0f;
    HGrModel arrow = nullptr;
    CGmMapCamera* camera = nullptr;
    MathVec2 anchor{};
};

GmMapWindow* Get(const FrameMsgHdr* hdr) { return hdr->param ? (GmMapWindow*)*hdr->param : nullptr; }

bool Observing() { return IGmMap::ReadObserver(); }

// List order is both drawing order and, reversed, the order in which presses are offered, so the
// base picture goes in first and what lies on top gets a press before it. The conditions are read
// once: a layer left out here stays out until the window is made again.
void CreateLayers(GmMapWindow* w) {
    CGmMapCamera* c = w->camera;
    if (GmMapUsesMissionImage()) {
        GmMapCameraSetZoom(c, 2.5f);
        w->layers.push_back(GmMapLayerImageCreate(c));
    } else {
        w->layers.push_back(GmMapLayerViewCreate(c));
    }
    if (IGmMapWindow::FlagsShown()) w->layers.push_back(GmMapLayerFlagsCreate(c));
    w->layers.push_back(GmMapLayerMarkersCreate(c));
    if (Observing()) w->layers.push_back(GmMapLayerAgentsCreate(c));
}

HGrModel CreateArrow() {
    HGrTexture texture = FileTexture(Observing() ? FILE_ARROW_OBSERVER : FILE_ARROW, 0x10);
    HGrMaterial material = Material(texture, ARROW_OP, ARROW_LAYER_VALUE);
    const float e = 1.0f / 64.0f, f = 63.0f / 64.0f;
    // The tip lies 20.5 units ahead of the pivot, the tail 11.5 behind.
    const float v[20] = {-16, 20.5f, 0, e, e, 16, 20.5f, 0, f, e, -16, -11.5f, 0, e, f, 16, -11.5f, 0, f, f};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    HGrGeoset geoset = GrGeosetCreate(4, VERTEX_XYZ_UV, v, 6, idx, 0);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    Close(&geoset);
    Close(&material);
    Close(&texture);
    return model;
}

void SetTitle(uint32_t frame) {
    const uint32_t name = IGmMapWindow::MissionNameText();
    if (!name) {
        FrameSetTitle(frame, TextCode(TEXT_TITLE));
        return;
    }
    Array<char16_t> title{32}, mission{32};
    TextCodeToBuffer(&title, TEXT_TITLE);
    TextCodeToBuffer(&mission, name);
    FrameSetTitle(frame, TextCodeFormat(TEXT_TITLE_NAMED, TEXT_PARAM_CODED1, title.Ptr(), TEXT_PARAM_CODED2,
                                        mission.Ptr(), TEXT_PARAM_END));
}

void UpdateView(GmMapWindow* w) {
    CGmMapCamera* c = w->camera;
    MathVec2 p, d{0, 1};
    if (Observing()) {
        MathVec2 world;
        IGmMapWindow::CameraView(&world, &d);
        GmMapWorldToMap(&p, c->m_missionRect, world);
    } else {
        p = GmMapCameraGetFocus(c);
        MathVec2 unused;
        IGmMapWindow::CameraView(&unused, &d);
    }
    const float lengthSq = d.x * d.x + d.y * d.y;
    // A zero direction gives scale 0 and skips the rotation below, avoiding a division by zero and
    // a matrix that flattens the arrow. A direction of (3, 4) gives 0.2 and the unit vector (0.6,
    // 0.8).
    const float scale = lengthSq > 0.0f ? 1.0f / std::sqrt(lengthSq) : 0.0f;
    const float ux = d.x * scale, uy = d.y * scale;
    GmMapCameraApplyView(c);
    GrModelsSetFrustum(1, &w->arrow);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    // Map y grows downwards and the view's y upwards, hence the sign; GmMapCameraApplyView shifts
    // by the matching amount.
    const MathVec3 at = {p.x, -p.y, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // Turns the model's tip from (0, 1) to the facing: for (1, 0) the rows begin 0, 1 and -1, 0,
    // which takes (0, 1) to (1, 0).
    const float row0[4] = {uy, ux, 0, 0}, row1[4] = {-ux, uy, 0, 0}, row2[4] = {0, 0, 1, 0};
    if (scale > 0.0f) GrTransformMultiply(GR_TRANSFORM_WORLD, row0, row1, row2);
    // Dividing by the zoom cancels the camera's magnification, so at zoom 2 the arrow spans half
    // as many map pixels and looks the same size.
    GrTransformScale(GR_TRANSFORM_WORLD, 1.0f / c->Zoom());
    GrModelSetTransform(w->arrow, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // The product has to stay within 0..1, because the result is shifted into the top byte: 0.5
    // gives floor(127.5) = 127, and 1 gives 255.
    const uint32_t alpha = (uint32_t)std::floor(FrameGetOpacity(w->frame) * w->arrowOpacity * 255.0f);
    const uint32_t colour = alpha << 24 | 0xFFFFFF;
    GrModelSetColor(w->arrow, &colour);
}

void Create(const FrameMsgHdr* hdr) {
    GmMapWindow* w = new GmMapWindow;
    *hdr->param = (uintptr_t)w;
    w->frame = hdr->frameId;
    w->camera = GmMapCameraCreate(w->frame, FrameTestStyles(w->frame, GM_MAP_WINDOW_INSET) != 0);
    CreateLayers(w);
    FrameSetMouseFlags(w->frame, 100, 0);
    FrameSetGamepadFlags(w->frame, 8, 0);
    FrameSetGamepadBindings(w->frame, 2, GAMEPAD_KEYS);
    SetTitle(w->frame);
    FrameSetMouseFlags(w->frame, FRAME_MOUSE_DROP, 0);
    for (uint32_t code : NOTIFY_CODES) FrameSubscribeMsg(w->frame, code);
    FrameSubscribeMsg(w->frame, FRAME_MSG_PREPARE);
    FrameSubscribeMsg(w->frame, FRAME_MSG_TICK);
    FrameRegisterKey(w->frame, GM_MAP_KEY_ZOOM_IN, 0);
    FrameRegisterKey(w->frame, GM_MAP_KEY_ZOOM_OUT, 0);
    w->arrow = CreateArrow();
    UpdateView(w);
    w->camera->SetTarget(GmMapCameraGetFocus(w->camera), true);  // opens centred on the player
}

// The layers were given the camera's pointer, so they are deleted before it. Clearing the slot
// makes Get return null for a message that arrives afterwards.
void Destroy(const FrameMsgHdr* hdr) {
    GmMapWindow* w = Get(hdr);
    if (!w) return;
    Close(&w->arrow);
    for (CGmMapLayer* layer : w->layers) delete layer;
    GmMapCameraDestroy(w->camera);
    delete w;
    *hdr->param = 0;
}

void ZoomChanged(GmMapWindow* w) {
    for (CGmMapLayer* layer : w->layers) layer->ZoomChanged();
}

void ZoomStep(GmMapWindow* w, float step) {
    GmMapCameraSetZoom(w->camera, w->camera->Zoom() + step);
    ZoomChanged(w);
}

void Prepare(GmMapWindow* w, float seconds) {
    GmMapCameraFollow(w->camera, &w->follow, seconds, Observing());
    for (CGmMapLayer* layer : w->layers) layer->Prepare(seconds);
    UpdateView(w);
}

void Render(GmMapWindow* w) {
    // Two full passes, so that a layer's second part lies over the first part of the layers after
    // it as well; the arrow goes over all of them.
    for (CGmMapLayer* layer : w->layers) layer->RenderFirst();
    for (CGmMapLayer* layer : w->layers) layer->RenderSecond();
    const GmMapRect& r = w->camera->m_missionRect;
    // An empty mission rectangle gives the arrow no place on the map, so it is not drawn. The view
    // is applied again because the layers have drawn since, and Draw uses whatever transform is
    // current.
    if (r.x0 < r.x1 && r.y0 < r.y1) {
        GmMapCameraApplyView(w->camera);
        Draw(1, &w->arrow);
    }
}

bool InsideMap(const MathVec2& world) {
    MathRect map;
    IGmMap::ReadMapRect(&map);
    return map.x0 <= world.x && world.x < map.x1 && map.y0 <= world.y && world.y < map.y1;
}

MathVec2 ToWorld(const GmMapWindow* w, const MathVec2& normalised) {
    return GmMapCameraMapToWorld(w->camera, GmMapCameraScreenToMap(w->camera, normalised));
}

void MouseDown(GmMapWindow* w, const FrameMouseMsg& m) {
    if (IGmMapWindow::Developer() && (m.modifiers & (MOD_CTRL | MOD_SHIFT)) == (MOD_CTRL | MOD_SHIFT)) {
        IGmMapWindow::SendJump(ToWorld(w, {m.x, m.y}));
        return;
    }
    // Last layer first, as it is drawn on top. The test runs before the decrement, so three layers
    // are tried as 2, 1, 0 and an empty list ends at once.
    for (size_t i = w->layers.size(); i-- > 0;)
        if (w->layers[i]->MouseDown(m)) return;
    w->follow.dragging = true;
    w->panned = false;
    w->dragPoint = {m.x, m.y};
    const FrameCursorHotspot hotspot = {6, 6};
    char16_t path[3];
    MakeArchiveFilePath(FILE_DRAG_CURSOR, path);
    FrameSetCursorFile(w->frame, path, &hotspot);
}

void MouseUp(GmMapWindow* w, const FrameMouseMsg& m) {
    if (!w->follow.dragging) return;
    w->follow.dragging = false;
    FrameClearCursor(w->frame);
    if (w->panned || !m.over) return;
    // A press and release in place is a click on the map.
    MathVec2 world = ToWorld(w, {m.x, m.y});
    // The parent gets a pointer to a local and must copy the point before it returns.
    if (InsideMap(world)) FrameNotifyParent(w->frame, GM_MAP_WINDOW_NOTIFY_CLICK, &world, nullptr);
}

void MouseMove(GmMapWindow* w, const FrameMouseMsg& m) {
    if (!w->follow.dragging) {
        for (CGmMapLayer* layer : w->layers) layer->MouseMove(m);
        return;
    }
    const MathVec2 now{m.x, m.y};
    // A move message without movement must not set panned, or it would turn a click into a drag.
    if (now.x == w->dragPoint.x && now.y == w->dragPoint.y) return;
    w->panned = true;
    if (m.buttonState & (1u << FRAME_BUTTON_LEFT)) {
        // Moves the centre by the difference between the map points under the old and the new
        // pointer, so the grabbed point stays under it: with a.x = 100 and b.x = 104 the centre
        // goes 4 to the left and the picture 4 to the right.
        const MathVec2 a = GmMapCameraScreenToMap(w->camera, w->dragPoint), b = GmMapCameraScreenToMap(w->camera, now);
        const MathVec2 c = w->camera->m_smooth.value;
        w->camera->SetTarget({c.x + a.x - b.x, c.y + a.y - b.y}, true);
    } else if (m.buttonState & (1u << FRAME_BUTTON_RIGHT)) {
        ZoomStep(w, (now.y - w->dragPoint.y) * ZOOM_DRAG_SCALE);
    }
    w->dragPoint = now;
}

void Wheel(GmMapWindow* w, const FrameMouseMsg& m, bool horizontal) {
    const MathVec2 c = w->camera->m_smooth.value;
    if (m.modifiers & MOD_CTRL) {
        w->camera->SetTarget(horizontal ? MathVec2{c.x + m.delta, c.y} : MathVec2{c.x, c.y - m.delta}, true);
    } else if (!horizontal) {
        GmMapCameraSetZoom(w->camera, w->camera->Zoom() + m.delta * ZOOM_WHEEL_SCALE);
        ZoomChanged(w);
    }
}

}  // namespace

void GmMapCameraApplyView(const CGmMapCamera* camera) {
    MathVec2 s, c;
    GmMapCameraVisible(camera, &s, &c);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    // Brings the visible area's lower left corner to the origin. With centre (100, 200) and size
    // (40, 30) the shift is (-80, 215), so the centre, drawn at (100, -200), lands on (20, 15),
    // the middle of the projection.
    const MathVec3 shift = {-(c.x - s.x * 0.5f), c.y + s.y * 0.5f, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_VIEW, &shift);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    const MathRect ortho = {0.0f, 0.0f, s.x, s.y};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &ortho, 1.0f);
}

// Turns a normalised pointer position into an offset from the top left corner, with y negative
// downwards, then moves it 32 right and 32 down. In a 400 by 300 frame (0, 0) becomes (200, -150)
// and then (232, -182).
MathVec2 GmMapTipOffset(const CGmMapCamera* camera, const MathVec2& n) {
    const float x = (n.x + 1.0f) * 0.5f * camera->m_size.x;
    const float y = ((n.y + 1.0f) * 0.5f - 1.0f) * camera->m_size.y;
    return {x + 32.0f, y - 32.0f};
}

// Where the arrow stands: an observer's at the camera's view, a player's on the character it follows.
static MathVec2 ArrowWorld(GmMapWindow* w) {
    if (Observing()) {
        MathVec2 world{}, facing{};
        IGmMapWindow::CameraView(&world, &facing);
        return world;
    }
    return GmMapCameraMapToWorld(w->camera, GmMapCameraGetFocus(w->camera));
}

void GmMapWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Both forms draw their layers as the frame's 3-D scene and take the pointer normalised;
    // the inset's creation style does not say so, the floating dialog's does.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        if (p1) *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) return Create(hdr);
    GmMapWindow* w = Get(hdr);
    if (!w) return;
    switch (hdr->msgId) {
        case FRAME_MSG_DESTROY: Destroy(hdr); return;
        case FRAME_MSG_PREPARE:
            if (p1) Prepare(w, *(const float*)p1);
            return;
        case FRAME_MSG_TICK:
            if (p1)
                for (CGmMapLayer* layer : w->layers) layer->Tick(((const FrameTickMsg*)p1)->smoothed);
            return;
        case FRAME_MSG_RENDER_3D: Render(w); return;
        case FRAME_MSG_SIZED: {
            if (!p1) return;
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            w->width = m->clientW;
            w->height = m->clientH;
            w->camera->m_size = {m->clientW, m->clientH};
            // Sets the same target again so that the camera works it out with the size just
            // stored; the order of the two lines matters.
            w->camera->SetTarget(w->camera->m_smooth.target, true);
            return;
        }
        case FRAME_MSG_MOUSE_DOWN:
            if (p1) MouseDown(w, *(const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_MOUSE_UP:
            if (p1) MouseUp(w, *(const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_MOUSE_MOVE:
            if (p1) MouseMove(w, *(const FrameMouseMsg*)p1);
            return;
        case FRAME_MSG_MOUSE_WHEEL:
        case FRAME_MSG_MOUSE_HWHEEL:
            if (p1) Wheel(w, *(const FrameMouseMsg*)p1, hdr->msgId == FRAME_MSG_MOUSE_HWHEEL);
            return;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragMsg* m = (const FrameDragMsg*)p1;
            if (m && m->value == 0 && m->resultOut) *m->resultOut = InsideMap(ToWorld(w, {m->x, m->y})) ? 1 : 0;
            return;
        }
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyMsg* m = (const FrameKeyMsg*)p1;
            if (m && m->key == GM_MAP_KEY_ZOOM_IN) ZoomStep(w, ZOOM_KEY_STEP);
            if (m && m->key == GM_MAP_KEY_ZOOM_OUT) ZoomStep(w, -ZOOM_KEY_STEP);
            return;
        }
        case GM_MAP_WINDOW_MSG_ANCHOR:
            if (p1) w->anchor = *(const MathVec2*)p1;
            return;
        case GM_MAP_WINDOW_MSG_GET_ARROW:
            if (p2) *(MathVec2*)p2 = ArrowWorld(w);
            return;
        case FRAME_MSG_CONTENT_BUILD: {
            // The inset points at its place on the world map; the floating map has no wedge.
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            if (m && (m->layers & 1) && !w->camera->IsFloating()) GmMapWindowDrawWedge(w->frame, w->anchor, m->outer);
            return;
        }
        default:
            if (hdr->msgId >= GM_MAP_NOTIFY_FIRST && hdr->msgId <= GM_MAP_NOTIFY_LAST)
                for (CGmMapLayer* layer : w->layers) layer->Notify(hdr->msgId, p1);
            return;
    }
}
