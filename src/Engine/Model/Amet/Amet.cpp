// The effects file reader and its checks. The checks follow every table the model engine
// later reads: effect ids, layered entries with their five layer arrays, binary entries
// with their texture and parameter arrays, material keys, texture references, colours,
// and the constant names and values the static parameters name. Values the engine would
// stop on (a layer texture type other than 0-2, a colour or texture index past its table,
// a texture coordinate code below -3, a binary texture type other than 1-2, a parameter
// type other than 3-4) refuse the file too.

#include "Engine/Model/Amet/Amet.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"

namespace {

class CChecker {
public:
    CChecker(const uint8_t* bytes, uint32_t size) : m_bytes(bytes), m_size(size) {}

    uint32_t Word(uint64_t at) const { return AmetU32(m_bytes + at); }
    bool Inside(uint64_t at, uint64_t bytes) const { return at <= m_size && bytes <= m_size - at; }
    // The offset an offset field points at, when the field and `bytes` there lie inside.
    bool Follow(uint64_t field, uint64_t bytes, uint64_t* target) const {
        if (!Inside(field, 4)) return false;
        const int64_t at = (int64_t)field + (int32_t)Word(field);
        if (at < 0 || !Inside((uint64_t)at, bytes)) return false;
        *target = (uint64_t)at;
        return true;
    }
    // An array of count words; an empty one is not followed (its offset may be anything).
    bool Array(uint64_t field, uint64_t count, uint64_t* target) const {
        *target = 0;
        return !count || Follow(field, 4 * count, target);
    }
    bool String16(uint64_t at) const {
        for (; Inside(at, 2); at += 2)
            if (!m_bytes[at] && !m_bytes[at + 1]) return true;
        return false;
    }
    bool String8(uint64_t at) const {
        for (; at < m_size; ++at)
            if (!m_bytes[at]) return true;
        return false;
    }
    // Each of count words at an array is an offset of a 16-bit string.
    bool Strings16(uint64_t array, uint64_t count) const {
        uint64_t at = 0;
        for (uint64_t i = 0; i < count; ++i)
            if (!Follow(array + 4 * i, 2, &at) || !String16(at)) return false;
        return true;
    }

private:
    const uint8_t* m_bytes;
    uint32_t m_size;
};

bool LayeredValid(const CChecker& c, uint64_t entry, uint32_t texCount, uint32_t colorCount) {
    const uint64_t n = c.Word(entry + AMET_LAYER_COUNT);
    uint64_t ops, types, indices, flags, arrays;
    if (!c.Array(entry + AMET_LAYER_OPS, n, &ops) || !c.Array(entry + AMET_LAYER_TYPES, n, &types) ||
        !c.Array(entry + AMET_LAYER_INDICES, n, &indices) || !c.Array(entry + AMET_LAYER_TEXFLAGS, n, &flags) ||
        !c.Array(entry + AMET_LAYER_ARRAYS, n, &arrays))
        return false;
    for (uint64_t i = 0; i < n; ++i) {
        const uint32_t type = c.Word(types + 4 * i), index = c.Word(indices + 4 * i);
        if (type > 2 || (type == 0 && index >= colorCount) || (type == 1 && index >= texCount)) return false;
        if ((int32_t)c.Word(arrays + 4 * i) < -3) return false;
    }
    return true;
}

bool BinaryValid(const CChecker& c, uint64_t entry, bool fileIds, uint32_t texCount) {
    uint64_t at;
    if (!fileIds && c.Word(entry + AMET_BIN_FILE) && (!c.Follow(entry + AMET_BIN_FILE, 2, &at) || !c.String16(at)))
        return false;
    const uint64_t t = c.Word(entry + AMET_BIN_TEX_COUNT);
    uint64_t types, indices;
    if (!c.Array(entry + AMET_BIN_TEX_TYPES, t, &types) || !c.Array(entry + AMET_BIN_TEX_INDICES, t, &indices))
        return false;
    for (uint64_t i = 0; i < t; ++i) {
        const uint32_t type = c.Word(types + 4 * i);
        if ((type != 1 && type != 2) || (type == 1 && c.Word(indices + 4 * i) >= texCount)) return false;
    }
    const uint64_t p = c.Word(entry + AMET_BIN_PARAM_COUNT);
    uint64_t names, ptypes, values;
    if (!c.Array(entry + AMET_BIN_PARAM_NAMES, p, &names) || !c.Array(entry + AMET_BIN_PARAM_TYPES, p, &ptypes) ||
        !c.Array(entry + AMET_BIN_PARAM_VALUES, p, &values))
        return false;
    for (uint64_t i = 0; i < p; ++i) {
        const uint32_t type = c.Word(ptypes + 4 * i);
        if (type == 4) continue;  // a constant of the material: checked against it on use
        if (type != 3) return false;
        // A static constant: its name and its value.
        uint64_t nameTable, valueTable, name;
        if (!c.Follow(AMET_NAMES, 0, &nameTable) || !c.Follow(AMET_VALUES, 0, &valueTable)) return false;
        const uint64_t nameField = nameTable + 4ull * c.Word(names + 4 * i);
        if (!c.Follow(nameField, 1, &name) || !c.String8(name)) return false;
        if (!c.Inside(valueTable + 16ull * c.Word(values + 4 * i), 16)) return false;
    }
    return true;
}

}  // namespace

bool AmetValidate(const uint8_t* bytes, uint32_t size) {
    if (!bytes || size <= 12 || size < AMET_HEADER_BYTES) return false;
    const CChecker c(bytes, size);
    if (c.Word(0) != AMET_MAGIC || c.Word(4) != AMET_VERSION || c.Word(8) >= size) return false;
    const bool fileIds = c.Word(AMET_FLAGS) & AMET_FLAG_FILE_IDS;
    const uint32_t effects = c.Word(AMET_EFFECT_COUNT), keys = c.Word(AMET_KEY_COUNT);
    const uint32_t texCount = c.Word(AMET_TEX_COUNT), colorCount = c.Word(AMET_COLOR_COUNT);
    uint64_t ids, layered, keyArray, binary, textures, colors, entry;
    if (!c.Array(AMET_EFFECT_IDS, effects, &ids) || !c.Array(AMET_LAYERED, effects, &layered) ||
        !c.Array(AMET_KEYS, keys, &keyArray) || !c.Array(AMET_TEXTURES, texCount, &textures) ||
        !c.Array(AMET_COLORS, colorCount, &colors))
        return false;
    if (!fileIds && (!c.Strings16(keyArray, keys) || !c.Strings16(textures, texCount))) return false;
    for (uint64_t e = 0; e < effects; ++e)
        if (!c.Follow(layered + 4 * e, AMET_LAYER_BYTES, &entry) || !LayeredValid(c, entry, texCount, colorCount))
            return false;
    if (!effects || !keys) return true;
    if (!c.Array(AMET_BINARY, effects, &binary)) return false;
    for (uint64_t e = 0; e < effects; ++e) {
        if (!c.Follow(binary + 4 * e, (uint64_t)AMET_BIN_BYTES * keys, &entry)) return false;
        for (uint64_t k = 0; k < keys; ++k)
            if (!BinaryValid(c, entry + AMET_BIN_BYTES * k, fileIds, texCount)) return false;
    }
    return true;
}

bool AmetRead(const char16_t* filename, Array<uint8_t>* buffer, const uint8_t** data) {
    ASSERT_TEXT(filename, "filename");
    ASSERT_TEXT(buffer, "dataBuffer");
    ASSERT_TEXT(data, "data");
    *data = nullptr;
    uint32_t error = 0;
    HFile file = FileOpen(filename, FILE_OPEN_READ | FILE_OPEN_READ_ONLY, &error);
    if (!file) return false;
    uint32_t bytes = 0;
    const void* contents = FileLockData(file, &bytes);
    if (contents && bytes) buffer->Append(contents, bytes);
    if (contents) FileUnlockData(file, contents);
    HandleClose(HandleOf(file));
    if (!AmetValidate(buffer->Ptr(), buffer->Count())) return false;
    *data = buffer->Ptr();
    return true;
}

int32_t AmetFindEffect(const uint8_t* data, uint32_t key) {
    uint32_t lo = 0, hi = AmetU32(data + AMET_EFFECT_COUNT);
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t id = AmetAt(data + AMET_EFFECT_IDS, mid);
        if (id == key) return (int32_t)mid;
        if (id < key) lo = mid + 1;
        else hi = mid;
    }
    return -1;
}

const uint8_t* AmetLayeredEntry(const uint8_t* data, uint32_t effect) {
    return AmetRel(AmetRel(data + AMET_LAYERED) + 4ull * effect);
}

const uint8_t* AmetBinaryEntry(const uint8_t* data, uint32_t effect, uint32_t keyIndex) {
    return AmetRel(AmetRel(data + AMET_BINARY) + 4ull * effect) + (uint64_t)AMET_BIN_BYTES * keyIndex;
}

void AmetCopyString(const uint8_t* p, char16_t* out, uint32_t outChars) {
    uint32_t n = 0;
    for (; n + 1 < outChars; ++n, p += 2) {
        const char16_t ch = (char16_t)(p[0] | p[1] << 8);
        if (!ch) break;
        out[n] = ch == u'\\' ? u'/' : ch;
    }
    out[n] = 0;
}
