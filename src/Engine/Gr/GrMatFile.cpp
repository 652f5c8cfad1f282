/*
 * Loads material files, or takes their bytes from memory, and turns them into shader state. A path
 * or a block of data becomes a source holding a copy of the bytes, shared by later requests for
 * the same path or content. File sources sit in a pending list until a poll finds the read ready
 * or a consumer forces it. IGrMatBind then reads the GRMT chunk to check and complete a material,
 * while BuildPass reads the GRSN chunk to produce the stages of a pass. The path map, pending list
 * and embedded map are shared static state with no locking here.
 */
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMatInternal.h"

// Material files ("AMAT", version 4): a header and chunks {u32 id, u32 size, data}, read
// asynchronously and bound to their materials on first use. The file comes from outside:
// a chunk counts only when it lies whole inside the file, and the arrays of the layer
// table only when they lie inside their chunk; anything else reads as a chunk that is not
// there, which the binding rules already answer (an invalid material, the fallback pass).

namespace {

constexpr uint32_t AMAT_MAGIC = 0x54414D41;  // "AMAT"
constexpr uint32_t AMAT_VERSION = 4;
constexpr uint32_t AMAT_HEADER_BYTES = 8;
constexpr uint32_t CHUNK_GRMT = 0x544D5247;
constexpr uint32_t CHUNK_GRSN = 0x4E535247;
constexpr uint32_t GRMT_BYTES = 24;
constexpr uint32_t GRSN_HEADER_BYTES = 32;  // id, size, count and five offsets
constexpr uint32_t GRSN_ARRAYS = 5;
constexpr uint32_t MAX_RANGE = 8;

}  // namespace

class GrMaterialFile {
public:
    std::u16string m_name;
    // Null before the open and again once the bytes have been copied to the source.
    HFile m_file = nullptr;
    GrMaterialSource* m_source = nullptr;
    bool m_pending = false;
    // Meaningful only while m_pending is set; LeavePending erases through it.
    std::list<GrMaterialFile*>::iterator m_pendingLink;
};

namespace {

std::unordered_map<std::u16string, GrMaterialFile*>& Files() {
    static std::unordered_map<std::u16string, GrMaterialFile*> s_files;
    return s_files;
}
std::list<GrMaterialFile*>& Pending() {
    static std::list<GrMaterialFile*> s_pending;
    return s_pending;
}
// A multimap, because different data can have the same hash.
std::unordered_multimap<uint32_t, GrMaterialSource*>& Embedded() {
    static std::unordered_multimap<uint32_t, GrMaterialSource*> s_sources;
    return s_sources;
}

void LeavePending(GrMaterialFile* file) {
    if (!file->m_pending) return;
    Pending().erase(file->m_pendingLink);
    file->m_pending = false;
}

void DestroyFile(GrMaterialFile* file) {
    LeavePending(file);
    auto it = Files().find(file->m_name);
    // The entry is removed only if it still belongs to this file, so another file under the same
    // path keeps its own.
    if (it != Files().end() && it->second == file) Files().erase(it);
    if (file->m_file) HandleClose(HandleOf(file->m_file));
    delete file;
}

// Null with 0 bytes records a load that ended without data: m_hasData is set, and every chunk
// search then finds nothing.
void SetData(GrMaterialSource* source, const uint8_t* data, uint32_t bytes) {
    source->m_data.assign(data, data + bytes);
    source->m_hasData = true;
}

void Name(const std::u16string& path, char16_t* out, uint32_t outChars) {
    if (uint32_t id = ExtractArchiveFileId(path.c_str(), nullptr)) StrPrintf(out, outChars, u"%#08x", id);
    else StrCopy(out, path.c_str(), outChars);
}

void LoadFailed(GrMaterialFile* file, const char* reason) {
    char16_t name[260];
    Name(file->m_name, name, 260);
    LogMsgA(LOG_ERROR, "Failed to load material from '%S': %s", name, reason);
}

// Advances one file's load; false only when an ordinary path cannot be opened.
bool MaterialFileLoad(GrMaterialFile* file, bool force) {
    // A finished load makes this a no-op, which lets consumers force the source before each use.
    if (!file->m_pending) return true;
    if (!file->m_file) {
        uint32_t error = 0;
        file->m_file = FileOpen(file->m_name.c_str(), FILE_OPEN_READ, &error);
        if (!file->m_file) {
            // The failed file leaves the list before the source is marked, so no later poll tries
            // to open it again.
            LeavePending(file);
            SetData(file->m_source, nullptr, 0);
            // Archive files that are missing are reported by the archive layer.
            if (ExtractArchiveFileId(file->m_name.c_str(), nullptr)) return true;
            char16_t name[260];
            Name(file->m_name, name, 260);
            LogMsg(LOG_ERROR, u"Material '%s' file not found", name);
            return false;
        }
        // Splicing moves the node without invalidating iterators, so m_pendingLink still names
        // this file afterwards.
        Pending().splice(Pending().end(), Pending(), file->m_pendingLink);
    }
    // Without force an unfinished read is left for a later poll; with force the code goes straight
    // on to lock the data.
    if (!force && !FileIsReady(file->m_file)) return true;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)FileLockData(file->m_file, &bytes);
    const char* reason = nullptr;
    // The length test comes first because the next two read bytes 0 to 7.
    if (!data || bytes < AMAT_HEADER_BYTES) reason = "No or insufficient data";
    else if (ByteLoadLe32(data) != AMAT_MAGIC) reason = "Incorrect signature";
    else if (ByteLoadLe32(data + 4) != AMAT_VERSION) reason = "Incorrect version";
    if (reason) {
        LoadFailed(file, reason);
        SetData(file->m_source, nullptr, 0);
    } else {
        // The bytes are copied, so the source does not depend on the lock or the handle released
        // below.
        SetData(file->m_source, data, bytes);
    }
    FileUnlockData(file->m_file, data);
    HandleClose(HandleOf(file->m_file));
    file->m_file = nullptr;
    LeavePending(file);
    return true;
}

// The sort orders of the file's sort codes; 12 and above mean 2.
constexpr uint32_t SORT_CODES[12] = {1, 2, 3, 4, 7, 5, 6, 10, 11, 15, 16, 9};

// Several file bits may feed one trait: 0x2 and 0x4 both give 0x80000, so 0x82 becomes 0x80000
// with GR_SHADER_TRANSLUCENT. Bits above 0x100 are ignored.
uint32_t TraitsOfFileBits(uint32_t bits) {
    uint32_t t = 0;
    if (bits & 0x1) t |= 0x4000;
    if (bits & 0x6) t |= 0x80000;
    if (bits & 0x8) t |= 0x300000;
    if (bits & 0x10) t |= 0x40000000;
    if (bits & 0x20) t |= 0x20000;
    if (bits & 0x40) t |= 0x100000;
    if (bits & 0x80) t |= GR_SHADER_TRANSLUCENT;
    if (bits & 0x100) t |= GR_SHADER_MIXED_BLEND;
    return t;
}

// File op codes to texture ops: 6-14 move up by one, 15 becomes 6, 16 and above load.
uint32_t OpOfFileCode(uint32_t code) {
    static const uint32_t OPS[16] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 6};
    return code < 16 ? OPS[code] : GR_TEXOP_LOAD;
}

// File layer flags to GR_TEXFLAG_* bits, made to pass the argument rules.
uint32_t FlagsOfFileBits(uint32_t bits) {
    // Pairs of file bit and engine bit. 0x200008 maps to 0x4 | 0x10 before the rules below are
    // applied; a bit without a row, such as 0x8000, is dropped.
    static const uint32_t MAP[][2] = {
        {0x1, 0x1},       {0x2, 0x2},         {0x200000, 0x4},    {0x4, 0x8},           {0x8, 0x10},
        {0x10, 0x20},     {0x20, 0x40},       {0x40, 0x80},       {0x80, 0x100},        {0x100, 0x200},
        {0x200, 0x400},   {0x400, 0x800},     {0x800, 0x1000},    {0x1000, 0x2000},     {0x2000, 0x4000},
        {0x4000, 0x8000}, {0x10000, 0x20000}, {0x20000, 0x40000}, {0x100000, 0x200000},
    };
    uint32_t f = 0;
    for (const auto& m : MAP)
        if (bits & m[0]) f |= m[1];
    uint32_t op = f & GR_TEXFLAG_OP_ARG_MASK;
    // x & (x - 1) is nonzero when more than one bit is set. Two selections at once conflict, so
    // both go.
    if (op & (op - 1)) f &= ~GR_TEXFLAG_OP_ARG_MASK;
    if ((f & GR_TEXFLAG_ARG_COLOR_MASK) == GR_TEXFLAG_ARG_COLOR_MASK) f &= ~GR_TEXFLAG_ARG_COLOR_MASK;
    if ((f & GR_TEXFLAG_ARG_ALPHA_MASK) == GR_TEXFLAG_ARG_ALPHA_MASK) f &= ~GR_TEXFLAG_ARG_ALPHA_MASK;
    // The selection and the 0x78 bits survive only together. These two tests follow the conflict
    // rules because those may just have emptied one side.
    if (!(f & GR_TEXFLAG_OP_ARG_MASK)) f &= ~0x78u;
    if (!(f & 0x78)) f &= ~GR_TEXFLAG_OP_ARG_MASK;
    return f;
}

}  // namespace

// --- Sources ---------------------------------------------------------------------------------------

GrMaterialSource::~GrMaterialSource() {
    // Destroying the file also takes its path out of the map, so no later request can find this
    // source, and closes a read still under way.
    if (m_file) DestroyFile(m_file);
    if (!m_embedded) return;
    // Erasing by hash alone would also drop other sources with the same hash, so the entry is
    // matched by pointer.
    auto range = Embedded().equal_range(m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second != this) continue;
        Embedded().erase(it);
        break;
    }
}

GrMaterialSource* IGrMatSourceForFile(const char16_t* filename) {
    auto found = Files().find(filename);
    if (found != Files().end()) return found->second->m_source;
    GrMaterialSource* source = new GrMaterialSource;
    GrMaterialFile* file = new GrMaterialFile;
    file->m_name = filename;
    file->m_source = source;
    Files().emplace(file->m_name, file);
    // The link and m_pending must be set before the first load call, which returns at once for a
    // file that is not pending.
    file->m_pendingLink = Pending().insert(Pending().end(), file);
    file->m_pending = true;
    // On failure the caller still gets a source, marked as having data but empty, and with m_file
    // left null it has no name and nothing to force.
    if (MaterialFileLoad(file, false)) source->m_file = file;
    else DestroyFile(file);  // the next request for the path tries again
    return source;
}

GrMaterialSource* IGrMatSourceForData(uint32_t bytes, const void* data) {
    uint32_t hash = HashBytes(data, bytes);
    auto range = Embedded().equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        GrMaterialSource* s = it->second;
        // The hash only narrows the search; size and content decide, so equal data from different
        // addresses shares one source.
        if (s->m_data.size() == bytes && !memcmp(s->m_data.data(), data, bytes)) return s;
    }
    GrMaterialSource* source = new GrMaterialSource;
    SetData(source, (const uint8_t*)data, bytes);
    source->m_embedded = true;
    source->m_hash = hash;
    Embedded().emplace(hash, source);
    return source;
}

void IGrMatSourceForceLoad(GrMaterialSource* source) {
    // Embedded sources and those whose file could not be opened have no m_file and need no
    // loading.
    if (source->m_file) MaterialFileLoad(source->m_file, true);
}

// Returns a pointer to the chunk's own header inside the source's data, and a byte count that
// includes those 8 bytes: a GRMT with 24 data bytes reports 32. The first chunk with the id wins.
// On null, chunkBytes is left as it was.
const uint8_t* IGrMatSourceFindChunk(const GrMaterialSource* source, uint32_t id, uint32_t* chunkBytes) {
    const std::vector<uint8_t>& d = source->m_data;
    // 16 is the file header plus one chunk header, the least that can hold a chunk.
    if (d.size() < 16) return nullptr;
    // 64 bits keep the sum from wrapping: a size of 0xFFFFFFFF at position 8 ends at 0x10000000F
    // and is refused. Each step advances at least 8 bytes, so the walk ends.
    uint64_t pos = AMAT_HEADER_BYTES;
    while (pos + 8 <= d.size()) {
        uint64_t end = pos + 8 + ByteLoadLe32(&d[pos + 4]);
        if (end > d.size()) return nullptr;  // runs past the file: neither it nor any later chunk counts
        if (ByteLoadLe32(&d[pos]) == id) {
            *chunkBytes = (uint32_t)(end - pos);
            return &d[pos];
        }
        pos = end;
    }
    return nullptr;
}

void IGrMatSourceName(const GrMaterialSource* source, char16_t* out, uint32_t outChars) {
    if (source->m_file) Name(source->m_file->m_name, out, outChars);
    else StrCopy(out, u"", outChars);
}

void GrMaterialPollFiles() {
    std::list<GrMaterialFile*>& pending = Pending();
    for (auto it = pending.begin(); it != pending.end();) {
        GrMaterialFile* file = *it;
        // Step on first, since a completed load erases its own node from the list.
        ++it;
        MaterialFileLoad(file, false);
    }
}

// --- Binding ---------------------------------------------------------------------------------------
// The binding checks go through the throttled log, which reports at severity 1 ("Perf"):
// a broken file is met on every draw of its material.

void IGrMatBind(GrMaterial* m) {
    // Checks the material against its GRMT description and completes it. A missing or bad
    // description, or too few textures or transforms, makes it invalid; other mismatches are only
    // logged.
    if (m->m_resolved) return;
    m->m_resolved = true;  // every end of binding, early or not, leaves it resolved
    GrShaderBinary* shader = static_cast<GrShaderBinary*>(m->m_shader);
    ASSERT(shader->IsBinary());
    GrMaterialSource* source = shader->m_source;
    IGrMatSourceForceLoad(source);
    char16_t name[260] = u"";
    IGrMatSourceName(source, name, 260);

    uint32_t bytes = 0;
    const uint8_t* chunk = IGrMatSourceFindChunk(source, CHUNK_GRMT, &bytes);
    if (chunk && bytes < 8 + GRMT_BYTES) chunk = nullptr;  // too short to hold the description
    // Byte 0 is the texture array range, 1 the texture count, 2 the transform count, 3 the sort
    // code, 4 to 5 the trait bits, 6 to 7 the texture types and 8 to 23 the four values.
    const uint8_t* grmt = chunk ? chunk + 8 : nullptr;
    if (grmt && grmt[0] > MAX_RANGE) {
        LOG_ONCE_A(LOG_PERF, "Material texArrayRange %u invalid.", grmt[0]);
        grmt = nullptr;
    } else if (grmt && grmt[2] > MAX_RANGE) {
        LOG_ONCE_A(LOG_PERF, "Material texTransformRange %u invalid.", grmt[2]);
        grmt = nullptr;
    }
    if (!grmt) {
        m->m_valid = false;
        return;
    }
    uint32_t expectedTextures = grmt[1];
    uint32_t expectedTransforms = grmt[2];
    uint32_t sortOrder = grmt[3] < 12 ? SORT_CODES[grmt[3]] : 2;
    uint32_t traits = TraitsOfFileBits(ByteLoadLe16(grmt + 4));
    uint32_t textureTypes = ByteLoadLe16(grmt + 6);
    // Stored in the source, so shaders built on the same source read the same four values through
    // GetValue.
    for (uint32_t i = 0; i < 4; ++i) source->m_values[i] = ByteLoadLe32(grmt + 8 + 4 * i);
    shader->m_traits |= traits;
    shader->m_texArrayRange = grmt[0];

    uint32_t textureCount = (uint32_t)m->m_collage->m_textures.size();
    if (textureCount != expectedTextures) {
        LOG_ONCE_A(LOG_PERF, "Material expected %u textures but got %u.", expectedTextures, textureCount);
        // Extra textures are tolerated: with 2 expected, 3 bind and 1 does not.
        if (textureCount < expectedTextures) {
            m->m_valid = false;
            return;
        }
    }
    if (textureTypes != m->m_collage->m_cubeMask) {
        if (source->m_embedded)
            LOG_ONCE_A(LOG_PERF, "Embedded material texture types 0x%x don't match collage 0x%x!", textureTypes,
                       m->m_collage->m_cubeMask);
        else
            LOG_ONCE_A(LOG_PERF, "Material '%S' texture types 0x%x don't match collage 0x%x!", name, textureTypes,
                       m->m_collage->m_cubeMask);
    }
    if (m->m_transformCount != expectedTransforms) {
        if (source->m_embedded)
            LOG_ONCE_A(LOG_PERF, "Embedded material expected %u texture transform indices but got %u.",
                       expectedTransforms, m->m_transformCount);
        else
            LOG_ONCE_A(LOG_PERF, "Material %S expected %u texture transform indices but got %u.", name,
                       expectedTransforms, m->m_transformCount);
        if (m->m_transformCount < expectedTransforms) {
            m->m_valid = false;
            return;
        }
    }
    m->m_sortOrder = sortOrder;
    uint32_t converted = IGrMat::ConvertFileFlags(m->m_flags & 0xFFFFFF);
    // The file's traits were merged into the shader above, so a difference here means it carries
    // other traits than this material's flags call for. The material then gets a shader of its own
    // instead of changing the current one.
    if (shader->m_traits != (converted | traits)) {
        GrShader* own = IGrShaderCreateBinary(source, converted, shader->m_rtMask, shader->m_textureCount,
                                              (uint32_t)shader->m_transforms.size(), shader->m_transforms.data());
        own->m_traits |= traits;
        own->m_texArrayRange = grmt[0];
        own->AddRef();
        m->m_shader = own;
        // Released last, because this may destroy the old shader, whose masks and transforms were
        // read for the new one.
        shader->Release();
    }
}

// --- The binary shader -----------------------------------------------------------------------------

GrShaderBinary::~GrShaderBinary() {
    if (m_source) m_source->Release();
}

// Builds the key byte by byte from chosen fields, so padding never enters the hash. The source
// counts by address, which matches the pointer comparison in DataEquals.
uint32_t GrShaderBinary::DataHash() const {
    std::vector<uint8_t> key;
    auto put = [&key](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) key.push_back((uint8_t)(v >> (8 * i)));
    };
    put((uintptr_t)m_source, sizeof(void*));
    put(m_traits & GR_SHADER_TRAITS_KEPT, 4);
    put(m_rtMask, 4);
    put(m_textureCount, 4);
    for (int32_t t : m_transforms) put((uint32_t)t, 4);
    return HashBytes(key.data(), (uint32_t)key.size());
}

bool GrShaderBinary::DataEquals(const GrShader& other) const {
    // The cast is unchecked: the caller must pass another binary shader.
    const GrShaderBinary& o = static_cast<const GrShaderBinary&>(other);
    return m_source == o.m_source && m_rtMask == o.m_rtMask && m_textureCount == o.m_textureCount &&
           m_transforms == o.m_transforms;
}

void GrShaderBinary::Finish() {
    // The range is one past the highest transform, and negative entries count for nothing: {2, -1,
    // 0} raises it from 0 to 3.
    for (int32_t t : m_transforms)
        if (t >= 0 && (uint32_t)t + 1 > m_texTransformRange) m_texTransformRange = (uint32_t)t + 1;
}

uint32_t GrShaderBinary::GetValue(uint32_t index) {
    ASSERT(index < 4);
    IGrMatSourceForceLoad(m_source);
    return m_source->m_values[index];
}

// Builds the stages of one pass from the GRSN layer table: op codes and flags are translated
// first, IGrStageTryBuildPass groups the layers into stages, then each stage's layer number is
// replaced by the texture data the file gives for that layer. False means no usable pass; stages
// may already be partly written by then.
bool GrShaderBinary::BuildPass(uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* isLast) {
    IGrMatSourceForceLoad(m_source);
    uint32_t bytes = 0;
    const uint8_t* chunk = IGrMatSourceFindChunk(m_source, CHUNK_GRSN, &bytes);
    if (!chunk || bytes < GRSN_HEADER_BYTES) return false;
    uint32_t count = ByteLoadLe32(chunk + 8);
    if (!count) return false;
    // Each array: its offset is taken from its own offset field and must keep the whole
    // array inside the chunk.
    const uint8_t* arrays[GRSN_ARRAYS];
    for (uint32_t a = 0; a < GRSN_ARRAYS; ++a) {
        int64_t field = 12 + 4 * a;
        // Offsets are signed and count from their own field: the first field is at 12, so an
        // offset of 20 starts the array at 32, and two layers then need a chunk of at least 40
        // bytes. The 64-bit sums cannot wrap.
        int64_t start = field + (int32_t)ByteLoadLe32(chunk + field);
        if (start < 0 || start + 4 * (int64_t)count > (int64_t)bytes) return false;
        arrays[a] = chunk + start;
    }
    // Safe to size by count only now, as the checks above have limited it to what fits in the
    // chunk.
    std::vector<uint32_t> ops(count), flags(count);
    for (uint32_t i = 0; i < count; ++i) {
        ops[i] = OpOfFileCode(ByteLoadLe32(arrays[0] + 4 * i));
        flags[i] = FlagsOfFileBits(ByteLoadLe32(arrays[3] + 4 * i));
    }
    if (!IGrStageTryBuildPass(count, ops.data(), flags.data(), pass, stageCounts, stages, isLast)) return false;
    uint32_t records = stageCounts[pass];
    for (uint32_t i = 0; i < records; ++i) {
        GrStageDef* s = &stages[i];
        s->programId = s->program2Id = -1;
        s->argBits = 0;
        // The last stage is left out, so a pass with a single stage skips the rule altogether.
        if (i + 1 < records) IGrShaderFirstStageRule(s, i == 0);
        if (s->texLayer < 0) {
            s->texArray = GR_STAGE_NO_ARRAY;
            s->texTransform = -1;
            continue;
        }
        // Keep the layer number: texLayer is overwritten with the texture slot below, while the
        // transform table is still indexed by layer.
        uint32_t layer = (uint32_t)s->texLayer;
        ASSERT(layer < count);
        int32_t texArray = (int32_t)ByteLoadLe32(arrays[1] + 4 * layer);
        // -3 to -1 pass through unchanged; -4 and below become -2.
        s->texArray = texArray < -3 ? -2 : texArray;
        // The slot and the transform index come from the file: they must name a texture and
        // a transform the material has.
        int32_t slot = (int32_t)ByteLoadLe32(arrays[4] + 4 * layer);
        if (slot < 0 || (uint32_t)slot >= m_textureCount) return false;
        s->texLayer = slot;
        int32_t transform = (int32_t)ByteLoadLe32(arrays[2] + 4 * layer);
        if (transform < 0) {
            s->texTransform = -1;
        } else {
            // The file gives an index into the material's own transform list, not the transform
            // itself. With m_transforms {5, 2}, index 1 yields 2 and index 2 fails the pass.
            if ((uint32_t)transform >= m_transforms.size()) return false;
            s->texTransform = m_transforms[transform];
        }
    }
    return true;
}

const uint8_t* DdiShaderGetBinary(uint32_t shaderId, uint32_t chunkId, uint32_t* traits, uint32_t* rtMask,
                                  uint32_t* transformCount, const int32_t** transforms) {
    GrShader* shader = static_cast<GrShader*>(GrIdResolve(DDI_ID_SHADER, shaderId));
    ASSERT_TEXT(shader->IsBinary(), "shader->IsBinary()");
    GrShaderBinary* binary = static_cast<GrShaderBinary*>(shader);
    // Forced before the search, since a source still loading has no chunks to find.
    IGrMatSourceForceLoad(binary->m_source);
    *traits = binary->m_traits;
    *rtMask = binary->m_rtMask;
    *transformCount = (uint32_t)binary->m_transforms.size();
    *transforms = binary->m_transforms.data();
    uint32_t bytes = 0;
    // Null when the chunk is absent, though the other outputs are filled either way. The byte
    // count stays here, so a caller takes the size from the chunk header the pointer leads to.
    // That pointer and the transforms refer to storage of the source and the shader.
    return IGrMatSourceFindChunk(binary->m_source, chunkId, &bytes);
}
