// Wireframe fill (render state 8 at 2) on the OpenGL ES 3 back end: GL ES has no polygon
// mode, so a draw in wireframe fill is drawn as GL_LINES over its triangles' edges. Line
// lists reach the device as degenerate triangles {a, b, b}, which show their one edge once.
// The back end's calling thread only, with the GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "Engine/Gr/Gles3/GlBuffer.h"

namespace IGles3 {

// The edges of count / 3 triangles as line index pairs: each triangle's edges (a, b), (b, c),
// (c, a), leaving out an edge whose ends are the same vertex and an edge the triangle has
// already given (either way round). A trailing part triangle is ignored.
void IGlLinesFromTriangles(const uint16_t* indices, uint32_t count, std::vector<uint16_t>* lines);

// Draws the bound vertex array's triangles as lines: the index range of `index` (read back
// from its buffer), or vertices 0 to vertexCount - 1 when index is null. The vertex array's
// element buffer is bound again afterwards. Returns the number of line indices drawn.
uint32_t IGlDrawTrianglesAsLines(const GlBufferAlloc* index, uint32_t vertexCount);

}  // namespace IGles3
