/*
 * Turns a creator's description of a material's stages into a shader object, shares equal ones,
 * and hands their passes to the back end as records. Each creation function copies the caller's
 * arrays, normalises them and passes the object to Intern, which either keeps it or replaces it
 * with an equal one from the table of its kind. Finish runs once, on a newly kept shader, and
 * derives the remaining traits and the array and transform ranges from the stored stages. Later
 * DdiShaderGetPass resolves an id and lets the kind write one pass through BuildPass. Hashed data
 * must be complete before Intern and stay unchanged afterwards, because the stored hash is also
 * how the destructor finds the table entry.
 */
#include "Engine/Gr/GrMatShader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMatInternal.h"

namespace {

// A multimap, since two different shaders may have the same 32-bit hash. The pointers carry no
// reference: the table does not keep a shader alive, and the destructor takes its entry out.
typedef std::unordered_multimap<uint32_t, GrShader*> ShaderTable;

// One table per kind. Intern therefore compares only shaders of the same kind, which is what makes
// the static_cast in the DataEquals methods valid.
ShaderTable& Table(GrShaderKind kind) {
    static ShaderTable s_tables[GR_SHADER_KINDS];
    return s_tables[kind];
}

// Hash of the fields that decide equality, continued field by field.
class CHasher {
public:
    // Only gathers the bytes; the hash is computed over the whole buffer in Value, so the order of
    // the Add calls is part of the result.
    void Add(const void* bytes, size_t count) {
        const uint8_t* p = (const uint8_t*)bytes;
        for (size_t i = 0; i < count; ++i) m_bytes.push_back(p[i]);
    }
    template <typename T>
    void Add(const std::vector<T>& v) {
        // The length goes in before the elements, so that neighbouring lists cannot run into each
        // other: {1},{2,3} gives 1,1,2,2,3 while {1,2},{3} gives 2,1,2,1,3. An empty list still
        // adds its zero length. Elements are hashed as raw bytes, so T must be a plain value type.
        uint32_t n = (uint32_t)v.size();
        Add(&n, sizeof n);
        if (!v.empty()) Add(v.data(), v.size() * sizeof(T));
    }
    void Add(uint32_t value) { Add(&value, sizeof value); }
    uint32_t Value() const { return HashBytes(m_bytes.data(), (uint32_t)m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

// An optional array left null reads as zero at every index.
int32_t ReadI(const int32_t* a, uint32_t i) { return a ? a[i] : 0; }
uint32_t ReadU(const uint32_t* a, uint32_t i) { return a ? a[i] : 0; }

// --- Layered ---------------------------------------------------------------------------------

class GrShaderLayered : public GrShader {
public:
    GrShaderLayered() : GrShader(GR_SHADER_LAYERED) {}

    // The stage planner writes the pass's records and their count; the loop then fills in what the
    // planner is not given: argument sources, texture arrays and transforms. Every pass ends with
    // a closing record, which counts in stageCounts[pass].
    bool BuildPass(uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* isLast) override {
        GrStageBuildPass((uint32_t)m_op.size(), m_op.data(), m_flags.data(), pass, stageCounts, stages, isLast);
        uint32_t count = stageCounts[pass];
        for (uint32_t i = 0; i < count; ++i) {
            GrStageDef* s = &stages[i];
            s->programId = s->program2Id = -1;
            // Must be cleared before the stage rule runs: for a record without a texture the rule
            // may only OR bits in and never assign the word.
            s->argBits = 0;
            // The closing record (i + 1 == count) is left out, as it describes the pass's blend
            // and not a stage.
            if (i + 1 < count) IGrShaderFirstStageRule(s, i == 0);
            if (s->texLayer < 0) {
                s->texArray = GR_STAGE_NO_ARRAY;
                s->texTransform = -1;
            } else {
                ASSERT_TEXT((size_t)s->texLayer < m_texArray.size(),
                            "curr->texLayer < m_data->normal.texArray.Count()");
                ASSERT_TEXT((size_t)s->texLayer < m_texTransform.size(),
                            "curr->texLayer < m_data->normal.texTransform.Count()");
                s->texArray = m_texArray[s->texLayer];
                s->texTransform = m_texTransform[s->texLayer];
            }
        }
        return true;
    }
    // Only the kept traits are hashed. The bits that Finish derives are added after hashing, so
    // including them would make a kept shader differ from a new, equal candidate.
    uint32_t DataHash() const override {
        CHasher h;
        h.Add(m_traits & GR_SHADER_TRAITS_KEPT);
        h.Add(m_rtMask);
        h.Add(m_op);
        h.Add(m_texArray);
        h.Add(m_texTransform);
        h.Add(m_flags);
        return h.Value();
    }
    bool DataEquals(const GrShader& other) const override {
        const GrShaderLayered& o = static_cast<const GrShaderLayered&>(other);
        return m_rtMask == o.m_rtMask && m_op == o.m_op && m_texArray == o.m_texArray &&
               m_texTransform == o.m_texTransform && m_flags == o.m_flags;
    }
    // Needs at least one layer, which IGrShaderCreateLayered asserts, because the first and last
    // operations are read below.
    void Finish() override {
        uint32_t n = (uint32_t)m_op.size();
        bool anyNotOpaque = false;
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t f = m_flags[i];
            // The range is the highest index plus one: arrays 0 and 2 give 3. Negative values do
            // not count towards it.
            if (m_texArray[i] >= 0) m_texArrayRange = std::max(m_texArrayRange, (uint32_t)m_texArray[i] + 1);
            if ((f & GR_TEXFLAG_TRANSFORM) && m_texTransform[i] >= 0)
                m_texTransformRange = std::max(m_texTransformRange, (uint32_t)m_texTransform[i] + 1);
            if (m_texArray[i] == -2 || m_texArray[i] == -3) m_traits |= 0x100000;
            // GR_TEXFLAG_DXTL takes precedence, so a layer sets one of these two traits but not
            // both. The 0x60 test further down is independent of them.
            if (f & GR_TEXFLAG_DXTL) m_traits |= 0x40000;
            else if (f & 0x18) m_traits |= 0x20000;
            if (f & 0x60) m_traits |= 0x80000;
            if (!(f & GR_TEXFLAG_OPAQUE)) anyNotOpaque = true;
            if (f & GR_TEXFLAG_NEW_PASS) m_traits |= 0x40000000;
        }
        uint32_t firstOp = m_op[0], lastOp = m_op[n - 1];
        if (firstOp != GR_TEXOP_LOAD) m_traits |= 0x8000000;
        // One layer without the opaque flag is enough for anyNotOpaque. Creation removes that flag
        // from operations that cannot carry it, so such layers count here whatever the caller
        // passed.
        if (!CheckLoadOp(firstOp) && lastOp != 1 && lastOp != 2 && anyNotOpaque) {
            m_traits |= GR_SHADER_TRANSLUCENT;
            // Once translucent, the blend stays unmixed only when all layers use operation 3 or
            // all use 13: {3,3} is unmixed, {3,13} is mixed.
            bool mixed = firstOp != 3 && firstOp != 13;
            for (uint32_t i = 1; i < n; ++i) mixed = mixed || m_op[i] != firstOp;
            if (mixed) m_traits |= GR_SHADER_MIXED_BLEND;
        }
    }

    std::vector<uint32_t> m_op, m_flags;
    std::vector<int32_t> m_texArray, m_texTransform;
};

// --- Multipass and program: records given at creation -------------------------------------------

class GrShaderRecords : public GrShader {
public:
    using GrShader::GrShader;

    // On entry stageCounts[pass] is the room in `stages`. If the pass does not fit, nothing is
    // written and the count stays as it was; DdiShaderGetPass then supplies the fallback pass.
    bool BuildPass(uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* isLast) override {
        ASSERT(pass < m_passCounts.size());
        uint32_t count = m_passCounts[pass];
        if (stageCounts[pass] < count) return false;
        // The passes lie one after another in m_records, so a pass starts at the sum of the counts
        // before it: with counts {3,2}, pass 1 starts at record 3.
        uint32_t start = 0;
        for (uint32_t p = 0; p < pass; ++p) start += m_passCounts[p];
        std::copy(m_records.begin() + start, m_records.begin() + start + count, stages);
        stageCounts[pass] = count;
        *isLast = pass + 1 == m_passCounts.size();
        return true;
    }

    std::vector<uint32_t> m_passCounts;  // records per pass, the closing one included
    std::vector<GrStageDef> m_records;
};

// A closing record is marked by an alphaOp of GR_TEXOPS, one past the valid operations, which no
// stage record may hold. Its colorOp is the operation that blends the pass into the frame.
bool IsEnd(const GrStageDef& r) { return r.alphaOp == GR_TEXOPS; }

// The creator gives the argument bits and texture layers directly, so the records are final at
// creation and equality covers their every byte.
class GrShaderMultipass : public GrShaderRecords {
public:
    GrShaderMultipass() : GrShaderRecords(GR_SHADER_MULTIPASS) {}

    uint32_t DataHash() const override {
        CHasher h;
        h.Add(m_traits & GR_SHADER_TRAITS_KEPT);
        h.Add(m_rtMask);
        h.Add(m_passCounts);
        h.Add(m_records);
        return h.Value();
    }
    bool DataEquals(const GrShader& other) const override {
        const GrShaderMultipass& o = static_cast<const GrShaderMultipass&>(other);
        return m_rtMask == o.m_rtMask && m_passCounts == o.m_passCounts && m_records.size() == o.m_records.size() &&
               std::equal(m_records.begin(), m_records.end(), o.m_records.begin(),
                          [](const GrStageDef& a, const GrStageDef& b) { return !memcmp(&a, &b, sizeof a); });
    }
    // Stage records supply the ranges and source traits, closing records the blends. Translucency
    // needs its own walk in pass order, since an earlier pass can settle it for the later ones.
    void Finish() override {
        uint32_t arrayBits = 0;
        bool anyLoadPass = false;
        for (const GrStageDef& r : m_records) {
            if (IsEnd(r)) {
                if (r.colorOp == GR_TEXOP_LOAD) anyLoadPass = true;
            } else {
                if (r.texArray >= 0) {
                    // Checked before the shift below, which is undefined for 32 or more.
                    ASSERT_TEXT(r.texArray < 32, "texArray < 32");
                    arrayBits |= 1u << r.texArray;
                    m_texArrayRange = std::max(m_texArrayRange, (uint32_t)r.texArray + 1);
                }
                if ((r.flags & GR_TEXFLAG_TRANSFORM) && r.texTransform >= 0)
                    m_texTransformRange = std::max(m_texTransformRange, (uint32_t)r.texTransform + 1);
                if (r.colorOp == GR_TEXOP_SECONDARY || r.alphaOp == GR_TEXOP_SECONDARY) m_traits |= 0x4000;
                if (r.texArray == -2 || r.texArray == -3) m_traits |= 0x100000;
                // These masks are the bits IGrShaderFirstStageRule writes for flags 0x8 and 0x10
                // (0x30C) and for 0x20 and 0x40 (0xC30), so both kinds raise the same traits for
                // the same sources.
                if (r.argBits & 0x30C) m_traits |= 0x20000;
                if (r.argBits & 0xC30) m_traits |= 0x80000;
            }
            if (r.flags & GR_TEXFLAG_NEW_PASS) m_traits |= 0x40000000;
        }
        // The arrays used must run from 0 without gaps. Arrays 0 and 1 give bits 3 and range 2,
        // and 3 == 3 holds; arrays 0 and 2 give bits 5 and range 3, and 7 != 5 fails. The 64-bit
        // shift allows a range of 32.
        ASSERT_TEXT(((1ull << m_texArrayRange) - 1) == arrayBits, "(1u << m_texArrayRange) - 1 == texArrayBits");
        if (!anyLoadPass) m_traits |= 0x8000000;
        // An opaque pass over the frame makes the material opaque; a blending pass whose
        // stages leave alpha open makes it translucent.
        bool opaqueStage = false;
        bool translucent = false;
        for (const GrStageDef& r : m_records) {
            if (!IsEnd(r)) {
                // Each stage that writes alpha overwrites the answer, so the last such stage of
                // the pass decides; stages that keep alpha have no say.
                if (r.alphaOp != GR_TEXOP_KEEP_ALPHA) opaqueStage = (r.flags & GR_TEXFLAG_OPAQUE) != 0;
                continue;
            }
            // A pass that loads the frame ends the search, and whatever follows cannot make the
            // material translucent.
            if (r.colorOp == GR_TEXOP_LOAD) break;
            if (r.colorOp != 1 && r.colorOp != 2 && r.colorOp != 16 && !opaqueStage) {
                translucent = true;
                break;
            }
            // Reset so that an opaque stage of this pass does not speak for the next one.
            opaqueStage = false;
        }
        if (!translucent) return;
        m_traits |= GR_SHADER_TRANSLUCENT;
        // GR_TEXOPS stands for "no closing record seen yet".
        uint32_t firstBlend = GR_TEXOPS;
        bool uniform = true;
        for (const GrStageDef& r : m_records) {
            if (!IsEnd(r)) continue;
            if (firstBlend == GR_TEXOPS) firstBlend = r.colorOp;
            // Uniform means that every pass closes with 3 or every pass closes with 13. {3,13} is
            // mixed, and so is {4,4}, because 4 is neither.
            if ((r.colorOp != 3 && r.colorOp != 13) || r.colorOp != firstBlend) uniform = false;
        }
        if (!uniform) m_traits |= GR_SHADER_MIXED_BLEND;
    }
};

// Holds one reference on each program it names. They are taken at creation, before Intern, so
// deleting a duplicate gives them back through this destructor.
class GrShaderProgram : public GrShaderRecords {
public:
    GrShaderProgram() : GrShaderRecords(GR_SHADER_WITH_PROGRAM) {}
    ~GrShaderProgram() override {
        for (GrMaterialProgram* p : m_programs)
            if (p) p->Release();
    }

    // Hashes only the record fields the creator can vary. The argument bits, alpha operation and
    // layer follow from a record's place, the pass lengths are the texture counts plus one, and
    // the programs are covered by m_programs, with DDI_INVALID_ID for a missing second one.
    uint32_t DataHash() const override {
        CHasher h;
        h.Add(m_traits & GR_SHADER_TRAITS_KEPT);
        h.Add(m_rtMask);
        h.Add(m_textureCounts);
        for (GrMaterialProgram* p : m_programs) h.Add(p ? p->m_id : DDI_INVALID_ID);
        for (const GrStageDef& r : m_records) {
            h.Add(r.colorOp);
            h.Add(r.flags);
            h.Add((uint32_t)r.texArray);
            h.Add((uint32_t)r.texTransform);
        }
        return h.Value();
    }
    bool DataEquals(const GrShader& other) const override {
        const GrShaderProgram& o = static_cast<const GrShaderProgram&>(other);
        if (m_rtMask != o.m_rtMask || m_textureCounts != o.m_textureCounts || m_programs != o.m_programs ||
            m_records.size() != o.m_records.size())
            return false;
        for (size_t i = 0; i < m_records.size(); ++i) {
            const GrStageDef &a = m_records[i], &b = o.m_records[i];
            if (a.colorOp != b.colorOp || a.flags != b.flags || a.texArray != b.texArray ||
                a.texTransform != b.texTransform)
                return false;
        }
        return true;
    }
    void Finish() override {
        m_traits |= m_converted;
        // There is one closing record per pass, so this demands at least one texture across all
        // passes.
        ASSERT_TEXT(m_records.size() > m_passCounts.size(), "stageCount");
        // The last record of pass 0 is its closing one: with 3 records in the pass, index 2. The
        // first pass alone decides translucency for this kind.
        uint32_t firstBlend = m_records[m_passCounts[0] - 1].colorOp;
        if (!CheckLoadOp(firstBlend)) {
            m_traits |= GR_SHADER_TRANSLUCENT;
            // Unlike the multipass kind, passes closing with 3 and passes closing with 13 may
            // stand together here without raising the mixed trait.
            for (const GrStageDef& r : m_records)
                if (IsEnd(r) && r.colorOp != 3 && r.colorOp != 13) m_traits |= GR_SHADER_MIXED_BLEND;
        }
        for (const GrStageDef& r : m_records) {
            // Closing records hold GR_STAGE_NO_ARRAY in this field, and the upper bound keeps that
            // marker out of the range.
            if (r.texArray >= 0 && r.texArray < GR_STAGE_NO_ARRAY)
                m_texArrayRange = std::max(m_texArrayRange, (uint32_t)r.texArray + 1);
            if (!IsEnd(r) && (r.flags & GR_TEXFLAG_TRANSFORM) && r.texTransform >= 0)
                m_texTransformRange = std::max(m_texTransformRange, (uint32_t)r.texTransform + 1);
            if (r.flags & GR_TEXFLAG_SECONDARY) m_traits |= 0x4000;
        }
    }

    std::vector<uint32_t> m_textureCounts;
    std::vector<GrMaterialProgram*> m_programs;  // pixel and second program of each pass; one reference each
    // The creator's whole traits word. Creation puts only its kept bits into m_traits; Finish adds
    // the rest once the shader is kept.
    uint32_t m_converted = 0;
};

void SetArrayFlags(GrStageDef* r) {
    if (r->texArray < 0) r->flags |= GR_TEXFLAG_NO_TEX_ARRAY;
    else r->flags &= ~GR_TEXFLAG_HAS_TEX_ARRAY;
}

}  // namespace

// --- The shader object -------------------------------------------------------------------------------

GrShader::~GrShader() {
    // A duplicate that Intern rejected never entered the table.
    if (!m_interned) return;
    // Looks up by the stored hash, because the derived part with the hashed data is already
    // destroyed and DataHash can no longer be called.
    auto range = Table(m_kind).equal_range(m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        // Other shaders may share the hash, so only the entry that points to this object is
        // removed.
        if (it->second != this) continue;
        Table(m_kind).erase(it);
        break;
    }
}

uint32_t GrShader::GetValue(uint32_t) { return 0xFFFFFFFF; }

// Keeps `shader`, or destroys it and answers the equal one already kept.
static GrShader* Intern(GrShader* shader, bool registerNow) {
    // The shader's data must be complete here, and Finish must not have run yet.
    shader->m_hash = shader->DataHash();
    ShaderTable& table = Table(shader->m_kind);
    auto range = table.equal_range(shader->m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        GrShader* kept = it->second;
        // A matching hash is only a candidate; the kept traits and the data decide.
        if ((kept->m_traits & GR_SHADER_TRAITS_KEPT) == (shader->m_traits & GR_SHADER_TRAITS_KEPT) &&
            kept->DataEquals(*shader)) {
            // The caller's pointer dies here, so callers must go on with the returned one.
            // m_interned is still false, and the destructor therefore leaves the table alone.
            delete shader;
            return kept;
        }
    }
    table.emplace(shader->m_hash, shader);
    shader->m_interned = true;
    if (registerNow) GrIdObjectRegister(shader, DDI_ID_SHADER);
    // Runs for new shaders only; a reused shader already has its derived traits.
    shader->Finish();
    return shader;
}

// --- Creation ---------------------------------------------------------------------------------------

static void CheckTexFlags(uint32_t flags) {
    ASSERT_TEXT(!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK),
                "!(flags & GR_TEXFLAG_TEXTURE_IDENTITY) || (flags & GR_TEXFLAG_OP_ARG_MASK)");
    // Together with the next check this is an "if and only if": an operation argument needs a
    // colour or alpha argument, and either of those needs the operation argument.
    ASSERT_TEXT(
        !(flags & GR_TEXFLAG_OP_ARG_MASK) || (flags & GR_TEXFLAG_ARG_COLOR_MASK) || (flags & GR_TEXFLAG_ARG_ALPHA_MASK),
        "!(flags & GR_TEXFLAG_OP_ARG_MASK) || (flags & GR_TEXFLAG_ARG_COLOR_MASK) || (flags & "
        "GR_TEXFLAG_ARG_ALPHA_MASK)");
    ASSERT_TEXT(!(flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)) || (flags & GR_TEXFLAG_OP_ARG_MASK),
                "!(flags & (GR_TEXFLAG_ARG_COLOR_MASK | GR_TEXFLAG_ARG_ALPHA_MASK)) || (flags & "
                "GR_TEXFLAG_OP_ARG_MASK)");
    // Each mask may contribute at most one bit. x & (0 - x) isolates the lowest set bit, so 0100
    // equals its result and passes, while 0110 gives 0010 and fails.
    uint32_t color = flags & GR_TEXFLAG_ARG_COLOR_MASK, alpha = flags & GR_TEXFLAG_ARG_ALPHA_MASK;
    ASSERT_TEXT(!color || color == (color & (0u - color)),
                "!(flags & GR_TEXFLAG_ARG_COLOR_MASK) || ((flags & GR_TEXFLAG_ARG_COLOR_MASK) == "
                "MathLowBitValue(flags & GR_TEXFLAG_ARG_COLOR_MASK))");
    ASSERT_TEXT(!alpha || alpha == (alpha & (0u - alpha)),
                "!(flags & GR_TEXFLAG_ARG_ALPHA_MASK) || ((flags & GR_TEXFLAG_ARG_ALPHA_MASK) == "
                "MathLowBitValue(flags & GR_TEXFLAG_ARG_ALPHA_MASK))");
    ASSERT_TEXT(!(flags & GR_TEXFLAG_DXTL) || !(flags & GR_TEXFLAG_OP_ARG_MASK),
                "!(flags & GR_TEXFLAG_DXTL) || !(flags & GR_TEXFLAG_OP_ARG_MASK)");
}

// Only texOp is required. A null texFlags, texArray or texTransform reads as zeros, so a layer
// that has the transform flag but no transform list uses transform 0.
GrShader* IGrShaderCreateLayered(uint32_t layerCount, const uint32_t* texOp, const uint32_t* texFlags,
                                 const int32_t* texArray, const int32_t* texTransform, uint32_t traits,
                                 uint32_t rtMask) {
    ASSERT(layerCount);
    GrShaderLayered* s = new GrShaderLayered;
    s->m_traits = traits & GR_SHADER_TRAITS_KEPT;
    s->m_rtMask = rtMask;
    // Collected over all layers: a DXTL flag on one layer excludes the 0x18 flags on every other
    // layer too, not just on its own.
    bool anyDxtl = false, anyConstant = false;
    for (uint32_t i = 0; i < layerCount; ++i) {
        s->m_op.push_back(texOp[i]);
        s->m_flags.push_back(ReadU(texFlags, i));
        s->m_texArray.push_back(ReadI(texArray, i));
        s->m_texTransform.push_back(ReadI(texTransform, i));
        if (texFlags) {
            CheckTexFlags(texFlags[i]);
            anyDxtl = anyDxtl || (texFlags[i] & GR_TEXFLAG_DXTL);
            anyConstant = anyConstant || (texFlags[i] & 0x18);
        }
    }
    ASSERT_TEXT(!anyDxtl || !anyConstant, "!anyDxtl || !anyConstant");
    // Brings the layers to one normal form before hashing, so that descriptions differing only in
    // ignored values share a shader. Transforms 5 and 7 on a layer without the transform flag both
    // become -1.
    for (uint32_t i = layerCount; i-- > 0;) {
        uint32_t op = s->m_op[i];
        uint32_t& f = s->m_flags[i];
        // The opaque flag survives only on these operations; Finish relies on this when it looks
        // for layers that are not opaque.
        if (!(op == 1 || op == 2 || op == 4 || op == 5 || op == 7 || op == 8)) f &= ~GR_TEXFLAG_OPAQUE;
        if (s->m_texArray[i] < 0) f |= GR_TEXFLAG_NO_TEX_ARRAY;
        else f &= ~GR_TEXFLAG_HAS_TEX_ARRAY;
        if (!(f & GR_TEXFLAG_TRANSFORM)) s->m_texTransform[i] = -1;
    }
    return Intern(s, true);
}

// The per-stage arrays are flat across passes, and `stage` keeps counting: with stage counts
// {2,1}, the stage of pass 1 is element 2.
GrShader* IGrShaderCreateMultipass(uint32_t passCount, const uint32_t* bufferOp, const uint32_t* stageCount,
                                   const uint32_t* stageArg, const int32_t* texLayer, const uint32_t* texColorOp,
                                   const uint32_t* texAlphaOp, const uint32_t* texFlags, const int32_t* texArray,
                                   const int32_t* texTransform, uint32_t traits, uint32_t rtMask) {
    GrShaderMultipass* s = new GrShaderMultipass;
    s->m_traits = traits & GR_SHADER_TRAITS_KEPT;
    s->m_rtMask = rtMask;
    uint32_t stage = 0;
    for (uint32_t p = 0; p < passCount; ++p) {
        uint32_t carried = 0;
        for (uint32_t i = 0; i < stageCount[p]; ++i, ++stage) {
            GrStageDef r{};
            r.argBits = stageArg[stage];
            r.colorOp = texColorOp[stage];
            r.alphaOp = texAlphaOp[stage];
            ASSERT_TEXT(r.colorOp < GR_TEXOPS, "texColorOp[stage] < GR_TEXOPS");
            ASSERT_TEXT(r.alphaOp < GR_TEXOPS, "texAlphaOp[stage] < GR_TEXOPS");
            r.flags = ReadU(texFlags, stage) | carried;
            // These two flags spread from the stage that has them to the later stages of the pass
            // and its closing record, but not back to earlier stages. They start afresh with each
            // pass.
            carried |= r.flags & (GR_TEXFLAG_NEW_PASS | GR_TEXFLAG_SECOND_SOURCE_PASS);
            r.texLayer = texLayer[stage];
            r.texArray = ReadI(texArray, stage);
            // Without a transform list or without the flag there is no transform. A null list
            // means -1 here, where the layered kind reads it as 0.
            r.texTransform = texTransform && (r.flags & GR_TEXFLAG_TRANSFORM) ? texTransform[stage] : -1;
            r.programId = r.program2Id = -1;
            SetArrayFlags(&r);
            if (r.colorOp == GR_TEXOP_SECONDARY || r.alphaOp == GR_TEXOP_SECONDARY) r.flags |= GR_TEXFLAG_SECONDARY;
            s->m_records.push_back(r);
        }
        uint32_t op = bufferOp[p];
        static const uint32_t REMAP[6] = {1, 2, 4, 5, 7, 8};  // buffer ops 17-22
        // So 17 becomes 1, 19 becomes 4 and 22 becomes 8; other values pass through unchanged.
        if (op >= 17 && op <= 22) op = REMAP[op - 17];
        s->m_records.push_back(
            GrStageDef{0x7FFFFFFF, op, GR_TEXOPS, carried, -1, GR_STAGE_NO_ARRAY, GR_STAGE_NO_ARRAY, -1, -1});
        // One more than the stages, for the closing record.
        s->m_passCounts.push_back(stageCount[p] + 1);
    }
    return Intern(s, true);
}

// Each pass needs a pixel program, whose id is read without a null check. The second program is
// optional, both as a whole array and per pass.
GrShader* IGrShaderCreateWithProgram(uint32_t passCount, GrMaterialProgram* const* pixelProgram,
                                     GrMaterialProgram* const* secondProgram, const uint32_t* textureCount,
                                     const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                                     const uint32_t* frameBlend, uint32_t traits, uint32_t rtMask) {
    GrShaderProgram* s = new GrShaderProgram;
    s->m_converted = traits;
    // GR_SHADER_PROGRAM and the second-program bit set below both lie inside the kept mask, so
    // they must be in place before Intern hashes the traits.
    s->m_traits = (traits & GR_SHADER_TRAITS_KEPT) | GR_SHADER_PROGRAM;
    s->m_rtMask = rtMask;
    // Counts textures across all passes and doubles as the layer number: with texture counts
    // {2,1}, pass 1 samples layer 2.
    uint32_t t = 0;
    for (uint32_t p = 0; p < passCount; ++p) {
        for (uint32_t i = 0; i < textureCount[p]; ++i, ++t) {
            GrStageDef r{
                3, GR_TEXOP_LOAD, GR_TEXOP_KEEP_ALPHA, ReadU(texFlags, t), (int32_t)t, ReadI(texArray, t), -1, -1, -1};
            if (texTransform && (r.flags & GR_TEXFLAG_TRANSFORM)) r.texTransform = texTransform[t];
            if (r.texArray < 0) r.flags |= GR_TEXFLAG_NO_TEX_ARRAY;
            s->m_records.push_back(r);
        }
        GrMaterialProgram* second = secondProgram ? secondProgram[p] : nullptr;
        if (second) s->m_traits |= 0x20000000;
        // The pass's program ids travel on its closing record, with -1 for no second program.
        GrStageDef end{0x7FFFFFFF,
                       frameBlend[p],
                       GR_TEXOPS,
                       0,
                       -1,
                       GR_STAGE_NO_ARRAY,
                       GR_STAGE_NO_ARRAY,
                       (int32_t)pixelProgram[p]->m_id,
                       second ? (int32_t)second->m_id : -1};
        ASSERT_TEXT(end.colorOp < GR_TEXOPS, "stage->colorOp < GR_TEXOPS");
        s->m_records.push_back(end);
        s->m_passCounts.push_back(textureCount[p] + 1);
        s->m_textureCounts.push_back(textureCount[p]);
        pixelProgram[p]->AddRef();
        s->m_programs.push_back(pixelProgram[p]);
        if (second) second->AddRef();
        s->m_programs.push_back(second);
    }
    return Intern(s, true);
}

// The traits are stored whole here, without the mask the other kinds apply; Intern still compares
// only the kept bits. The transform list is copied, so the caller's array need not outlive the
// call.
GrShader* IGrShaderCreateBinary(GrMaterialSource* source, uint32_t traits, uint32_t rtMask, uint32_t textureCount,
                                uint32_t transformCount, const int32_t* transforms) {
    GrShaderBinary* s = new GrShaderBinary;
    s->m_traits = traits;
    s->m_rtMask = rtMask;
    s->m_textureCount = textureCount;
    source->AddRef();
    s->m_source = source;
    s->m_transforms.assign(transforms, transforms + transformCount);
    // Mirrored from the start: a back end may ask for it before it is bound.
    GrIdObjectRegister(s, DDI_ID_SHADER);
    // False because the id was registered just above, and a second registration must not follow.
    return Intern(s, false);
}

// --- Records ---------------------------------------------------------------------------------------

void IGrShaderFirstStageRule(GrStageDef* s, bool first) {
    // Argument bits come in pairs, the alpha bit being twice the colour bit. A first record with a
    // texture and flags 0x8 and 0x10 gets 0x101 for colour, then 0x2 and 0x200 for alpha, 0x303 in
    // all, provided its alpha operation is not GR_TEXOP_KEEP_ALPHA.
    uint32_t f = s->flags;
    bool layer = s->texLayer >= 0;
    if (!layer) {
        // Flag 0x20 wins over 0x8 when both are set, as 0x40 wins over 0x10 for alpha below. With
        // neither there is no source to read, and the operation becomes one that keeps what is
        // there.
        if (f & 0x20) s->argBits = 0x10;
        else if (f & 0x8) s->argBits = 0x4;
        else s->colorOp = GR_TEXOP_KEEP_ALPHA;
    } else {
        s->argBits = 0x1;
        // Only the first record combines its texture with a further source. With none flagged it
        // has nothing to combine with, so its operation becomes a plain load.
        if (first) {
            if (f & 0x20) s->argBits = 0x401;
            else if ((f & 0x8) || (f & GR_TEXFLAG_DXTL)) s->argBits = 0x101;
            else s->colorOp = GR_TEXOP_LOAD;
        }
    }
    // Alpha is left alone for such records: neither its bits nor its operation change.
    if (s->alphaOp == GR_TEXOP_KEEP_ALPHA) return;
    if (!layer) {
        if (f & 0x40) s->argBits |= 0x20;
        else if (f & 0x10) s->argBits |= 0x8;
        else s->alphaOp = GR_TEXOP_KEEP_ALPHA;
    } else {
        s->argBits |= 0x2;
        if (first) {
            if (f & 0x40) s->argBits |= 0x800;
            else if (f & 0x10) s->argBits |= 0x200;
            else s->alphaOp = GR_TEXOP_LOAD;
        }
    }
}

void IGrShaderWriteFallbackPass(GrStageDef* stages) {
    // 0x10 is the colour source that the stage rule gives flag 0x20 on a record without a texture.
    stages[0] = GrStageDef{0x10, GR_TEXOP_LOAD, GR_TEXOP_KEEP_ALPHA, 0, -1, -1, -1, -1, -1};
    stages[1] = GrStageDef{0, GR_TEXOP_LOAD, GR_TEXOPS, 0, -1, -1, -1, -1, -1};
}

// --- Query slots -----------------------------------------------------------------------------------

static GrShader* ShaderFromId(uint32_t shaderId) {
    return static_cast<GrShader*>(GrIdResolve(DDI_ID_SHADER, shaderId));
}

uint32_t DdiShaderGetPass(uint32_t shaderId, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* traits,
                          uint32_t* rtMask, uint32_t* isLast) {
    GrShader* shader = ShaderFromId(shaderId);
    // Two records are the least a caller must offer, because the fallback pass is written even
    // when the real pass did not fit.
    ASSERT_TEXT(stageCounts[pass] >= 2, "stageCounts[pass] >= 2");
    uint32_t last = 0;
    // The traits and render target mask below are handed out whether or not the pass was built.
    bool built = shader->BuildPass(pass, stageCounts, stages, &last);
    *traits = shader->m_traits;
    *rtMask = shader->m_rtMask;
    if (!built) {
        // The geometry still draws, in the second source's colour, and the back end stops
        // asking for passes.
        stageCounts[pass] = 2;
        IGrShaderWriteFallbackPass(stages);
        last = 1;
    }
    *isLast = last;
    return built ? 1 : 0;
}

uint32_t DdiShaderIsBinary(uint32_t shaderId) { return ShaderFromId(shaderId)->IsBinary() ? 1 : 0; }
