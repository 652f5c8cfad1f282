#include "Engine/Services/PostProc/PostProc.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "Engine/Services/PostProc/PostProcInternal.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"

// The passes on the OpenGL ES 3 back end, headless, each checked against a CPU evaluation
// of its formula on the pixels it was given (read back, so one pass's rounding does not
// carry into the next check). Each test is a process of its own (EGL and SDL keep state).
//
// Tolerance: 3 steps of 8 bits per channel. The surfaces hold 8 bits, and llvmpipe's
// bilinear weights are fixed-point; the references use exact weights.

namespace {

constexpr uint32_t W = 64, H = 32;
constexpr int TOLERANCE = 3;

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<float> rgb;  // 0..1, rows top first
    const float* At(int x, int y) const {
        x = x < 0 ? 0 : x >= (int)width ? (int)width - 1 : x;  // clamp addressing
        y = y < 0 ? 0 : y >= (int)height ? (int)height - 1 : y;
        return &rgb[((size_t)y * width + (size_t)x) * 3];
    }
    // Bilinear at (u, v) in texels, texel centres at integers.
    void Sample(float u, float v, float* out) const {
        int x0 = (int)std::floor(u), y0 = (int)std::floor(v);
        float fx = u - (float)x0, fy = v - (float)y0;
        for (int c = 0; c < 3; ++c) {
            float top = At(x0, y0)[c] * (1 - fx) + At(x0 + 1, y0)[c] * fx;
            float bottom = At(x0, y0 + 1)[c] * (1 - fx) + At(x0 + 1, y0 + 1)[c] * fx;
            out[c] = top * (1 - fy) + bottom * fy;
        }
    }
};

HGrDevice NewDevice() {
    HGrDevice device = Golden::NewGlDevice(W, H);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 3);
    EXPECT_TRUE(GrDeviceValidate(device));
    return device;
}

// One colour over the whole back buffer (ARGB).
void FillBackBuffer(uint32_t argb) {
    glClearColor((float)((argb >> 16) & 0xFF) / 255, (float)((argb >> 8) & 0xFF) / 255, (float)(argb & 0xFF) / 255,
                 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// A pattern no two neighbours share, straight into the back buffer.
void PaintBackBuffer() {
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            glScissor((GLint)x, (GLint)(H - 1 - y), 1, 1);  // GL counts rows from the bottom
            glClearColor((float)((x * 37 + y * 11) % 256) / 255, (float)((x * 5 + y * 53) % 256) / 255,
                         (float)((x * y * 7 + 90) % 256) / 255, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
    glDisable(GL_SCISSOR_TEST);
}

// A surface's pixels, read through the device with that surface as the target.
Image ReadSurface(HGrDevice device, uint32_t index) {
    PostProcFinish();
    Image image;
    PostProcGetDims(index, &image.width, &image.height);
    GrDeviceEndSubFrame(device);
    GrDeviceBeginSubFrame(device, PostProcGetSurface(index), index == POST_SURFACE_BACK_BUFFER, nullptr);
    GrDeviceEndSubFrame(device);
    std::vector<uint32_t> argb = Golden::ReadBack(device, image.width, image.height);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    for (uint32_t p : argb)
        for (int shift : {16, 8, 0}) image.rgb.push_back((float)((p >> shift) & 0xFF) / 255.0f);
    return image;
}

// Every pixel's channels within TOLERANCE steps of want(x, y, out).
template <typename F>
void ExpectPixels(const Image& got, F want) {
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < got.height; ++y)
        for (uint32_t x = 0; x < got.width; ++x) {
            float ref[3];
            want((int)x, (int)y, ref);
            for (int c = 0; c < 3; ++c) {
                float clamped = ref[c] < 0 ? 0 : ref[c] > 1 ? 1 : ref[c];
                int diff = (int)std::lround(std::fabs(got.At((int)x, (int)y)[c] - clamped) * 255.0f);
                if (diff > TOLERANCE && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << " off by " << diff << " got "
                                  << got.At((int)x, (int)y)[c] * 255 << " want " << clamped * 255;
            }
        }
    EXPECT_EQ(wrong, 0u);
}

float Luma(const float* rgb) { return rgb[0] * 0.2125f + rgb[1] * 0.7154f + rgb[2] * 0.0721f; }

// Surfaces 4 to 7 at the back buffer's size, the scene surface holding the painted pattern.
HGrDevice StartWithScene() {
    HGrDevice device = NewDevice();
    PostProcAllocate(0xF0);
    EXPECT_EQ(PostProcEnsureTargets(), 1u);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    PaintBackBuffer();
    PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
    return device;
}

TEST(PostProcRender, TheBackBufferCopiedIntoTheSceneAndBackIsUnchanged) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        Image painted = ReadSurface(device, POST_SURFACE_BACK_BUFFER);
        Image scene = ReadSurface(device, POST_SURFACE_SCENE);
        ExpectPixels(scene, [&](int x, int y, float* out) { std::copy_n(painted.At(x, y), 3, out); });
        PostProcCopy(POST_SURFACE_SCENE, POST_SURFACE_FULL);
        ExpectPixels(ReadSurface(device, POST_SURFACE_FULL),
                     [&](int x, int y, float* out) { std::copy_n(painted.At(x, y), 3, out); });
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

TEST(PostProcRender, BlursWeighFourBilinearTapsAlongTheirAxis) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        Image scene = ReadSurface(device, POST_SURFACE_SCENE);
        const float offsets[4] = {-2.24766374f, -0.444671959f, 1.33924365f, 3.0f};
        const float weights[4] = {0.147913605f, 0.487427473f, 0.328026086f, 0.036632847f};
        for (bool horizontal : {true, false}) {
            SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
            const float scale = horizontal ? 1.0f : 0.5f;
            if (horizontal)
                PostProcBlurHorizontal(POST_SURFACE_SCENE, POST_SURFACE_FULL, scale);
            else
                PostProcBlurVertical(POST_SURFACE_SCENE, POST_SURFACE_FULL, scale);
            ExpectPixels(ReadSurface(device, POST_SURFACE_FULL), [&](int x, int y, float* out) {
                out[0] = out[1] = out[2] = 0;
                for (int k = 0; k < 4; ++k) {
                    float tap[3];
                    float d = offsets[k] * scale;
                    scene.Sample((float)x + (horizontal ? d : 0), (float)y + (horizontal ? 0 : d), tap);
                    for (int c = 0; c < 3; ++c) out[c] += tap[c] * weights[k];
                }
            });
        }
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

// Passes between surfaces of different sizes are checked on one-colour inputs: the formulas
// are what these checks pin.
TEST(PostProcRender, BloomExtractWeighsTheAverageByItsLuminance) {
    for (uint32_t argb : {0xFFFFFFFFu, 0xFFFF2040u, 0xFF10E0A0u}) {
        SCOPED_TRACE(argb);
        EXPECT_IN_CHILD({
            HGrDevice device = StartWithScene();
            FillBackBuffer(argb);
            PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
            Image scene = ReadSurface(device, POST_SURFACE_SCENE);
            PostProcBloomExtract(POST_SURFACE_SCENE, POST_SURFACE_QUARTER0);
            Image bloom = ReadSurface(device, POST_SURFACE_QUARTER0);
            ASSERT_EQ(bloom.width, W / 4);
            ExpectPixels(bloom, [&](int, int, float* out) {
                const float* c = scene.At(0, 0);
                for (int k = 0; k < 3; ++k) out[k] = c[k] * Luma(c);
            });
            PostProcFreeSurfaces();
            HandleClose(HandleOf(device));
        });
    }
}

// Read at Direct3D 9's pixel centres, a quarter-size pixel's four taps fall between the
// source texels of its own 4 x 4 block: the extract is that block's average times its
// luminance, on a pattern no two neighbours share.
TEST(PostProcRender, BloomExtractAveragesEachPixelsOwnBlock) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        Image scene = ReadSurface(device, POST_SURFACE_SCENE);
        PostProcBloomExtract(POST_SURFACE_SCENE, POST_SURFACE_QUARTER0);
        ExpectPixels(ReadSurface(device, POST_SURFACE_QUARTER0), [&](int x, int y, float* out) {
            float average[3] = {0, 0, 0};
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    for (int c = 0; c < 3; ++c) average[c] += scene.At(4 * x + dx, 4 * y + dy)[c] / 16;
            for (int c = 0; c < 3; ++c) out[c] = average[c] * Luma(average);
        });
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

// The composites, each on the patterned scene and a one-colour bloom made by the extract.
TEST(PostProcRender, CompositesFollowTheirFormulas) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        FillBackBuffer(0xFFC0A060);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_FULL);
        PostProcBloomExtract(POST_SURFACE_FULL, POST_SURFACE_QUARTER0);
        Image scene = ReadSurface(device, POST_SURFACE_SCENE);
        Image bloom = ReadSurface(device, POST_SURFACE_QUARTER0);
        const float amount = 0.75f, ba = amount * 0.98f + 0.008f;
        const float tintColor[3] = {0.9f, 0.5f, 0.2f};
        auto bloomAt = [&](int, int, float* b) {
            std::copy_n(bloom.At(0, 0), 3, b);
            for (int c = 0; c < 3; ++c) b[c] *= ba;
        };
        struct Kind {
            const char* what;
            void (*run)(float amount, const float* tint);
            void (*formula)(const float* s, const float* b, const float* tint, float* out);
        };
        const Kind kinds[] = {
            {"add", [](float a, const float*) { PostProcCompositeAdd(6, 4, 7, a); },
             [](const float* s, const float* b, const float*, float* out) {
                 for (int c = 0; c < 3; ++c) out[c] = s[c] + b[c];
             }},
            {"screen", [](float a, const float*) { PostProcCompositeScreen(6, 4, 7, a); },
             [](const float* s, const float* b, const float*, float* out) {
                 for (int c = 0; c < 3; ++c) out[c] = 1 - (1 - b[c]) * (1 - s[c]);
             }},
            {"saturation", [](float a, const float*) { PostProcCompositeSaturation(6, 4, 7, a, 0.3f); },
             [](const float* s, const float* b, const float*, float* out) {
                 float sat = 0.3f * 0.98f + 0.008f, l = Luma(s);
                 for (int c = 0; c < 3; ++c) out[c] = sat * s[c] + (1 - sat) * l + b[c];
             }},
            {"tint", [](float a, const float* t) { PostProcCompositeTint(6, 4, 7, a, 0.6f, 0.8f, t); },
             [](const float* s, const float* b, const float* t, float* out) {
                 float sat = 0.8f * 0.98f + 0.008f, l = Luma(s);
                 for (int c = 0; c < 3; ++c) {
                     float col = sat * s[c] + (1 - sat) * l;
                     float m = col * t[c], k = 1 - (1 - col) * (1 - t[c]);
                     float mixed = l * l * k + (1 - l * l) * m;
                     out[c] = 0.6f * mixed + 0.4f * col + b[c];
                 }
             }},
        };
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.what);
            k.run(amount, tintColor);
            ExpectPixels(ReadSurface(device, POST_SURFACE_FULL), [&](int x, int y, float* out) {
                float b[3];
                bloomAt(x, y, b);
                k.formula(scene.At(x, y), b, tintColor, out);
            });
        }
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// A whole frame of one clear colour through the manager, read from the back buffer.
struct FrameCase {
    const char* what;
    uint32_t detail;       // metric 9: 0 sends the frame down the plain road
    uint32_t screenBlend;  // the environment's blending switch
    float saturation;      // base saturation: below 0.98 turns the tint stage on
    float bloom;           // environment bloom amount
};

TEST(PostProcRender, AWholeFrameTakesTheRoadAndTheCompositeItsStagesCallFor) {
    const FrameCase cases[] = {
        {"plain road", 0, 0, 0.5f, 0.5f},
        {"bloom added", 3, 0, 1.0f, 0.5f},
        {"bloom screened", 3, 1, 1.0f, 0.5f},
        {"saturation wins over screen blending", 3, 1, 0.5f, 0.5f},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_IN_CHILD({
            HGrDevice device = NewDevice();
            GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_DETAIL, c.detail);
            EXPECT_TRUE(GrDeviceValidate(device));
            PostProcSetQuality(0x1D);
            ASSERT_EQ(PostProcGetFeatureMask(), 0x1Du);
            EXPECT_EQ(PostProcGetSurfaceMask(), 0x70u);
            const uint8_t white[3] = {255, 255, 255};
            PostProcSetEnvironment(c.bloom, c.screenBlend);
            PostProcSetBaseTint(0.0f, white, c.saturation);
            PostProcUpdate(0.016f);
            const uint32_t color = 0xFF4080C0;
            Array<HGrModel> scene;
            PostProcRender(&scene, nullptr, 1, &color);
            GrDeviceEndFrame(device);
            Image got;
            got.width = W;
            got.height = H;
            for (uint32_t p : Golden::ReadBack(device, W, H))
                for (int shift : {16, 8, 0}) got.rgb.push_back((float)((p >> shift) & 0xFF) / 255.0f);
            const float s[3] = {0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f};
            const float l = Luma(s), ba = c.bloom * 0.98f + 0.008f;
            ExpectPixels(got, [&](int, int, float* out) {
                for (int k = 0; k < 3; ++k) {
                    const float b = s[k] * l * ba;  // a one-colour bloom survives the blurs unchanged
                    if (!c.detail)
                        out[k] = s[k];
                    else if (c.saturation < 0.98f) {
                        const float sat = c.saturation * 0.98f + 0.008f;
                        out[k] = sat * s[k] + (1 - sat) * l + b;
                    } else if (c.screenBlend)
                        out[k] = 1 - (1 - b) * (1 - s[k]);
                    else
                        out[k] = s[k] + b;
                }
            });
            PostProcRelease();
            EXPECT_EQ(PostProcGetFlags(), 0u);
            HandleClose(HandleOf(device));
        });
    }
}

}  // namespace

namespace {

Image Uniform(uint32_t width, uint32_t height, uint32_t argb) {
    Image image;
    image.width = width;
    image.height = height;
    for (uint32_t i = 0; i < width * height; ++i)
        for (int shift : {16, 8, 0}) image.rgb.push_back((float)((argb >> shift) & 0xFF) / 255.0f);
    return image;
}

// The passes laid over their target: blending the source's alpha over what is there.
TEST(PostProcRender, MotionBlurAndTransferBlendOverTheTarget) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        const Image source = Uniform(W, H, 0xFF2040C0);  // blue-ish, red 0x20
        FillBackBuffer(0xFF2040C0);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
        FillBackBuffer(0xFFE0E0E0);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_FULL);
        const Image target = ReadSurface(device, POST_SURFACE_FULL);
        PostProcMotionBlur(POST_SURFACE_SCENE, POST_SURFACE_FULL, 0.25f, 1.05f);
        ExpectPixels(ReadSurface(device, POST_SURFACE_FULL), [&](int x, int y, float* out) {
            for (int c = 0; c < 3; ++c) out[c] = source.At(x, y)[c] * 0.25f + target.At(x, y)[c] * 0.75f;
        });
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_FULL);
        PostProcTransfer(POST_SURFACE_SCENE, POST_SURFACE_FULL, 0.5f);
        ExpectPixels(ReadSurface(device, POST_SURFACE_FULL), [&](int x, int y, float* out) {
            for (int c = 0; c < 3; ++c) out[c] = target.At(x, y)[c] * 0.5f * source.At(x, y)[0];
        });
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

// One level down and up the high-quality chain on a one-colour image: the first step weighs
// by Rec. 601 luminance and fills only its part of the target.
TEST(PostProcRender, TheHighQualityChainFillsItsRegionsWithTheWeighedColour) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewDevice();
        PostProcAllocate(0x7C);  // halves, quarters and the scene
        ASSERT_EQ(PostProcEnsureTargets(), 1u);
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        FillBackBuffer(0xFFC08040);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
        const float c[3] = {0xC0 / 255.0f, 0x80 / 255.0f, 0x40 / 255.0f};
        const float l601 = c[0] * 0.299f + c[1] * 0.587f + c[2] * 0.114f;
        const uint32_t full[2] = {W, H};
        PostProcDownsample(POST_SURFACE_SCENE, POST_SURFACE_HALF0, full, 1);
        Image half = ReadSurface(device, POST_SURFACE_HALF0);
        ExpectPixels(half, [&](int, int, float* out) {
            for (int k = 0; k < 3; ++k) out[k] = c[k] * l601;
        });
        // Down to a quarter-size region in the corner of half 1, then up again into half 0.
        const uint32_t second[2] = {W / 2, H / 2};
        PostProcDownsample(POST_SURFACE_HALF0, POST_SURFACE_HALF1, second, 0);
        const uint32_t quarter[2] = {W / 4, H / 4};
        PostProcUpsample(POST_SURFACE_HALF1, POST_SURFACE_HALF0, quarter, 0);
        // Every row, the upper ones too: their taps are held half a texel inside the source
        // region, where no black from beyond it reaches.
        Image up = ReadSurface(device, POST_SURFACE_HALF0);
        ExpectPixels(up, [&](int, int, float* out) {
            for (int k = 0; k < 3; ++k) out[k] = c[k] * l601;
        });
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

// The antialias on a staircase edge: flat areas are left alone and pixels along the steps
// get shades between the two sides. (Its alpha, the centre's luminance, lands in surfaces
// without alpha and is not checked.)
TEST(PostProcRender, AntialiasBlendsOnlyAtEdges) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        FillBackBuffer(0xFF000000);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        for (uint32_t y = 0; y < H; ++y) {  // white right of a step every four rows
            uint32_t from = 20 + (y / 4) * 3;
            glScissor((GLint)from, (GLint)(H - 1 - y), (GLsizei)(W - from), 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
        const Image input = ReadSurface(device, POST_SURFACE_SCENE);
        PostProcAntialias(POST_SURFACE_SCENE, POST_SURFACE_FULL);
        const Image output = ReadSurface(device, POST_SURFACE_FULL);
        uint32_t shaded = 0, changedFlat = 0;
        for (uint32_t y = 0; y < H; ++y)
            for (uint32_t x = 0; x < W; ++x) {
                const float in = input.At((int)x, (int)y)[1], out = output.At((int)x, (int)y)[1];
                bool flat = true;  // every neighbour the same as the pixel
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        flat = flat && input.At((int)x + dx, (int)y + dy)[1] == in;
                if (flat && std::fabs(out - in) > 1.5f / 255) ++changedFlat;
                if (out > 8.0f / 255 && out < 247.0f / 255) ++shaded;
            }
        EXPECT_EQ(changedFlat, 0u);
        EXPECT_GT(shaded, H);  // at least one shaded pixel a row, more at the steps
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// The warped composite: without amplitude it is the tint composite; with one, the picture
// moves inside while the screen's corners stay where they are.
TEST(PostProcRender, TheWarpedCompositeIsTheTintCompositeMovedInside) {
    EXPECT_IN_CHILD({
        HGrDevice device = StartWithScene();
        FillBackBuffer(0xFF406080);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_FULL);
        PostProcBloomExtract(POST_SURFACE_FULL, POST_SURFACE_QUARTER0);
        const float tint[3] = {0.2f, 0.4f, 0.9f};
        PostProcCompositeTint(6, 4, 7, 0.5f, 0.4f, 0.7f, tint);
        const Image plain = ReadSurface(device, POST_SURFACE_FULL);
        PostProcCompositeDistort(6, 4, 7, 0.5f, 0.4f, 0.7f, tint, 0.0f, 1.7575f, 0.3f);
        ExpectPixels(ReadSurface(device, POST_SURFACE_FULL),
                     [&](int x, int y, float* out) { std::copy_n(plain.At(x, y), 3, out); });
        PostProcCompositeDistort(6, 4, 7, 0.5f, 0.4f, 0.7f, tint, 0.05f, 1.7575f, 0.3f);
        const Image warped = ReadSurface(device, POST_SURFACE_FULL);
        uint32_t moved = 0;
        for (uint32_t i = 0; i < plain.rgb.size(); ++i) moved += std::fabs(plain.rgb[i] - warped.rgb[i]) > 8.0f / 255;
        EXPECT_GT(moved, plain.rgb.size() / 4);
        // A corner pixel is read where Direct3D 9 reads it, on the border, by extending the
        // gradient of the grid triangle that holds GL's pixel centre; in a corner cell whose
        // inner vertex moves that lands a few steps off the unmoved border: 8 steps here.
        for (auto [x, y] : {std::pair{0, 0}, {(int)W - 1, 0}, {0, (int)H - 1}, {(int)W - 1, (int)H - 1}})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(warped.At(x, y)[c], plain.At(x, y)[c], 8.0f / 255) << x << ", " << y;
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// The reference picture: bloom (extract, blurs, add composite) then the antialias into the
// back buffer, on a hard-edged scene. goldens/README.md says how it was made.
TEST(PostProcRender, BloomAndAntialiasMatchTheirImage) {
    EXPECT_IN_CHILD({
        constexpr uint32_t GW = 128, GH = 64;
        HGrDevice device = Golden::NewGlDevice(GW, GH);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 3);
        ASSERT_TRUE(GrDeviceValidate(device));
        PostProcAllocate(0xF0);
        ASSERT_EQ(PostProcEnsureTargets(), 1u);
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
        FillBackBuffer(0xFF102030);
        glEnable(GL_SCISSOR_TEST);
        glClearColor(1, 1, 1, 1);
        for (uint32_t y = 8; y < 56; ++y) {  // a white wedge with a step every third row
            glScissor(16, (GLint)(GH - 1 - y), (GLsizei)(4 + (y - 8) / 3 * 4), 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glClearColor(1, 0.2f, 0.1f, 1);
        glScissor(96, 24, 12, 12);  // a bright red square
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
        PostProcBloomExtract(POST_SURFACE_SCENE, POST_SURFACE_QUARTER0);
        for (int i = 0; i < 2; ++i) {
            PostProcBlurHorizontal(POST_SURFACE_QUARTER0, POST_SURFACE_QUARTER1, 1.0f);
            PostProcBlurVertical(POST_SURFACE_QUARTER1, POST_SURFACE_QUARTER0, 1.0f);
        }
        PostProcCompositeAdd(POST_SURFACE_SCENE, POST_SURFACE_QUARTER0, POST_SURFACE_FULL, 0.8f);
        PostProcAntialias(POST_SURFACE_FULL, POST_SURFACE_BACK_BUFFER);
        PostProcFinish();
        GrDeviceEndFrame(device);
        Golden::ExpectMatches(Golden::ReadBack(device, GW, GH), GW, GH,
                              std::string(TV_GOLDEN_DIR) + "/BloomAntialias.png",
                              {3, 1, 48});
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// The surface set follows the back buffer: a new size re-makes every surface at it, a
// steady size and scene count leave them alone, and an empty back buffer is no target.
TEST(PostProcRender, SurfacesFollowTheBackBuffersSize) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewDevice();
        PostProcAllocate(0x7C);
        ASSERT_EQ(PostProcEnsureTargets(), 1u);
        const uint32_t sceneCount = GrDeviceGetResetCount(device);
        HGrTexture scene = PostProcGetSurface(POST_SURFACE_SCENE);
        EXPECT_EQ(PostProcEnsureTargets(), 1u);
        EXPECT_EQ(GrDeviceGetResetCount(device), sceneCount);  // nothing was re-made
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 32);
        ASSERT_TRUE(GrDeviceValidate(device));
        ASSERT_EQ(PostProcEnsureTargets(), 1u);
        EXPECT_EQ(PostProcGetSurface(POST_SURFACE_SCENE), scene);  // the same handle, re-sized
        struct Dims {
            uint32_t index, width, height;
        };
        for (const Dims& d : {Dims{6, 32, H}, Dims{2, 16, H / 2}, Dims{3, 16, H / 2}, Dims{4, 8, H / 4}, Dims{5, 8, H / 4}}) {
            uint32_t w, h;
            PostProcGetDims(d.index, &w, &h);
            EXPECT_EQ(w, d.width) << d.index;
            EXPECT_EQ(h, d.height) << d.index;
        }
        EXPECT_EQ(PostProcGetSurface(POST_SURFACE_FULL), nullptr);  // not asked for
        PostProcFreeSurfaces();
        EXPECT_EQ(PostProcGetSurface(POST_SURFACE_SCENE), nullptr);
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

// The GL texture names in use.
std::vector<GLuint> TextureNames() {
    std::vector<GLuint> names;
    for (GLuint name = 1; name < 4096; ++name)
        if (glIsTexture(name)) names.push_back(name);
    return names;
}

// Allocates the surfaces of the mask, the depth surface and the full one among them, and
// finds the depth surface's GL texture: the one new texture that makes a complete depth
// attachment.
GLuint AllocateWithDepthSurface(uint32_t surfaceMask) {
    const std::vector<GLuint> before = TextureNames();
    PostProcAllocate(surfaceMask);
    EXPECT_EQ(PostProcEnsureTargets(), 1u);
    PostProcAmbientOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_FULL);  // textures are made at first use
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLuint fbo = 0, found = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    for (GLuint name : TextureNames()) {
        if (std::find(before.begin(), before.end(), name) != before.end()) continue;
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, name, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            EXPECT_EQ(found, 0u);
            found = name;
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glGetError();  // a colour texture refused as depth
    }
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    glDeleteFramebuffers(1, &fbo);
    EXPECT_NE(found, 0u);
    return found;
}

// Depth values written straight into the depth surface's texture (this back end draws the
// scene's depth into a depth buffer of its own); every GL state touched is put back.
// depth(x, y) gives each pixel's value, rows top first.
template <typename F>
void WriteDepthSurface(GLuint texture, F depth) {
    GLint framebuffer = 0, box[4];
    GLboolean mask = GL_FALSE, scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat clearDepth = 1.0f;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
    glDepthMask(GL_TRUE);
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) {
            glScissor((GLint)x, (GLint)(H - 1 - y), 1, 1);
            glClearDepthf(depth((int)x, (int)y));
            glClear(GL_DEPTH_BUFFER_BIT);
        }
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
    glDeleteFramebuffers(1, &fbo);
    glScissor(box[0], box[1], box[2], box[3]);
    if (!scissor) glDisable(GL_SCISSOR_TEST);
    glDepthMask(mask);
    glClearDepthf(clearDepth);
}

// Ambient occlusion under the identity projection transform, whose device form is a 90 degree
// perspective (w = z, depth 1 at z = 1): a flat depth is a plane facing the eye and occludes
// nothing; at a step the far side darkens next to the wall and is white again away from it,
// and the near side, which the far one cannot rise over, stays much lighter.
TEST(PostProcRender, AmbientOcclusionDarkensBesideAWall) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewDevice();
        const GLuint depthTexture = AllocateWithDepthSurface(0x1F0);  // quarters, scene, full, depth
        GrTransformIdentity(GR_TRANSFORM_PROJECTION);
        GrDeviceBeginSubFrame(device, nullptr, true, nullptr);

        WriteDepthSurface(depthTexture, [](int, int) { return 0.5f; });
        PostProcAmbientOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_FULL);
        ExpectPixels(ReadSurface(device, POST_SURFACE_FULL), [](int, int, float* out) { out[0] = out[1] = out[2] = 1; });

        // Near on the left half, far on the right.
        WriteDepthSurface(depthTexture, [](int x, int) { return x < (int)W / 2 ? 0.2f : 0.9f; });
        PostProcAmbientOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_FULL);
        const Image ao = ReadSurface(device, POST_SURFACE_FULL);
        float nearWall = 0, farSide = 0, nearSide = 0;
        for (uint32_t y = 4; y < H - 4; ++y) {
            nearWall += ao.At(W / 2 + 1, (int)y)[0] / (H - 8);
            farSide += ao.At(W - 2, (int)y)[0] / (H - 8);
            nearSide += ao.At(W / 2 - 2, (int)y)[0] / (H - 8);
            for (int c = 1; c < 3; ++c) EXPECT_EQ(ao.At(W / 2 + 1, (int)y)[c], ao.At(W / 2 + 1, (int)y)[0]);
        }
        EXPECT_LT(nearWall, 0.8f);
        EXPECT_GT(farSide, 0.97f);
        // The near side darkens a little only where a sample, seen through the perspective,
        // lands behind its direction's tangent and counts as elevation 0.5.
        EXPECT_GT(nearSide, nearWall + 0.15f);
        PostProcFreeSurfaces();
        HandleClose(HandleOf(device));
    });
}

}  // namespace

namespace {

struct SceneVertex {
    float x, y, z;
    uint32_t color;
};

// Handles a test made, closed last first.
struct Handles {
    std::vector<HHandle> all;
    template <typename T>
    T Keep(T handle) {
        EXPECT_NE(handle, nullptr);
        all.push_back(HandleOf(handle));
        return handle;
    }
    ~Handles() {
        for (size_t i = all.size(); i-- > 0;) HandleClose(all[i]);
    }
};

// One white opaque quad (sort order 2: among the groups drawn before the occlusion), both
// windings so that either side faces the eye.
HGrModel WhiteQuad(Handles* keep, const SceneVertex (&corners)[4]) {
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    HGrGeoset geoset = keep->Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, corners, 12, indices, 0));
    const uint32_t white = 0xFFFFFFFF, load = 0;
    HGrTexture texture = keep->Keep(GrTextureCreateColor(&white));
    HGrMaterial material = keep->Keep(GrMaterialCreate(1, &texture, &load, nullptr, nullptr, nullptr, 0, 2));
    HGrModel model = keep->Keep(GrModelCreate(1, &geoset, &material, nullptr, nullptr));
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetFrustum(model);
    return model;
}

// The mean and the least of the first channel over whole rows.
float RowsMean(const Image& image, uint32_t firstRow, uint32_t endRow) {
    float sum = 0;
    for (uint32_t y = firstRow; y < endRow; ++y)
        for (uint32_t x = 0; x < image.width; ++x) sum += image.At((int)x, (int)y)[0];
    return sum / (float)((endRow - firstRow) * image.width);
}
float RowsLeast(const Image& image, uint32_t firstRow, uint32_t endRow) {
    float least = 1;
    for (uint32_t y = firstRow; y < endRow; ++y)
        for (uint32_t x = 0; x < image.width; ++x) least = std::min(least, image.At((int)x, (int)y)[0]);
    return least;
}

// A whole frame with ambient occlusion on both roads: the scene drawn straight into the scene
// surface, or (with multisampling) into the back buffer after a depth pre-pass of its own.
// The scene is a white wall facing the eye with a floor running up to it, under the identity
// projection (a 90 degree perspective, w = z): the crease lies along row 26, and the wall's
// upper rows are too far above it for any sample to reach the floor. The raw occlusion (the
// full surface) is white on that flat part and dark along the crease; the frame is the white
// scene times its blurred occlusion, one picture for both roads (goldens/README.md).
struct RoadCase {
    const char* what;
    uint32_t multisample;
};

TEST(PostProcRender, AmbientOcclusionOfDrawnGeometryDarkensItsCreaseOnBothRoads) {
    for (const RoadCase& road : {RoadCase{"into the scene surface", 0}, RoadCase{"through the back buffer", 1}}) {
        SCOPED_TRACE(road.what);
        EXPECT_IN_CHILD({
            HGrDevice device = NewDevice();
            GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, road.multisample);
            ASSERT_TRUE(GrDeviceValidate(device));
            // The GL device offers every stage; the request picks the occlusion alone.
            PostProcSetQuality(0x7F);
            ASSERT_EQ(PostProcGetFeatureMask(), 0x7Fu);
            PostProcRelease();
            PostProcSetQuality(POST_FEATURE_SSAO);
            ASSERT_EQ(PostProcGetFeatureMask(), POST_FEATURE_SSAO);
            EXPECT_EQ(PostProcGetSurfaceMask(), 0x1FCu);
            {
                Handles keep;
                IGrTransform::Reset();
                GrTransformIdentity(GR_TRANSFORM_PROJECTION);
                const uint32_t c = 0xFFFFFFFF;
                const HGrModel models[] = {
                    WhiteQuad(&keep, {{-2, -0.5f, 0.8f, c}, {2, -0.5f, 0.8f, c}, {2, 2, 0.8f, c}, {-2, 2, 0.8f, c}}),
                    WhiteQuad(&keep,
                              {{-2, -0.5f, 0.3f, c}, {2, -0.5f, 0.3f, c}, {2, -0.5f, 0.8f, c}, {-2, -0.5f, 0.8f, c}}),
                };
                Array<HGrModel> scene;
                scene.AddN(models, 2);
                const uint8_t noTint[3] = {255, 255, 255};
                PostProcSetEnvironment(0.0f, 0);
                PostProcSetBaseTint(0.0f, noTint, 1.0f);
                PostProcUpdate(0.016f);
                ASSERT_EQ(PostProcGetActiveStages(), POST_FEATURE_SSAO);
                const uint32_t black = 0xFF000000;
                PostProcRender(&scene, nullptr, 1, &black);
                GrDeviceEndFrame(device);
                const std::vector<uint32_t> frame = Golden::ReadBack(device, W, H);
                const Image occlusion = ReadSurface(device, POST_SURFACE_FULL);
                constexpr uint32_t CREASE = 26;
                EXPECT_GE(RowsLeast(occlusion, 0, 10), 1.0f - (float)TOLERANCE / 255);
                EXPECT_LT(RowsMean(occlusion, CREASE - 2, CREASE + 2), 0.8f);
                Golden::ExpectMatches(frame, W, H, std::string(TV_GOLDEN_DIR) + "/AmbientOcclusion.png", {3, 1, 48});
                Image picture;
                picture.width = W;
                picture.height = H;
                for (uint32_t p : frame)
                    for (int shift : {16, 8, 0}) picture.rgb.push_back((float)((p >> shift) & 0xFF) / 255.0f);
                EXPECT_GT(RowsMean(picture, 0, 4), 0.97f);
                EXPECT_LT(RowsMean(picture, CREASE - 2, CREASE + 2), RowsMean(picture, 0, 4) - 0.1f);
            }
            PostProcRelease();
            HandleClose(HandleOf(device));
        });
    }
}

}  // namespace
