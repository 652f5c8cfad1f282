// The map window's camera: which part of the world map the window shows and how fast it
// glides there. Map pixels run x right and y down; the window shows size / zoom map pixels
// around the current centre. The floating form keeps its zoom in the game view context (so it
// survives closing the window) and follows the target freely; the inset form always shows
// the whole mission area at zoom 1 and corrects for the part of its frame clipped by the
// screen. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"

constexpr float GM_MAP_ZOOM_MIN = 1.0f;
constexpr float GM_MAP_ZOOM_MAX = 3.5f;
constexpr float GM_MAP_CAMERA_SMOOTH_SECONDS = 1.0f;

class CGmMapCamera {
public:
    virtual ~CGmMapCamera() = default;
    // Corrects the visible size and centre for the frame's laid-out rectangle.
    virtual void AdjustView(MathVec2* size, MathVec2* centre) const = 0;
    virtual float Zoom() const = 0;
    virtual bool IsFloating() const = 0;
    virtual void SetTarget(const MathVec2& point, bool jump) = 0;

    MathVec2 m_focus{};  // last known focus point (map pixels)
    uint32_t m_frame = 0;
    MathVec2 m_size{};  // frame size in pixels
    MathSmoothState2d m_smooth{};
    GmMapRect m_bounds{};  // the area the view may show
    uint32_t m_world = 0;
    GmMapRect m_missionRect{};  // where the instance lies on the world map
};

// A camera for the frame, inset form or floating, placed over the current mission.
CGmMapCamera* GmMapCameraCreate(uint32_t frame, bool inset);
void GmMapCameraDestroy(CGmMapCamera* camera);

// p kept inside the bounds by the visible extent; an axis whose extent covers the bounds is
// pinned to their middle.
MathVec2 GmMapCameraClamp(const CGmMapCamera* camera, const MathVec2& point);
// Normalised frame coordinates (-1..1, y up) to map pixels, and map pixels to world units.
MathVec2 GmMapCameraScreenToMap(const CGmMapCamera* camera, const MathVec2& normalised);
MathVec2 GmMapCameraMapToWorld(const CGmMapCamera* camera, const MathVec2& map);
// The focus agent's position, else the focus marker's, else the last focus (map pixels).
MathVec2 GmMapCameraGetFocus(CGmMapCamera* camera);
// Zoom clamped to 1..3.5 and kept; the target is re-clamped at once.
void GmMapCameraSetZoom(CGmMapCamera* camera, float zoom);
// The visible size and centre after the camera's adjustment.
void GmMapCameraVisible(const CGmMapCamera* camera, MathVec2* size, MathVec2* centre);
// The current centre after a step of the smoothing.
void GmMapCameraStep(CGmMapCamera* camera, float seconds);

// Follow state of the window: recentring on the focus, suspended while dragging and for a
// hold time after it.
constexpr float GM_MAP_HOLD_OBSERVING = 6.0f;
constexpr float GM_MAP_HOLD_PLAYING = 1.0f;
struct GmMapFollow {
    MathVec2 lastFocus{};
    float hold = 0.0f;
    bool dragging = false;
};
// One frame of following: reads the focus, counts the hold time down, steps the smoothing and
// retargets the camera when the focus moved (playing) or left the inner box (observing).
void GmMapCameraFollow(CGmMapCamera* camera, GmMapFollow* follow, float seconds, bool observing);

// The inset's correction of size and centre for its laid-out rectangle (pure).
void GmMapInsetCompensate(const MathRect& laidOut, MathVec2* size, MathVec2* centre);
