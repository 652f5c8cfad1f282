// The map window's layers: each draws one kind of thing over the camera's plane (a map point
// (x, y) lies at (x, -y, 0)) and may take presses, hover and UI notifications. The window
// owns them in drawing order; presses go to them in reverse order until one takes it. Game
// thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

class CGmMapCamera;
struct FrameMouseMsg;

class CGmMapLayer {
public:
    explicit CGmMapLayer(CGmMapCamera* camera) : m_camera(camera) {}
    virtual ~CGmMapLayer() = default;
    virtual void Prepare(float) {}
    // Before the frame's drawing starts (FRAME_MSG_TICK): work that asks the device about
    // materials, which it refuses once a frame is being drawn.
    virtual void Tick(float) {}
    // True when the layer took the press (no drag starts).
    virtual bool MouseDown(const FrameMouseMsg&) { return false; }
    virtual void MouseMove(const FrameMouseMsg&) {}
    virtual void Notify(uint32_t, const void*) {}
    virtual void ZoomChanged() {}
    virtual void RenderFirst() {}
    virtual void RenderSecond() {}

protected:
    CGmMapCamera* m_camera;
};

// The UI notifications the window passes to its layers.
constexpr uint32_t GM_MAP_NOTIFY_FIRST = 0x10000000;
constexpr uint32_t GM_MAP_NOTIFY_LAST = 0x1000016B;
constexpr uint32_t GM_MAP_MSG_EXPLORED = 0x10000090;
constexpr uint32_t GM_MAP_MSG_MARKER = 0x10000091;
constexpr uint32_t GM_MAP_MSG_HERO_FLAG = 0x100000A0;
constexpr uint32_t GM_MAP_MSG_PARTY_FLAG = 0x100000A1;
constexpr uint32_t GM_MAP_MSG_FRONTIER = 0x100000CD;
constexpr uint32_t GM_MAP_MSG_QUEST_MARKER = 0x1000014E;
constexpr uint32_t GM_MAP_MSG_QUESTS_CLEARED = 0x10000150;
constexpr uint32_t GM_MAP_MSG_QUEST_MARKER_B = 0x10000151;
constexpr uint32_t GM_MAP_MSG_QUEST_REMOVED = 0x10000152;
constexpr uint32_t GM_MAP_MSG_QUEST_MARKER_C = 0x10000153;
constexpr uint32_t GM_MAP_MSG_QUEST_MARKER_D = 0x10000154;
constexpr uint32_t GM_MAP_MSG_FOCUS = 0x10000022;
constexpr uint32_t GM_MAP_MSG_GAME_SELECT = 0x100000B3;
constexpr uint32_t GM_MAP_RENDER_LAYER = 6;

// The camera's view and an orthographic projection of the visible map for the layers'
// models.
void GmMapCameraApplyView(const CGmMapCamera* camera);
// A mouse position in frame pixels from its normalised form, for tooltip offsets.
MathVec2 GmMapTipOffset(const CGmMapCamera* camera, const MathVec2& normalised);

CGmMapLayer* GmMapLayerViewCreate(CGmMapCamera* camera);
CGmMapLayer* GmMapLayerImageCreate(CGmMapCamera* camera);
CGmMapLayer* GmMapLayerFlagsCreate(CGmMapCamera* camera);
CGmMapLayer* GmMapLayerMarkersCreate(CGmMapCamera* camera);
CGmMapLayer* GmMapLayerAgentsCreate(CGmMapCamera* camera);
