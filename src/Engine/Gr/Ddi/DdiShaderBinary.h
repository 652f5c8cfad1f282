// The chunk side of a binary shader object (a material's own programs, its material file's
// "DX9S" chunk), as both render back ends run it: the chunk fetched from the front end and
// checked, the technique chosen (passed over for the next one the quality and shader
// versions allow while the back end cannot build it), and a technique's passes with their
// programs registered with the back end's shader cache. Applying a pass stays with the back
// end. The back end's calling thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/GrDdi.h"

// One pass of the technique in use.
struct DdiBinaryPass {
    DdiShaderPass pass;
    uint32_t pixelId;
    uint32_t vertexId;                   // DDI_SHADER_NO_PROGRAM: a generated vertex shader
    std::vector<uint32_t> renderStates;  // the pass's render-state block, {0, 0} when it has none
};

// The validated chunk of shader `shaderId` (query slot 26) with its material words and flip
// mask; null without one, logged when the front end's chunk does not validate.
const uint8_t* DdiShaderBinaryFetch(const DdiQueryTable& query, uint32_t shaderId, DdiShaderMaterial* material,
    uint32_t* flipMask);

// What choosing a technique asks of the back end: its shader quality and versions, and
// `build`, which builds technique t into the object's passes (false: nothing kept, the
// technique is passed over) and tells whether any pass was built.
struct DdiBinaryChoice {
    uint32_t quality;
    uint32_t checkVersions;  // 0: any pixel and vertex version will do
    uint32_t pixelVersion, vertexVersion;
    void* user;
    bool (*build)(void* user, uint32_t technique, bool* hasPasses);
};
// The technique the object uses, or DDI_SHADER_NO_TECHNIQUE when none could be built (a
// technique that builds without passes counts as none). *unusable gets one entry a technique,
// set for each the back end refused.
uint32_t DdiShaderBinaryChoose(const uint8_t* chunk, uint32_t shaderId, const DdiBinaryChoice& choice,
    std::vector<uint8_t>* unusable);

// The back end's shader cache: a program registered (its id) and a registration dropped.
struct DdiBinaryPrograms {
    void* cache;
    uint32_t (*add)(void* cache, const DdiShaderProgram& program);
    void (*drop)(void* cache, uint32_t shaderId);
};

// Appends pass `pass` of technique t with its programs registered and its render-state block
// read out. False (logged; nothing appended or registered) when a slot names a program of
// the wrong kind.
bool DdiShaderBinaryAddPass(const DdiBinaryPrograms& programs, const uint8_t* chunk, const DdiShaderPass& pass,
    uint32_t shaderId, uint32_t technique, std::vector<DdiBinaryPass>* passes);
// Drops the passes' registrations and empties the list.
void DdiShaderBinaryReleasePasses(const DdiBinaryPrograms& programs, std::vector<DdiBinaryPass>* passes);
