// Wireframe fill drawn as lines on the OpenGL ES 3 back end.
#include "Engine/Gr/Gles3/GlLines.h"

#include <cstring>

#include "Base/Rtl/Err.h"

namespace IGles3 {

namespace {

bool SameEdge(uint16_t a, uint16_t b, uint16_t c, uint16_t d) { return (a == c && b == d) || (a == d && b == c); }

// The triangles' indices: from the range's shadow when the buffer keeps one, else read back
// from GL (static buffers drop their shadow once uploaded).
void ReadIndices(const GlBufferAlloc* index, std::vector<uint16_t>* out) {
    uint32_t first = 0, count = 0;
    IGlBufferGetRange(index, &first, &count);
    out->resize(count);
    if (!count) return;
    const size_t bytes = static_cast<size_t>(count) * 2;
    if (index->buffer->memory) {
        memcpy(out->data(), static_cast<const uint8_t*>(index->buffer->memory) + index->offset, bytes);
        return;
    }
    const void* mapped = glMapBufferRange(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(index->offset),
        static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!mapped) {
        out->clear();
        return;
    }
    memcpy(out->data(), mapped, bytes);
    glUnmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
}

}  // namespace

void IGlLinesFromTriangles(const uint16_t* indices, uint32_t count, std::vector<uint16_t>* lines) {
    lines->clear();
    for (uint32_t t = 0; t + 3 <= count; t += 3) {
        const uint16_t v[3] = {indices[t], indices[t + 1], indices[t + 2]};
        uint16_t kept[6];
        uint32_t edges = 0;
        for (uint32_t e = 0; e < 3; ++e) {
            const uint16_t a = v[e], b = v[(e + 1) % 3];
            if (a == b) continue;
            bool seen = false;
            for (uint32_t k = 0; k < edges; ++k) seen |= SameEdge(a, b, kept[2 * k], kept[2 * k + 1]);
            if (seen) continue;
            kept[2 * edges] = a;
            kept[2 * edges + 1] = b;
            ++edges;
        }
        lines->insert(lines->end(), kept, kept + 2 * edges);
    }
}

uint32_t IGlDrawTrianglesAsLines(const GlBufferAlloc* index, uint32_t vertexCount) {
    std::vector<uint16_t> triangles;
    if (index) {
        ReadIndices(index, &triangles);
    } else {
        // Vertices past 16-bit indices are not drawn as lines; no geometry of the engine has them.
        const uint32_t n = vertexCount < 0x10000 ? vertexCount : 0x10000;
        triangles.resize(n);
        for (uint32_t i = 0; i < n; ++i) triangles[i] = static_cast<uint16_t>(i);
    }
    std::vector<uint16_t> lines;
    IGlLinesFromTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), &lines);
    if (lines.empty()) return 0;
    // A buffer of the draw's own: the vertex array's element binding is put back after it.
    GLint previous = 0;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &previous);
    GLuint scratch = 0;
    glGenBuffers(1, &scratch);
    ASSERT_TEXT(scratch, "scratch");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, scratch);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * 2), lines.data(), GL_STREAM_DRAW);
    glDrawElements(GL_LINES, static_cast<GLsizei>(lines.size()), GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(previous));
    glDeleteBuffers(1, &scratch);
    return static_cast<uint32_t>(lines.size());
}

}  // namespace IGles3
