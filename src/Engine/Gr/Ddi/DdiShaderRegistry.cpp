/*
 * Keeps shader programs and vertex shaders so that equal ones exist once. Programs are matched by
 * content and handed out as reference-counted ids, while vertex shaders are cached under a key
 * made of the program id or, for generated ones, of the lighting, format and texture-coordinate
 * state. A miss in that cache calls the back end through the registry's procs and stores the
 * handle with its constant bindings. Entries made from a program are listed in it and go when its
 * last reference is released. All state sits in one DdiShaderRegistry, which takes no lock.
 */
#include "Engine/Gr/Ddi/DdiShaderRegistry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/HashData.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

// Lookup key and cached result in one record. texGen is compared as a whole array, so unused slots
// must stay zero.
struct DdiShaderRegistryKey {
    uint32_t lightingKey;
    uint32_t vertexFormat;
    uint32_t vertexShaderId;
    uint32_t texGenCount;
    uint32_t texGen[DDI_SHADER_GEN_MAX_TEXGEN + 1];
    uint32_t hash;
    // Kind and register word alternating. Callers receive a pointer into this vector, which holds
    // until the entry is erased.
    std::vector<uint32_t> bindings;
    DdiShaderHandle shader;  // 0 when the back end refused every form of it
};

namespace {

constexpr uint32_t SEVERITY_WARNING = 2;
constexpr uint32_t MAX_TEXGEN = DDI_SHADER_GEN_MAX_TEXGEN;

using ProgramTable = std::unordered_multimap<uint32_t, std::unique_ptr<DdiShaderRegistryProgram>>;

// Continues from h, so several ranges hash as one run of bytes. A count of 0 returns h unchanged
// and never touches the pointer.
uint32_t HashBytes(uint32_t h, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        h = h + (HASH_DATA_TABLE[h >> 24] ^ HASH_DATA_TABLE[bytes[i]] ^ (h >> 6));
    return h;
}

// Tokens, register words, then each constant name without its NUL.
uint32_t ContentHash(const DdiShaderProgram& p) {
    // Names are hashed without a separator, so "ab", "c" and "a", "bc" hash alike. That is
    // harmless because SameContent decides.
    uint32_t h = HashData(nullptr, 0);
    h = HashBytes(h, p.tokens, size_t{p.tokenCount} * 4);
    h = HashBytes(h, p.registers, size_t{p.constantCount} * 4);
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        const char* name = DdiShaderProgramConstantName(p, i);
        h = HashBytes(h, reinterpret_cast<const uint8_t*>(name), strlen(name));
    }
    return h;
}

// Settles hash collisions by comparing everything that was hashed. The pixel flag is not compared,
// since each kind of program has its own table.
bool SameContent(const DdiShaderProgram& a, const DdiShaderProgram& b) {
    if (a.tokenCount != b.tokenCount || a.constantCount != b.constantCount)
        return false;
    if (memcmp(a.tokens, b.tokens, size_t{a.tokenCount} * 4) != 0)
        return false;
    // The register pointer may be null when there are no constants, and memcmp must not be given
    // null even for zero bytes.
    if (a.constantCount && memcmp(a.registers, b.registers, size_t{a.constantCount} * 4) != 0)
        return false;
    for (uint32_t i = 0; i < a.constantCount; ++i)
        if (strcmp(DdiShaderProgramConstantName(a, i), DdiShaderProgramConstantName(b, i)) != 0)
            return false;
    return true;
}

// One step simpler: an omni light fewer, else a directional light fewer, else no fog. False
// when nothing is left to drop.
bool ReduceLightingKey(uint32_t* key) {
    // For 2 omni lights and 1 directional light, successive calls leave 1 omni, no omni, then no
    // directional light, and only then touch the fog. The directional count sits in the lowest
    // bits, so it is written back without a shift.
    const uint32_t omni = (*key & DDI_SHADER_GEN_OMNI_MASK) >> DDI_SHADER_GEN_OMNI_SHIFT;
    const uint32_t dir = *key & DDI_SHADER_GEN_DIR_MASK;
    if (omni) {
        *key = (*key & ~DDI_SHADER_GEN_OMNI_MASK) | ((omni - 1) << DDI_SHADER_GEN_OMNI_SHIFT);
        return true;
    }
    if (dir) {
        *key = (*key & ~DDI_SHADER_GEN_DIR_MASK) | (dir - 1);
        return true;
    }
    if (((*key & DDI_SHADER_GEN_HAZE_MASK) >> DDI_SHADER_GEN_HAZE_SHIFT) == DDI_SHADER_GEN_HAZE_NONE)
        return false;
    *key = (*key & ~0x7Fu) | 0x80u;
    return true;
}

}  // namespace

// The two program tables own the programs and keys owns the cached shaders; programs holds plain
// pointers into the tables. The maps go by hash alone and allow duplicates, so a lookup always
// walks the range and compares.
struct DdiShaderRegistry {
    const DdiQueryTable* query;
    DdiShaderRegistryProcs procs;
    std::unordered_multimap<uint32_t, std::unique_ptr<DdiShaderRegistryKey>> keys;
    std::vector<DdiShaderRegistryProgram*> programs;  // by id; null when free
    std::vector<uint32_t> freeIds;                    // reused last in, first out
    ProgramTable pixelTable, vertexTable;
};

namespace {

// Handle 0 means there is no shader. Clearing the handle makes a second call do nothing.
void ReleaseShader(DdiShaderRegistry* registry, DdiShaderHandle* shader, bool isPixel) {
    if (*shader)
        registry->procs.release(registry->procs.user, *shader, isPixel);
    *shader = 0;
}

// Finds the entry by address within its hash range, so the hash must not change while the entry is
// stored. The entry is deleted here, and pointers to it or its bindings die with it.
void EraseKeyEntry(DdiShaderRegistry* registry, DdiShaderRegistryKey* entry) {
    auto range = registry->keys.equal_range(entry->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == entry) {
            ReleaseShader(registry, &entry->shader, false);
            registry->keys.erase(it);
            return;
        }
}

// Frees the record, so data must not be used afterwards. The handle in the record is released as a
// pixel shader; translations of a vertex program live in key entries and are released there.
void DestroyProgram(DdiShaderRegistry* registry, DdiShaderRegistryProgram* data) {
    ReleaseShader(registry, &data->shader, true);
    ProgramTable& table = data->isPixelShader ? registry->pixelTable : registry->vertexTable;
    auto range = table.equal_range(data->hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second.get() == data) {
            table.erase(it);
            return;
        }
}

// The registered program of an id the caller holds: anything else is a fault of the caller.
DdiShaderRegistryProgram* ProgramOf(DdiShaderRegistry* registry, uint32_t id) {
    ASSERT_TEXT(id < registry->programs.size(), "index < m_count");
    DdiShaderRegistryProgram* data = registry->programs[id];
    ASSERT_TEXT(data, "ptr");
    return data;
}

}  // namespace

// The procs are copied, but query is kept by pointer and must outlive the registry.
DdiShaderRegistry* DdiShaderRegistryCreate(const DdiQueryTable* query, const DdiShaderRegistryProcs& procs) {
    auto* registry = new DdiShaderRegistry;
    registry->query = query;
    registry->procs = procs;
    return registry;
}

void DdiShaderRegistryDestroy(DdiShaderRegistry* registry) {
    if (!registry)
        return;
    // Handles belong to the back end and the containers do not release them, so this has to happen
    // before the delete. Programs go whatever their reference count is.
    for (auto& [hash, entry] : registry->keys)
        ReleaseShader(registry, &entry->shader, false);
    registry->keys.clear();
    for (auto& [hash, data] : registry->pixelTable)
        ReleaseShader(registry, &data->shader, true);
    delete registry;
}

// Equal content returns the existing id with one more reference, so each call needs its own
// release.
uint32_t DdiShaderRegistryRegister(DdiShaderRegistry* registry, const DdiShaderProgram& program) {
    ASSERT_TEXT(program.tokenCount, "shader && shader->tokenCount");
    ProgramTable& table = program.isPixel ? registry->pixelTable : registry->vertexTable;
    const uint32_t hash = ContentHash(program);
    auto range = table.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (SameContent(it->second->program, program)) {
            ++it->second->refCount;
            return it->second->id;
        }

    auto data = std::make_unique<DdiShaderRegistryProgram>();
    // The registry keeps its own copy, so the caller may drop the chunk after the call. The copy
    // must not be resized later, because the record's pointers lead into it.
    data->blob.assign(program.blob, program.blob + program.blobBytes);
    // The record's fields point into the chunk: move them onto the copy.
    const auto rebase = [&](const uint8_t* p) { return p ? data->blob.data() + (p - program.blob) : nullptr; };
    // Copies counts and pointers first, then replaces the pointers: tokens at offset 16 of the
    // caller's chunk end up at offset 16 of the copy. A null pointer stays null.
    data->program = program;
    data->program.blob = data->blob.data();
    data->program.tokens = rebase(program.tokens);
    data->program.registers = rebase(program.registers);
    data->program.nameOffsets = rebase(program.nameOffsets);
    data->isPixelShader = program.isPixel;
    data->hash = hash;
    data->shader = 0;
    data->shaderMade = 0;
    uint32_t id;
    // Freed ids are used up before the list grows, and a new id is the current size, so the resize
    // below adds one slot.
    if (!registry->freeIds.empty()) {
        id = registry->freeIds.back();
        registry->freeIds.pop_back();
    } else {
        id = static_cast<uint32_t>(registry->programs.size());
    }
    if (registry->programs.size() < size_t{id} + 1)
        registry->programs.resize(size_t{id} + 1, nullptr);
    data->id = id;
    data->refCount = 1;
    // The plain pointer has to be taken before the move on the next line empties data. The record
    // itself does not move.
    registry->programs[id] = data.get();
    table.emplace(hash, std::move(data));
    return id;
}

void DdiShaderRegistryRelease(DdiShaderRegistry* registry, uint32_t shaderId) {
    DdiShaderRegistryProgram* data = ProgramOf(registry, shaderId);
    ASSERT_TEXT(data->refCount, "prevCount");
    if (--data->refCount)
        return;
    // The id can be given out again after this. The derived entries must therefore go too, or a
    // key with the old id would answer for a different program.
    registry->programs[shaderId] = nullptr;
    registry->freeIds.push_back(shaderId);
    for (DdiShaderRegistryKey* entry : data->derived)
        EraseKeyEntry(registry, entry);
    // Must come last: it deletes the record whose derived list was just walked.
    DestroyProgram(registry, data);
}

// The returned pointer stays owned by the registry and is valid while the caller holds its
// reference.
DdiShaderRegistryProgram* DdiShaderRegistryPixelProgram(DdiShaderRegistry* registry, uint32_t shaderId) {
    ASSERT_TEXT(shaderId < registry->programs.size(), "pixelShaderId < m_shaderData.Count()");
    DdiShaderRegistryProgram* data = registry->programs[shaderId];
    ASSERT_TEXT(data && data->id == shaderId, "ptr->id == pixelShaderId");
    ASSERT_TEXT(data->isPixelShader, "ptr->isPixelShader");
    return data;
}

void DdiShaderRegistryBuildBindings(const DdiShaderRegistry* registry, const DdiShaderProgram& p,
    std::vector<uint32_t>* out) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t i = 0; i < p.constantCount; ++i) {
        const char* name = DdiShaderProgramConstantName(p, i);
        // The register word has the first register in its low 16 bits and the number of registers
        // in the high 16.
        const uint32_t reg = DdiShaderProgramConstantRegister(p, i);
        uint32_t kind = DdiShaderConstKindFromName(name);
        // Material constants are numbered after the well-known kinds: index 3 becomes kind 54 + 3
        // = 57. The sort below therefore puts them last.
        if (kind == DDI_CONST_KIND_COUNT)
            kind += registry->query->DdiMatConstRegister(name, reg >> 16);
        pairs.emplace_back(kind, reg);
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out->clear();
    for (const auto& [kind, reg] : pairs) {
        out->push_back(kind);
        out->push_back(reg);
    }
}

// Joins rows listed one register each into one binding. grWorldViewProj in c4 and its rows 1 to 3
// in c5 to c7 become a single pair: kind 5, first register 4, count 4.
void DdiShaderRegistryBuildListBindings(const DdiQueryTable* query, uint32_t constantCount,
    const char* const* names, std::vector<uint32_t>* out) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t reg = 0; reg < constantCount; ++reg) {
        uint32_t row = 0;
        const uint32_t kind = DdiShaderConstKindOfRegister(names[reg], &row);
        if (kind == DDI_CONST_KIND_COUNT) {
            pairs.emplace_back(kind + query->DdiMatConstRegister(names[reg], 1), reg | 1u << 16);
            continue;
        }
        if (row == 0) {
            pairs.emplace_back(kind, reg | 1u << 16);
            continue;
        }
        std::pair<uint32_t, uint32_t>* last = pairs.empty() ? nullptr : &pairs.back();
        // A row joins only when the pair before it has the same kind, already holds exactly row
        // registers, and ends right before this one. Row 2 straight after row 0 fails, since the
        // count is then 1.
        if (last && last->first == kind && last->second >> 16 == row && (last->second & 0xFFFF) + row == reg) {
            last->second += 1u << 16;
            continue;
        }
        LogMsgA(LOG_ERROR, "Program constant %s in c%u does not follow its kind's row before it; left unbound.",
            names[reg], reg);
    }
    // A kind can be listed more than once, and the stable sort keeps such pairs in register order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    out->clear();
    for (const auto& [kind, reg] : pairs) {
        out->push_back(kind);
        out->push_back(reg);
    }
}

// Points into the vector without copying, so the result holds only while the vector is unchanged.
// The count is in pairs, half the number of words.
DdiShaderBindings DdiShaderRegistryBindingsOf(const std::vector<uint32_t>& pairs) {
    return DdiShaderBindings{static_cast<uint32_t>(pairs.size() / 2), pairs.data()};
}

// Returns the cached entry or makes one. A refusal is cached as well: its handle 0 is returned
// next time without asking the back end again. boneCount is read only when a generated entry is
// first made.
DdiShaderHandle DdiShaderRegistryGetVertexShader(DdiShaderRegistry* registry, DdiShaderBindings* bindings,
    uint32_t vertexShaderId, uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount,
    const uint32_t* texGen, uint32_t boneCount) {
    ASSERT_TEXT(texGenCount <= MAX_TEXGEN, "texGenCount < arrsize(key.texGen)");
    DdiShaderRegistryKey key{};
    key.vertexShaderId = vertexShaderId;
    if (vertexShaderId == DDI_SHADER_GENERATED) {
        key.lightingKey = lightingKey;
        key.vertexFormat = vertexFormat;
        key.texGenCount = texGenCount;
        for (uint32_t i = 0; i < texGenCount; ++i)
            key.texGen[i] = texGen[i];
    } else {
        // A program's translation serves every format, but an instanced draw's places its
        // inputs from the instance's rows first: one translation per instance key.
        key.vertexFormat = vertexFormat & DDI_FVF_INSTANCE_BITS;
    }
    // XOR ignores order, so texGen {1, 2} and {2, 1} share a hash; the full comparison below tells
    // them apart.
    key.hash = key.lightingKey ^ key.vertexFormat ^ key.vertexShaderId;
    for (uint32_t i = 0; i < key.texGenCount; ++i)
        key.hash ^= key.texGen[i];

    auto range = registry->keys.equal_range(key.hash);
    for (auto it = range.first; it != range.second; ++it) {
        const DdiShaderRegistryKey& e = *it->second;
        if (e.lightingKey == key.lightingKey && e.vertexFormat == key.vertexFormat &&
            e.vertexShaderId == key.vertexShaderId && e.texGenCount == key.texGenCount &&
            !memcmp(e.texGen, key.texGen, sizeof key.texGen)) {
            *bindings = DdiShaderRegistryBindingsOf(e.bindings);
            return e.shader;
        }
    }

    // Each entry has its own allocation, so this pointer, and the copy put in the program's
    // derived list, survive later growth of the map.
    DdiShaderRegistryKey* entry =
        registry->keys.emplace(key.hash, std::make_unique<DdiShaderRegistryKey>(key))->second.get();
    const DdiShaderRegistryProcs& procs = registry->procs;
    if (vertexShaderId == DDI_SHADER_GENERATED) {
        // A separate copy that the loop may simplify. The entry keeps the key as requested, so the
        // same request later finds the reduced shader at once.
        DdiShaderGenKey genKey{};
        genKey.lightingKey = lightingKey;
        genKey.vertexFormat = vertexFormat;
        genKey.texGenCount = texGenCount;
        std::copy(entry->texGen, entry->texGen + MAX_TEXGEN + 1, genKey.texGen);
        genKey.boneCount = boneCount;
        for (;;) {
            // The generator refuses keys it cannot fit (too many constants, texture-coordinate
            // words from material data that name nothing); the device refuses what it cannot
            // run. Both are answered by a simpler key.
            entry->bindings.clear();
            // The bindings are cleared before each attempt, so those of a refused form cannot mix
            // with those of the form that works.
            entry->shader = procs.makeGenerated(procs.user, genKey, &entry->bindings);
            if (entry->shader)
                break;
            LogMsgA(SEVERITY_WARNING, "Failed to create vertex shader, reducing complexity.\n");
            if (!ReduceLightingKey(&genKey.lightingKey)) {
                entry->bindings.clear();
                break;
            }
        }
    } else {
        DdiShaderRegistryProgram* data = ProgramOf(registry, vertexShaderId);
        ASSERT_TEXT(!data->isPixelShader, "!vsData->isPixelShader");
        ASSERT_TEXT(data->id == vertexShaderId, "data->id == vertexShaderId");
        // Lets the release of the program find and erase this entry.
        data->derived.push_back(entry);
        DdiShaderRegistryBuildBindings(registry, data->program, &entry->bindings);
        entry->shader = procs.makeFromProgram(procs.user, data->program, vertexShaderId, vertexFormat);
    }
    *bindings = DdiShaderRegistryBindingsOf(entry->bindings);
    return entry->shader;
}

// Counts live programs through the tables, because the id list also contains free slots.
uint32_t DdiShaderRegistryProgramCount(const DdiShaderRegistry* registry) {
    return static_cast<uint32_t>(registry->pixelTable.size() + registry->vertexTable.size());
}

// Includes entries whose shader was refused and has handle 0.
uint32_t DdiShaderRegistryEntryCount(const DdiShaderRegistry* registry) {
    return static_cast<uint32_t>(registry->keys.size());
}
