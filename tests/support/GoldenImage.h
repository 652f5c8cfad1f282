// Golden images of the OpenGL ES 3 back end: the real device made headless (SDL's offscreen
// video driver, EGL's surfaceless platform, Mesa's llvmpipe), the presented frame read back,
// and its comparison with a checked-in PNG within a stated tolerance. With TV_GOLDEN_UPDATE=1
// in the environment the PNG is written instead (look at it before committing it). A test
// binary using it links the device front end, the GLES3 back end, SDL2, EGL, GLESv2 and stb.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/MesaDriver.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace Golden {

// The folder the test was started in: the program under test moves its working folder to its
// own, and a picture kept for a look belongs beside the test's run.
inline const std::string s_startFolder = std::filesystem::current_path().string();

// A windowed GLES3 device of width x height pixels; the calling thread becomes the
// interactive one. Run it in a child (EXPECT_IN_CHILD): SDL and EGL stay set up.
inline HGrDevice NewGlDevice(uint32_t width, uint32_t height) {
    SdlEvents::UseHeadlessDrivers();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    EXPECT_NE(device, nullptr);
    MesaKeepTheDriverLoaded();
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    EXPECT_TRUE(GrDeviceValidate(device));
    return device;
}

// The presented frame as ARGB words, top row first.
inline std::vector<uint32_t> ReadBack(HGrDevice device, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_TRUE(GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, width, height, pixels.data()));
    return pixels;
}

// How far a rendering may stray from its image: every channel within `near` steps, and at
// most `outlierPercent` % of the pixels further, but none beyond `far`. The rasteriser's
// own differences only: a scene that moves with time is brought to a fixed time before its
// picture is taken, never compared while it moves.
struct Tolerance {
    uint32_t near;
    uint32_t outlierPercent;
    uint32_t far;
};

// ARGB words to the RGBA bytes of a PNG.
inline std::vector<uint8_t> ToRgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out;
    out.reserve(argb.size() * 4);
    for (uint32_t p : argb) {
        out.push_back(static_cast<uint8_t>(p >> 16));
        out.push_back(static_cast<uint8_t>(p >> 8));
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(p >> 24));
    }
    return out;
}

// A whole window's picture made small enough to keep: each scale x scale block of the ARGB
// words averaged, channel by channel (truncating).
inline std::vector<uint32_t> BoxScale(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height,
                                      uint32_t scale) {
    const uint32_t w = width / scale, h = height / scale;
    std::vector<uint32_t> small(static_cast<size_t>(w) * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t sum[4] = {};
            for (uint32_t dy = 0; dy < scale; ++dy)
                for (uint32_t dx = 0; dx < scale; ++dx) {
                    const uint32_t p = argb[static_cast<size_t>(y * scale + dy) * width + x * scale + dx];
                    for (uint32_t c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint32_t out = 0;
            for (uint32_t c = 0; c < 4; ++c) out |= (sum[c] / (scale * scale)) << (8 * c);
            small[static_cast<size_t>(y) * w + x] = out;
        }
    return small;
}

// Compares (or with TV_GOLDEN_UPDATE=1 writes) the PNG at path.
// Pixels with any channel beyond `near` (outliers), and those with one beyond `far` (each
// also given to onFar with its largest channel difference); worst is the largest of all.
template <typename OnFar>
void CountDifferences(const std::vector<uint8_t>& rgba, const uint8_t* golden, Tolerance tolerance, uint32_t* outliers,
                      uint32_t* farOnes, uint32_t* worst, OnFar onFar) {
    for (size_t pixel = 0; pixel < rgba.size() / 4; ++pixel) {
        uint32_t most = 0;
        for (size_t c = 0; c < 4; ++c) {
            const size_t i = pixel * 4 + c;
            const uint32_t diff = static_cast<uint32_t>(std::abs(static_cast<int>(rgba[i]) - golden[i]));
            most = diff > most ? diff : most;
        }
        *worst = most > *worst ? most : *worst;
        *outliers += most > tolerance.near;
        if (most <= tolerance.far) continue;
        ++*farOnes;
        onFar(pixel, most);
    }
}

// Whether the picture is within the tolerance of the golden image, quietly: for a test that
// waits for a picture to come right before it compares for the record.
inline bool Matches(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, const std::string& path,
                    Tolerance tolerance) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* golden = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!golden) return false;
    const bool sized = w == static_cast<int>(width) && h == static_cast<int>(height) && argb.size() == size_t(w) * h;
    uint32_t outliers = 0, farOnes = 0, worst = 0;
    if (sized) CountDifferences(ToRgba(argb), golden, tolerance, &outliers, &farOnes, &worst, [](size_t, uint32_t) {});
    stbi_image_free(golden);
    return sized && !farOnes && outliers <= width * height * tolerance.outlierPercent / 100;
}

inline void ExpectMatches(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, const std::string& path,
                          Tolerance tolerance) {
    ASSERT_EQ(argb.size(), static_cast<size_t>(width) * height);
    const std::vector<uint8_t> rgba = ToRgba(argb);
    if (const char* update = getenv("TV_GOLDEN_UPDATE"); update && *update == '1') {
        ASSERT_TRUE(stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                                   static_cast<int>(width * 4)));
        return;
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* golden = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(golden, nullptr) << path;
    EXPECT_EQ(w, static_cast<int>(width));
    EXPECT_EQ(h, static_cast<int>(height));
    if (w != static_cast<int>(width) || h != static_cast<int>(height)) {
        stbi_image_free(golden);
        return;
    }
    uint32_t outliers = 0, farOnes = 0, worst = 0;
    CountDifferences(rgba, golden, tolerance, &outliers, &farOnes, &worst, [&](size_t pixel, uint32_t most) {
        // The first ones are named, as a guide to where the picture differs.
        if (farOnes <= 16)
            ADD_FAILURE() << "pixel " << pixel % width << ", " << pixel / width << " differs by " << most << ", beyond "
                          << tolerance.far;
    });
    stbi_image_free(golden);
    // A picture that does not match is kept beside the test's run, to be looked at.
    if (farOnes || outliers > width * height * tolerance.outlierPercent / 100) {
        const std::string actual = s_startFolder + "/" + path.substr(path.find_last_of('/') + 1) + ".actual.png";
        stbi_write_png(actual.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                       static_cast<int>(width * 4));
        ADD_FAILURE() << "the picture taken is " << actual;
    }
    EXPECT_EQ(farOnes, 0u) << "pixels beyond " << tolerance.far;
    EXPECT_LE(outliers, width * height * tolerance.outlierPercent / 100) << "worst difference " << worst;
}

}  // namespace Golden
