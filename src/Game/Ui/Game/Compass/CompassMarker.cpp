// Compass markers. Entries are kept by marker id in an ordered map: ids come from the server,
// and a table grown to id + 1 would let one huge id claim gigabytes.
#include "Game/Ui/Game/Compass/CompassMarker.h"

#include <cmath>
#include <limits>
#include <map>

#include "Base/Rtl/Log.h"

using ICompass::Vec2;

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
// This is a squared distance, compared with squared sums so that the searches need no square root.
constexpr float PICK_SQ = 0.002197265625f;  // (3/64)^2 of the compass width
constexpr float TEXEL = 96.0f;              // world units of a region texel
constexpr uint32_t BLOCK_TEXELS = 32;       // texels of an explored-grid block

struct CompassMarkerEntry {
    // Visibility is decided when a marker is added or rechecked, while drawn is decided afresh by
    // each update, so a newly visible entry stays undrawn until the next update.
    bool visible = false;
    bool drawn = false;
    uint32_t slot = COMPASS_MARKER_NO_SLOT;
    uint32_t alpha = 0;
    Vec2 frame{INF, INF};
};

// Alpha by distance from the centre, in normalised units: faint near the centre, stronger
// towards the rim, and a fixed 191 for markers out of range.
uint32_t CompassMarkerAlpha(float g) {
    // The bands meet without a jump: the inner ramp reaches 158 at g = 0.1015625, about 1125 world
    // units, and the outer one climbs from 158 at 0.328125 to 191 at the rim. For g = 0.05 the
    // result is floor(77.8) = 77.
    if (g > ICompass::DISC_RADIUS) return 191;
    if (g > 0.328125f) return (uint32_t)std::floor(158.1f + (g - 0.328125f) / 0.078125f * 33.149994f);
    if (g < 0.1015625f) return (uint32_t)std::floor(g * 158.1f / 0.1015625f);
    return 158;
}

}  // namespace

class CCompassMarker {
public:
    ICompass::Rect m_rect{};
    // Entries are not erased, so a marker that goes away keeps its slot. The id order also settles
    // ties in the searches and the sequence of CompassMarkerNextDrawn.
    std::map<uint32_t, CompassMarkerEntry> m_entries;
    uint32_t m_nextSlot = 0;
    // 0 highlights nothing, since no entry has that id.
    uint32_t m_highlight = 0;
};

bool CompassMarkerIsVisible(const ICompass::MarkerInfo& marker) {
    if (!(marker.flags & COMPASS_MARKER_ON_COMPASS)) return false;
    ICompass::MarkerMap map = ICompass::ReadMarkerMap();
    if ((marker.flags & COMPASS_MARKER_ALWAYS) || map.needsNoExploration) return true;
    uint32_t width = 0, height = 0;
    ICompass::ReadExploredSize(&width, &height);
    if (!width) return true;
    // With an empty placement rectangle the marker is looked up at the rectangle's first corner
    // instead of at its own position.
    float tx = map.x0, ty = map.y0;
    if (map.x1 > map.x0 && map.y1 > map.y0) {
        tx = (marker.x - map.mapX0) / TEXEL + map.x0;
        // World y grows upward but grid rows count downward, so y is measured from the map's top
        // edge.
        ty = (map.mapY1 - marker.y) / TEXEL + map.y0;
    }
    // The block stays a float until the range test: a position just left of the grid floors to -1
    // instead of truncating to 0, and the negated test also refuses NaN before the casts below.
    float bx = std::floor(tx / (float)BLOCK_TEXELS), by = std::floor(ty / (float)BLOCK_TEXELS);
    // The marker and the grid both come from outside: a marker off the grid stays hidden.
    if (!(bx >= 0.0f && by >= 0.0f && bx < (float)width && by < (float)height)) {
        LogMsgA(2, "Compass: marker %u lies off the explored grid (block %.0f, %.0f of %u x %u)", marker.id, bx, by,
                width, height);
        return false;
    }
    // The bits run row by row: texel (70, 40) is block (2, 1), which on a grid 10 blocks wide is
    // bit 12.
    return ICompass::ReadExploredBit((uint32_t)by * width + (uint32_t)bx);
}

CCompassMarker* CompassMarkerCreate(const ICompass::Rect& rect) {
    CCompassMarker* markers = new CCompassMarker;
    markers->m_rect = rect;
    uint32_t cursor = 0;
    ICompass::MarkerInfo marker;
    while (ICompass::ReadMarkerNext(&cursor, &marker)) CompassMarkerAdd(markers, marker);
    return markers;
}

void CompassMarkerSetRect(CCompassMarker* markers, const ICompass::Rect& rect) { markers->m_rect = rect; }
void CompassMarkerFree(CCompassMarker* markers) { delete markers; }

void CompassMarkerAdd(CCompassMarker* markers, const ICompass::MarkerInfo& marker) {
    if (!marker.id) return;  // 0 marks an unused entry
    CompassMarkerEntry& entry = markers->m_entries[marker.id];
    entry.visible = CompassMarkerIsVisible(marker);
    // A marker meant for the compass but still unexplored goes on to take a slot, because
    // CompassMarkerRecheck may reveal it later and hands out none itself.
    if (!entry.visible && !(marker.flags & COMPASS_MARKER_ON_COMPASS)) return;
    // A marker takes its icon slot once and keeps it.
    if (entry.slot == COMPASS_MARKER_NO_SLOT) entry.slot = markers->m_nextSlot++;
}

void CompassMarkerChanged(CCompassMarker* markers, uint32_t markerId) {
    ICompass::MarkerInfo marker;
    // When the marker is gone its entry is left as it was; CompassMarkerUpdate then skips it
    // because its own read fails too.
    if (ICompass::ReadMarker(markerId, &marker)) CompassMarkerAdd(markers, marker);
}

void CompassMarkerRecheck(CCompassMarker* markers) {
    for (auto& [id, entry] : markers->m_entries) {
        ICompass::MarkerInfo marker;
        entry.visible = ICompass::ReadMarker(id, &marker) && CompassMarkerIsVisible(marker);
    }
}

void CompassMarkerUpdate(CCompassMarker* markers, Vec2 centre, Vec2 rotation) {
    const ICompass::Rect& r = markers->m_rect;
    float w = r.x1 - r.x0, h = r.y1 - r.y0;
    float m = w < h ? w : h;
    for (auto& [id, entry] : markers->m_entries) {
        // Cleared before the checks, so an entry skipped this time does not keep last update's
        // state.
        entry.drawn = false;
        ICompass::MarkerInfo marker;
        if (!entry.visible || !ICompass::ReadMarker(id, &marker)) continue;
        float dx = (marker.x - centre.x) * ICompass::WORLD_TO_UNIT;
        float dy = (marker.y - centre.y) * ICompass::WORLD_TO_UNIT;
        float g = std::sqrt(dx * dx + dy * dy);
        // Pulls the offset back to the rim along its own direction. The distance g stays
        // unclamped, so the alpha below still sees that the marker is out of range.
        if (g > ICompass::DISC_RADIUS) {
            dx = dx * ICompass::DISC_RADIUS / g;
            dy = dy * ICompass::DISC_RADIUS / g;
        }
        entry.alpha = id == markers->m_highlight ? 255 : CompassMarkerAlpha(g);
        // Rotation (0, 1) leaves the offset unchanged. A marker 900 units east of the centre then
        // has u = 0.08125 and alpha 126.
        float u = dx * rotation.y - dy * rotation.x;
        float v = dy * rotation.y + dx * rotation.x;
        entry.frame = Vec2{(u + 0.5f) * m, (v + 0.5f) * m + r.y0};
        entry.drawn = true;
    }
}

uint32_t CompassMarkerAtPoint(const CCompassMarker* markers, Vec2 point, Vec2* out) {
    float width = markers->m_rect.x1 - markers->m_rect.x0;
    if (!(width > 0.0f)) return 0;
    uint32_t best = 0;
    float bestSq = PICK_SQ;
    for (const auto& [id, entry] : markers->m_entries) {
        if (!entry.visible || !entry.drawn) continue;
        float dx = (entry.frame.x - point.x) / width, dy = (entry.frame.y - point.y) / width;
        float sq = dx * dx + dy * dy;
        // The strict comparison leaves out a marker at exactly the pick radius, which is 9.375
        // units on a compass 200 wide. The output is written only on a hit, so it keeps its old
        // content when 0 is returned.
        if (sq < bestSq) {
            bestSq = sq;
            best = id;
            if (out) *out = entry.frame;
        }
    }
    return best;
}

// Works from the marker's current world position rather than the drawn one, so it needs no prior
// update and rim clamping does not shift the result. Unlike the pointer search, it accepts a
// distance equal to the limit, and a tie goes to the higher id.
uint32_t CompassMarkerNearWorld(const CCompassMarker* markers, Vec2 world) {
    uint32_t best = 0;
    float bestSq = PICK_SQ;
    for (const auto& [id, entry] : markers->m_entries) {
        ICompass::MarkerInfo marker;
        if (!entry.visible || !ICompass::ReadMarker(id, &marker)) continue;
        float dx = (marker.x - world.x) * ICompass::WORLD_TO_UNIT, dy = (marker.y - world.y) * ICompass::WORLD_TO_UNIT;
        float sq = dx * dx + dy * dy;
        if (sq <= bestSq) {
            bestSq = sq;
            best = id;
        }
    }
    return best;
}

void CompassMarkerSetHighlight(CCompassMarker* markers, uint32_t markerId) { markers->m_highlight = markerId; }

CompassMarkerView CompassMarkerGetView(const CCompassMarker* markers, uint32_t markerId) {
    auto it = markers->m_entries.find(markerId);
    if (it == markers->m_entries.end()) return CompassMarkerView{false, false, false, COMPASS_MARKER_NO_SLOT, 0, {INF, INF}};
    const CompassMarkerEntry& e = it->second;
    return CompassMarkerView{true, e.visible, e.drawn, e.slot, e.alpha, e.frame};
}

uint32_t CompassMarkerSheetCount(const CCompassMarker* markers) {
    // Rounds up: 16 slots need one sheet, 17 need two, and none need none. Slots are not given
    // back, so the count does not shrink.
    return (markers->m_nextSlot + COMPASS_MARKER_SLOTS_PER_SHEET - 1) / COMPASS_MARKER_SLOTS_PER_SHEET;
}

uint32_t CompassMarkerNextDrawn(const CCompassMarker* markers, uint32_t after) {
    // Since id 0 is not stored, passing 0 starts the walk and getting 0 ends it. The slot is
    // tested as well because a recheck can make an entry visible without giving it one.
    for (auto it = markers->m_entries.upper_bound(after); it != markers->m_entries.end(); ++it)
        if (it->second.drawn && it->second.slot != COMPASS_MARKER_NO_SLOT) return it->first;
    return 0;
}
