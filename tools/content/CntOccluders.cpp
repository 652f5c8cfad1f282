/*
 * Serializes occluders into one buffer, each as a point count, an id and its points' floats,
 * between an opening and a closing tag.
 */
#include "CntOccluders.h"

#include <stdexcept>

#include "CntBytes.h"
#include "CntCodes.h"

std::vector<uint8_t> CntOccludersChunk(const std::vector<CntOccluder>& occluders) {
    CntBytes out;
    out.U32(0x46554342);  // "BCUF"
    out.U32(1);
    // The returned position is not kept, as no size is patched in afterwards.
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, &out);
    out.U16((uint32_t)occluders.size());
    for (const CntOccluder& o : occluders) {
        if (o.points.size() > 255) throw std::invalid_argument("an occluder holds at most 255 points");
        out.U8((uint32_t)o.points.size());
        out.U32(o.id);
        for (const auto& p : o.points)
            for (float v : p) out.F32(v);
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
}
