// Seeded pixel data for the image library's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A small seeded generator (xorshift32); the same seed gives the same values everywhere.
class CImgTestRandom {
public:
    explicit CImgTestRandom(uint32_t seed) : m_state(seed ? seed : 1) {}
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint32_t Below(uint32_t n) { return Next() % n; }

private:
    uint32_t m_state;
};

// A w x h ARGB 8888 image of smooth colour ramps with some noise and an alpha ramp, the
// kind of content textures have.
std::vector<uint32_t> ImgTestPhoto(uint32_t w, uint32_t h, uint32_t seed);

// Root-mean-square difference over the colour channels (and alpha when withAlpha) of two
// ARGB 8888 pixel runs.
double ImgTestRmse(const uint32_t* a, const uint32_t* b, size_t count, bool withAlpha);
