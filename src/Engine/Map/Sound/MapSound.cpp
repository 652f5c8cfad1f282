/*
 * Builds a map's sound set from its chunk and tears it down again. Loading starts from an empty
 * set with both mixers ready, then reads the parts in stream order and stops at the first that
 * fails. Names arrive as indices into the dependency list and become interned pointers, one
 * reference for each use. A refused load goes through the same free call as a finished set, so
 * whatever was resolved must already be stored in the set.
 */
#include "Engine/Map/Sound/MapSound.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsReader.h"

// The Sound chunk: a header, the default sounds (sub-chunk 0), the regions (sub-chunk 1)
// and the end tag, each tag a single byte.

namespace {

constexpr uint8_t MAP_SOUND_TAG_DEFAULTS = 0;
constexpr uint8_t MAP_SOUND_TAG_REGIONS = 1;

bool ReadTag(CMsReader& in, uint8_t want) {
    uint8_t tag = 0;
    return in.U8(&tag) && tag == want;
}

// A name index to its interned name: null for none, false past the names.
bool ResolveName(uint16_t index, const std::vector<const char16_t*>& names, const char16_t** out) {
    *out = nullptr;
    if (index == MAP_SOUND_NO_NAME) return true;
    if (index >= names.size()) return false;
    *out = MapSoundIntern(names[index]);
    return true;
}

bool ReadDefaults(CMsReader& in, const std::vector<const char16_t*>& names, MapSoundSet* sound) {
    uint16_t first = 0, second = 0;
    if (!ReadTag(in, MAP_SOUND_TAG_DEFAULTS) || !in.U16(&first) || !in.U16(&second)) return false;
    // The first name is stored before the second is tried, so its reference is released with the
    // set if the second index is out of range.
    return ResolveName(first, names, &sound->defaults.first) && ResolveName(second, names, &sound->defaults.second);
}

bool ReadRegions(CMsReader& in, const std::vector<const char16_t*>& names, MapSoundSet* sound) {
    uint16_t count = 0;
    if (!ReadTag(in, MAP_SOUND_TAG_REGIONS) || !in.U16(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t first = 0, second = 0;
        float x = 0, y = 0;
        uint32_t inner = 0, outer = 0, middle = 0;
        // The record stores the outer radius before the middle one.
        if (!in.U16(&first) || !in.U16(&second) || !in.F32(&x) || !in.F32(&y) || !in.U32(&inner) ||
            !in.U32(&outer) || !in.U32(&middle))
            return false;
        // A region with a zero inner radius or radii out of order is skipped, and the load goes
        // on: inner 100, middle 50, outer 200 is dropped. This comes before the names are
        // resolved, so a skipped region takes no references and its name indices are not checked.
        if (!inner || !(inner <= middle && middle <= outer)) continue;
        const float fi = (float)inner, fm = (float)middle, fo = (float)outer;
        // Squared radii let the update compare squared distances without a root: 100, 200 and 400
        // become 10000, 40000 and 160000.
        MapSoundRegion region{nullptr, nullptr, x, y, fi * fi, fm * fm, fo * fo};
        // Interned names are owned by the set from here on, also when the second fails.
        const bool ok = ResolveName(first, names, &region.first) && ResolveName(second, names, &region.second);
        sound->regions.push_back(region);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

MapSoundSet* MapSoundCreate(const MapParams*, Environment*) {
    MapSoundSet* sound = new MapSoundSet{};
    MapSoundMixerInit(&sound->blend);
    MapSoundMixerInit(&sound->nearest);
    return sound;
}

MapSoundSet* MapSoundLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps) {
    ASSERT_TEXT(!bytes || data, "!bloatDataLength || bloatData");
    MapSoundSet* sound = MapSoundCreate(params, nullptr);
    std::vector<const char16_t*> names;
    MsListNames(deps, &names);
    CMsReader in(data, bytes);
    uint32_t signature = 0, version = 0;
    const bool ok = in.U32(&signature) && in.U32(&version) && signature == MAP_SOUND_SIGNATURE &&
                    version == MAP_SOUND_VERSION && ReadDefaults(in, names, sound) && ReadRegions(in, names, sound) &&
                    ReadTag(in, MS_CHUNK_TAG_END);
    if (ok) return sound;
    MapSoundFree(sound);
    return nullptr;
}

// Also takes a half-loaded set, since names that were not resolved are null and are passed over.
// The mixers' entries borrow the regions' names, so nothing is released for them here.
void MapSoundFree(MapSoundSet* sound) {
    MapSoundReleasePair(sound->defaults.first, sound->defaults.second);
    for (const MapSoundRegion& region : sound->regions) MapSoundReleasePair(region.first, region.second);
    MapSoundMixerDestroy(&sound->blend);
    MapSoundMixerDestroy(&sound->nearest);
    delete sound;
}
