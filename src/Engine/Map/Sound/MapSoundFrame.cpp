/*
 * Turns the listener's position into weighted sounds for the two mixers, once per update. It first
 * advances both frame counters, then walks the regions, adding first sounds to the blend and
 * remembering one candidate for the nearest mixer. Defaults are added after the walk, when the sum
 * and the candidate are final. Applying comes last, because it drops whatever was not added under
 * the current frame number.
 */
#include "Engine/Map/Sound/MapSoundFrame.h"

#include "Engine/Map/Sound/MapSound.h"

namespace {

enum MapSoundLevel : uint32_t { MAP_SOUND_INSIDE = 0, MAP_SOUND_MIDDLE = 1, MAP_SOUND_OUTER = 2, MAP_SOUND_LEVELS };

// A region's share of the blend at squared distance d2 within its outer radius. A region
// whose inner and outer radii are equal has no falloff: all inside, nothing on the edge.
float BlendWeight(const MapSoundRegion& r, float d2) {
    // The falloff is linear in squared distance: with radii 10 and 20, a listener at 15 gets (400
    // - 225) / (400 - 100), about 0.58.
    if (d2 < r.inner2) return 1.0f;
    if (r.outer2 <= r.inner2) return 0.0f;
    return (r.outer2 - d2) / (r.outer2 - r.inner2);
}

uint32_t LevelOf(const MapSoundRegion& r, float d2) {
    return d2 <= r.inner2 ? MAP_SOUND_INSIDE : d2 <= r.middle2 ? MAP_SOUND_MIDDLE : MAP_SOUND_OUTER;
}

}  // namespace

void MapSoundUpdate(MapSoundSet* sound, const MathVec3& listener) {
    ++sound->blend.frame;
    ++sound->nearest.frame;
    float sum = 0.0f;
    int32_t candidate = -1;
    uint32_t candidateLevel = MAP_SOUND_LEVELS;
    float candidateD2 = 0.0f;
    for (size_t i = 0; i < sound->regions.size(); ++i) {
        const MapSoundRegion& r = sound->regions[i];
        const float dx = listener.x - r.x, dy = listener.y - r.y;
        const float d2 = dx * dx + dy * dy;
        // Written so that a position that is no number (from the chunk) is never in range.
        if (!(d2 <= r.outer2)) continue;
        if (r.first) {
            const float w = BlendWeight(r, d2);
            MapSoundMixerAdd(&sound->blend, (int32_t)i, r.first, w);
            sum += w;
        }
        if (!r.second) continue;
        const uint32_t level = LevelOf(r, d2);
        // The lower level wins first and distance only decides within a level: a region that holds
        // the listener inside at 50 units beats one whose middle ring is reached at 10. On an
        // exact tie the later region wins.
        if (candidate < 0 || level < candidateLevel || (level == candidateLevel && d2 <= candidateD2)) {
            candidate = (int32_t)i;
            candidateLevel = level;
            candidateD2 = d2;
        }
    }
    // Regions that sum to 0.3 leave 0.7 for the default; overlapping regions may pass 1 and are
    // scaled down in the apply step.
    if (sum < 1.0f && sound->defaults.first)
        MapSoundMixerAdd(&sound->blend, MAP_SOUND_DEFAULT_KEY, sound->defaults.first, 1.0f - sum);
    if (candidate >= 0 && candidateLevel != MAP_SOUND_OUTER) {
        const MapSoundRegion& r = sound->regions[(size_t)candidate];
        // The middle level means inner2 < d2 <= middle2, so the divisor is above zero. Squared
        // radii 100 and 400 with d2 250 give 0.5.
        const float w = candidateLevel == MAP_SOUND_INSIDE ? 1.0f
                                                           : (r.middle2 - candidateD2) / (r.middle2 - r.inner2);
        MapSoundMixerAdd(&sound->nearest, candidate, r.second, w);
    } else if (candidate >= 0) {
        const MapSoundRegion& r = sound->regions[(size_t)candidate];
        // In the outer ring the region's own sound is not added, and the default rises from 0 at
        // the middle radius to 1 at the outer. The divisor is above zero because d2 lies past
        // middle2 and within outer2.
        if (sound->defaults.second)
            MapSoundMixerAdd(&sound->nearest, MAP_SOUND_DEFAULT_KEY, sound->defaults.second,
                             (candidateD2 - r.middle2) / (r.outer2 - r.middle2));
    } else if (sound->defaults.second) {
        MapSoundMixerAdd(&sound->nearest, MAP_SOUND_DEFAULT_KEY, sound->defaults.second, 1.0f);
    }
    MapSoundMixerApply(&sound->blend, MAP_SOUND_BLEND_FLAGS);
    MapSoundMixerApply(&sound->nearest, MAP_SOUND_NEAREST_FLAGS);
}

void MapSoundSetEnabled(MapSoundSet* sound, uint32_t nearestEnabled, uint32_t blendEnabled) {
    MapSoundMixerSetEnabled(&sound->nearest, nearestEnabled);
    MapSoundMixerSetEnabled(&sound->blend, blendEnabled);
}
