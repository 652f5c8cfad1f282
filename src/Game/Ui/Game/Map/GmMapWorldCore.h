// The full-screen world map's views and input as numbers: the local view (one map pixel a
// frame pixel, dragged about) and the whole-world view of a large world, the animated zoom
// between them, which press, move, timer or key does what in which state, and which places
// get a location tag. The frame procedure carries out the actions these return. Pure apart
// from the map rules it asks (GmMapHelpers.h): game thread.
#pragma once

#include <cmath>
#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"

enum GmMapWorldState : uint32_t {
    GM_MAP_WORLD_DRAG = 0,
    GM_MAP_WORLD_LOCAL = 2,
    GM_MAP_WORLD_WHOLE = 3,
    GM_MAP_WORLD_ZOOM_IN = 4,
    GM_MAP_WORLD_ZOOM_OUT = 5,
    GM_MAP_WORLD_UNSET = 6,
};

constexpr float GM_MAP_WORLD_LARGE_PIXELS = 2048.0f;
constexpr float GM_MAP_WORLD_PRESS_SECONDS = 0.2f;  // a press held this long without a drag zooms out
constexpr float GM_MAP_WORLD_DRAG_SQ = 9.0f;        // squared frame pixels a held press moves to drag
constexpr float GM_MAP_WORLD_ZOOM_SECONDS = 0.4f;
constexpr float GM_MAP_WORLD_SMOOTH_SECONDS = 0.25f;
constexpr float GM_MAP_WORLD_CULL_X = 200.0f, GM_MAP_WORLD_CULL_Y = 100.0f;  // frame pixels

struct GmMapWorldCore {
    bool large = true;
    MathVec2 press = {INFINITY, INFINITY};
    MathSmoothState2d smooth = {GM_MAP_WORLD_SMOOTH_SECONDS, {0, 0}, {0, 0}, {0, 0}};
    MathVec2 size = {1, 1};
    float blend = 0.0f;
    MathRect viewRect = {};
    bool viewValid = false;
    GmMapRect bounds = {};
    MathVec2 lastMouse = {INFINITY, INFINITY};
    uint32_t state = GM_MAP_WORLD_UNSET;
    float progress = 1.0f;
    uint32_t phase = 3;
};

// What the frame must do after an event (bits).
enum GmMapWorldAction : uint32_t {
    GM_MAP_WORLD_DO_PRESS_TIMER = 0x1,  // start timer 1 (0.2 s)
    GM_MAP_WORLD_DO_KILL_TIMER = 0x2,   // kill timer 1
    GM_MAP_WORLD_DO_DRAG = 0x4,         // the drag started: close the info dialog, drag cursor
    GM_MAP_WORLD_DO_ZOOM_IN = 0x8,      // the zoom in started
    GM_MAP_WORLD_DO_ZOOM_OUT = 0x10,    // the zoom out started: hide the inset, fade the tags
    GM_MAP_WORLD_DO_PANNED = 0x20,      // the view moved: update it, tags, marker and inset
    GM_MAP_WORLD_DO_LOCAL = 0x40,       // back in the local view (drag or zoom in ended)
    GM_MAP_WORLD_DO_WHOLE = 0x80,       // the zoom out ended
    GM_MAP_WORLD_DO_STYLES = 0x100,     // the tags' styles changed
    GM_MAP_WORLD_DO_FADE_IN = 0x200,    // fade the tags (and the player marker) in
    GM_MAP_WORLD_DO_TOGGLE_INSET = 0x400,
};

// Chooses the first view: local for a small world or a known player position (centred on
// it, or on the bounds' middle), else whole.
void GmMapWorldCoreStart(GmMapWorldCore* w, const GmMapRect& bounds, const MathVec2& size, bool playerKnown,
                         const MathVec2& player);
// The visible map rectangle, cached until the centre, size or blend change.
const MathRect& GmMapWorldGetViewRect(GmMapWorldCore* w);
MathVec2 GmMapWorldMapToFrame(const GmMapWorldCore& w, const MathRect& view, const MathVec2& p);
MathVec2 GmMapWorldFrameToMap(const GmMapWorldCore& w, const MathRect& view, const MathVec2& q);
void GmMapWorldClampView(GmMapWorldCore* w, bool jump);
void GmMapWorldSetCentre(GmMapWorldCore* w, const MathVec2& c, bool jump);
// Moves the view by d map pixels (the centre goes to centre - d).
uint32_t GmMapWorldPan(GmMapWorldCore* w, const MathVec2& d);

// Input (frame pixels; buttons as the frame system numbers them, held the held-button bits).
uint32_t GmMapWorldPress(GmMapWorldCore* w, uint32_t button, const MathVec2& q, bool gamepad);
uint32_t GmMapWorldMove(GmMapWorldCore* w, const MathVec2& q, uint32_t held);
uint32_t GmMapWorldRelease(GmMapWorldCore* w, uint32_t held);
uint32_t GmMapWorldPressTimer(GmMapWorldCore* w);
uint32_t GmMapWorldKey(GmMapWorldCore* w, uint32_t key, bool insetButton);
uint32_t GmMapWorldStartDrag(GmMapWorldCore* w);
uint32_t GmMapWorldZoomIn(GmMapWorldCore* w, const MathVec2& q);
uint32_t GmMapWorldZoomOut(GmMapWorldCore* w);
// One step of a zoom transition.
uint32_t GmMapWorldStep(GmMapWorldCore* w, float seconds);

// Tags: the whole-world style, whether they take input, and the culling rectangle (map pixels).
bool GmMapWorldTagsWhole(const GmMapWorldCore& w);
bool GmMapWorldTagsEnabled(const GmMapWorldCore& w);
MathRect GmMapWorldCullRect(GmMapWorldCore* w);
// Where a mission's tag stands: its world-map position, else its rectangle's centre.
MathVec2 GmMapWorldGetMissionPos(uint32_t mission);
// Whether a mission gets a tag: placed, not a port place without ports, the player's own
// hall where halls are concerned, shown or unlocked, and (with cull) inside the rectangle.
struct GmMapWorldTagContext {
    uint32_t portCount;
    uint32_t hallMission;  // the player's guild hall (MISSIONS: none)
    bool ownHallOnly;
    const MathRect* cull;  // null: no culling
};
bool GmMapWorldShowsTag(uint32_t mission, const GmMapWorldTagContext& context);

// Travel: nothing for a port place, the guild hall's travel for kind 4, else the mission's.
enum GmMapWorldTravelKind : uint32_t {
    GM_MAP_WORLD_TRAVEL_NONE,
    GM_MAP_WORLD_TRAVEL_GUILD,
    GM_MAP_WORLD_TRAVEL_MISSION
};
GmMapWorldTravelKind GmMapWorldTravelKindOf(uint32_t mission);
// The mission travel goes to for a place: its successor when it has one.
uint32_t GmMapWorldTravelTarget(uint32_t mission);
// Where the inset shows the whole current map beside its location, towards the world's middle.
MathRect GmMapWorldInsetRect(const MathVec2& location, const MathVec2& mapSize, const GmMapRect& bounds);
