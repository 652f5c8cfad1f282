// The path lines of a model's collision data as meshes: upright quads along each line, or
// flat strips and point markers. The points come from the archive, so a line that breaks
// the file's own rules (one that never reaches its end point, one that begins at it) is cut
// short with a log line rather than trusted.

#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlDiag.h"

namespace {

constexpr float MODEL_DIAG_WIDE_HALF_HEIGHT = 100;
constexpr float MODEL_DIAG_NARROW_HEIGHT = 25;
constexpr float MODEL_DIAG_WIDE_HALF_WIDTH = 10;
constexpr float MODEL_DIAG_NARROW_HALF_WIDTH = 5;
constexpr float MODEL_DIAG_MARKER_HALF_SIZE = 20;
bool Drawable(const MdlDiagPoint& p) { return IMdlDiagDrawable(p.x) && IMdlDiagDrawable(p.y) && IMdlDiagDrawable(p.z); }

void AddQuad(MdlDiagMeshes* meshes, const float corners[4][3]) {
    if (meshes->empty() || meshes->back().positions.size() / 3 + 4 > MODEL_DIAG_MESH_VERTICES) meshes->emplace_back();
    MdlDiagMesh& m = meshes->back();
    const uint16_t first = (uint16_t)(m.positions.size() / 3);
    for (uint32_t i = 0; i < 4; ++i) m.positions.insert(m.positions.end(), corners[i], corners[i] + 3);
    m.indices.insert(m.indices.end(), {first, (uint16_t)(first + 1), (uint16_t)(first + 2), first,
                                       (uint16_t)(first + 2), (uint16_t)(first + 3)});
}

// Calls single(p) for each single point and segment(p, q) for each segment of each line.
template <typename Single, typename Segment>
void WalkLines(const std::vector<MdlDiagPoint>& points, Single single, Segment segment) {
    const size_t n = points.size();
    size_t i = 0;
    while (i < n) {
        const MdlDiagPoint& first = points[i];
        if (first.flags & MODEL_FLAG_COLLISION_SINGLE) {
            if (Drawable(first)) single(first);
            ++i;
            continue;
        }
        if (first.flags & MODEL_FLAG_COLLISION_END) {
            LogMsgA(LOG_ERROR, "Model: path line begins at its end point (%u)", (uint32_t)i);
            ++i;
            continue;
        }
        for (;;) {
            if (i + 1 >= n) {
                LogMsgA(LOG_ERROR, "Model: path line has no end point");
                i = n;
                break;
            }
            if (Drawable(points[i]) && Drawable(points[i + 1])) segment(points[i], points[i + 1]);
            if (points[++i].flags & MODEL_FLAG_COLLISION_END) {
                ++i;
                break;
            }
        }
    }
}

}  // namespace

void IMdlDiagPathPoints(const uint8_t* records, uint32_t count, std::vector<MdlDiagPoint>* out) {
    out->reserve(out->size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = records + (size_t)MODEL_DIAG_POINT_BYTES * i;
        out->push_back({ByteLoadLeF32(r + 4), ByteLoadLeF32(r + 8), ByteLoadLeF32(r + 12), r[1], r[0]});
    }
}

void IMdlDiagPathQuads(const std::vector<MdlDiagPoint>& points, MdlDiagMeshes out[2]) {
    WalkLines(
        points, [](const MdlDiagPoint&) {},
        [&](const MdlDiagPoint& p, const MdlDiagPoint& q) {
            // z grows downwards: a narrow line's quad stands above the line.
            const bool wide = p.kind == 0;
            const float top = wide ? -MODEL_DIAG_WIDE_HALF_HEIGHT : -MODEL_DIAG_NARROW_HEIGHT;
            const float bottom = wide ? MODEL_DIAG_WIDE_HALF_HEIGHT : 0;
            const float c[4][3] = {
                {p.x, p.y, p.z + top}, {q.x, q.y, q.z + top}, {q.x, q.y, q.z + bottom}, {p.x, p.y, p.z + bottom}};
            AddQuad(&out[wide ? 0 : 1], c);
        });
}

void IMdlDiagFlatPaths(const std::vector<MdlDiagPoint>& points, MdlDiagMeshes out[3]) {
    WalkLines(
        points,
        [&](const MdlDiagPoint& p) {
            const float h = MODEL_DIAG_MARKER_HALF_SIZE;
            const float c[4][3] = {
                {p.x - h, p.y - h, p.z}, {p.x + h, p.y - h, p.z}, {p.x + h, p.y + h, p.z}, {p.x - h, p.y + h, p.z}};
            AddQuad(&out[2], c);
        },
        [&](const MdlDiagPoint& p, const MdlDiagPoint& q) {
            const double dx = (double)q.x - p.x, dy = (double)q.y - p.y, len = std::hypot(dx, dy);
            if (!(len > 0)) return;  // no direction across a vertical or empty segment
            const bool wide = p.kind == 0;
            const double w = (wide ? MODEL_DIAG_WIDE_HALF_WIDTH : MODEL_DIAG_NARROW_HALF_WIDTH) / len;
            const float ox = (float)(-dy * w), oy = (float)(dx * w);
            const float c[4][3] = {{p.x + ox, p.y + oy, p.z},
                                   {q.x + ox, q.y + oy, q.z},
                                   {q.x - ox, q.y - oy, q.z},
                                   {p.x - ox, p.y - oy, p.z}};
            AddQuad(&out[wide ? 0 : 1], c);
        });
}
