// Mesh reduction: an indexed triangle list simplified by edge collapse ordered by a quadric
// error (with texture-space distortion), open borders and seams protected by constraint
// planes, listed vertices locked, and vertices that share one position collapsed together.
// No vertex is created or moved: the result is a shorter index list over the same vertices.
// The triangle adjacency it needs (index and position neighbours, coincidence groups) is
// built first by MeshReduceAdjBuild. Any thread; no result depends on an earlier call, but
// each thread keeps the working memory of its largest reduction until it ends.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// The adjacency of a triangle list: per index (three per triangle, edges corner 0-1, 1-2,
// 2-0) the triangle across that edge by vertex index and by position (-1 for none), and the
// coincidence groups as runs {n, n vertex indices} of the positions shared by two or more
// vertices.
struct MeshAdjacency {
    Array<int32_t> indexNeighbors;
    Array<int32_t> positionNeighbors;
    Array<uint16_t> coincident;
};

// Builds the adjacency of the triangle list (vertices `vertexSize` bytes apart, each starting
// with its position); vertices within `tolerance` of each other share a position. Returns 1
// when some directed edge occurs twice by position (the mesh is not an oriented manifold
// there), else 0. REQUIRES: vertexSize >= 12, counts non-zero, indexCount % 3 == 0, every
// index below vertexCount.
uint32_t MeshReduceAdjBuild(uint32_t vertexSize, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                            const uint16_t* indices, float tolerance, MeshAdjacency* result);

// Collapses edges while the cheapest costs less than maxCost and appends the surviving
// triangles (in input order) to out. The vertices are of format fvf; the `lockCount`
// vertices of `locks` never move. REQUIRES: as MeshReduceAdjBuild, adjacency of this mesh.
void MeshReduceByError(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, float maxCost, float borderWeight, float seamWeight,
                       Array<uint16_t>* out);
// The same with at most (indexCount / 3 - targetTriangles) / 2 collapses.
void MeshReduceByCount(uint32_t fvf, uint32_t vertexCount, const void* vertices, uint32_t indexCount,
                       const uint16_t* indices, uint32_t lockCount, const uint16_t* locks,
                       const MeshAdjacency* adjacency, uint32_t targetTriangles, float borderWeight,
                       float seamWeight, Array<uint16_t>* out);
