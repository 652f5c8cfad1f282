/*
 * Takes a binary shader from its chunk to a list of passes ready for use. Fetching validates the
 * chunk, and the other functions read it without checking it again, so it must come first.
 * Choosing then calls the back end's build callback for one technique after another until one
 * succeeds. Adding a pass registers its programs with the cache, and releasing gives those
 * registrations back.
 */
#include "Engine/Gr/Ddi/DdiShaderBinary.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"

const uint8_t* DdiShaderBinaryFetch(const DdiQueryTable& query, uint32_t shaderId, DdiShaderMaterial* material,
    uint32_t* flipMask) {
    uint32_t traits = 0, transformCount = 0;
    const int32_t* transforms = nullptr;
    const uint8_t* chunk =
        query.DdiShaderGetBinary(shaderId, DDI_SHADER_CHUNK_TAG, &traits, flipMask, &transformCount, &transforms);
    // This test must precede the size check, which reads the length word at byte 4. That word
    // leaves out the 8 bytes in front of the data: a stored 100 means 108 bytes to validate.
    if (!chunk)
        return nullptr;
    // The front end hands over only chunks that lie whole inside their material file.
    if (!DdiShaderChunkValidate(chunk, 8 + static_cast<size_t>(ByteLoadLe32(chunk + 4)))) {
        LogMsgA(LOG_ERROR, "Invalid shader data for %u.", shaderId);
        return nullptr;
    }
    *material = {traits, transformCount, reinterpret_cast<const uint32_t*>(transforms)};
    return chunk;
}

uint32_t DdiShaderBinaryChoose(const uint8_t* chunk, uint32_t shaderId, const DdiBinaryChoice& choice,
    std::vector<uint8_t>* unusable) {
    unusable->assign(DdiShaderChunkTechniqueCount(chunk), 0);
    for (;;) {
        uint32_t badName = 0;
        const uint32_t t = DdiShaderChunkChooseTechnique(chunk, choice.quality, choice.checkVersions,
            choice.pixelVersion, choice.vertexVersion, &badName, unusable);
        if (badName)
            LogMsgA(LOG_ERROR, "Invalid shader technique name for %u.", shaderId);
        if (t == DDI_SHADER_NO_TECHNIQUE)
            return DDI_SHADER_NO_TECHNIQUE;
        bool hasPasses = false;
        // A successful build ends the search even without passes; only a failed one flags its
        // technique, which makes the chooser pass over it in the next round.
        if (choice.build(choice.user, t, &hasPasses))
            return hasPasses ? t : DDI_SHADER_NO_TECHNIQUE;
        (*unusable)[t] = 1;
    }
}

bool DdiShaderBinaryAddPass(const DdiBinaryPrograms& programs, const uint8_t* chunk, const DdiShaderPass& pass,
    uint32_t shaderId, uint32_t technique, std::vector<DdiBinaryPass>* passes) {
    const DdiShaderProgram pixel = DdiShaderChunkProgram(chunk, pass.pixelProgram);
    const bool hasVertex = pass.vertexProgram != DDI_SHADER_NO_PROGRAM;
    // A pixel slot naming a vertex program (or the other way round) cannot draw; the cache would
    // take it for a broken id.
    if (!pixel.isPixel || (hasVertex && DdiShaderChunkProgram(chunk, pass.vertexProgram).isPixel)) {
        LogMsgA(LOG_ERROR, "Shader %u technique %u names a program of the wrong kind.", shaderId, technique);
        return false;
    }
    // Both kind checks come before the first registration, so a refusal leaves nothing to drop.
    // The vertex id starts as "no program", the value the release tests for.
    DdiBinaryPass p{pass, programs.add(programs.cache, pixel), DDI_SHADER_NO_PROGRAM, {0, 0}};
    if (hasVertex)
        p.vertexId = programs.add(programs.cache, DdiShaderChunkProgram(chunk, pass.vertexProgram));
    if (pass.renderStates && pass.renderStateWords) {
        p.renderStates.resize(pass.renderStateWords);
        for (uint32_t i = 0; i < pass.renderStateWords; ++i)
            p.renderStates[i] = ByteLoadLe32(pass.renderStates + 4 * i);
    }
    passes->push_back(std::move(p));
    return true;
}

void DdiShaderBinaryReleasePasses(const DdiBinaryPrograms& programs, std::vector<DdiBinaryPass>* passes) {
    // Each pass drops its own registrations, even where passes share a program, to match the one
    // add made per slot.
    for (const DdiBinaryPass& p : *passes) {
        programs.drop(programs.cache, p.pixelId);
        if (p.vertexId != DDI_SHADER_NO_PROGRAM)
            programs.drop(programs.cache, p.vertexId);
    }
    passes->clear();
}
