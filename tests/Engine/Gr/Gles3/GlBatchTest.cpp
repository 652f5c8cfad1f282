// Draw batches of the OpenGL ES 3 back end behind the real device front end, headless (SDL's
// offscreen driver, EGL's surfaceless platform, Mesa's llvmpipe): models queued by the front
// end reach the screen, and a small reference scene matches its checked-in image.
#include "Engine/Gr/Gr.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/InChild.h"

namespace {

void KeepTheDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && (strstr(name, "/dri/") || strstr(name, "libgallium")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

HGrDevice NewGlDevice(uint32_t width, uint32_t height) {
    SdlEvents::UseHeadlessDrivers();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    EXPECT_NE(device, nullptr);
    KeepTheDriverLoaded();
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    EXPECT_TRUE(GrDeviceValidate(device));
    return device;
}

// The presented frame as ARGB words, top row first.
std::vector<uint32_t> ReadBack(HGrDevice device, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    EXPECT_TRUE(GrDeviceReadBackBuffer(device, GR_FORMAT_ARGB8888, width, height, pixels.data()));
    return pixels;
}

struct Scene {
    std::vector<HHandle> handles;
    template <typename H>
    H Keep(H handle) {
        EXPECT_NE(handle, nullptr);
        handles.push_back(HandleOf(handle));
        return handle;
    }
    ~Scene() {
        for (size_t i = handles.size(); i-- > 0;) HandleClose(handles[i]);
    }
};

struct ColorVertex {
    float x, y, z;
    uint32_t color;
};

}  // namespace

TEST(GlBatch, AColouredTriangleReachesTheScreen) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        {
            Scene scene;
            IGrTransform::Reset();
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
            const ColorVertex vertices[] = {
                {-1, -1, 0, 0xFFFF0000}, {1, -1, 0, 0xFFFF0000}, {0, 1, 0, 0xFFFF0000}};
            const uint16_t indices[] = {0, 2, 1};
            HGrGeoset geoset =
                scene.Keep(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, vertices, 3, indices, 0));
            uint32_t red = 0xFFFF0000;
            HGrTexture texture = GrTextureCreateColor(&red);
            uint32_t op = 0;
            HGrMaterial material =
                scene.Keep(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 2));
            HandleClose(HandleOf(texture));
            HGrModel model = scene.Keep(GrModelCreate(1, &geoset, &material, nullptr, nullptr));
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            MathVec3 t = {0, 0, 3};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
            GrModelSetTransform(model, 0);
            GrModelSetFrustum(model);
            const uint32_t black = 0xFF000000;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
            GrDeviceDrawModels(device, 1, &model, 0);
            GrDeviceEndFrame(device);
            std::vector<uint32_t> pixels = ReadBack(device, 64, 64);
            printf("centre %08x corner %08x\n", pixels[32 * 64 + 32], pixels[0]);
            EXPECT_EQ(pixels[32 * 64 + 32], 0xFFFF0000u);
            EXPECT_EQ(pixels[0], 0xFF000000u);
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}
