// Normal lines and skin views of a geoset, read from the vertex buffer the load kept. Both
// keep each vertex's group word, so the copy follows the bones as the geoset does.

#include <bit>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlDiag.h"

namespace {

// Turns a geoset's raw vertex bytes into two diagnostic meshes: short lines along the normals and
// tangents, and a copy of the surface coloured by how many bones move a vertex. Both functions
// find their fields through offsets taken from the vertex format, then append 32-bit words to the
// output in the order its own format declares. They return false, leaving the output untouched,
// when the geoset lacks the field they need. The output must come in empty, because vertex
// numbering starts at 0.
constexpr float MODEL_DIAG_LINE_LENGTH = 4;

uint32_t Word(float f) { return std::bit_cast<uint32_t>(f); }
void Read3(const uint8_t* p, float out[3]) {
    for (uint32_t k = 0; k < 3; ++k) out[k] = ByteLoadLeF32(p + 4 * k);
}

}  // namespace

uint32_t IMdlDiagSkinColor(uint32_t bones) {
    // 1 bone white, 2 red, 3 green, 4 blue; a geoset cannot blend more.
    if (bones < 2 || bones > 4) return 0xFFFFFFFF;
    // The shift drops a full byte into the channel: 2 bones give 0xFF000000 >> 8 = 0x00FF0000, so
    // 0xFFFF0000. One bone would shift by nothing and come out black, hence the early return.
    return 0xFF000000 | (0xFF000000 >> (8 * bones - 8));
}

bool IMdlDiagNormalLines(const MdlGeoset& s, MdlDiagVertices* out) {
    if (!(s.fvf & GR_FVF_NORMAL)) return false;
    const uint32_t stride = GrFvfGetVertexSize(s.fvf);
    const bool grouped = s.fvf & GR_FVF_GROUP;
    out->fvf = GR_FVF_POSITION | (grouped ? GR_FVF_GROUP : 0);
    uint32_t directions[3] = {GR_FVF_NORMAL}, count = 1;
    if (s.fvf & GR_FVF_TANGENT) directions[count++] = GR_FVF_TANGENT;
    if (s.fvf & GR_FVF_BITANGENT) directions[count++] = GR_FVF_BITANGENT;
    const uint32_t groupAt = DdiFvfFieldOffset(s.fvf, GR_FVF_GROUP);
    size_t vertices = 0;
    for (uint32_t v = 0; v < s.vertexCount; ++v) {
        const uint8_t* vertex = s.vertices + (size_t)stride * v;
        float p[3];
        Read3(vertex, p);
        for (uint32_t d = 0; d < count; ++d) {
            // Indices are 16 bits wide, so the mesh stops at the vertex cap. What was built so far
            // is kept and still counts as success.
            if (vertices + 2 > MODEL_DIAG_MESH_VERTICES) {
                LogMsgA(LOG_ERROR, "Model: normal lines of %u vertices cut at %u", s.vertexCount, v);
                return true;
            }
            float n[3];
            Read3(vertex + DdiFvfFieldOffset(s.fvf, directions[d]), n);
            const float ends[2][3] = {{p[0], p[1], p[2]},
                                      {p[0] + MODEL_DIAG_LINE_LENGTH * n[0], p[1] + MODEL_DIAG_LINE_LENGTH * n[1],
                                       p[2] + MODEL_DIAG_LINE_LENGTH * n[2]}};
            for (const auto& e : ends) {
                out->words.insert(out->words.end(), {Word(e[0]), Word(e[1]), Word(e[2])});
                if (grouped) out->words.push_back(ByteLoadLe32(vertex + groupAt));
            }
            const uint16_t a = (uint16_t)vertices, b = (uint16_t)(vertices + 1);
            // A line is stored as a triangle with its last corner repeated, so it fits a triangle
            // index list but has no area to fill.
            out->indices.insert(out->indices.end(), {a, b, b});
            vertices += 2;
        }
    }
    return true;
}

bool IMdlDiagSkinView(const MdlGeoset& s, MdlDiagVertices* out) {
    if (!(s.fvf & GR_FVF_GROUP)) return false;
    const uint32_t stride = GrFvfGetVertexSize(s.fvf);
    const bool normals = s.fvf & GR_FVF_NORMAL;
    out->fvf = GR_FVF_POSITION | GR_FVF_GROUP | (normals ? GR_FVF_NORMAL : 0) | GR_FVF_DIFFUSE;
    const uint32_t groupAt = DdiFvfFieldOffset(s.fvf, GR_FVF_GROUP), normalAt = DdiFvfFieldOffset(s.fvf, GR_FVF_NORMAL);
    for (uint32_t v = 0; v < s.vertexCount; ++v) {
        const uint8_t* vertex = s.vertices + (size_t)stride * v;
        float p[3];
        Read3(vertex, p);
        const uint32_t group = ByteLoadLe32(vertex + groupAt);
        const uint32_t g = group & 0xFF;  // the byte the engine places the vertex by
        // The word order is position, group, normal, colour. It must match the format set above,
        // with the normal left out when the geoset has none.
        out->words.insert(out->words.end(), {Word(p[0]), Word(p[1]), Word(p[2]), group});
        if (normals) {
            float n[3];
            Read3(vertex + normalAt, n);
            out->words.insert(out->words.end(), {Word(n[0]), Word(n[1]), Word(n[2])});
        }
        // A group number past the table counts as one bone and shows white instead of reading
        // outside groupCounts.
        out->words.push_back(IMdlDiagSkinColor(g < s.groupCount ? s.groupCounts[g] : 1));
    }
    // Vertices were copied one for one, so the geoset's first index list fits them unchanged.
    out->indices.assign(s.indices[0], s.indices[0] + s.indexCount[0]);
    return true;
}
