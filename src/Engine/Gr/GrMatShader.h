// Material shaders: a material's stage program, as the passes of stage records a back end
// executes, with the word of traits the front end derives from them (translucency, the cull
// choice, which sources the stages read). Four kinds, one per way of making a material:
// layered (planned into passes by the stage planner), multipass and program (records given
// by the creator), and binary (from material file data). Shaders are interned: equal
// descriptions share one shader and one back-end id. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrStage.h"

class GrMaterialSource;
class GrMaterialProgram;

// Traits the creator's public flags decide; the others are derived from the stages.
constexpr uint32_t GR_SHADER_TRAITS_KEPT = 0xB381B9FE;
constexpr uint32_t GR_SHADER_TRANSLUCENT = 0x4000000;
constexpr uint32_t GR_SHADER_MIXED_BLEND = 0x400000;
constexpr uint32_t GR_SHADER_PROGRAM = 0x10000000;

enum GrShaderKind : uint32_t {
    GR_SHADER_LAYERED,
    GR_SHADER_MULTIPASS,
    GR_SHADER_WITH_PROGRAM,
    GR_SHADER_BINARY,
    GR_SHADER_KINDS
};

// The shader object (id-object type 7). A kind fills its data, then IGrShaderIntern keeps it
// (registering its id and deriving its traits) or hands back an equal one.
class GrShader : public GrIdObject {
public:
    explicit GrShader(GrShaderKind kind) : m_kind(kind) {}
    ~GrShader() override;  // leaves its table

    // Writes pass `pass` (see DdiShaderGetPass); false when it cannot be built.
    virtual bool BuildPass(uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* isLast) = 0;
    // Binary shaders: the material data's texture mask of a detail level (0-3); else all ones.
    virtual uint32_t GetValue(uint32_t index);
    virtual bool IsBinary() const { return false; }

    virtual uint32_t DataHash() const = 0;
    virtual bool DataEquals(const GrShader& other) const = 0;
    virtual void Finish() = 0;  // derives the traits of a new kept shader

    GrShaderKind m_kind;
    uint32_t m_traits = 0;
    uint32_t m_rtMask = 0;  // bit i: texture slot i is a render target
    uint32_t m_texArrayRange = 0;
    uint32_t m_texTransformRange = 0;
    uint32_t m_hash = 0;
    bool m_interned = false;
};

// The binary kind: everything comes from the material data, read when needed.
class GrShaderBinary : public GrShader {
public:
    GrShaderBinary() : GrShader(GR_SHADER_BINARY) {}
    ~GrShaderBinary() override;

    bool BuildPass(uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* isLast) override;
    uint32_t GetValue(uint32_t index) override;
    bool IsBinary() const override { return true; }
    uint32_t DataHash() const override;
    bool DataEquals(const GrShader& other) const override;
    void Finish() override;

    GrMaterialSource* m_source = nullptr;  // one reference
    std::vector<int32_t> m_transforms;     // the creator's texture transform list
    uint32_t m_textureCount = 0;           // the layers' texture slots must lie below it
};

// --- Making shaders (the result is kept; the caller adds its reference) ------------------------

// `traits` are the converted public flags (IGrMat::ConvertFlags).
GrShader* IGrShaderCreateLayered(uint32_t layerCount, const uint32_t* texOp, const uint32_t* texFlags,
                                 const int32_t* texArray, const int32_t* texTransform, uint32_t traits,
                                 uint32_t rtMask);
// texLayer: each stage's slot in the material's textures, -1 for none.
GrShader* IGrShaderCreateMultipass(uint32_t passCount, const uint32_t* bufferOp, const uint32_t* stageCount,
                                   const uint32_t* stageArg, const int32_t* texLayer, const uint32_t* texColorOp,
                                   const uint32_t* texAlphaOp, const uint32_t* texFlags, const int32_t* texArray,
                                   const int32_t* texTransform, uint32_t traits, uint32_t rtMask);
GrShader* IGrShaderCreateWithProgram(uint32_t passCount, GrMaterialProgram* const* pixelProgram,
                                     GrMaterialProgram* const* secondProgram, const uint32_t* textureCount,
                                     const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                                     const uint32_t* frameBlend, uint32_t traits, uint32_t rtMask);
// Registered at once (binary shaders are mirrored before they are bound).
GrShader* IGrShaderCreateBinary(GrMaterialSource* source, uint32_t traits, uint32_t rtMask, uint32_t textureCount,
                                uint32_t transformCount, const int32_t* transforms);

// --- Records ---------------------------------------------------------------------------------------

// The records but the last of a pass get their argument sources from their flags (the pass's
// first record also combines the texture with a constant or the second source).
void IGrShaderFirstStageRule(GrStageDef* stage, bool first);
// What a back end gets for a pass that cannot be built: one stage of the second source and
// the closing record. Writes two records.
void IGrShaderWriteFallbackPass(GrStageDef* stages);

// --- Query slots (GrDdi.h) --------------------------------------------------------------------------

// 23: the records of a pass. stageCounts[pass] holds on entry the records `stages` can take
// (at least 2) and on return the number written; the back end asks for pass 0, 1, ... until
// *isLast. A pass that cannot be built gives the fallback pass (2 records, *isLast set) and
// false.
uint32_t DdiShaderGetPass(uint32_t shaderId, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* traits,
                          uint32_t* rtMask, uint32_t* isLast);
// 26: the chunk (at its id field) of a binary shader's material data, or null; fatal for
// another kind ("shader->IsBinary()").
const uint8_t* DdiShaderGetBinary(uint32_t shaderId, uint32_t chunkId, uint32_t* traits, uint32_t* rtMask,
                                  uint32_t* transformCount, const int32_t** transforms);
uint32_t DdiShaderIsBinary(uint32_t shaderId);  // 29
