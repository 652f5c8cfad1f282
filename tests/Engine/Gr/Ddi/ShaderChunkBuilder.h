// Writes material shader chunks field by field for tests and the fuzz seed corpus: each rel
// field is patched to point at the item laid out for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ByteWriter.h"

// Build copies the states as they are and writes their number. It does not check that the mask
// agrees with the values.
struct TestSamplerBlock {
    uint32_t layer;
    std::vector<uint32_t> states;  // mask, then values (empty: word count 0)
};

// One count is written for names and registers together, taken from names, so both lists need the
// same length to be read back whole.
struct TestProgram {
    std::vector<uint32_t> tokens;
    std::vector<std::string> names;
    std::vector<uint32_t> registers;
};

// Indices are written without a check against the chunk's tables, so a test can also describe a
// pass that points at nothing. The transforms get no count of their own in the output; only the
// texcoords do.
struct TestPass {
    std::vector<uint32_t> renderStates;
    std::vector<uint32_t> stages;  // sampler-block indices
    uint32_t pixel = 0;
    uint32_t vertex = 0xFFFFFFFF;
    std::vector<uint32_t> texcoords;
    std::vector<uint32_t> transforms;
    uint32_t vertexFlags = 0;
    uint32_t passFlags = 0;
    uint32_t id = 0x53534150;
};

struct TestTechnique {
    std::string name;
    uint16_t pixelVersion = 0x0200;
    uint16_t vertexVersion = 0x0200;
    std::vector<TestPass> passes;
    uint32_t id = 0x48434554;
};

struct TestChunk {
    std::vector<TestSamplerBlock> samplers;
    std::vector<TestProgram> programs;
    std::vector<TestTechnique> techniques;

    // Lays the chunk out front to back with zeros in the rel fields, remembers where each field
    // and its target lie, and patches them at the end. An empty chunk is 32 bytes: the size word
    // becomes 24, and the rel fields at 12, 20 and 28 become 20, 12 and 4, all reaching offset 32.
    std::vector<uint8_t> Build() const {
        CByteWriter w;
        w.U32(0x53395844).U32(0);
        // Each table: its rel field now, its items later.
        struct Rel {
            size_t field;
            size_t target;
        };
        std::vector<Rel> rels;
        // Call it just before writing the placeholder word, so that the field is the current
        // offset. It returns an index, not a reference, because later calls grow rels and may move
        // its elements.
        auto relAt = [&](size_t field) {
            rels.push_back({field, 0});
            return rels.size() - 1;
        };
        // Returns where the words start. An empty list writes nothing, and its rel field then
        // points at whatever comes next.
        auto words = [&](const std::vector<uint32_t>& v) {
            size_t at = w.Size();
            for (uint32_t x : v) w.U32(x);
            return at;
        };
        w.U32(static_cast<uint32_t>(samplers.size()));
        size_t samplerTable = relAt(w.Size());
        w.U32(0);
        w.U32(static_cast<uint32_t>(programs.size()));
        size_t programTable = relAt(w.Size());
        w.U32(0);
        w.U32(static_cast<uint32_t>(techniques.size()));
        size_t techniqueTable = relAt(w.Size());
        w.U32(0);

        // Points the given rel field here and writes one placeholder per item. The indices
        // returned let the caller aim each entry once its item is laid out.
        auto table = [&](size_t rel, size_t count) {
            rels[rel].target = w.Size();
            std::vector<size_t> entries;
            for (size_t i = 0; i < count; ++i) {
                entries.push_back(relAt(w.Size()));
                w.U32(0);
            }
            return entries;
        };
        auto samplerEntries = table(samplerTable, samplers.size());
        for (size_t i = 0; i < samplers.size(); ++i) {
            rels[samplerEntries[i]].target = w.Size();
            w.U32(samplers[i].layer).U32(static_cast<uint32_t>(samplers[i].states.size()));
            size_t r = relAt(w.Size());
            w.U32(0);
            rels[r].target = words(samplers[i].states);
        }
        auto programEntries = table(programTable, programs.size());
        for (size_t i = 0; i < programs.size(); ++i) {
            const TestProgram& p = programs[i];
            const size_t start = w.Size();
            rels[programEntries[i]].target = start;
            // The second word is the program's size, patched below when its end is known.
            w.U32(0).U32(0).U32(static_cast<uint32_t>(p.tokens.size()));
            size_t tok = relAt(w.Size());
            w.U32(0).U32(static_cast<uint32_t>(p.names.size()));
            size_t reg = relAt(w.Size());
            w.U32(0);
            size_t nam = relAt(w.Size());
            w.U32(0);
            rels[tok].target = words(p.tokens);
            rels[reg].target = words(p.registers);
            auto nameEntries = table(nam, p.names.size());
            for (size_t k = 0; k < p.names.size(); ++k) {
                rels[nameEntries[k]].target = w.Size();
                w.Text(p.names[k]).U8(0);
            }
            while (w.Size() % 4) w.U8(0);
            // Counts from behind the first two words and includes the padding. With two tokens,
            // one register and the name "ab", the 28-byte head, 8 + 4 + 4 bytes of tables and 3
            // bytes of text pad to 48, so 40 is written.
            w.PatchU32(start + 4, static_cast<uint32_t>(w.Size() - start - 8));
        }
        auto techniqueEntries = table(techniqueTable, techniques.size());
        for (size_t i = 0; i < techniques.size(); ++i) {
            const TestTechnique& t = techniques[i];
            rels[techniqueEntries[i]].target = w.Size();
            // Unlike in a program, the second word stays 0 here and in each pass.
            w.U32(t.id).U32(0);
            size_t name = relAt(w.Size());
            w.U32(0).U32(0).U32(static_cast<uint32_t>(t.passes.size()));
            size_t passTable = relAt(w.Size());
            w.U32(0).U16(t.pixelVersion).U16(t.vertexVersion);
            rels[name].target = w.Size();
            w.Text(t.name).U8(0);
            while (w.Size() % 4) w.U8(0);
            auto passEntries = table(passTable, t.passes.size());
            for (size_t k = 0; k < t.passes.size(); ++k) {
                const TestPass& p = t.passes[k];
                rels[passEntries[k]].target = w.Size();
                w.U32(p.id).U32(0).U32(static_cast<uint32_t>(p.renderStates.size()));
                size_t rs = relAt(w.Size());
                w.U32(0).U32(static_cast<uint32_t>(p.stages.size()));
                size_t st = relAt(w.Size());
                w.U32(0).U32(p.pixel).U32(p.vertex).U32(static_cast<uint32_t>(p.texcoords.size()));
                size_t tc = relAt(w.Size());
                w.U32(0);
                size_t tr = relAt(w.Size());
                w.U32(0).U32(p.vertexFlags).U32(p.passFlags);
                rels[rs].target = words(p.renderStates);
                rels[st].target = words(p.stages);
                rels[tc].target = words(p.texcoords);
                rels[tr].target = words(p.transforms);
            }
        }
        // Offsets count from the rel field itself, not from the chunk's start. This has to wait
        // until every target is set.
        for (const Rel& r : rels)
            w.PatchU32(r.field, static_cast<uint32_t>(static_cast<int32_t>(r.target - r.field)));
        w.PatchU32(4, static_cast<uint32_t>(w.Size() - 8));
        return w.Vec();
    }
};
