// What players put on the compass: pings, free-hand drawings (the local one is sent to the
// party as knots, received ones appear knot by knot), the path stroke other windows give, and
// the flags of the party (command 0) and of heroes 1 to 7. It turns the local player's input
// into the matching requests. Game thread only; the compass owns it.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassInt.h"

struct AvPosition;
class CCompassCanvas;

constexpr uint32_t COMPASS_MAX_PINGS = 8;
constexpr uint32_t COMPASS_PING_COLOUR = 0xFFFF0000;
constexpr uint32_t COMPASS_STROKE_COLOUR = 0xFFFFFFFF;
constexpr uint32_t COMPASS_PATH_COLOUR = 0xFFFFFF20;
constexpr uint32_t COMPASS_KNOT_MS = 25;     // the local drawing takes a knot at most this often
constexpr uint32_t COMPASS_SEND_MS = 250;    // and sends its knots at most this often
constexpr float COMPASS_CELL = 96.0f;        // world units of a drawing cell on the wire

CCompassCanvas* CompassCanvasCreate(uint32_t frameId, const ICompass::Rect& rect);
void CompassCanvasSetRect(CCompassCanvas* canvas, const ICompass::Rect& rect);
void CompassCanvasFree(CCompassCanvas* canvas);

// Once a frame: ages pings and knots, places flags, rebuilds the ribbons, sends knots.
// Answers whether something vanished, so the frame must be redrawn.
bool CompassCanvasUpdate(CCompassCanvas* canvas, ICompass::Vec2 centre, ICompass::Vec2 rotation);
bool CompassCanvasContains(const CCompassCanvas* canvas, ICompass::Vec2 point);

void CompassCanvasStartStroke(CCompassCanvas* canvas, ICompass::Vec2 point);
void CompassCanvasExtendStroke(CCompassCanvas* canvas, ICompass::Vec2 point);
void CompassCanvasEndStroke(CCompassCanvas* canvas, ICompass::Vec2 point);

// Flag placement for command 0..7 (8: nothing pending, nothing happens).
void CompassCanvasFlagAtPoint(CCompassCanvas* canvas, uint32_t command, ICompass::Vec2 point);
void CompassCanvasFlagAtWorld(uint32_t command, const AvPosition& position);
// Where the view's ray through a screen point meets the map; nothing when it meets nothing.
void CompassCanvasFlagAtScreenPoint(uint32_t command, float x, float y);
// Command 8 removes every placed flag, else only that one: the request carries +infinity.
void CompassCanvasRemoveFlags(uint32_t command);
// Whether command 0..7's flag is placed (a hero row that is missing has none).
bool CompassCanvasHasFlag(uint32_t command);
bool CompassCanvasHasAnyFlag();

// From the UI notifications: heroAgent 0 is the party flag. A hero the party does not hold
// is logged and dropped.
void CompassCanvasShowFlag(CCompassCanvas* canvas, uint32_t heroAgent, const AvPosition& position, bool onMarker);
void CompassCanvasPingAt(CCompassCanvas* canvas, float x, float y, uint32_t colour);
void CompassCanvasPingAgent(CCompassCanvas* canvas, uint32_t agent);
// A drawing from the party: cells as x, y pairs of 96 world units.
void CompassCanvasAddKnots(CCompassCanvas* canvas, uint32_t owner, uint32_t stroke, uint32_t count,
                           const int32_t* cells);
void CompassCanvasSetPath(CCompassCanvas* canvas, uint32_t count, const ICompass::Vec2* points);

// How a ping looks this frame: the dot's and the wave's alpha (0..255), and the wave's
// texture transform: scaled about the texture's middle, then moved by offset, so the ring
// widens from the ping's place on the disc.
struct CompassPingLook {
    uint32_t dotAlpha;
    uint32_t waveAlpha;
    float waveScale;
    ICompass::Vec2 waveOffset;
};

// What the canvas shows, for drawing and for tests.
struct CompassCanvasPingView {
    float age;
    ICompass::Vec2 frame;  // dot position in frame units
    uint32_t agent;
    uint32_t colour;
    CompassPingLook look;
};
struct CompassCanvasFlagView {
    bool shown;
    bool onMarker;
    ICompass::Vec2 world;
    ICompass::Vec2 frame;
};
uint32_t CompassCanvasPingCount(const CCompassCanvas* canvas);
CompassCanvasPingView CompassCanvasGetPing(const CCompassCanvas* canvas, uint32_t index);
CompassCanvasFlagView CompassCanvasGetFlag(const CCompassCanvas* canvas, uint32_t command);
uint32_t CompassCanvasStrokeCount(const CCompassCanvas* canvas);
// Something to draw that changes from frame to frame: a ping, a stroke or a placed flag.
bool CompassCanvasIsBusy(const CCompassCanvas* canvas);
// The ribbons of the last update: vertex and index counts, and vertex i's frame position.
uint32_t CompassCanvasRibbonVertexCount(const CCompassCanvas* canvas);
uint32_t CompassCanvasRibbonIndexCount(const CCompassCanvas* canvas);
ICompass::Vec2 CompassCanvasRibbonVertex(const CCompassCanvas* canvas, uint32_t index);
