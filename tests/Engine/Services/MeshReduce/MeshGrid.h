// Test meshes: a grid of quads in the plane z = 0 (or bent along x), optionally cut along one
// column into two vertex sets at the same positions, as an exporter does for a texture seam.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrFvf.h"

struct MeshGrid {
    static constexpr uint32_t FVF = GR_FVF_POSITION | GR_FVF_TEXCOORDS(1);
    struct Vertex {
        float x, y, z, u, v;
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    // n x n quads; with seamColumn in 1..n-1 the vertices of that column are duplicated and
    // the quads right of it use the copies (with u shifted by 1).
    static MeshGrid Make(uint32_t n, uint32_t seamColumn = 0, float bend = 0) {
        MeshGrid g;
        const uint32_t row = n + 1 + (seamColumn ? 1 : 0);
        for (uint32_t y = 0; y <= n; ++y)
            for (uint32_t x = 0; x <= n + (seamColumn ? 1 : 0); ++x) {
                const uint32_t px = seamColumn && x > seamColumn ? x - 1 : x;
                const float z = bend * (float)(px * px) / (float)(n * n);
                g.vertices.push_back({(float)px, (float)y, z, (float)px / n + (seamColumn && x > seamColumn ? 1.0f : 0.0f),
                                      (float)y / n});
            }
        for (uint32_t y = 0; y < n; ++y)
            for (uint32_t x = 0; x < n; ++x) {
                auto at = [&](uint32_t cx, uint32_t cy, bool right) {
                    uint32_t col = cx;
                    if (seamColumn && (cx > seamColumn || (cx == seamColumn && right))) col = cx + 1;
                    return (uint16_t)(cy * row + col);
                };
                const bool right = seamColumn && x >= seamColumn;
                const uint16_t a = at(x, y, right), b = at(x + 1, y, right), c = at(x, y + 1, right),
                               d = at(x + 1, y + 1, right);
                g.indices.insert(g.indices.end(), {a, b, d, a, d, c});
            }
        return g;
    }
};
