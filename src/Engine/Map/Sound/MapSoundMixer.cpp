/*
 * Keeps a list of keyed sounds alive from frame to frame and matches what is playing to what was
 * last asked for. The caller advances the frame number, adds its sounds, then applies. Apply
 * starts new sounds, fades out those not added again and sets the volumes. While a mixer is
 * disabled, adding and applying do nothing.
 */
#include <algorithm>

#include "Engine/Map/Sound/MapSound.h"

namespace {

void StopAndClose(MapSoundEntry* entry, uint32_t fadeMs) {
    if (!entry->sound) return;
    // The stop needs the handle, so it comes before the close; the null afterwards makes a second
    // call harmless.
    SndStop(entry->sound, fadeMs);
    HandleClose(HandleOf(entry->sound));
    entry->sound = nullptr;
}

}  // namespace

void MapSoundMixerInit(MapSoundMixer* mixer) {
    mixer->enabled = 1;
    mixer->frame = 0;
    mixer->entries.clear();
}

void MapSoundMixerDestroy(MapSoundMixer* mixer) {
    for (MapSoundEntry& entry : mixer->entries) HandleRelease(HandleOf(entry.sound));
    mixer->entries.clear();
}

void MapSoundMixerAdd(MapSoundMixer* mixer, int32_t key, const char16_t* name, float weight) {
    if (!mixer->enabled) return;
    for (MapSoundEntry& entry : mixer->entries) {
        if (entry.key != key) continue;
        // A key added twice in one frame sums its weights, 0.25 and 0.5 giving 0.75; a weight left
        // from an earlier frame is replaced.
        entry.weight = entry.frame == mixer->frame ? entry.weight + weight : weight;
        entry.frame = mixer->frame;
        return;
    }
    mixer->entries.push_back({0, mixer->frame, key, name, nullptr, weight});
}

void MapSoundMixerSetEnabled(MapSoundMixer* mixer, uint32_t enabled) {
    mixer->enabled = enabled;
    if (enabled) return;
    for (MapSoundEntry& entry : mixer->entries) StopAndClose(&entry, MAP_SOUND_DISABLE_FADE_MS);
    mixer->entries.clear();
}

void MapSoundMixerApply(MapSoundMixer* mixer, uint32_t playFlags) {
    if (!mixer->enabled || mixer->entries.empty()) return;
    std::vector<MapSoundEntry>& entries = mixer->entries;
    std::sort(entries.begin(), entries.end(), [](const MapSoundEntry& a, const MapSoundEntry& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.weight > b.weight;
    });
    float total = 0.0f;
    for (size_t i = 0; i < entries.size();) {
        MapSoundEntry& entry = entries[i];
        if (entry.frame != mixer->frame || i >= MAP_SOUND_MIXER_VOICES) {
            StopAndClose(&entry, MAP_SOUND_DROP_FADE_MS);
            // The last entry fills the gap, and the index stays put so that this entry is checked
            // as well.
            entry = entries.back();
            entries.pop_back();
            continue;
        }
        total += entry.weight;
        if (!entry.sound && !entry.failed) {
            entry.sound = SndPlay(entry.name, playFlags);
            if (!entry.sound) entry.failed = 1;
        }
        ++i;
    }
    // Volumes are scaled down but not up: weights 1 and 1 play at 0.5 each, while a lone 0.5 stays
    // 0.5. An entry that failed to start still counts in the total.
    total = std::max(total, 1.0f);
    for (MapSoundEntry& entry : entries)
        if (entry.sound) SndSetVolume(entry.sound, entry.weight / total);
}
