#include "Engine/Gr/Gr.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

// Command 3 on the GL back end: the current target copied into a texture of its size, from
// the window surface or from a colour texture; anything else refused and said. Each test is
// a process of its own (EGL and SDL keep state).

namespace {

constexpr uint32_t RED = 0xFFFF0000, BLUE = 0xFF0000FF, GREEN = 0xFF00FF00;

// The texture's pixels, read with it as the target.
std::vector<uint32_t> ReadTexture(HGrDevice device, HGrTexture texture, uint32_t width, uint32_t height) {
    GrDeviceBeginSubFrame(device, texture, false, nullptr);
    GrDeviceEndSubFrame(device);
    std::vector<uint32_t> pixels = Golden::ReadBack(device, width, height);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    return pixels;
}

TEST(GlCopy, TheWindowSurfaceOrATargetTextureIsCopiedTopRowFirst) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(32, 16);
        HGrTexture copy = GrTextureCreateRenderTarget({32, 16}, true);
        HGrTexture source = GrTextureCreateRenderTarget({32, 16}, true);
        // The back buffer: red above, blue below (GL counts rows from the bottom).
        GrDeviceClear(device, GR_CLEAR_COLOR, &RED);
        GrDeviceEndSubFrame(device);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 32, 8);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        EXPECT_TRUE(GrDeviceCopyToTexture(device, copy));
        std::vector<uint32_t> pixels = ReadTexture(device, copy, 32, 16);
        EXPECT_EQ(pixels[0], RED);
        EXPECT_EQ(pixels[32 * 16 - 1], BLUE);
        // From a colour texture that is the current target.
        GrDeviceBeginSubFrame(device, source, false, nullptr);
        GrDeviceClear(device, GR_CLEAR_COLOR, &GREEN);
        GrDeviceEndSubFrame(device);
        EXPECT_TRUE(GrDeviceCopyToTexture(device, copy));
        pixels = ReadTexture(device, copy, 32, 16);
        EXPECT_EQ(pixels[0], GREEN);
        EXPECT_EQ(pixels[32 * 16 - 1], GREEN);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(source));
        HandleClose(HandleOf(copy));
        HandleClose(HandleOf(device));
    });
}

TEST(GlCopy, AnotherSizeOrTheTargetItselfIsRefusedAndSaid) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(32, 16);
        HGrTexture small = GrTextureCreateRenderTarget({16, 16}, true);
        HGrTexture target = GrTextureCreateRenderTarget({32, 16}, true);
        GrDeviceClear(device, GR_CLEAR_COLOR, &RED);
        GrDeviceEndSubFrame(device);
        {
            CLogCapture log;
            EXPECT_FALSE(GrDeviceCopyToTexture(device, small));
            EXPECT_TRUE(log.Contains("Copy of 32x16 into texture"));
        }
        GrDeviceBeginSubFrame(device, target, false, nullptr);
        GrDeviceClear(device, GR_CLEAR_COLOR, &BLUE);
        GrDeviceEndSubFrame(device);
        {
            CLogCapture log;
            EXPECT_FALSE(GrDeviceCopyToTexture(device, target));
            EXPECT_TRUE(log.Contains("cannot be copied into itself"));
        }
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        GrDeviceEndFrame(device);
        HandleClose(HandleOf(small));
        HandleClose(HandleOf(target));
        HandleClose(HandleOf(device));
    });
}

}  // namespace
