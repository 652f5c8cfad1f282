// The shader tests' front end and device: a device made directly on the recording machine
// (Dx9ResourceTestRig.h), the state cache reset on it, and a scripted front end answering the
// queries shader objects make: the texture-stage planner, binary chunks, the filtering metric,
// material constants. The planner plays by the rules of the real one: offered fewer
// definitions than a pass has, it keeps the first stages and the closing definition.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dx9/Dx9ResourceTestRig.h"
#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"

namespace Dx9ShaderTestRig {

// One pass as the planner describes it: its definitions (the closing one last), its flags,
// whether it is the shader's last, and whether the planner gives up on it.
struct PlannedPass {
    std::vector<GrStageDef> defs;
    uint32_t flags = 0;
    bool last = true;
    bool refuse = false;
};

struct Front {
    std::vector<PlannedPass> passes;
    std::vector<uint32_t> offers;  // the definition counts the planner was offered, in order
    bool binary = false;
    std::vector<uint8_t> chunk;
    uint32_t materialFlags = 0;
    uint32_t filtering = 0;  // metric 12
    std::vector<float> deviceConstants;  // 4 floats each
    std::vector<std::string> matConstNames;
    std::vector<uint32_t> pending;
};

inline Front& TheFront() {
    static Front s_front;
    return s_front;
}

inline uint32_t GetPass(uint32_t, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* traits,
                        uint32_t* rtMask, uint32_t* isLast) {
    Front& f = TheFront();
    const uint32_t offered = stageCounts[pass];
    f.offers.push_back(offered);
    if (pass >= f.passes.size() || f.passes[pass].refuse || offered < 2) return 0;
    const PlannedPass& p = f.passes[pass];
    const uint32_t n = p.defs.size() < offered ? static_cast<uint32_t>(p.defs.size()) : offered;
    for (uint32_t i = 0; i + 1 < n; ++i) stages[i] = p.defs[i];
    stages[n - 1] = p.defs.back();
    stageCounts[pass] = n;
    *traits = p.flags;
    *rtMask = 0;
    *isLast = p.last;
    return 1;
}
inline uint32_t IsBinary(uint32_t) { return TheFront().binary; }
inline const uint8_t* GetBinary(uint32_t, uint32_t, uint32_t* traits, uint32_t* rtMask, uint32_t* transformCount,
                                const int32_t** transforms) {
    *traits = TheFront().materialFlags;
    *rtMask = 0;
    *transformCount = 0;
    *transforms = nullptr;
    return TheFront().chunk.empty() ? nullptr : TheFront().chunk.data();
}
inline uint32_t GetMetric(uint32_t, uint32_t metric, uint32_t* value) {
    if (metric != 12) return 0;
    *value = TheFront().filtering;
    return 1;
}
inline void SetPending(uint32_t, uint32_t type, uint32_t id) {
    EXPECT_EQ(type, 7u);
    TheFront().pending.push_back(id);
}
inline const float* DeviceConstants(uint32_t, uint32_t* count) {
    *count = static_cast<uint32_t>(TheFront().deviceConstants.size() / 4);
    return TheFront().deviceConstants.data();
}
inline uint32_t MatConstRegister(const char* name, uint32_t) {
    auto& names = TheFront().matConstNames;
    for (uint32_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return i;
    names.push_back(name);
    return static_cast<uint32_t>(names.size() - 1);
}

// A stage definition: argument bits, colour and alpha ops, flags, layer, coordinate source.
inline GrStageDef Stage(uint32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t flags = 0, int32_t layer = 0,
                        int32_t texArray = 0, int32_t transform = -1) {
    return GrStageDef{args, colorOp, alphaOp, flags, layer, texArray, transform, -1, -1};
}
// The definition that closes a pass with blend op `blendOp`.
inline GrStageDef Closing(uint32_t blendOp, uint32_t flags = 0) {
    return GrStageDef{0, blendOp, 24, flags, -1, 0, -1, -1, -1};
}

class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheFront() = Front{};
        m_context = new IDx9::DxContext{};
        Dx9ResourceTestRig::RigOpen(&m_rig, m_context);
        IDx9::DxAdapter& a = m_context->adapter;
        a.textureStages = 4;
        a.caps = IDx9::DX_CAP_ANISO_4 | IDx9::DX_CAP_ANISO_8;
        a.psVersion = 0xFFFF0300;
        a.vsVersion = 0xFFFE0300;
        m_context->shaderQuality = 3;
        m_context->paletteSize = 67;
        IDx9::g_query = {};
        IDx9::g_query.DdiShaderGetPass = GetPass;
        IDx9::g_query.DdiShaderIsBinary = IsBinary;
        IDx9::g_query.DdiShaderGetBinary = GetBinary;
        IDx9::g_query.DdiDeviceGetMetric = GetMetric;
        IDx9::g_query.DdiIdSetPending = SetPending;
        IDx9::g_query.DdiDeviceGetShaderConstants = DeviceConstants;
        IDx9::g_query.DdiMatConstRegister = MatConstRegister;
        IDx9::IDxShaderResetStates(m_context);
        D9TestTakeCalls();
    }
    void TearDown() override {
        IDx9::IDxShaderDestroyAll(m_context);
        IDx9::IDxFvfDestroyCache(m_context);
        Dx9ResourceTestRig::RigClose(&m_rig);
        delete m_context;
        IDx9::g_query = {};
    }
    D9TestDeviceState Device() {
        D9TestDeviceState s{};
        EXPECT_TRUE(D9TestDevice(&s));
        return s;
    }

    Dx9ResourceTestRig::Rig m_rig;
    IDx9::DxContext* m_context = nullptr;
};

}  // namespace Dx9ShaderTestRig
