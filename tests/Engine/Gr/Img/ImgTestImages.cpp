/*
 * Makes repeatable test pictures from sine ramps plus seeded noise, and measures how far two pixel
 * runs differ.
 */
#include "ImgTestImages.h"

#include <cmath>

std::vector<uint32_t> ImgTestPhoto(uint32_t w, uint32_t h, uint32_t seed) {
    CImgTestRandom random(seed);
    std::vector<uint32_t> pixels(w * h);
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            double fx = (double)x / w, fy = (double)y / h;
            // Below(9) - 4 adds -4 to 4. The draws run red, green, blue along each row; another
            // order changes the picture a seed gives.
            int r = (int)(128 + 100 * std::sin(6 * fx + 2 * fy)) + (int)random.Below(9) - 4;
            int g = (int)(128 + 90 * std::cos(5 * fy - 3 * fx)) + (int)random.Below(9) - 4;
            int b = (int)(110 + 80 * std::sin(4 * (fx + fy))) + (int)random.Below(9) - 4;
            // Stops short of 255, since x < w: a width of 4 gives 0, 63, 127, 191.
            int a = (int)(255 * fx);
            auto clamp = [](int v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
            pixels[y * w + x] = clamp(a) << 24 | clamp(r) << 16 | clamp(g) << 8 | clamp(b);
        }
    }
    return pixels;
}

double ImgTestRmse(const uint32_t* a, const uint32_t* b, size_t count, bool withAlpha) {
    double sum = 0;
    int channels = withAlpha ? 4 : 3;
    for (size_t i = 0; i < count; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            double d = (double)((a[i] >> (8 * ch)) & 0xFF) - (double)((b[i] >> (8 * ch)) & 0xFF);
            sum += d * d;
        }
    }
    // count must not be 0, which would divide 0 by 0.
    return std::sqrt(sum / ((double)count * channels));
}
