// The compass's pieces share its geometry (the disc rect, the fixed 4500-unit range and the
// rotation), and read the client modules below through ICompass's reads, kept in one file
// (CompassReads.cpp) so tests can put knobs in their place. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

struct AvPosition;

namespace ICompass {

// --- Geometry ---------------------------------------------------------------------------------

// The disc's rect in frame client units (y grows upward).
struct Rect {
    float x0, y0, x1, y1;
};
struct Vec2 {
    float x, y;
};

constexpr float DISC_RADIUS = 0.40625f;           // normalised radius of the disc's edge
constexpr float DISC_RADIUS_SQ = 0.1650390625f;   // DISC_RADIUS squared, the inside test
constexpr float RANGE = 4500.0f;                  // world units from the centre to the edge
constexpr float WORLD_TO_UNIT = 0.40625f / 4500.0f;
constexpr float UNIT_TO_WORLD = 11076.923f;
constexpr float CLAMP_STROKE = 0.375f;            // pings and strokes stay inside this circle
constexpr float CLAMP_FLAG = 0.40625f;            // flags may sit on the edge

Rect RectForFrame(float width, float height);
// FRAME_MSG_MEASURE: keeps height = 1.1 x width within the offered size.
Vec2 Measure(float maxWidth, float maxHeight);

// Normalised offset (u, v) of a world point from the shown centre c under rotation r.
Vec2 WorldToUnit(Vec2 world, Vec2 centre, Vec2 rotation);
// Frame point of a world point; rho > 0 clamps the normalised offset to that radius.
Vec2 WorldToFrame(const Rect& rect, Vec2 world, Vec2 centre, Vec2 rotation, float rho);
Vec2 FrameToUnit(const Rect& rect, Vec2 point);
Vec2 FrameToWorld(const Rect& rect, Vec2 point, Vec2 centre, Vec2 rotation);
bool InsideDisc(const Rect& rect, Vec2 point);

// The game view's camera, through the proc it handed over (Compass.cpp).
bool CameraLook(Vec2* out);

// --- Reads and requests of the client modules below -------------------------------------------

// A map marker as the character client keeps it.
struct MarkerInfo {
    uint32_t id;
    float x, y;
    uint32_t colour;  // team tint id, 0 none
    uint32_t flags;   // COMPASS_MARKER_*
    uint32_t iconFile;
};
// Where markers sit on the explored grid: the map's rectangle in world units, and the
// placement rectangle in region texels of 96 units.
struct MarkerMap {
    bool needsNoExploration;  // an observer, or a map with its own terrain image
    float mapX0, mapY0, mapX1, mapY1;
    float x0, y0, x1, y1;
};
bool ReadMarkerNext(uint32_t* cursor, MarkerInfo* out);  // false at the end
bool ReadMarker(uint32_t id, MarkerInfo* out);           // false when there is none
// The colour transform (brightness, contrast, hue, saturation, value) that tints art in team
// colour `colour` (1 and above).
void ReadTeamTint(uint32_t colour, float out[5]);
MarkerMap ReadMarkerMap();
// The explored grid in blocks of 32 texels (width 0: no data, all explored).
void ReadExploredSize(uint32_t* width, uint32_t* height);
bool ReadExploredBit(uint32_t index);

// Agents of the agent views whose filter bits meet the mask, their name colour (ARGB), the
// selected target (0: none) and the focus agent (0: none).
void ReadAgentsByFilter(uint32_t mask, std::vector<uint32_t>* out);
uint32_t ReadAgentColour(uint32_t agent);
uint32_t ReadSelectTarget();
// The active quest and its marker; false when there is none.
bool ReadActiveQuest(uint32_t* quest, float* x, float* y);
uint32_t ReadFocusAgent();

// What the terrain window paints from: the map rectangle in world units, the mission's
// region and its map's rectangle inside the region's world map, in texels of 96 units
// (x0 = x1: the mission has none).
struct TerrainSource {
    float mapX0, mapY0, mapX1, mapY1;
    uint32_t region;
    int32_t x0, y0, x1, y1;
    uint32_t file;  // the mission's own terrain image, 0 when it has none
};
TerrainSource ReadTerrainSource();
// An archive image as DXT1 blocks of 8 bytes, rows of (width + 3) / 4 blocks, converted from
// its own format when that is another; false when the file or its image is missing.
bool ReadImageBlocks(uint32_t fileId, std::vector<uint8_t>* blocks, uint32_t* width, uint32_t* height);
// A chunk image of the region's world map as DXT1 blocks of 8 bytes, rows of width / 4
// blocks; false when the chunk has no file or no image.
bool ReadChunkImage(uint32_t region, int32_t chunkX, int32_t chunkY, std::vector<uint8_t>* blocks, uint32_t* width,
                    uint32_t* height);


uint32_t ReadMapKind();  // MISSION_MAP_GAME on a game map
bool ReadIsObserver();
bool ReadCompassLocked();  // the lock preference: the map stops turning with the camera
// Agent of the n-th active hero row (n from 1), 0 when there is no such row.
uint32_t ReadHeroAgent(uint32_t row);
// The flag position of the n-th hero row; false when there is no such row.
bool ReadHeroFlag(uint32_t row, Vec2* out);
// The row (from 1) of the active hero with that agent, 0 when the party holds no such hero.
uint32_t ReadHeroRowOfAgent(uint32_t agent);
uint32_t ReadHeroCount();
// The own party's leader with henchmen or heroes in it.
bool ReadLeadsFollowers();
bool ReadIsPartyLeader();
// The coded name of the n-th hero row's agent; null when there is no such row.
const char16_t* ReadHeroName(uint32_t row);
Vec2 ReadPartyFlag();  // +infinity x and y when none
bool ReadFocusPosition(Vec2* out);
bool ReadAgentPosition(uint32_t agent, Vec2* out);  // false when the agent is gone
uint32_t ReadTimeMs();
// Where the view ray through a screen point meets the map within 25000 units.
bool ReadScreenRayHit(float x, float y, AvPosition* out);

void SendFlagAll(const AvPosition& position);
void SendFlagHero(uint32_t heroAgent, const AvPosition& position);
// count <= 16 cells; points as x, y pairs.
void SendDrawing(uint32_t stroke, uint32_t count, const int32_t* points);
void ShowWorldFlag(uint32_t command, const AvPosition& position);
void ClearWorldFlag(uint32_t command);
// The ping's sound, only while the compass frame is visible (0: none played), and its end;
// the sound of a flag appearing.
uintptr_t PlayPingSound(uint32_t frameId);
void StopSound(uintptr_t sound);
void PlayFlagSound();
// The interface sound of a quest goal appearing.
void PlayGoalSound();

}  // namespace ICompass
