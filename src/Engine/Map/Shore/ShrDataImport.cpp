#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsReader.h"
#include "Engine/Map/Shore/Shr.h"

// The Shore chunk as the map hands it over (its bloated stage): a header, the chain
// records and the end sub-chunk.

namespace {

// A stored point's bytes: a count is checked against the bytes left before anything is
// allocated for it.
constexpr uint32_t SHR_POINT_BYTES = 8;
// Far beyond any map's rectangle, and below where floats lose whole units.
constexpr float SHR_MAX_COORD = 16777216.0f;

bool Sane(float v) { return v >= -SHR_MAX_COORD && v <= SHR_MAX_COORD; }

bool ReadChain(CMsReader& in, const std::vector<const char16_t*>& names, ShrShore* shore) {
    uint32_t flags = 0, count = 0, texture = 0;
    float altitude = 0, opacity = 0, waveRate = 0;
    if (!in.U32(&flags) || !in.F32(&altitude) || !in.F32(&opacity) || !in.F32(&waveRate) || !in.U32(&count))
        return false;
    if (!(opacity >= 0.0f && opacity <= 1.0f)) return false;
    // A band needs a segment: a chain of fewer than two points can never be drawn.
    if (count < 2) {
        LogMsgA(LOG_ERROR, "Shore chain with %u points refused.\n", count);
        return false;
    }
    if (in.Left() / SHR_POINT_BYTES < count) return false;
    std::vector<MathVec2> points(count);
    bool sane = Sane(altitude);
    for (MathVec2& p : points) {
        in.F32(&p.x);
        in.F32(&p.y);
        sane = sane && Sane(p.x) && Sane(p.y);
    }
    // The strips' bounds are computed from these: no number, or none a map could hold, is
    // not a shore.
    if (!sane) return false;
    if (!in.U32(&texture)) return false;
    if (texture >= names.size()) {
        LogMsgA(LOG_ERROR, "Shore chain texture %u is not among the map's %u names.\n", texture,
                (uint32_t)names.size());
        return false;
    }
    ShrChain* chain = ShrChainCreate(count, points.data(), altitude, flags & SHR_FLAG_LOOP, opacity, waveRate);
    ShrChainSetTexture(chain, names[texture]);
    ShrAddChain(shore, chain);
    return true;
}

}  // namespace

ShrShore* ShrLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps) {
    ASSERT_TEXT(!bytes || data, "!bloatDataLength || bloatData");
    ShrShore* shore = ShrCreate(params);
    std::vector<const char16_t*> names;
    MsListNames(deps, &names);
    CMsReader in(data, bytes);
    uint32_t signature = 0, version = 0, count = 0;
    bool ok = in.U32(&signature) && in.U32(&version) && signature == SHR_SIGNATURE && version == SHR_VERSION &&
              in.U32(&count);
    for (uint32_t i = 0; ok && i < count; ++i) ok = ReadChain(in, names, shore);
    uint8_t tag = 0;
    uint32_t endBytes = 0;
    ok = ok && in.U8(&tag) && tag == MS_CHUNK_TAG_END && in.U32(&endBytes) && endBytes <= in.Left();
    if (ok) return shore;
    ShrFree(shore);
    return nullptr;
}
