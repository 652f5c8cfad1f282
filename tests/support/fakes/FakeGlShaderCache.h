// A link-time fake of the OpenGL ES 3 shader cache (Engine/Gr/Gles3/GlShaderCache.h) for the
// GL shader objects: programs are registered by content into ids, fragment shaders are plain
// numbers, and a knob decides which programs the "device" refuses (their fragment shader is
// then the default). No GL calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct DdiShaderProgram;

struct FakeGlShaderCacheKnobs {
    std::function<bool(const DdiShaderProgram&)> refuse;  // unset: nothing is refused
};

struct FakeGlShaderCacheState {
    std::map<uint32_t, uint32_t> references;  // id -> registrations still held
    uint32_t registrations = 0;
    struct PixelRequest {
        uint32_t id, flipMask, projectiveMask;
    };
    std::vector<PixelRequest> pixelRequests;
    struct StageRequest {
        uint32_t flipMask, projectionMask, vertexFlags, passFlags;
        std::vector<uint32_t> words;
    };
    std::vector<StageRequest> stageRequests;
};

extern FakeGlShaderCacheKnobs g_fakeGlCache;
extern FakeGlShaderCacheState g_fakeGlCacheState;

constexpr uint32_t FAKE_GL_DEFAULT_FRAGMENT = 1;
constexpr uint32_t FAKE_GL_FRAGMENT_BASE = 100;  // the fragment shader of id n is 100 + n
constexpr uint32_t FAKE_GL_STAGE_FRAGMENT = 500;  // every stage fragment shader

// Forgets every registration and request, and the knobs.
void FakeGlShaderCacheReset();
