#include "Engine/Agent/AgMap.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"

namespace {

uint32_t CellCount(const AgentCellRect& dims) {
    return (uint32_t)((int32_t)(dims.x1 - dims.x0) * (int32_t)(dims.y1 - dims.y0));
}

void AssertLinkable(const AgentMap& map, uint32_t layer, const AgentCellRect& rect) {
    ASSERT_TEXT(layer < AGENT_MAP_LINKS, "link < LINKS");
    ASSERT(rect.x1 >= rect.x0);
    ASSERT(rect.y1 >= rect.y0);
    ASSERT_TEXT(rect.x0 >= map.m_dims.x0, "rect.x0 >= m_dims.x0");
    ASSERT_TEXT(rect.y0 >= map.m_dims.y0, "rect.y0 >= m_dims.y0");
    ASSERT_TEXT(rect.x1 <= map.m_dims.x1, "rect.x1 <= m_dims.x1");
    ASSERT_TEXT(rect.y1 <= map.m_dims.y1, "rect.y1 <= m_dims.y1");
}

int8_t Clamp(int8_t value, int8_t low, int8_t high) { return value < low ? low : value > high ? high : value; }

// Cells are signed bytes: a cell beyond them saturates instead of wrapping round, so a huge
// radius still gives an upright rectangle that the grid clamps. The quotient is limited
// first so that its integer conversion stays in range (NaN takes the low end).
float CellsLimited(float cells) { return cells >= -256.0f ? (cells <= 256.0f ? cells : 256.0f) : -256.0f; }
int8_t CellByte(int32_t cell) { return (int8_t)(cell < -128 ? -128 : cell > 127 ? 127 : cell); }

bool IsEmpty(const AgentCellRect& rect) { return rect.x0 == rect.x1 || rect.y0 == rect.y1; }

}  // namespace

AgentCellRect AgentMapCellRect(const AgentPoint& point, float radius) {
    AgentCellRect rect;
    rect.x0 = CellByte(MathCeilToInt(CellsLimited((point.x - radius) / AGENT_CELL_SIZE)) - 1);
    rect.y0 = CellByte(MathCeilToInt(CellsLimited((point.y - radius) / AGENT_CELL_SIZE)) - 1);
    rect.x1 = CellByte(MathFloorToInt(CellsLimited((point.x + radius) / AGENT_CELL_SIZE)) + 1);
    rect.y1 = CellByte(MathFloorToInt(CellsLimited((point.y + radius) / AGENT_CELL_SIZE)) + 1);
    return rect;
}

AgentCellRect AgentMapDimsFor(const MathRect& world) {
    AgentCellRect dims;
    dims.x0 = CellByte(MathFloorToInt(CellsLimited(world.x0 / AGENT_CELL_SIZE)));
    dims.y0 = CellByte(MathFloorToInt(CellsLimited(world.y0 / AGENT_CELL_SIZE)));
    dims.x1 = CellByte(MathFloorToInt(CellsLimited(world.x1 / AGENT_CELL_SIZE)) + 1);
    dims.y1 = CellByte(MathFloorToInt(CellsLimited(world.y1 / AGENT_CELL_SIZE)) + 1);
    // The rectangle comes from a map file: an inverted one gives an empty grid, not a
    // negative cell count.
    if (dims.x1 < dims.x0) dims.x1 = dims.x0;
    if (dims.y1 < dims.y0) dims.y1 = dims.y0;
    return dims;
}

void AgentMapInit(AgentMap* map) {
    for (Array<BitArray>& layer : map->m_layers) layer.Free();
    map->m_dims = {};
}

void AgentMapFree(AgentMap* map) { AgentMapInit(map); }

void AgentMap::SetDims(const AgentCellRect& dims) {
    ASSERT(dims.x1 >= dims.x0);
    ASSERT(dims.y1 >= dims.y0);
    m_dims = dims;
    uint32_t count = CellCount(dims);
    // Exactly the cells the grid has: a map's grid is set once and never grows.
    for (Array<BitArray>& layer : m_layers) layer.SetCountExact(count);
}

void AgentMap::ClampRect(AgentCellRect* rect) const {
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
    rect->x0 = Clamp(rect->x0, m_dims.x0, m_dims.x1);
    rect->x1 = Clamp(rect->x1, m_dims.x0, m_dims.x1);
    rect->y0 = Clamp(rect->y0, m_dims.y0, m_dims.y1);
    rect->y1 = Clamp(rect->y1, m_dims.y0, m_dims.y1);
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
}

BitArray* AgentMap::CellAt(uint32_t layer, int32_t cx, int32_t cy) {
    uint32_t index = (uint32_t)((cy - m_dims.y0) * (m_dims.x1 - m_dims.x0) + (cx - m_dims.x0));
    return m_layers[layer].At(index);
}

const BitArray* AgentMap::CellAt(uint32_t layer, int32_t cx, int32_t cy) const {
    return const_cast<AgentMap*>(this)->CellAt(layer, cx, cy);
}

void AgentMap::Link(uint32_t layer, uint32_t agent, const AgentCellRect& rect) {
    AssertLinkable(*this, layer, rect);
    for (int32_t cy = rect.y0; cy < rect.y1; ++cy)
        for (int32_t cx = rect.x0; cx < rect.x1; ++cx) CellAt(layer, cx, cy)->SetBit(agent);
}

void AgentMap::Unlink(uint32_t layer, uint32_t agent, const AgentCellRect& rect) {
    AssertLinkable(*this, layer, rect);
    // Clearing trims trailing zero words, so a cell its last agent left holds no words.
    for (int32_t cy = rect.y0; cy < rect.y1; ++cy)
        for (int32_t cx = rect.x0; cx < rect.x1; ++cx) CellAt(layer, cx, cy)->Clear(agent);
}

uint32_t AgentMap::Move(uint32_t layer, uint32_t agent, AgentCellRect* stored, AgentCellRect rect) {
    ClampRect(&rect);
    if (rect == *stored) return 0;
    // An empty rectangle holds no bits. A new agent's stored {0, 0, 0, 0} may even lie
    // outside a grid that leaves out cell 0, where unlinking it would be fatal.
    if (!IsEmpty(*stored)) Unlink(layer, agent, *stored);
    if (!IsEmpty(rect)) Link(layer, agent, rect);
    *stored = rect;
    return 1;
}

BitArray* AgentMap::Query(BitArray* out, uint32_t layer, AgentCellRect rect) const {
    ASSERT_TEXT(layer < AGENT_MAP_LINKS, "link < LINKS");
    ClampRect(&rect);
    out->SetCount(0);
    for (int32_t cy = rect.y0; cy < rect.y1; ++cy)
        for (int32_t cx = rect.x0; cx < rect.x1; ++cx) out->Or(*CellAt(layer, cx, cy));
    return out;
}

void AgentMap::AssertInside(const AgentPoint& point) const {
    ASSERT_TEXT(point.x >= m_dims.x0 * AGENT_CELL_SIZE, "point.position.x >= m_dims.x0 * CELL_SIZE");
    ASSERT_TEXT(point.x <= m_dims.x1 * AGENT_CELL_SIZE, "point.position.x <= m_dims.x1 * CELL_SIZE");
    ASSERT_TEXT(point.y >= m_dims.y0 * AGENT_CELL_SIZE, "point.position.y >= m_dims.y0 * CELL_SIZE");
    ASSERT_TEXT(point.y <= m_dims.y1 * AGENT_CELL_SIZE, "point.position.y <= m_dims.y1 * CELL_SIZE");
}
