/*
 * Writes path data as a header and a run of tagged sub-chunks, with the planes nested inside tag
 * 8. Sub-chunks normally follow one pattern: CntSubChunkBegin returns a position, the payload is
 * appended, and CntSubChunkPatch is called with that position once the payload is complete. Both
 * functions work on the same output buffer, so each patch must come before the next sibling
 * begins. Counts are taken from the list sizes, while indices go out unchanged.
 */
#include "CntPath.h"

#include "CntCodes.h"

namespace {

void Points(const std::vector<CntPathPoint>& points, CntBytes* out) {
    for (const CntPathPoint& p : points) {
        out->F32(p.x);
        out->F32(p.y);
    }
}

void WriteMap(const CntPathMap& m, CntBytes* out) {
    size_t at = CntSubChunkBegin(CNT_STAGE_BLOAT, 0, out);
    for (size_t count : {m.seeds.size(), m.vertices.size(), m.trapezoids.size(), m.xNodes.size(), m.yNodes.size(),
                         m.sinks.size(), m.portals.size(), m.references.size()})
        out->U32((uint32_t)count);
    CntSubChunkPatch(at, out);

    // This tag and its length are written by hand because the length differs from the payload size
    // that follows: 3 seeds state 48, yet their points take 24 bytes.
    out->U8(11);
    out->U32((uint32_t)(16 * m.seeds.size()));
    Points(m.seeds, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 1, out);
    Points(m.vertices, out);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 2, out);
    for (const CntPathTrapezoid& t : m.trapezoids) {
        out->I32(t.above[0]);
        out->I32(t.above[1]);
        out->I32(t.below[0]);
        out->I32(t.below[1]);
        out->U16(t.portalLeft);
        out->U16(t.portalRight);
        for (float v : {t.topY, t.bottomY, t.topLeftX, t.topRightX, t.bottomLeftX, t.bottomRightX}) out->F32(v);
    }
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 3, out);
    out->U8(m.rootKind);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 4, out);
    for (const CntPathXNode& n : m.xNodes)
        for (uint32_t v : {n.start, n.end, n.left, n.right}) out->U32(v);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 5, out);
    for (const CntPathYNode& n : m.yNodes)
        for (uint32_t v : {n.vertex, n.above, n.below}) out->U32(v);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 6, out);
    for (uint32_t v : m.sinks) out->U32(v);
    CntSubChunkPatch(at, out);

    // Tag 10 stands before tag 9, so the tags of a plane do not ascend throughout.
    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 10, out);
    for (uint32_t v : m.references) out->U32(v);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 9, out);
    for (const CntPathPortal& p : m.portals) {
        out->U16(p.trapezoidCount);
        out->U16(p.first);
        out->U16(p.targetMap);
        out->U16(p.id);
        out->U8(p.flags);
    }
    CntSubChunkPatch(at, out);
}

}  // namespace

void CntPathBloatedEncode(const CntPathData& data, CntBytes* out) {
    out->U32(CNT_PATH_SIGNATURE);
    out->U32(CNT_PATH_VERSION);
    out->U32(data.sequence);

    size_t at = CntSubChunkBegin(CNT_STAGE_BLOAT, 7, out);
    out->U16((uint32_t)data.startPoints.size());
    Points(data.startPoints, out);
    CntSubChunkPatch(at, out);

    // WriteMap keeps its own position variable, so this one survives the nested sub-chunks and is
    // patched after the last plane.
    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 8, out);
    out->U32((uint32_t)data.maps.size());
    for (const CntPathMap& m : data.maps) WriteMap(m, out);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 12, out);
    out->U16((uint32_t)data.props.size());
    for (uint16_t p : data.props) out->U16(p);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 13, out);
    out->U16(data.columns);
    out->U16(data.rows);
    out->U16((uint32_t)data.circles.size());
    // The number of cells is not stored, only columns and rows, so the list must hold exactly
    // their product: 4 columns and 3 rows need 12 cells.
    for (const CntPathCell& c : data.cells) {
        out->U8(c.count);
        out->U16(c.first);
    }
    for (const CntPathCircle& c : data.circles)
        for (float v : {c.x, c.y, c.radius}) out->F32(v);
    CntSubChunkPatch(at, out);

    at = CntSubChunkBegin(CNT_STAGE_BLOAT, 14, out);
    out->U32(data.checksum);
    out->U8(data.mismatch);
    CntSubChunkPatch(at, out);

    CntSubChunkBegin(CNT_STAGE_BLOAT, 255, out);
}
