/*
 * Hands out shader ids by program content and counts the registrations held on each, without a
 * device. Registering and releasing move the counts, while pixel and stage requests are recorded
 * for the test and answered with plain numbers. An id must still be held when its pixel shader is
 * asked for or when it is released.
 */
#include "FakeGlShaderCache.h"

#include <cstring>
#include <string>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"

FakeGlShaderCacheKnobs g_fakeGlCache;
FakeGlShaderCacheState g_fakeGlCacheState;

namespace {

struct FakeProgram {
    std::string blob;
    bool refused;
};
std::map<uint32_t, FakeProgram> s_programs;

}  // namespace

void FakeGlShaderCacheReset() {
    g_fakeGlCache = {};
    g_fakeGlCacheState = {};
    s_programs.clear();
}

namespace IGles3 {

uint32_t IGlShaderCacheRegister(IGlShaderCache*, const DdiShaderProgram& program) {
    ++g_fakeGlCacheState.registrations;
    const std::string blob(reinterpret_cast<const char*>(program.blob), program.blobBytes);
    for (auto& [id, p] : s_programs) {
        // A program whose count fell to zero is passed over, so registering its blob again gives a
        // new id and asks the refuse knob anew.
        if (p.blob == blob && g_fakeGlCacheState.references[id]) {
            ++g_fakeGlCacheState.references[id];
            return id;
        }
    }
    // Entries stay in the map after their release, so its size is always an unused id: 0, then 1,
    // then 2.
    const uint32_t id = static_cast<uint32_t>(s_programs.size());
    s_programs[id] = {blob, g_fakeGlCache.refuse && g_fakeGlCache.refuse(program)};
    g_fakeGlCacheState.references[id] = 1;
    return id;
}

void IGlShaderCacheRelease(IGlShaderCache*, uint32_t shaderId) {
    ASSERT(g_fakeGlCacheState.references[shaderId] > 0);
    --g_fakeGlCacheState.references[shaderId];
}

GLuint IGlShaderCacheGetPixelShader(IGlShaderCache*, GlShaderBindings* bindings, uint32_t shaderId,
    uint32_t flipMask, uint32_t projectiveMask) {
    ASSERT(g_fakeGlCacheState.references[shaderId] > 0);
    g_fakeGlCacheState.pixelRequests.push_back({shaderId, flipMask, projectiveMask});
    // Static because the bindings still point at the pair after the return.
    static const uint32_t pairs[] = {54, 0x00010002};
    *bindings = {1, pairs};
    return s_programs[shaderId].refused ? FAKE_GL_DEFAULT_FRAGMENT : FAKE_GL_FRAGMENT_BASE + shaderId;
}

GLuint IGlShaderCacheGetDefaultFragment(IGlShaderCache*) { return FAKE_GL_DEFAULT_FRAGMENT; }

GLuint IGlShaderCacheGetStageShader(IGlShaderCache*, uint32_t flipMask, uint32_t projectionMask, uint32_t vertexFlags,
    uint32_t passFlags, uint32_t count, const uint32_t* words) {
    g_fakeGlCacheState.stageRequests.push_back(
        {flipMask, projectionMask, vertexFlags, passFlags, std::vector<uint32_t>(words, words + count)});
    return FAKE_GL_STAGE_FRAGMENT;
}

}  // namespace IGles3
