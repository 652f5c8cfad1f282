// Draw batches of the OpenGL ES 3 back end behind the real device front end, headless (SDL's
// offscreen driver, EGL's surfaceless platform, Mesa's llvmpipe): models queued by the front
// end reach the screen, and a small reference scene matches its checked-in image.
#include "Engine/Gr/Gr.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"
#include "Engine/Gr/Gles3/GlLines.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"

// GL calls the tests count: wrapped at link time (CMakeLists.txt), counted, and passed on.
struct GlCalls {
    uint32_t uniforms = 0;         // glUniform4f and glUniform4fv
    uint32_t blockUploads = 0;     // glBufferData of the uniform block
    uint32_t draws = 0;            // glDrawElements
    std::vector<GLenum> drawModes;     // the primitive of each glDrawElements
    std::vector<float> offsets;    // glPolygonOffset units, in order
    std::vector<GLenum> depthFunctions;
    std::vector<uint32_t> colorMasks;  // glColorMask as bits 0-3: red, green, blue, alpha
    std::vector<float> block;          // the fragment uniform block last uploaded
    std::vector<GLsizei> instanced;    // the instance count of each glDrawElementsInstanced
    std::vector<GLuint> divisors;      // the attributes given a divisor of 1
} g_calls;

extern "C" {
void __real_glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void __real_glUniform4fv(GLint location, GLsizei count, const GLfloat* values);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __real_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void __real_glPolygonOffset(GLfloat factor, GLfloat units);
void __real_glDepthFunc(GLenum function);
void __real_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void __wrap_glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    ++g_calls.uniforms;
    __real_glUniform4f(location, x, y, z, w);
}
void __wrap_glUniform4fv(GLint location, GLsizei count, const GLfloat* values) {
    ++g_calls.uniforms;
    __real_glUniform4fv(location, count, values);
}
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (target == GL_UNIFORM_BUFFER) {
        ++g_calls.blockUploads;
        const float* values = static_cast<const float*>(data);
        g_calls.block.assign(values, values + size / sizeof(float));
    }
    __real_glBufferData(target, size, data, usage);
}
void __wrap_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    g_calls.colorMasks.push_back((red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
    __real_glColorMask(red, green, blue, alpha);
}
void __wrap_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    ++g_calls.draws;
    g_calls.drawModes.push_back(mode);
    __real_glDrawElements(mode, count, type, indices);
}
void __real_glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n);
void __wrap_glDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n) {
    g_calls.instanced.push_back(n);
    __real_glDrawElementsInstanced(mode, count, type, indices, n);
}
void __real_glVertexAttribDivisor(GLuint index, GLuint divisor);
void __wrap_glVertexAttribDivisor(GLuint index, GLuint divisor) {
    if (divisor == 1) g_calls.divisors.push_back(index);
    __real_glVertexAttribDivisor(index, divisor);
}
void __wrap_glPolygonOffset(GLfloat factor, GLfloat units) {
    EXPECT_EQ(factor, 1.0f);
    g_calls.offsets.push_back(units);
    __real_glPolygonOffset(factor, units);
}
void __wrap_glDepthFunc(GLenum function) {
    g_calls.depthFunctions.push_back(function);
    __real_glDepthFunc(function);
}
}

namespace {

using Golden::NewGlDevice;
using Golden::ReadBack;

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

namespace {

// The reference scene: 128 x 128, a lit textured cube, a translucent quad over part of it,
// text, and fog that greys the far cube.
constexpr uint32_t SCENE_SIDE = 128;

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// A cube of side 2 around the origin, four vertices a face so each face has its own normal.
void CubeGeometry(std::vector<LitVertex>* vertices, std::vector<uint16_t>* indices) {
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : faces) {
        // Two axes across the face.
        const float a[3] = {n[1] + n[2], n[0], 0};
        const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
        const uint16_t base = static_cast<uint16_t>(vertices->size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            LitVertex v;
            v.x = n[0] + c[0] * a[0] + c[1] * b[0];
            v.y = n[1] + c[0] * a[1] + c[1] * b[1];
            v.z = n[2] + c[0] * a[2] + c[1] * b[2];
            v.nx = n[0];
            v.ny = n[1];
            v.nz = n[2];
            v.u = (c[0] + 1) * 0.5f;
            v.v = (c[1] + 1) * 0.5f;
            vertices->push_back(v);
        }
        // Both windings: which one faces the camera does not matter with culling off.
        const uint16_t quad[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        for (uint16_t q : quad) indices->push_back(static_cast<uint16_t>(base + q));
    }
}

// An 8 x 8 checker of two colours, ARGB.
HGrTexture Checker(uint32_t a, uint32_t b) {
    static uint32_t texels[64];
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) texels[y * 8 + x] = ((x / 2 + y / 2) & 1) ? a : b;
    uint8_t* levels[1] = {reinterpret_cast<uint8_t*>(texels)};
    return GrTextureCreate(levels, GR_FORMAT_ARGB8888, Coord2u{8, 8}, 1, 0);
}

void Place(HGrModel model, const MathVec3& at, float yaw, float pitch) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    const MathVec3 yAxis = {0, 1, 0}, xAxis = {1, 0, 0};
    if (yaw != 0) GrTransformRotate(GR_TRANSFORM_WORLD, yaw, &yAxis);
    if (pitch != 0) GrTransformRotate(GR_TRANSFORM_WORLD, pitch, &xAxis);
    GrModelSetTransform(model, 0);
    GrModelSetFrustum(model);
}

std::vector<uint32_t> RenderScene(HGrDevice device) {
    Scene scene;
    IGrTransform::Reset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);

    // The lit textured cube: its layer modulates the texture by the lit vertex colour.
    std::vector<LitVertex> cube;
    std::vector<uint16_t> cubeIndices;
    CubeGeometry(&cube, &cubeIndices);
    HGrGeoset cubeGeoset = scene.Keep(GrGeosetCreate(static_cast<uint32_t>(cube.size()),
        GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, cube.data(), static_cast<uint32_t>(cubeIndices.size()),
        cubeIndices.data(), 0));
    HGrTexture checker = Checker(0xFFE0C040, 0xFF4060C0);
    const uint32_t load = 0, litFlags = 0x22;  // modulated by the second source: the lit colour
    HGrMaterial cubeMaterial = scene.Keep(GrMaterialCreate(1, &checker, &load, &litFlags, nullptr, nullptr, 0, 2));
    HandleClose(HandleOf(checker));
    HGrModel near = scene.Keep(GrModelCreate(1, &cubeGeoset, &cubeMaterial, nullptr, nullptr));
    Place(near, {-0.6f, 0.3f, 6}, 0.6f, 0.5f);
    HGrModel far = scene.Keep(GrModelCreate(1, &cubeGeoset, &cubeMaterial, nullptr, nullptr));
    Place(far, {4.5f, 4.0f, 20}, -0.4f, 0.3f);

    const uint32_t white = 0xFFFFFFFF;
    HGrLight light = scene.Keep(GrLightCreate(GR_LIGHT_DIRECTIONAL, &white, 1.0f));
    const MathVec3 direction = {0.3f, -0.45f, 0.84f};  // from behind the camera, above and left
    GrLightSetDirection(light, &direction, false);
    GrLightEnable(light);
    GrModelsSetCurrentLightZone(1, &near);
    GrModelsSetCurrentLightZone(1, &far);

    // The translucent quad: half-transparent green over the cube's right side.
    const LitVertex quad[] = {{0, -1.5f, 4, 0, 0, -1, 0, 0}, {2, -1.5f, 4, 0, 0, -1, 1, 0},
        {2, 0.5f, 4, 0, 0, -1, 1, 1}, {0, 0.5f, 4, 0, 0, -1, 0, 1}};
    const uint16_t quadIndices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    HGrGeoset quadGeoset = scene.Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0, quad,
        12, quadIndices, 0));
    const uint32_t green = 0x8020E040;
    HGrTexture glassTexture = GrTextureCreateColor(&green);
    const uint32_t blend = 7;
    HGrMaterial glass = scene.Keep(GrMaterialCreate(1, &glassTexture, &blend, nullptr, nullptr, nullptr, 0, 4));
    HandleClose(HandleOf(glassTexture));
    HGrModel glassModel = scene.Keep(GrModelCreate(1, &quadGeoset, &glass, nullptr, nullptr));
    Place(glassModel, {0, 0, 0}, 0, 0);

    // Text in the default font, in the lower left.
    HGrFont font = scene.Keep(GrFontCreateDefault());
    const float origin[3] = {-2.6f, -1.9f, 5};
    const float clip[4] = {-100, -100, 100, 100};
    HGrModel text = scene.Keep(GrFontBuildModel(font, u"Tv", 2, 0.8f, origin, clip, &white, 0));
    GrModelSetFrustum(text);

    const uint32_t fog = 0xFF8090A0;
    GrDeviceSetFog(device, &fog, 8, 40);
    const uint32_t sky = 0xFF8090A0;
    GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &sky);
    const HGrModel models[] = {far, near, glassModel, text};
    GrDeviceDrawModels(device, 4, models, 0);
    GrDeviceEndFrame(device);
    std::vector<uint32_t> pixels = ReadBack(device, SCENE_SIDE, SCENE_SIDE);
    IGrTransform::Reset();
    return pixels;
}

}  // namespace

// The golden image and how it was made: tests/Engine/Gr/Gles3/goldens/README.md.
TEST(GlBatch, TheReferenceSceneMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SCENE_SIDE, SCENE_SIDE);
        const std::vector<uint32_t> pixels = RenderScene(device);
        HandleClose(HandleOf(device));
        // Rounding in another Mesa or CPU path; edges and texel boundaries rounded the other way.
        Golden::ExpectMatches(pixels, SCENE_SIDE, SCENE_SIDE, std::string(TV_GOLDEN_DIR) + "/GlScene.png", {3, 1, 48});
    });
}

namespace {

// Two triangles of one material, side by side or in one place, drawn for `frames` frames;
// the GL calls of the last frame.
GlCalls DrawTriangles(HGrDevice device, HGrMaterial material, uint32_t frames, Scene* scene, bool apart = true) {
    IGrTransform::Reset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
    const ColorVertex vertices[] = {{-1, -1, 0, 0xFFFFFFFF}, {1, -1, 0, 0xFFFFFFFF}, {0, 1, 0, 0xFFFFFFFF}};
    const uint16_t indices[] = {0, 2, 1, 0, 1, 2};
    HGrGeoset geoset = scene->Keep(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, vertices, 6, indices, 0));
    HGrModel models[2];
    for (uint32_t i = 0; i < 2; ++i) {
        models[i] = scene->Keep(GrModelCreate(1, &geoset, &material, nullptr, nullptr));
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        MathVec3 t = {apart ? (i ? 1.2f : -1.2f) : 0.0f, 0, 4};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
        GrModelSetTransform(models[i], 0);
        GrModelSetFrustum(models[i]);
    }
    const uint32_t black = 0xFF000000;
    for (uint32_t f = 0; f < frames; ++f) {
        g_calls = GlCalls{};
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
        GrDeviceDrawModels(device, 2, models, 0);
        GrDeviceEndFrame(device);
    }
    IGrTransform::Reset();
    return g_calls;
}

}  // namespace

TEST(GlBatch, AStaticSceneSendsNoUnchangedUniformsAndNoBlockUpload) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        {
            Scene scene;
            const uint32_t color = 0xFF40C080;
            HGrTexture texture = GrTextureCreateColor(&color);
            const uint32_t op = 0;
            HGrMaterial material = scene.Keep(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 2));
            HandleClose(HandleOf(texture));
            // Two models in one place: the second draw's matrices equal the first's.
            const GlCalls first = DrawTriangles(device, material, 1, &scene, false);
            EXPECT_EQ(first.draws, 2u);
            EXPECT_EQ(first.uniforms, 1u) << "the new program's matrix, once";
            const GlCalls second = DrawTriangles(device, material, 2, &scene, false);
            EXPECT_EQ(second.draws, 2u);
            EXPECT_EQ(second.uniforms, 0u);
            EXPECT_EQ(second.blockUploads, 0u) << "nothing in the fragment block changed";
            // Apart, each draw sends its own matrix; the block still stays.
            const GlCalls apart = DrawTriangles(device, material, 2, &scene);
            EXPECT_EQ(apart.uniforms, 2u);
            EXPECT_EQ(apart.blockUploads, 0u);
        }
        HandleClose(HandleOf(device));
    });
}

TEST(GlBatch, ALayerInAPassOfItsOwnDrawsWithADepthOffset) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        {
            Scene scene;
            const uint32_t colors[2] = {0xFF204080, 0xFF402010};
            HGrTexture textures[2] = {GrTextureCreateColor(&colors[0]), GrTextureCreateColor(&colors[1])};
            // The second layer adds in a pass of its own.
            const uint32_t ops[2] = {0, 3};
            const uint32_t flags[2] = {0, 0x400000};
            HGrMaterial material = scene.Keep(GrMaterialCreate(2, textures, ops, flags, nullptr, nullptr, 0, 2));
            HandleClose(HandleOf(textures[0]));
            HandleClose(HandleOf(textures[1]));
            const GlCalls calls = DrawTriangles(device, material, 1, &scene);
            EXPECT_EQ(calls.draws, 4u) << "both triangles in each of two passes";
            EXPECT_EQ(calls.offsets, std::vector<float>{-1.0f});
            // A new-pass layer tests less-or-equal in its pass too: one change from the reset's.
            EXPECT_EQ(calls.depthFunctions, std::vector<GLenum>{GL_LEQUAL});
            std::vector<uint32_t> pixels = ReadBack(device, 64, 64);
            // A layer that starts a pass of its own carries the wireframe flag into that pass's
            // render states: the second pass adds its colour along the triangles' edges only,
            // and inside them the first layer's colour stays, within a step of rounding.
            const uint32_t got = pixels[32 * 64 + 20];
            for (uint32_t shift : {0u, 8u, 16u}) {
                const int want = static_cast<int>((0x204080u >> shift) & 0xFF);
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), want, 1) << std::hex << got;
            }
        }
        HandleClose(HandleOf(device));
    });
}

// --- Draw paths: the depth texture, clip planes, bump matrices, alpha-only writes ---------------

namespace {

constexpr uint32_t SIDE = 64;
constexpr uint32_t WHITE = 0xFFFFFFFF;

// A quad of positions and white vertex colour from (x0, y0) to (x1, y1), at depth z0 along
// its x0 edge and z1 along its x1 edge; both windings, so it shows whatever the culling.
HGrGeoset Quad(Scene* scene, float x0, float y0, float x1, float y1, float z0, float z1) {
    const ColorVertex vertices[] = {{x0, y0, z0, WHITE}, {x1, y0, z1, WHITE}, {x1, y1, z1, WHITE}, {x0, y1, z0, WHITE}};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return scene->Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, vertices, 12, indices, 0));
}

// A material of one opaque layer of an ARGB colour, with material flags.
HGrMaterial ColorMaterial(Scene* scene, uint32_t color, uint32_t flags = 0) {
    HGrTexture texture = GrTextureCreateColor(&color);
    const uint32_t op = 0;
    HGrMaterial material = scene->Keep(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, flags, 2));
    HandleClose(HandleOf(texture));
    return material;
}

// A model at the world's origin, seen by a camera at the origin looking along +z through a
// 90-degree projection from 1 to 100.
HGrModel Model(Scene* scene, HGrGeoset geoset, HGrMaterial material) {
    HGrModel model = scene->Keep(GrModelCreate(1, &geoset, &material, nullptr, nullptr));
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetFrustum(model);
    return model;
}

void Camera() {
    IGrTransform::Reset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
}

uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * SIDE + x]; }

}  // namespace

// A pass whose planner flags ask for alpha writes only (material flag 0x10) gives GL the
// colour mask 8: into a target with alpha, the quad leaves the cleared colour and writes
// only its alpha; the same quad without the flag writes both.
TEST(GlBatch, AnAlphaOnlyPassWritesNoColour) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SIDE, SIDE);
        {
            Scene scene;
            Camera();
            HGrTexture target = scene.Keep(GrTextureCreateRenderTarget({SIDE, SIDE}, true));
            HGrGeoset quad = Quad(&scene, -2, -2, 2, 2, 4, 4);
            const uint32_t clear = 0x00102030;
            for (bool alphaOnly : {true, false}) {
                SCOPED_TRACE(alphaOnly ? "alpha only" : "colour and alpha");
                HGrModel model = Model(&scene, quad, ColorMaterial(&scene, 0xFF00FF00, alphaOnly ? 0x10 : 0));
                g_calls = GlCalls{};
                GrDeviceBeginSubFrame(device, target, true, nullptr);
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
                GrDeviceDrawModels(device, 1, &model, 0);
                const std::vector<uint32_t> pixels = ReadBack(device, SIDE, SIDE);
                GrDeviceEndFrame(device);
                // An opaque layer writes alpha 1: from the cleared 0 it becomes 0xFF.
                EXPECT_EQ(At(pixels, 32, 32), alphaOnly ? 0xFF102030u : 0xFF00FF00u) << std::hex << At(pixels, 32, 32);
                EXPECT_EQ(At(pixels, 2, 2), clear);
                if (alphaOnly) {
                    EXPECT_EQ(g_calls.colorMasks, std::vector<uint32_t>{8u});
                }
            }
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}

// The depth a texture target kept is tested in the shader once the window's framebuffer is
// drawn to at the same size with depth testing: a far quad over the whole window stays
// hidden where the target's pass drew nearer (the left half), and shows elsewhere.
TEST(GlBatch, TheWindowTestsDepthAgainstTheTextureTargetsDepth) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SIDE, SIDE);
        {
            Scene scene;
            Camera();
            HGrTexture target = scene.Keep(GrTextureCreateRenderTarget({SIDE, SIDE}, false));
            HGrModel nearLeft = Model(&scene, Quad(&scene, -10, -10, 0, 10, 2, 2), ColorMaterial(&scene, 0xFF00FF00));
            HGrModel farAll = Model(&scene, Quad(&scene, -20, -20, 20, 20, 5, 5), ColorMaterial(&scene, 0xFFFF0000));
            const uint32_t blue = 0xFF0000FF, black = 0xFF000000;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &blue);
            GrDeviceEndSubFrame(device);
            GrDeviceBeginSubFrame(device, target, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
            GrDeviceDrawModels(device, 1, &nearLeft, 0);
            GrDeviceEndSubFrame(device);
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            g_calls = GlCalls{};
            GrDeviceDrawModels(device, 1, &farAll, 0);
            GrDeviceEndFrame(device);
            const std::vector<uint32_t> pixels = ReadBack(device, SIDE, SIDE);
            EXPECT_EQ(At(pixels, 16, 32), blue) << std::hex << At(pixels, 16, 32);
            EXPECT_EQ(At(pixels, 48, 32), 0xFFFF0000u) << std::hex << At(pixels, 48, 32);
            ASSERT_GE(g_calls.block.size(), 52u);
            EXPECT_EQ(g_calls.block[50], 1.0f);  // discardSettings.z: the depth texture is in use
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}

// A clip plane is folded into the projection as its near plane, and the projection then maps
// the device's depth range onto GL's: a quad slanting from z = 2 (left) to z = 6 (right)
// through the plane z = 4 keeps only its right half, and all of it without the plane.
TEST(GlBatch, AClipPlaneCutsAtItsPlaneThroughTheProjection) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SIDE, SIDE);
        {
            Scene scene;
            Camera();
            HGrModel slanted = Model(&scene, Quad(&scene, -3, -1, 3, 1, 2, 6), ColorMaterial(&scene, 0xFFFFFF00));
            const uint32_t black = 0xFF000000;
            const float plane[1][4] = {{0, 0, 1, -4}};  // kept where z >= 4
            for (uint32_t planes : {1u, 0u}) {
                SCOPED_TRACE(planes ? "with the plane" : "without");
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
                GrDeviceSetClipPlanes(device, planes, plane);
                GrDeviceDrawModels(device, 1, &slanted, 0);
                GrDeviceEndFrame(device);
                const std::vector<uint32_t> pixels = ReadBack(device, SIDE, SIDE);
                // x = -1.5 lies at z = 3 (a quarter in), x = 1.5 at z = 5.
                EXPECT_EQ(At(pixels, 16, 32), planes ? black : 0xFFFFFF00u) << std::hex << At(pixels, 16, 32);
                EXPECT_EQ(At(pixels, 42, 32), 0xFFFFFF00u) << std::hex << At(pixels, 42, 32);
                // Off the quad's rows nothing is drawn either way.
                EXPECT_EQ(At(pixels, 42, 4), black);
            }
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}

// A stage that bump-maps with a model's bump matrix hands the matrix to the fragment block
// (bumpEnvMat of its coordinate set); the colour of the next stage still reaches the screen.
TEST(GlBatch, BumpMatricesReachTheFragmentBlock) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SIDE, SIDE);
        {
            Scene scene;
            Camera();
            const uint32_t bumpColor = 0xFF808080, color = 0xFF20C040;
            HGrTexture textures[2] = {GrTextureCreateColor(&bumpColor), GrTextureCreateColor(&color)};
            const uint32_t bufferOp = 0, stageCount = 2;
            const uint32_t stageArg[2] = {3, 3};
            const uint32_t colorOp[2] = {GR_TEXOP_SECONDARY, GR_TEXOP_LOAD}, alphaOp[2] = {GR_TEXOP_KEEP_ALPHA, GR_TEXOP_LOAD};
            const uint32_t texFlags[2] = {GR_TEXFLAG_TRANSFORM, 0};
            const int32_t texArray[2] = {0, 0}, texTransform[2] = {0, -1};
            HGrMaterial material = scene.Keep(GrMaterialCreateMultipass(1, &bufferOp, &stageCount, 2, stageArg, textures,
                colorOp, alphaOp, texFlags, texArray, texTransform, 0, 2));
            HandleClose(HandleOf(textures[0]));
            HandleClose(HandleOf(textures[1]));
            struct TexVertex {
                float x, y, z, u, v;
            };
            const TexVertex vertices[] = {{-2, -2, 4, 0, 0}, {2, -2, 4, 1, 0}, {2, 2, 4, 1, 1}, {-2, 2, 4, 0, 1}};
            const uint16_t indices[] = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
            HGrGeoset quad =
                scene.Keep(GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_TEXCOORD0, vertices, 12, indices, 0));
            HGrModel model = Model(&scene, quad, material);
            // The bump slot's matrix: a rotation by a quarter turn scaled by a half.
            GrTransformIdentity(GR_TRANSFORM_BUMP);
            const MathVec3 zAxis = {0, 0, 1};
            GrTransformRotate(GR_TRANSFORM_BUMP, 1.5707964f, &zAxis);
            GrTransformScale(GR_TRANSFORM_BUMP, 0.5f);
            GrModelSetBumpMatrix(model, 0);
            const float* want = nullptr;
            const uint32_t stage = 0;
            DdiModelGetBumpMatrices(IGrModelFromHandle(model)->m_id, 1, &stage, &want);
            ASSERT_NE(want, nullptr);
            const std::vector<float> matrix(want, want + 4);
            const uint32_t black = 0xFF000000;
            g_calls = GlCalls{};
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
            GrDeviceDrawModels(device, 1, &model, 0);
            GrDeviceEndFrame(device);
            ASSERT_GE(g_calls.block.size(), 52u);
            // bumpEnvMat[0] follows textureFactor, fogColor and the sampler biases.
            EXPECT_EQ(std::vector<float>(g_calls.block.begin() + 16, g_calls.block.begin() + 20), matrix);
            EXPECT_NEAR(std::fabs(matrix[1]), 0.5f, 1e-6f);  // the quarter turn moved the scale off the diagonal
            const std::vector<uint32_t> pixels = ReadBack(device, SIDE, SIDE);
            // The one-colour texture is a DXT block: its colour comes back within 565 rounding.
            for (uint32_t shift : {0u, 8u, 16u}) {
                EXPECT_NEAR(static_cast<int>((At(pixels, 32, 32) >> shift) & 0xFF), static_cast<int>((color >> shift) & 0xFF),
                    4)
                    << std::hex << At(pixels, 32, 32);
            }
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}

// --- Wireframe fill -------------------------------------------------------------------------

TEST(GlLines, EachTriangleGivesItsDistinctEdgesOnce) {
    struct Case {
        const char* name;
        std::vector<uint16_t> triangles, lines;
    } cases[] = {
        {"a line as {a, b, b}", {4, 7, 7}, {4, 7}},
        {"a whole triangle", {0, 1, 2}, {0, 1, 1, 2, 2, 0}},
        {"{a, b, a}", {3, 5, 3}, {3, 5}},
        {"a point", {2, 2, 2}, {}},
        {"two lines, a part triangle ignored", {0, 1, 1, 2, 3, 3, 9, 9}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> lines = {99};
        IGles3::IGlLinesFromTriangles(c.triangles.data(), static_cast<uint32_t>(c.triangles.size()), &lines);
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

// A material whose layer asks for wireframe fill (layer flag 0x400000, as the model code's
// line materials do) draws lists of degenerate triangles {a, b, b} as lines: the pixels on
// the lines take their submodel's colour and the space between them stays clear; a solid
// material over the same geometry draws nothing visible at all.
TEST(GlBatch, WireframeFillDrawsDegenerateTrianglesAsLines) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(SIDE, SIDE);
        {
            Scene scene;
            Camera();
            // A horizontal green line and a vertical red one, 4 units in front of the camera.
            const float across[] = {-3, 0.5f, 4, 3, 0.5f, 4}, down[] = {-1.1f, -3, 4, -1.1f, 3, 4};
            const uint16_t indices[] = {0, 1, 1};
            HGrGeoset lines[2] = {scene.Keep(GrGeosetCreate(2, GR_FVF_POSITION, across, 3, indices, 0)),
                scene.Keep(GrGeosetCreate(2, GR_FVF_POSITION, down, 3, indices, 0))};
            const uint32_t colors[2] = {0xFF00FF00, 0xFFFF0000};
            HGrTexture textures[2] = {GrTextureCreateColor(&colors[0]), GrTextureCreateColor(&colors[1])};
            const uint32_t op = 0;
            for (uint32_t layerFlags : {0x400000u, 0u}) {
                SCOPED_TRACE(layerFlags ? "wireframe" : "solid");
                HGrMaterial materials[2];
                for (uint32_t i = 0; i < 2; ++i)
                    materials[i] =
                        scene.Keep(GrMaterialCreate(1, &textures[i], &op, &layerFlags, nullptr, nullptr, 0x80, 0));
                HGrModel model = scene.Keep(GrModelCreate(2, lines, materials, nullptr, nullptr));
                GrTransformIdentity(GR_TRANSFORM_WORLD);
                GrModelSetTransform(model, 0);
                GrModelSetFrustum(model);
                g_calls = GlCalls{};
                const uint32_t black = 0xFF000000;
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
                GrDeviceDrawModels(device, 1, &model, 0);
                GrDeviceEndFrame(device);
                const std::vector<uint32_t> pixels = ReadBack(device, SIDE, SIDE);
                // At depth 4 a unit is 8 pixels (90 degrees across 64): the green line lies
                // along row 28, from column 8 to 56, the red one along column 23, rows 8 to 56.
                uint32_t green = 0, red = 0;
                for (uint32_t x = 0; x < SIDE; ++x)
                    for (uint32_t y = 27; y <= 29; ++y) green += At(pixels, x, y) == 0xFF00FF00u;
                for (uint32_t y = 0; y < SIDE; ++y)
                    for (uint32_t x = 22; x <= 24; ++x) red += At(pixels, x, y) == 0xFFFF0000u;
                EXPECT_EQ(At(pixels, 48, 48), black) << "nothing between the lines";
                if (layerFlags) {
                    EXPECT_GE(green, 46u);
                    EXPECT_GE(red, 46u);
                    EXPECT_EQ(g_calls.drawModes, (std::vector<GLenum>{GL_LINES, GL_LINES}));
                } else {
                    EXPECT_EQ(green + red, 0u) << "degenerate triangles fill no pixel";
                    EXPECT_EQ(g_calls.drawModes, (std::vector<GLenum>{GL_TRIANGLES, GL_TRIANGLES}));
                }
            }
            for (HGrTexture t : textures) HandleClose(HandleOf(t));
            IGrTransform::Reset();
        }
        HandleClose(HandleOf(device));
    });
}

namespace {

struct TexVertex {
    float x, y, z;
    float u, v;
};

// Five instances of two geosets (a quad and a triangle) over a texture of four coloured
// quadrants, each turned, scaled and placed by its rows and showing a part of the texture
// by its u and v rows; drawn either as an instanced model or merged on the processor.
std::vector<uint32_t> DrawInstances(HGrDevice device, bool instanced) {
    Scene scene;
    IGrTransform::Reset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
    const TexVertex quad[] = {{-0.5f, -0.5f, 0, 0, 1}, {0.5f, -0.5f, 0, 1, 1}, {0.5f, 0.5f, 0, 1, 0},
                              {-0.5f, 0.5f, 0, 0, 0}};
    const uint16_t quadIndices[] = {0, 2, 1, 0, 3, 2};
    const TexVertex triangle[] = {{-0.5f, -0.5f, 0, 0, 1}, {0.5f, -0.5f, 0, 1, 1}, {0, 0.5f, 0, 0.5f, 0}};
    const uint16_t triangleIndices[] = {0, 2, 1};
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_TEXCOORD0;
    HGrGeoset shapes[2] = {scene.Keep(GrGeosetCreate(4, fvf, quad, 6, quadIndices, 0)),
                           scene.Keep(GrGeosetCreate(3, fvf, triangle, 3, triangleIndices, 0))};
    const uint32_t quadrants[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    uint32_t texels[16];
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) texels[4 * y + x] = quadrants[2 * (y / 2) + x / 2];
    uint8_t* level = reinterpret_cast<uint8_t*>(texels);
    HGrTexture texture = GrTextureCreate(&level, GR_FORMAT_ARGB8888, {4, 4}, 1, GR_TEXTURE_FORCE_MIP_LEVELS);
    uint32_t op = 0;
    HGrMaterial material = scene.Keep(GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 2));
    HandleClose(HandleOf(texture));
    const HGrGeoset geosets[5] = {shapes[0], shapes[1], shapes[0], shapes[1], shapes[0]};
    float side[5][4], forward[5][4], up[5][4], u[5][3], v[5][3];
    for (uint32_t i = 0; i < 5; ++i) {
        const float angle = 0.4f * (float)i, scale = 1.2f + 0.3f * (float)i;
        const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        const float x = -2.6f + 1.3f * (float)i, y = i % 2 ? 1.2f : -1.2f;
        const float sideRow[4] = {c, -s, 0, x}, forwardRow[4] = {s, c, 0, y}, upRow[4] = {0, 0, 1, 4};
        const float uRow[3] = {0.5f, 0, 0.5f * (float)(i % 2)}, vRow[3] = {0, 0.5f, 0.5f * (float)(i / 2 % 2)};
        memcpy(side[i], sideRow, sizeof(sideRow));
        memcpy(forward[i], forwardRow, sizeof(forwardRow));
        memcpy(up[i], upRow, sizeof(upRow));
        memcpy(u[i], uRow, sizeof(uRow));
        memcpy(v[i], vRow, sizeof(vRow));
    }
    HGrModel model = scene.Keep(instanced ? GrModelCreateInstanced(5, geosets, material, side, forward, up, u, v, 0)
                                          : GrModelCreateMerged(5, geosets, material, side, forward, up, u, v, 0));
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrModelSetFrustum(model);
    const uint32_t black = 0xFF000000;
    g_calls = GlCalls{};
    GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(device, 1, &model, 0);
    GrDeviceEndFrame(device);
    IGrTransform::Reset();
    return ReadBack(device, 64, 64);
}

}  // namespace

TEST(GlBatch, InstancedGeosetsDrawOncePerGeosetAsTheMergedGeometryDid) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        const std::vector<uint32_t> merged = DrawInstances(device, false);
        EXPECT_TRUE(g_calls.instanced.empty());
        const std::vector<uint32_t> instanced = DrawInstances(device, true);
        // One draw a geoset, its instances counted; the five row attributes step per instance
        // after the position and the texture set (locations 2 to 6).
        EXPECT_EQ(g_calls.instanced, (std::vector<GLsizei>{3, 2}));
        EXPECT_EQ(g_calls.draws, 0u);
        EXPECT_EQ(g_calls.divisors, (std::vector<GLuint>{2, 3, 4, 5, 6, 2, 3, 4, 5, 6}));
        HandleClose(HandleOf(device));
        uint32_t lit = 0, far = 0;
        for (size_t i = 0; i < merged.size(); ++i) {
            if (merged[i] != 0xFF000000u) ++lit;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                const int32_t a = (int32_t)(merged[i] >> shift & 0xFF), b = (int32_t)(instanced[i] >> shift & 0xFF);
                if (std::abs(a - b) > 3) {
                    ++far;
                    break;
                }
            }
        }
        // Every colour of the texture shows; edges may round the other way.
        EXPECT_GT(lit, 800u);
        EXPECT_LE(far, 20u) << "of " << lit;
    });
}

// One material on a geoset of positions and colours and on one that has normals too, side by
// side: the same shader in two vertex formats, drawn one after the other in one batch. Each
// needs its own vertex shader, which finds the colour where its format puts it; a draw given
// the other's would read its normal as the colour.
TEST(GlBatch, OneShaderInTwoVertexFormatsBindsAProgramForEach) {
    EXPECT_IN_CHILD({
        HGrDevice device = NewGlDevice(64, 64);
        {
            Scene scene;
            IGrTransform::Reset();
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
            const uint32_t white = 0xFFFFFFFF;
            HGrTexture texture = GrTextureCreateColor(&white);
            const uint32_t load = 0, colorFlags = 0x22;  // the texture modulated by the vertex colour
            HGrMaterial material =
                scene.Keep(GrMaterialCreate(1, &texture, &load, &colorFlags, nullptr, nullptr, 0, 2));
            HandleClose(HandleOf(texture));
            struct NormalColorVertex {
                float x, y, z, nx, ny, nz;
                uint32_t color;
            };
            const ColorVertex red[] = {{-1, -1, 0, 0xFFFF0000}, {1, -1, 0, 0xFFFF0000}, {0, 1, 0, 0xFFFF0000}};
            const NormalColorVertex green[] = {{-1, -1, 0, 0, 0, -1, 0xFF00FF00}, {1, -1, 0, 0, 0, -1, 0xFF00FF00},
                {0, 1, 0, 0, 0, -1, 0xFF00FF00}};
            const uint16_t indices[] = {0, 2, 1, 0, 1, 2};
            HGrGeoset geosets[2] = {
                scene.Keep(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_DIFFUSE, red, 6, indices, 0)),
                scene.Keep(GrGeosetCreate(3, GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE, green, 6, indices, 0))};
            HGrModel models[2];
            for (uint32_t i = 0; i < 2; ++i) {
                models[i] = scene.Keep(GrModelCreate(1, &geosets[i], &material, nullptr, nullptr));
                Place(models[i], {i ? 1.2f : -1.2f, 0, 4}, 0, 0);
            }
            const uint32_t black = 0xFF000000;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
            GrDeviceDrawModels(device, 2, models, 0);
            GrDeviceEndFrame(device);
            const std::vector<uint32_t> pixels = ReadBack(device, 64, 64);
            IGrTransform::Reset();
            // The middle of each triangle.
            EXPECT_EQ(pixels[32 * 64 + 22] & 0xFFFFFF, 0xFF0000u);
            EXPECT_EQ(pixels[32 * 64 + 42] & 0xFFFFFF, 0x00FF00u);
        }
        HandleClose(HandleOf(device));
    });
}
