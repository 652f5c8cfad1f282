// Weapon impacts: the struck material picks the sound, and when blows rain (more than 15 in
// the last four 1.5-second buckets) a frequent-hit sound sometimes joins.
#include "Base/Rtl/Rand.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/AgentView/AvSound.h"
#include "Game/AgentView/AvSoundInternal.h"

namespace {

// Plays one weapon hit: AvSoundPlayImpact counts it in s_window, may add the frequent-hit sound,
// reduces the material bits to one, finds a file by kind and that bit, and starts it held so that
// its parameters can be set before AvSoundCommit. The window is a ring of counters that advances
// only when a hit arrives, so a total read between hits may still hold older ones.
constexpr uint32_t BUCKETS = 4;
constexpr float BUCKET_SECONDS = 1.5f;
constexpr float BUCKET_INVERSE = 0.6667f;
constexpr float WINDOW_RESET = BUCKET_SECONDS * BUCKETS * 2;  // 12 s
constexpr uint32_t FREQUENT_HITS = 15;
constexpr uint32_t FREQUENT_CHANCE = 6;
constexpr uint32_t BARE = 0x8;
constexpr uint32_t FALLBACK_KEY = 0x371374D6;
constexpr uint32_t FALLBACK_KIND = 3;

const uint32_t s_frequentHit[AV_SOUND_IMPACT_KINDS] = {0, 0, 78952, 78953, 175227, 205545, 0, 35027};
const uint32_t s_defaultImpact[AV_SOUND_IMPACT_KINDS] = {0,      0,      0,      0,      0,      0,      0,     0,
                                                          111858, 107746, 111859, 107738, 111861, 107742, 111860};
// Kind 0 asks the attacker's model, by material bit position: a key, then another.
const uint32_t s_modelKeys[10][2] = {
    {0x301369CE, 0x314AC299}, {0x34BCBF43, 0x33D97C67}, {0x3002959E, 0x314AC299}, {0x32F8E42D, 0x4C0EC2AB},
    {0x3732DB6D, 0x32F8E42D}, {0x33D97C67, 0x34BCBF43}, {0x4C0EC2AB, 0x32F8E42D}, {0x314AC299, 0x301369CE},
    {0x300F55E9, 0x314AC299}, {0x4C0EC2AB, 0x32F8E42D}};

// total is the sum of counts; index is the oldest bucket, which began at start seconds, and the
// newer ones follow it around the ring.
struct HitWindow {
    uint32_t counts[BUCKETS];
    uint32_t index;
    float start;
    uint32_t total;
};
HitWindow s_window;

void CountHit() {
    float now = (float)AgentGetTime() / 1000.0f;
    uint32_t offset;
    if (now - s_window.start >= WINDOW_RESET) {
        s_window = HitWindow{};
        s_window.start = now;
        offset = 0;
    } else {
        uint32_t n = (uint32_t)((now - s_window.start) * BUCKET_INVERSE);
        if (n < BUCKETS) {
            offset = n;
        } else {
            // Drops the oldest bucket until the hit fits the newest: 7 s after start gives n = 4,
            // so one turn moves start on by 1.5 s and the hit lands at offset 3.
            for (uint32_t i = 0; i < n - (BUCKETS - 1); ++i) {
                s_window.start += BUCKET_SECONDS;
                s_window.total -= s_window.counts[s_window.index];
                s_window.counts[s_window.index] = 0;
                s_window.index = (s_window.index + 1) & (BUCKETS - 1);
            }
            offset = BUCKETS - 1;
        }
    }
    ++s_window.counts[(s_window.index + offset) & (BUCKETS - 1)];
    ++s_window.total;
}

// One of the set bits, each as likely.
uint32_t PickBit(uint32_t bits) {
    uint32_t count = 0;
    for (uint32_t b = bits; b; b &= b - 1) ++count;
    // Clears a random number of the lowest bits, from none to count - 1, and the return keeps the
    // lowest one left: 0xB with drop 1 becomes 0xA and gives 0x2.
    if (count > 1)
        for (uint32_t drop = RandUnsigned() % count; drop; --drop) bits &= bits - 1;
    return bits & (~bits + 1);
}

const char16_t* ModelFile(HModel model, uint32_t bit) {
    uint32_t position = 0;
    while (!(bit & (1u << position))) ++position;
    if (position >= 10) return nullptr;
    const char16_t* file = AvSoundPickModelSound(model, s_modelKeys[position][0]);
    if (!file) file = AvSoundPickModelSound(model, s_modelKeys[position][1]);
    if (!file) file = AvSoundPickModelSound(model, FALLBACK_KEY);
    return file;
}

}  // namespace

void AvSoundImpactInit() {
    s_window = HitWindow{};
    s_window.start = (float)AgentGetTime() / 1000.0f;
}

uint32_t AvSoundHitRateTotal() { return s_window.total; }

void AvSoundPlayImpact(HModel model, uint32_t kind, uint32_t materialBits, const float* position,
                       uint32_t distanceValue, bool heavy, bool second, bool local) {
    // The weapon's sound class comes with the item data: an unknown one plays nothing.
    if (kind >= AV_SOUND_IMPACT_KINDS) return;
    float distance = (float)distanceValue;
    // Counted before the test, so the sixteenth hit in the window is the first that can bring the
    // extra sound, with one chance in six.
    CountHit();
    if (s_window.total > FREQUENT_HITS && s_frequentHit[kind] && RandUnsigned() % FREQUENT_CHANCE == 0)
        AvSoundPlayFile(s_frequentHit[kind], position, distance, false);
    // No material bits at all count as bare.
    uint32_t bit = PickBit(materialBits ? materialBits : BARE);
    HSound sound = nullptr;
    // Kinds 1 to 7 find a file by material and 8 to 14 fall to their default; kind 0 asks the
    // model first, then borrows the files of kind 3.
    if (kind > 0) {
        uint32_t file = AvSoundImpactFile(kind, bit);
        if (!file) file = s_defaultImpact[kind];
        if (file) sound = AvSoundStartHeld(file, position, distance, local);
    } else if (const char16_t* path = ModelFile(model, bit)) {
        // The model gives a path, not a file id, so this starts the sound itself, held like the
        // others and due the same commit.
        sound = SndPlay3d(path, AvSoundParamFlags(local), position, distance);
    } else if (uint32_t file = AvSoundImpactFile(FALLBACK_KIND, bit)) {
        sound = AvSoundStartHeld(file, position, distance, local);
    }
    if (!sound) return;
    if (heavy) SndScriptSetParam(sound, AV_SOUND_PARAM_HEAVY, 1);
    if (second) SndScriptSetParam(sound, AV_SOUND_PARAM_SECOND, 1);
    AvSoundCommit(sound);
}
