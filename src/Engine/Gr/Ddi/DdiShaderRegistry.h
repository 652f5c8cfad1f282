// The registry of material shader programs both render back ends keep, one per device
// context: programs registered by content (equal programs share one id, reference counted;
// ids given back are reused last in, first out), and vertex shaders handed out by key (a
// generated fixed-function shader, reduced while it is refused, or a registered vertex
// program's). The device shaders are the back end's: it makes them through the procs, the
// registry keeps them and hands each back to the back end's release once. The back end's
// calling thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Ddi/GrDdi.h"

struct DdiShaderRegistry;
struct DdiShaderRegistryProgram;

typedef uintptr_t DdiShaderHandle;  // a back end's device shader; 0 none

// A binding list: `count` pairs {constant kind, register word (first register low 16 bits,
// count high 16)}, sorted by kind for registered programs. Owned by the registry; valid
// until its program or key entry goes.
struct DdiShaderBindings {
    uint32_t count;
    const uint32_t* pairs;
};

constexpr uint32_t DDI_SHADER_GENERATED = 0xFFFFFFFFu;  // vertexShaderId of a generated shader

// What the registry asks of the back end.
struct DdiShaderRegistryProcs {
    void* user;
    // Lets go of a device shader the registry kept (never 0): a pixel shader a back end put in
    // a program, or a vertex shader of a key entry.
    void (*release)(void* user, DdiShaderHandle shader, bool isPixel);
    // The generated vertex shader of `key`, its binding pairs appended to *bindings (empty on
    // entry); 0 when the generator or the device refuses it.
    DdiShaderHandle (*makeGenerated)(void* user, const DdiShaderGenKey& key, std::vector<uint32_t>* bindings);
    // The vertex shader of registered vertex program `shaderId` for a vertex format.
    DdiShaderHandle (*makeFromProgram)(void* user, const DdiShaderProgram& program, uint32_t shaderId,
        uint32_t vertexFormat);
};

// --- Life ------------------------------------------------------------------------------------

// Material constant names are numbered through the query table.
DdiShaderRegistry* DdiShaderRegistryCreate(const DdiQueryTable* query, const DdiShaderRegistryProcs& procs);
// Releases every kept shader and frees every entry and program. Null accepted.
void DdiShaderRegistryDestroy(DdiShaderRegistry* registry);

// --- Material programs -----------------------------------------------------------------------

// Registers a program of a validated chunk (DdiShaderChunkProgram); the registry keeps its own
// copy. An equal program (tokens, register words and constant names) already registered gains
// a reference and keeps its id; otherwise the id given back last is reused, or the next new one.
uint32_t DdiShaderRegistryRegister(DdiShaderRegistry* registry, const DdiShaderProgram& program);
// Drops one registration; the id is free once its last one goes, and a vertex program's key
// entries go with it. A wrong id is fatal.
void DdiShaderRegistryRelease(DdiShaderRegistry* registry, uint32_t shaderId);
// Registered pixel program `shaderId`, for the back end to make and keep its shader in. A
// wrong id or a vertex program's id is fatal.
DdiShaderRegistryProgram* DdiShaderRegistryPixelProgram(DdiShaderRegistry* registry, uint32_t shaderId);
// The pairs {kind, register word} of a registered program's constants into *out, sorted by
// kind. Names that are not well-known kinds are material constants, numbered after the kinds.
void DdiShaderRegistryBuildBindings(const DdiShaderRegistry* registry, const DdiShaderProgram& program,
    std::vector<uint32_t>* out);
// The same for a program that lists its constants by name, register i for the i-th name
// (material programs): consecutive rows of one kind from its row 0 bind as that kind over as
// many registers; a row that does not follow its kind's previous row in the register after
// it cannot be fed by a kind's upload and is left unbound, with a log line. Other names are
// material constants of one register.
void DdiShaderRegistryBuildListBindings(const DdiQueryTable* query, uint32_t constantCount,
    const char* const* names, std::vector<uint32_t>* out);
// The binding list a program or key entry keeps.
DdiShaderBindings DdiShaderRegistryBindingsOf(const std::vector<uint32_t>& pairs);

// --- Vertex shaders --------------------------------------------------------------------------

// The vertex shader for a key, made on first use of the key. With DDI_SHADER_GENERATED the
// back end's makeGenerated writes it for (lighting key, vertex format, texGen entries, bone
// count); while that answers 0 the lighting key is reduced (an omni light, else a directional
// light, else fog off; each logged) and tried again, and after the last reduction the answer
// is 0 with no bindings. Otherwise the registered vertex program's shader from
// makeFromProgram (the key words do not count). texGenCount above DDI_SHADER_GEN_MAX_TEXGEN
// is fatal. The entry stays filed under the key first asked for.
DdiShaderHandle DdiShaderRegistryGetVertexShader(DdiShaderRegistry* registry, DdiShaderBindings* bindings,
    uint32_t vertexShaderId, uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount,
    const uint32_t* texGen, uint32_t boneCount);

// Registered programs alive and key entries kept (tests and the device report).
uint32_t DdiShaderRegistryProgramCount(const DdiShaderRegistry* registry);
uint32_t DdiShaderRegistryEntryCount(const DdiShaderRegistry* registry);

// --- Records ---------------------------------------------------------------------------------

struct DdiShaderRegistryKey;

// A registered program: a private copy of its blob, read through a program record that
// points into the copy. The back end reads `program` and keeps a pixel program's bindings and
// shader here; the rest is the registry's.
struct DdiShaderRegistryProgram {
    DdiShaderProgram program;
    std::vector<uint32_t> bindings;  // pixel programs: built with the shader
    DdiShaderHandle shader;          // pixel programs: 0 until the back end makes it
    uint32_t shaderMade;             // pixel programs: free for the back end's own use
    uint32_t refCount;
    std::vector<uint8_t> blob;
    uint32_t id;
    uint32_t isPixelShader;
    uint32_t hash;
    std::vector<DdiShaderRegistryKey*> derived;  // vertex programs: their key entries
};
