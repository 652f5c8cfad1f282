/*
 * Checks a shader chunk as raw bytes, then reads it in place by following self-relative offsets.
 * Validation takes samplers, programs, then techniques with their passes, and the readers follow
 * the same fixed byte positions without bounds checks, so a layout change must be made in both
 * halves. Building passes copies what has to be rewritten, such as sampler blocks that gain
 * anisotropic states and transform slots that become material indices. Render states, program
 * tokens and names stay pointers into the chunk, which must outlive them.
 */
#include "Engine/Gr/Ddi/DdiShaderChunk.h"

#include <bit>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Ddi/DdiStateDefaults.h"

namespace {

// Record sizes.
constexpr uint32_t HEADER_BYTES = 32;
// Three words: the layer, the number of state words and the offset of those words, which are
// bounded separately.
constexpr uint32_t SAMPLER_BLOCK_BYTES = 12;
constexpr uint32_t PROGRAM_BYTES = 28;
constexpr uint32_t TECHNIQUE_BYTES = 28;
constexpr uint32_t PASS_BYTES = 52;

// `at` counts bytes, so element i of a word array is read at i * 4.
uint32_t Word(const uint8_t* p, uint32_t at) { return ByteLoadLe32(p + at); }

// The target of the self-relative field at p + at.
const uint8_t* Rel(const uint8_t* p, uint32_t at) {
    // The offset is signed and starts from the field, not from its record: a field at chunk offset
    // 20 holding 12 leads to 32, and one holding -8 leads to 12. Nothing is bounded here, so the
    // field must already have passed validation.
    return p + at + static_cast<int32_t>(ByteLoadLe32(p + at));
}

// Bounds of one validation: every item lies wholly in [begin, end).
struct Span {
    const uint8_t* begin;
    const uint8_t* end;

    // The target of the rel field at p + at when `count` items of `size` bytes fit there.
    const uint8_t* Target(const uint8_t* p, uint32_t at, uint64_t count, uint64_t size) const {
        // Works on 64-bit offsets, so that a bad field neither wraps round nor forms a pointer
        // outside the chunk. The field itself is read unchecked: the caller must already know that
        // its four bytes are inside.
        const int64_t from = (p - begin) + at;
        const int64_t target = from + static_cast<int32_t>(ByteLoadLe32(p + at));
        const int64_t length = end - begin;
        if (target < 0 || target > length)
            return nullptr;
        // With length 100 and target 60, ten 4-byte items fit and eleven do not. A count of 0
        // passes even at the very end, so a non-null result need not have a readable byte.
        if (count * size > static_cast<uint64_t>(length - target))
            return nullptr;
        return begin + target;
    }
    // A NUL-terminated name at the rel field p + at.
    bool Name(const uint8_t* p, uint32_t at) const {
        // Asks for no bytes, as the length is unknown until the terminator is found; a name
        // starting at the end then fails in the loop.
        const uint8_t* name = Target(p, at, 0, 0);
        if (!name)
            return false;
        for (const uint8_t* q = name; q < end; ++q)
            if (*q == 0)
                return true;
        return false;
    }
};

// A state block of maskWords masks, then one value per set bit, exactly, and only states
// with a default: the back ends apply blocks on these terms (a block one word long, or one
// dropping a state that has no default, is a fault of the program there).
bool ValidStateBlock(const uint8_t* block, uint32_t words, uint32_t maskWords, uint32_t (*defaultOf)(uint32_t)) {
    // Must come before the loop, which reads all the mask words.
    if (words < maskWords)
        return false;
    uint32_t values = 0;
    for (uint32_t m = 0; m < maskWords; ++m) {
        const uint32_t mask = ByteLoadLe32(block + 4 * m);
        values += static_cast<uint32_t>(std::popcount(mask));
        // Visits the set bits only, lowest first, clearing one each round. Bit 3 of the second
        // mask is state 35.
        for (uint32_t set = mask; set; set &= set - 1)
            if (defaultOf(32 * m + static_cast<uint32_t>(std::countr_zero(set))) == DDI_STATE_NODEF)
                return false;
    }
    // A single mask of 0x41 has two bits set, so its block must be three words long.
    return words == maskWords + values;
}

bool ValidProgram(const Span& s, const uint8_t* blob) {
    // Summed in 64 bits, since a size word near the 32-bit limit would otherwise wrap to a small
    // total and pass.
    const uint64_t blobBytes = 8ull + Word(blob, 4);
    if (blobBytes < PROGRAM_BYTES || blobBytes > static_cast<uint64_t>(s.end - blob))
        return false;
    // Only the end is tightened to the blob's own: targets may lie before the blob, but not beyond
    // its stated size.
    const Span inBlob{s.begin, blob + blobBytes};
    const uint32_t tokenCount = Word(blob, 8);
    if (tokenCount == 0 || !inBlob.Target(blob, 12, tokenCount, 4))
        return false;
    // Without constants the two table offsets are not looked at, and DdiShaderChunkProgram leaves
    // both pointers null to match.
    const uint32_t constants = Word(blob, 16);
    if (constants == 0)
        return true;
    const uint8_t* regs = inBlob.Target(blob, 20, constants, 4);
    const uint8_t* names = inBlob.Target(blob, 24, constants, 4);
    if (!regs || !names)
        return false;
    for (uint32_t i = 0; i < constants; ++i) {
        // The high half of a register word is the register count, so a constant covering no
        // registers is refused.
        if ((Word(regs, i * 4) >> 16) == 0 || !inBlob.Name(names, i * 4))
            return false;
    }
    return true;
}

bool ValidPass(const Span& s, const uint8_t* pass, uint32_t samplerCount, uint32_t programCount) {
    if (Word(pass, 0) != DDI_SHADER_PASS_ID)
        return false;
    const uint32_t renderWords = Word(pass, 8);
    if (renderWords) {
        // Fixes the block's full length first, so that the masks and values can be read freely
        // after it.
        const uint8_t* block = s.Target(pass, 12, renderWords, 4);
        if (!block || !ValidStateBlock(block, renderWords, 2, DdiRenderStateDefault))
            return false;
    }
    const uint32_t stages = Word(pass, 16);
    if (stages) {
        const uint8_t* list = s.Target(pass, 20, stages, 4);
        if (!list)
            return false;
        // These are indices into the chunk's sampler table, which DdiShaderChunkBuildPasses
        // follows without a check.
        for (uint32_t i = 0; i < stages; ++i)
            if (Word(list, i * 4) >= samplerCount)
                return false;
    }
    // The pixel program must exist, so a chunk without programs cannot have a valid pass. The
    // vertex index at byte 28 is not tested, because DdiShaderChunkBuildPasses turns one out of
    // range into DDI_SHADER_NO_PROGRAM.
    if (Word(pass, 24) >= programCount)
        return false;
    const uint32_t coords = Word(pass, 32);
    if (coords > DDI_SHADER_MAX_TEXCOORDS)
        return false;
    // Only the room for both arrays is checked; the transform slots in them depend on the material
    // and are resolved when the passes are built.
    return coords == 0 || (s.Target(pass, 36, coords, 4) && s.Target(pass, 40, coords, 4));
}

// Two hops: the header field leads to a table of offsets, and entry `index` leads to the item,
// each counted from its own address. The index must be below the table's count.
const uint8_t* TableItem(const uint8_t* chunk, uint32_t tableField, uint32_t index) {
    return Rel(Rel(chunk, tableField), index * 4);
}

const uint8_t* Technique(const uint8_t* chunk, uint32_t technique) { return TableItem(chunk, 28, technique); }

const uint8_t* Pass(const uint8_t* chunk, uint32_t technique, uint32_t pass) {
    return Rel(Rel(Technique(chunk, technique), 20), pass * 4);
}

std::vector<uint32_t> LoadWords(const uint8_t* p, uint32_t count) {
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count; ++i)
        words[i] = Word(p, i * 4);
    return words;
}

}  // namespace

uint32_t DdiShaderChunkValidate(const uint8_t* chunk, size_t bytes) {
    if (!chunk || bytes < HEADER_BYTES || Word(chunk, 0) != DDI_SHADER_CHUNK_TAG)
        return 0;
    // The size word leaves out the first two words, hence the 8. Bytes after this size may exist
    // in the file, but no offset may reach them.
    const uint64_t chunkBytes = 8ull + Word(chunk, 4);
    if (chunkBytes < HEADER_BYTES || chunkBytes > bytes)
        return 0;
    const Span s{chunk, chunk + chunkBytes};

    const uint32_t samplerCount = Word(chunk, 8);
    const uint8_t* samplers = s.Target(chunk, 12, samplerCount, 4);
    if (!samplers)
        return 0;
    for (uint32_t i = 0; i < samplerCount; ++i) {
        const uint8_t* block = s.Target(samplers, i * 4, 1, SAMPLER_BLOCK_BYTES);
        if (!block)
            return 0;
        // A sampler without states is valid, and its offset is then never followed.
        const uint32_t words = Word(block, 4);
        if (words) {
            const uint8_t* states = s.Target(block, 8, words, 4);
            if (!states || !ValidStateBlock(states, words, 1, DdiSamplerStateDefault))
                return 0;
        }
    }

    const uint32_t programCount = Word(chunk, 16);
    const uint8_t* programs = s.Target(chunk, 20, programCount, 4);
    if (!programs)
        return 0;
    for (uint32_t i = 0; i < programCount; ++i) {
        const uint8_t* blob = s.Target(programs, i * 4, 1, PROGRAM_BYTES);
        if (!blob || !ValidProgram(s, blob))
            return 0;
    }

    const uint32_t techniqueCount = Word(chunk, 24);
    const uint8_t* techniques = s.Target(chunk, 28, techniqueCount, 4);
    if (!techniques)
        return 0;
    for (uint32_t t = 0; t < techniqueCount; ++t) {
        const uint8_t* tech = s.Target(techniques, t * 4, 1, TECHNIQUE_BYTES);
        // The id is compared before the other fields are used, so an offset that lands on some
        // other record is refused early.
        if (!tech || Word(tech, 0) != DDI_SHADER_TECHNIQUE_ID || !s.Name(tech, 8))
            return 0;
        const uint32_t passCount = Word(tech, 16);
        const uint8_t* passes = s.Target(tech, 20, passCount, 4);
        if (!passes)
            return 0;
        for (uint32_t p = 0; p < passCount; ++p) {
            const uint8_t* pass = s.Target(passes, p * 4, 1, PASS_BYTES);
            if (!pass || !ValidPass(s, pass, samplerCount, programCount))
                return 0;
        }
    }
    return 1;
}

uint32_t DdiShaderChunkProgramCount(const uint8_t* chunk) { return Word(chunk, 16); }
uint32_t DdiShaderChunkTechniqueCount(const uint8_t* chunk) { return Word(chunk, 24); }

// Copies nothing: the pointers in the result are good only while the chunk stays in memory.
DdiShaderProgram DdiShaderChunkProgram(const uint8_t* chunk, uint32_t index) {
    const uint8_t* blob = TableItem(chunk, 20, index);
    DdiShaderProgram program{};
    program.blob = blob;
    program.blobBytes = 8 + Word(blob, 4);
    program.tokenCount = Word(blob, 8);
    program.tokens = Rel(blob, 12);
    program.constantCount = Word(blob, 16);
    if (program.constantCount) {
        program.registers = Rel(blob, 20);
        program.nameOffsets = Rel(blob, 24);
    }
    // Validation refuses a program without tokens, so the version word can be read. 0xFFFF0104
    // counts as pixel, 0xFFFE0101 as vertex.
    program.isPixel = Word(program.tokens, 0) >= DDI_SHADER_PIXEL_VERSION;
    return program;
}

const char* DdiShaderProgramConstantName(const DdiShaderProgram& program, uint32_t index) {
    return reinterpret_cast<const char*>(Rel(program.nameOffsets, index * 4));
}

uint32_t DdiShaderProgramConstantRegister(const DdiShaderProgram& program, uint32_t index) {
    return Word(program.registers, index * 4);
}

const char* DdiShaderChunkTechniqueName(const uint8_t* chunk, uint32_t technique) {
    return reinterpret_cast<const char*>(Rel(Technique(chunk, technique), 8));
}

uint32_t DdiShaderChunkPassCount(const uint8_t* chunk, uint32_t technique) {
    return Word(Technique(chunk, technique), 16);
}

// Takes the first technique in chunk order that the quality allows, so order matters: with "h",
// "m", "l" and quality 2 the answer is "m", but if "l" came first it would win at any quality from
// 1 up.
uint32_t DdiShaderChunkChooseTechnique(const uint8_t* chunk, uint32_t quality, uint32_t checkVersions,
    uint32_t pixelVersion, uint32_t vertexVersion, uint32_t* badName, const std::vector<uint8_t>* unusable) {
    *badName = 0;
    const uint32_t count = DdiShaderChunkTechniqueCount(chunk);
    if (quality == 0)
        return DDI_SHADER_NO_TECHNIQUE;
    uint32_t fallback = DDI_SHADER_NO_TECHNIQUE;
    for (uint32_t t = 0; t < count; ++t) {
        // A list shorter than the technique count leaves the rest usable.
        if (unusable && t < unusable->size() && (*unusable)[t])
            continue;
        const uint8_t* tech = Technique(chunk, t);
        // Major sits above minor, so a plain compare orders versions: 0x0104 needed against 0x0101
        // offered is passed over.
        if (checkVersions &&
            (ByteLoadLe16(tech + 24) > (pixelVersion & 0xFFFF) || ByteLoadLe16(tech + 26) > (vertexVersion & 0xFFFF)))
            continue;
        // Remembers the last usable technique, for chunks where all of them ask for more quality:
        // quality 1 with only "h" and "m" gives "m".
        fallback = t;
        switch (DdiShaderChunkTechniqueName(chunk, t)[0]) {
            case 'h':
                if (quality >= 3)
                    return t;
                break;
            case 'm':
                if (quality >= 2)
                    return t;
                break;
            case 'l':
                return t;  // quality is at least 1 here
            default:
                *badName = 1;
                return t;
        }
    }
    return fallback;
}

// The highest capability bit wins, so 0xE gives 16. A result of 0 also covers forcing switched on
// without any of the three bits.
uint32_t DdiShaderAnisoLevel(uint32_t filterMetric, uint32_t anisoCaps) {
    if (filterMetric != 1)
        return 0;
    if (anisoCaps & 0x8)
        return 16;
    if (anisoCaps & 0x4)
        return 8;
    if (anisoCaps & 0x2)
        return 4;
    return 0;
}

namespace {

// The value of state `bit` in a block (mask, values), or -1 when the block does not set it.
int64_t BlockValue(const std::vector<uint32_t>& block, uint32_t bit) {
    if (block.empty() || !(block[0] & bit))
        return -1;
    // Values are packed, so the position is the number of set bits below this one: with mask
    // 0x4C0, bit 0x400 has two below it and its value is block[3]. The wide return type keeps -1
    // apart from a stored 0xFFFFFFFF.
    return block[1 + std::popcount(block[0] & (bit - 1))];
}

// Decides whether a stage gets the anisotropic states. Point minification, and point or no mip
// filter, are kept as the material set them; a state the block leaves unset does not stand in the
// way.
bool Forced(const std::vector<uint32_t>& block, uint32_t level) {
    if (!level)
        return false;
    if (BlockValue(block, DDI_SAMP_MINFILTER_BIT) == DDI_TEXF_POINT)
        return false;
    const int64_t mip = BlockValue(block, DDI_SAMP_MIPFILTER_BIT);
    if (mip == DDI_TEXF_POINT || mip == DDI_TEXF_NONE)
        return false;
    // An unset level reads as -1 and passes. A block that already asks for more, such as 16
    // against a level of 8, keeps its own states.
    return BlockValue(block, DDI_SAMP_MAXANISOTROPY_BIT) <= static_cast<int64_t>(level);
}

}  // namespace

std::vector<uint32_t> DdiShaderSamplerList(const std::vector<std::vector<uint32_t>>& blocks, uint32_t anisoLevel) {
    constexpr uint32_t forcedBits = DDI_SAMP_MINFILTER_BIT | DDI_SAMP_MIPFILTER_BIT | DDI_SAMP_MAXANISOTROPY_BIT;
    const uint32_t stages = static_cast<uint32_t>(blocks.size());
    std::vector<uint32_t> list(1 + stages);
    list[0] = stages;
    for (uint32_t s = 0; s < stages; ++s) {
        const std::vector<uint32_t>& block = blocks[s];
        const uint32_t oldMask = block.empty() ? 0 : block[0];
        const bool forced = Forced(block, anisoLevel);
        const uint32_t mask = forced ? oldMask | forcedBits : oldMask;
        // Room as the block takes it, plus a word for each forced state it lacks.
        uint32_t room = static_cast<uint32_t>(block.size());
        // Added for every stage while a level is set, even one that is not forced. The spare words
        // stay 0, so the mask, not the distance to the next start, tells how many values a block
        // has.
        if (anisoLevel)
            room += static_cast<uint32_t>(std::popcount(forcedBits & ~oldMask));
        // Needed for an empty block, which has no mask word to count: when forced, it has 0 + 3
        // words of room so far but needs 4.
        room = std::max<uint32_t>(room, 1 + std::popcount(mask));
        list[1 + s] = static_cast<uint32_t>(list.size());
        // Kept as an index, since growing the list may move its storage.
        const size_t at = list.size();
        list.resize(at + room, 0);
        list[at] = mask;
        for (uint32_t bit = 0; bit < 32; ++bit) {
            const uint32_t b = 1u << bit;
            if (!(mask & b))
                continue;
            // Slots follow the new mask, while BlockValue looks up the old one, because added
            // states push later values back. With old mask 0xC00, bit 0x800 moves from slot 2 to
            // slot 4 once forced.
            const uint32_t slot = 1 + std::popcount(mask & (b - 1));
            if (forced && b == DDI_SAMP_MINFILTER_BIT)
                list[at + slot] = DDI_TEXF_ANISOTROPIC;
            else if (forced && b == DDI_SAMP_MIPFILTER_BIT)
                list[at + slot] = DDI_TEXF_LINEAR;
            else if (forced && b == DDI_SAMP_MAXANISOTROPY_BIT)
                list[at + slot] = anisoLevel;
            else
                list[at + slot] = static_cast<uint32_t>(BlockValue(block, b));
        }
    }
    return list;
}

std::vector<DdiShaderPass> DdiShaderChunkBuildPasses(const uint8_t* chunk, uint32_t technique,
    const DdiShaderMaterial& material, uint32_t anisoLevel) {
    const uint32_t passCount = DdiShaderChunkPassCount(chunk, technique);
    const uint32_t programCount = DdiShaderChunkProgramCount(chunk);
    std::vector<DdiShaderPass> passes(passCount);
    for (uint32_t p = 0; p < passCount; ++p) {
        const uint8_t* data = Pass(chunk, technique, p);
        DdiShaderPass& pass = passes[p];
        pass.passFlags = Word(data, 48);
        // Material flags come before pass flags, and in each group the first match wins, so a
        // material with both 0x4 and 0x8 set gets DDI_CULL_CCW.
        if (material.flags & 0x4)
            pass.cullMode = DDI_CULL_CCW;
        else if (material.flags & 0x8)
            pass.cullMode = DDI_CULL_CW;
        else if (material.flags & 0x10)
            pass.cullMode = DDI_CULL_NONE;
        else if (pass.passFlags & DDI_SHADER_PASS_CULL_CCW)
            pass.cullMode = DDI_CULL_CCW;
        else if (pass.passFlags & DDI_SHADER_PASS_CULL_CW)
            pass.cullMode = DDI_CULL_CW;
        else
            pass.cullMode = DDI_CULL_NONE;

        pass.renderStateWords = Word(data, 8);
        pass.renderStates = pass.renderStateWords ? Rel(data, 12) : nullptr;

        const uint32_t stages = Word(data, 16);
        std::vector<std::vector<uint32_t>> blocks(stages);
        pass.layers.resize(stages);
        for (uint32_t s = 0; s < stages; ++s) {
            // The pass lists sampler indices, so several stages or passes can share one record.
            const uint8_t* block = TableItem(chunk, 12, Word(Rel(data, 20), s * 4));
            pass.layers[s] = Word(block, 0);
            const uint32_t words = Word(block, 4);
            if (words)
                blocks[s] = LoadWords(Rel(block, 8), words);
        }
        pass.samplers = DdiShaderSamplerList(blocks, anisoLevel);

        const uint32_t coords = Word(data, 32);
        if (coords) {
            pass.texcoordWords = LoadWords(Rel(data, 36), coords);
            pass.transformWords = LoadWords(Rel(data, 40), coords);
        }
        for (uint32_t& w : pass.transformWords) {
            // Tested first because its low byte would read as slot 255, which a material with
            // enough transforms really has.
            if (w == DDI_SHADER_NO_WORD)
                continue;
            // The low byte picks the material's transform and the projected bit is carried over:
            // 0x102 with transforms[2] equal to 5 becomes 0x105. A slot the material lacks becomes
            // unused.
            const uint32_t slot = w & 0xFF;
            w = slot < material.transformCount ? material.transforms[slot] + (w & DDI_SHADER_PROJECTED)
                                               : DDI_SHADER_NO_WORD;
        }

        pass.pixelProgram = Word(data, 24);
        const uint32_t vertex = Word(data, 28);
        pass.vertexProgram = vertex < programCount ? vertex : DDI_SHADER_NO_PROGRAM;
        pass.vertexFlags = Word(data, 44) | ((material.flags & 0x1000) ? 0x10 : 0);
    }
    return passes;
}

// Turns a mask by layer into a mask by stage: layers {3, 0} with material mask 0x8 give 0x1. Both
// limits of 32 keep the shifts within the width of the word.
uint32_t DdiShaderPassFlipMask(const DdiShaderPass& pass, uint32_t materialFlipMask) {
    uint32_t mask = 0;
    for (size_t s = 0; s < pass.layers.size() && s < 32; ++s)
        if (pass.layers[s] < 32 && (materialFlipMask >> pass.layers[s]) & 1)
            mask |= 1u << s;
    return mask;
}

uint32_t DdiShaderPassProjectiveMask(const DdiShaderPass& pass) {
    uint32_t mask = 0;
    for (size_t s = 0; s < pass.texcoordWords.size(); ++s) {
        const uint32_t w = pass.texcoordWords[s];
        // The unused word has every bit set, the projected one included, so it must be ruled out
        // separately.
        if (w != DDI_SHADER_NO_WORD && (w & DDI_SHADER_PROJECTED))
            mask |= 1u << s;
    }
    return mask;
}

// If several overrides are set, black beats grey and grey beats white. Black also has zero alpha,
// unlike the other two.
uint32_t DdiShaderPassFogColor(const DdiShaderPass& pass, uint32_t deviceFogArgb) {
    if (pass.passFlags & DDI_SHADER_PASS_FOG_BLACK)
        return 0;
    if (pass.passFlags & DDI_SHADER_PASS_FOG_GREY)
        return 0xFF7F7F7F;
    if (pass.passFlags & DDI_SHADER_PASS_FOG_WHITE)
        return 0xFFFFFFFF;
    return deviceFogArgb;
}
