// The agent grid: square cells of AGENT_CELL_SIZE units over a world, each holding per
// layer the set of agent indices whose rectangle in that layer covers the cell. Layer 0
// holds presences (an agent's body grown by half its definition's separation), layer 1
// interest areas. Contact candidates come from uniting the sets of a few cells instead of
// scanning every agent. Cells are signed bytes, so the grid spans cells -128 to 127.
// Game thread only; one grid per agent world.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BitArray.h"

struct AgentPoint;
struct MathRect;

constexpr float AGENT_CELL_SIZE = 2048.0f;
constexpr uint32_t AGENT_MAP_LINKS = 2;

// A rectangle of cells; x1 and y1 are exclusive, {0, 0, 0, 0} is empty.
struct AgentCellRect {
    int8_t x0, y0, x1, y1;
    bool operator==(const AgentCellRect&) const = default;
};

// The cells a circle touches; one that touches a cell edge is entered on both sides.
AgentCellRect AgentMapCellRect(const AgentPoint& point, float radius);
// The cells that hold every point of a world rectangle (floor for the lower corner, floor
// + 1 for the upper one), within the cells a signed byte numbers.
AgentCellRect AgentMapDimsFor(const MathRect& world);

struct AgentMap {
    // Both layers get one empty cell per cell of dims; agents are not relinked, so the world
    // rectangle is set before agents enter.
    void SetDims(const AgentCellRect& dims);
    // Clamps into the grid; the rectangle must not be inverted.
    void ClampRect(AgentCellRect* rect) const;
    // Set or clear one agent's bit in every cell of a rectangle inside the grid.
    void Link(uint32_t layer, uint32_t agent, const AgentCellRect& rect);
    void Unlink(uint32_t layer, uint32_t agent, const AgentCellRect& rect);
    // Clamps the new rectangle; when it differs from the stored one, moves the agent's bits
    // there, stores it and returns 1; else 0.
    uint32_t Move(uint32_t layer, uint32_t agent, AgentCellRect* stored, AgentCellRect rect);
    // out becomes the union of the sets of the (clamped) rectangle's cells in the layer.
    BitArray* Query(BitArray* out, uint32_t layer, AgentCellRect rect) const;
    // Fatal when the point lies outside the grid.
    void AssertInside(const AgentPoint& point) const;

    BitArray* CellAt(uint32_t layer, int32_t cx, int32_t cy);
    const BitArray* CellAt(uint32_t layer, int32_t cx, int32_t cy) const;

    Array<BitArray> m_layers[AGENT_MAP_LINKS];
    AgentCellRect m_dims{};
};

void AgentMapInit(AgentMap* map);
void AgentMapFree(AgentMap* map);
