#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"

#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

namespace IDx9 {

namespace {

// Not built yet: no technique.
class CBinary final : public DxShader {
public:
    using DxShader::DxShader;
    uint32_t ApplyPass(uint32_t, DxShaderPassInfo*) override { return 0; }
    uint32_t GetPassCount() const override { return 0; }
    void GetVertexShaderKey(uint32_t, uint32_t*, uint32_t*, uint32_t*, const uint32_t**) const override {}
    uint32_t IsValid() const override { return 0; }
};

}  // namespace

DxShader* IDxShaderBinaryCreate(DxContext* context, uint32_t shaderId) { return new CBinary(context, shaderId); }
uint32_t IDxShaderBinaryGetTechnique(const DxShader*) { return DDI_SHADER_NO_TECHNIQUE; }

}  // namespace IDx9
