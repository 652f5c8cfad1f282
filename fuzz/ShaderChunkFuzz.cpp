// Material shader chunks and shader token streams from outside: the bytes are validated as a
// chunk and, when valid, every technique's passes are built and every program translated
// with its own constants; the same bytes are also translated as a bare token stream.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

namespace {

// Decodes one program of the chunk into aligned words, pairs each constant's name with its
// register at the same index, and hands both to the translator. The translator's verdict is
// ignored, since a refused program is as good an outcome as a translated one.
void TranslateProgram(const DdiShaderProgram& program, uint32_t flipMask, uint32_t projectiveMask) {
    std::vector<uint32_t> tokens(program.tokenCount);
    for (uint32_t i = 0; i < program.tokenCount; ++i)
        tokens[i] = ByteLoadLe32(program.tokens + 4 * i);
    std::vector<const char*> names(program.constantCount);
    std::vector<uint32_t> registers(program.constantCount);
    for (uint32_t i = 0; i < program.constantCount; ++i) {
        names[i] = DdiShaderProgramConstantName(program, i);
        registers[i] = DdiShaderProgramConstantRegister(program, i);
    }
    // The params only point into names and registers, so both vectors have to outlive the
    // translate call.
    IGles3::GlTranslateParams params;
    params.bindingCount = program.constantCount;
    params.bindingNames = names.data();
    params.bindingRegisters = registers.data();
    params.vertexFormat = program.isPixel ? 0 : 0x1FF;
    params.flipMask = flipMask;
    params.projectiveMask = projectiveMask;
    std::string text;
    IGles3::IGlShaderTranslateText(tokens.data(), program.tokenCount, params, &text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // The chunk accessors take no size, so everything in this block relies on the validation
    // having passed.
    if (DdiShaderChunkValidate(data, size)) {
        const uint32_t transforms[] = {0, 3};
        // Qualities 0 to 3 pass 0, 1, 0, 1 as the next argument, and only quality 3 builds its
        // passes with 16 instead of 0.
        for (uint32_t quality = 0; quality <= 3; ++quality) {
            uint32_t badName = 0;
            const uint32_t technique = DdiShaderChunkChooseTechnique(data, quality, quality & 1, 0xFFFF0200, 0xFFFE0200,
                &badName);
            if (technique == DDI_SHADER_NO_TECHNIQUE)
                continue;
            for (const DdiShaderPass& pass :
                DdiShaderChunkBuildPasses(data, technique, {0x1000, 2, transforms}, quality == 3 ? 16 : 0)) {
                DdiShaderPassFogColor(pass, 0);
                const uint32_t flip = DdiShaderPassFlipMask(pass, 0x5);
                // The pixel program is translated for every pass, with the masks derived from that
                // pass; the vertex program is optional and gets zero masks.
                TranslateProgram(DdiShaderChunkProgram(data, pass.pixelProgram), flip, DdiShaderPassProjectiveMask(pass));
                if (pass.vertexProgram != DDI_SHADER_NO_PROGRAM)
                    TranslateProgram(DdiShaderChunkProgram(data, pass.vertexProgram), 0, 0);
            }
        }
    }
    // Runs for valid chunks too. Trailing bytes short of a word are dropped: 10 bytes give 2
    // tokens, and fewer than 4 give an empty stream.
    std::vector<uint32_t> tokens(size / 4);
    for (size_t i = 0; i < tokens.size(); ++i)
        tokens[i] = ByteLoadLe32(data + 4 * i);
    std::string text;
    IGles3::IGlShaderTranslateText(tokens.data(), static_cast<uint32_t>(tokens.size()), {}, &text);
    return 0;
}
