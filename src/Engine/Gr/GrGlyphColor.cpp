// Colour ramps of glyph pages and their cache.
#include <memory>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrGlyphPage.h"

namespace {

// Ramps unused this many presents are rebuilt when next asked for.
constexpr uint32_t RAMP_MAX_AGE = 6001;

// Holds what shapes a ramp apart from the encoder. The byte order is relied on by Build and
// FntColorGetRamp.
struct RampKey {
    uint32_t format;
    uint8_t bytes[8];  // blue, green, red, alpha, lo, hi, c0, c1
    bool operator==(const RampKey& o) const {
        if (format != o.format) return false;
        for (int i = 0; i < 8; ++i)
            if (bytes[i] != o.bytes[i]) return false;
        return true;
    }
};

// A plain sum, so keys with swapped bytes collide and operator== tells them apart.
struct RampKeyHash {
    size_t operator()(const RampKey& k) const {
        uint32_t h = k.format;
        for (uint8_t b : k.bytes) h += b;
        return h;
    }
};

struct Ramp {
    uint32_t entries[FONT_RAMP_ENTRIES];
    // Aging passes since the ramp was last asked for.
    uint32_t age;
};

uint32_t DefaultEncoder(uint32_t destFormat, uint32_t argb) { return ImgFmtConvertPixel(destFormat, 0, argb); }

FntColorEncoder s_encoder = DefaultEncoder;
uint32_t s_encoderGeneration = 0;
// Allocated on first use and never destroyed, so it can still be used while other statics are torn
// down.
std::unordered_map<RampKey, std::unique_ptr<Ramp>, RampKeyHash>& Cache() {
    static auto* cache = new std::unordered_map<RampKey, std::unique_ptr<Ramp>, RampKeyHash>;
    return *cache;
}

// c is in blue, green, red order, and each value must fit in 8 bits.
uint32_t Pack(uint32_t a, const uint32_t c[3]) { return a << 24 | c[2] << 16 | c[1] << 8 | c[0]; }

void Build(Ramp* ramp, const RampKey& key) {
    const uint8_t* k = key.bytes;
    uint32_t base[3] = {k[0], k[1], k[2]};
    uint32_t a = k[3], lo = k[4], hi = k[5], c0 = k[6], c1 = k[7];
    ASSERT(c0);
    uint32_t alpha[256];
    for (uint32_t i = 0; i < 256; ++i) {
        // Testing lo first keeps the division away from hi <= lo, where alpha becomes a hard step.
        // With a 255, lo 0 and hi 200, coverage 100 gives 127.
        if (i <= lo)
            alpha[i] = 0;
        else if (i < hi)
            alpha[i] = a * (i - lo) / (hi - lo);
        else
            alpha[i] = a;
    }
    uint32_t dark[3], bright[3];
    // Capped at c0 so that dark never exceeds the base colour, which keeps the unsigned c - dark
    // below from wrapping.
    uint32_t darkScale = hi < c0 ? hi : c0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t other = base[(ch + 1) % 3] > base[(ch + 2) % 3] ? base[(ch + 1) % 3] : base[(ch + 2) % 3];
        dark[ch] = base[ch] * darkScale / c0;
        // Brightens and pulls towards the stronger of the other two channels: base 30 with other
        // 90 gives 80. The result is never below base, so bright - c cannot wrap either.
        uint32_t b = (5 * base[ch] + other) / 3;
        bright[ch] = b > 255 ? 255 : b;
    }
    uint32_t color[256][3];
    // The colour is dark up to hi, climbs to the base at c0 and on to bright at c1. With base 200,
    // dark 100, hi 64 and c0 128, coverage 96 gives 100 + 100 * 32 / 64 = 150.
    for (uint32_t j = 0; j < 256; ++j) {
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t c = base[ch], v;
            if (j > c0 && j < c1) {
                uint32_t denom = c1 - c0;
                ASSERT(denom);
                v = c + (bright[ch] - c) * (j - c0) / denom;
            } else if (j > c0) {
                v = bright[ch];
            } else if (j > hi) {
                uint32_t denom = c0 - hi;
                ASSERT(denom);
                v = dark[ch] + (c - dark[ch]) * (j - hi) / denom;
            } else {
                v = dark[ch];
            }
            color[j][ch] = v;
        }
        ramp->entries[FONT_RAMP_NORMAL + j] = s_encoder(key.format, Pack(alpha[j], color[j]));
    }
    for (uint32_t s = 0; s < 256; s += 16) {
        uint32_t block = s / 16 + 1;
        for (uint32_t j = 0; j < 256; ++j) {
            // Alpha of the text laid over the black layer, whose coverage goes through the same
            // alpha curve: 128 over 128 gives 255 - 63 = 192.
            uint32_t blended = 255 - (255 - alpha[s]) * (255 - alpha[j]) / 255;
            uint32_t c[3];
            // Black adds no colour, so the text colour is scaled by its share of the alpha: 200 *
            // 128 / 192 = 133. A blended alpha of 0 keeps the colour and avoids dividing by zero.
            for (int ch = 0; ch < 3; ++ch) c[ch] = blended ? color[j][ch] * alpha[j] / blended : color[j][ch];
            uint32_t index = block * 256 + j;
            ramp->entries[index] = s_encoder(key.format, Pack(blended, c));
            // alpha[0] is 0 for any lo, so block 1 repeats block 0.
            ASSERT_TEXT(s || ramp->entries[index] == ramp->entries[FONT_RAMP_NORMAL + j],
                        "blackIndex || (m_ramp[index + FONT_RAMP_BLENDED_BLACK] == m_ramp[index + FONT_RAMP_NORMAL])");
        }
    }
}

}  // namespace

void FntColorSetEncoder(FntColorEncoder encoder) {
    s_encoder = encoder ? encoder : DefaultEncoder;
    // Cached ramps keep the pixels of the encoder that built them until FntColorAge frees them;
    // the count lets callers notice the change.
    ++s_encoderGeneration;
}

uint32_t FntColorEncoderGeneration() { return s_encoderGeneration; }

const uint32_t* FntColorGetRamp(uint32_t destFormat, uint32_t color, const uint8_t alphaThresholds[2],
                                const uint8_t colorThresholds[2]) {
    RampKey key{destFormat,
                {(uint8_t)color, (uint8_t)(color >> 8), (uint8_t)(color >> 16), (uint8_t)(color >> 24),
                 alphaThresholds[0], alphaThresholds[1], colorThresholds[0], colorThresholds[1]}};
    auto& cache = Cache();
    auto found = cache.find(key);
    if (found != cache.end()) {
        found->second->age = 0;
        return found->second->entries;
    }
    auto ramp = std::make_unique<Ramp>();
    Build(ramp.get(), key);
    ramp->age = 0;
    // Moving the unique_ptr into the cache leaves the Ramp where it is, so this pointer stays
    // good.
    const uint32_t* entries = ramp->entries;
    cache.emplace(key, std::move(ramp));
    return entries;
}

void FntColorAge(bool freeAll) {
    auto& cache = Cache();
    if (freeAll) {
        cache.clear();
        return;
    }
    // erase returns the following entry, so only the other branch steps on.
    for (auto it = cache.begin(); it != cache.end();) {
        if (++it->second->age >= RAMP_MAX_AGE)
            it = cache.erase(it);
        else
            ++it;
    }
}

uint32_t FntColorCount() { return (uint32_t)Cache().size(); }
