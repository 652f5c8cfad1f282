// The bloated Props chunk read into a new props set. The first failing reader frees the
// set; a key or texture pair naming no prop fails the import rather than a fatal
// assertion, since the pairs come from the map file.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Props/PropsReader.h"

namespace {

// One record: u16 name index at 0, position at 2, up at 14, forward at 26, scale at 38, view
// radius at 42, flag byte at 46 and outline point count at 47. The points follow it, 8 bytes each.
constexpr uint32_t RECORD_BYTES = 48;

// Returns false so that a reader can log and give up in one return statement.
bool Fail(const char* what) {
    LogMsgA(LOG_ERROR, "PropsImport: %s", what);
    return false;
}

// Props are appended in record order. With a set that starts empty, a prop's index is therefore
// its record number, which is what the key and texture pairs refer to.
bool ReadProps(PropsReader& in, const std::vector<const char16_t*>& names, PropsSet* props) {
    PropsReader body(nullptr, 0);
    if (!in.Tag(MAP_STAGE_BLOAT, 0, &body)) return Fail("props sub-chunk");
    const uint8_t* head = body.Take(2);
    if (!head) return Fail("prop count");
    const uint32_t count = ByteLoadLe16(head);
    props->propArray.reserve(props->propArray.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = body.Take(RECORD_BYTES);
        if (!r) return Fail("prop record truncated");
        // The count is one byte, so a record spans 48 to 2088 bytes; with 3 points it takes 48 +
        // 24 = 72. A record without points needs Take(0) to return a non-null pointer, or the
        // import fails here.
        const uint32_t n = r[47];
        const uint8_t* points = body.Take(8ull * n);
        if (!points) return Fail("prop outline truncated");
        const uint32_t name = ByteLoadLe16(r);
        if (name >= names.size()) return Fail("model name index outside the string list");
        // Allocated only after the record, its points and its name index have passed their checks,
        // so no failure return can lose a prop that the set does not hold yet.
        IProps::Prop* prop = new IProps::Prop;
        prop->index = (uint32_t)props->propArray.size();
        for (uint32_t k = 0; k < 3; ++k) {
            prop->position[k] = ByteLoadLeF32(r + 2 + 4 * k);
            prop->up[k] = ByteLoadLeF32(r + 14 + 4 * k);
            prop->forward[k] = ByteLoadLeF32(r + 26 + 4 * k);
        }
        prop->scale = ByteLoadLeF32(r + 38);
        // Appended before it is placed: from here on the set owns the prop, and PropsDestroy frees
        // it if a later reader fails.
        props->propArray.push_back(prop);
        PropsPlace(props, names[name], ByteLoadLeF32(r + 42), r[46], prop);
        if (n) {
            std::vector<MathVec2> outline(n);
            for (uint32_t k = 0; k < n; ++k)
                outline[k] = {ByteLoadLeF32(points + 8 * k), ByteLoadLeF32(points + 8 * k + 4)};
            // The pool copies the points and returns the index of the first one, so the local
            // vector may go. The count came from one byte, so the narrowing below loses nothing.
            prop->outlineBase = PropsVertexPoolAdd(&props->outlinePool, n, outline.data());
            prop->outlineCount = (uint8_t)n;
        }
    }
    return true;
}

// Tags 1, 2 and 3: a u32 count and its elements, kept only for the path build of a load.
template <typename T, typename F>
bool ReadArray(PropsReader& in, uint32_t tag, uint32_t elementBytes, bool keep, std::vector<T>* out, F load) {
    PropsReader body(nullptr, 0);
    if (!in.Tag(MAP_STAGE_BLOAT, tag, &body)) return Fail("outline sub-chunk");
    const uint8_t* head = body.Take(4);
    if (!head) return Fail("outline count");
    const uint32_t count = ByteLoadLe32(head);
    // The product is taken in 64 bits. A count of 0x20000000 with 24-byte elements would wrap to 0
    // in 32 bits and pass the length check.
    const uint8_t* p = body.Take((uint64_t)count * elementBytes);
    if (!p) return Fail("outline array truncated");
    // The length is checked even when the elements are not kept, so a truncated array fails the
    // import in both cases.
    if (keep) {
        out->resize(count);
        for (uint32_t i = 0; i < count; ++i) (*out)[i] = load(p + (uint64_t)i * elementBytes);
    }
    return true;
}

bool ReadKeys(PropsReader& in, PropsSet* props) {
    PropsReader body(nullptr, 0);
    if (!in.Tag(MAP_STAGE_BLOAT, 4, &body)) return Fail("key sub-chunk");
    const uint8_t* head = body.Take(2);
    // A missing head gives a count of 0 and null pairs, so both kinds of truncation end in the one
    // failure below.
    const uint32_t count = head ? ByteLoadLe16(head) : 0;
    const uint8_t* pairs = head ? body.Take(4ull * count) : nullptr;
    if (!pairs) return Fail("keys truncated");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t key = ByteLoadLe16(pairs + 4 * i), index = ByteLoadLe16(pairs + 4 * i + 2);
        IProps::Prop* prop = index < props->propArray.size() ? props->propArray[index] : nullptr;
        if (!prop) {
            LogMsgA(LOG_ERROR, "PropsImport: key %u names prop %u, which does not exist", key, index);
            return false;
        }
        props->keys.emplace(key, index);  // the first record of a key answers lookups
        // With a duplicate key the later prop still records the key, though lookups find the first
        // prop. A prop named by several keys is found by each of them that was not taken earlier,
        // but stores only the last.
        prop->hasKey = true;
        prop->key = key;
        // The keyed flag makes PropsCreateModel give the model an infinite view distance. Props
        // with the keep-flags bit are left as stored.
        if (!(prop->flags & PROPS_FLAG_KEEP_FLAGS)) prop->flags |= PROPS_FLAG_KEYED;
    }
    return true;
}

bool ReadTextures(PropsReader& in, const std::vector<const char16_t*>& names, PropsSet* props) {
    PropsReader body(nullptr, 0);
    // The sub-chunk may be absent, which is no failure. When present, it starts with a zero byte
    // and a u16 count.
    if (!in.OptionalTag(MAP_STAGE_BLOAT, 6, &body)) return true;
    const uint8_t* head = body.Take(3);
    if (!head || head[0] != 0) return Fail("texture sub-chunk header");
    const uint32_t count = ByteLoadLe16(head + 1);
    const uint8_t* pairs = body.Take(4ull * count);
    if (!pairs) return Fail("textures truncated");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = ByteLoadLe16(pairs + 4 * i), name = ByteLoadLe16(pairs + 4 * i + 2);
        if (index >= props->propArray.size()) {
            LogMsgA(LOG_ERROR, "PropsImport: texture names prop %u, which does not exist", index);
            return false;
        }
        // Unlike a bad prop index, a name outside the list does not fail the import: the prop just
        // ends up with no texture. The string is copied, so it outlives the name block.
        if (IProps::Prop* prop = props->propArray[index]) prop->texture = name < names.size() ? names[name] : u"";
    }
    return true;
}

}  // namespace

// Splits a block of zero-terminated strings that ends at the first empty string: "a", "bc", ""
// gives index 0 for "a" and 1 for "bc". The entries point into the block, which must outlive the
// index. Null gives an empty index, so any prop record then fails its name check.
void PropsIndexNames(const char16_t* names, std::vector<const char16_t*>* index) {
    index->clear();
    if (!names) return;
    for (const char16_t* s = names; *s; s += StrLen(s) + 1) index->push_back(s);
}

PropsSet* PropsImport(const MapParams* params, uint32_t bytes, const void* data, const char16_t* names,
                      uint32_t keepOutlines) {
    ASSERT_TEXT(data || !bytes, "data");
    PropsSet* props = PropsCreate(params);
    std::vector<const char16_t*> index;
    PropsIndexNames(names, &index);
    PropsReader in((const uint8_t*)data, bytes);
    const uint8_t* header = in.Take(5);
    const bool keep = keepOutlines != 0;
    // The header is tested for null first, since fewer than 5 bytes of data leave nothing to load
    // from.
    bool ok = header && ByteLoadLe32(header) == PROPS_SIGNATURE &&
              (header[4] == PROPS_VERSION || header[4] == PROPS_VERSION_ALT);
    if (!ok) Fail("signature or version");
    // Each step runs only if all before it succeeded, so only the first failure is logged. Props
    // come first because the key and texture readers check their indexes against the prop array.
    ok = ok && ReadProps(in, index, props);
    ok = ok && ReadArray(in, 1, PROPS_OUTLINE_VERTEX_BYTES, keep, &props->collisionPoints, [](const uint8_t* p) {
             return PropsOutlineVertex{ByteLoadLeF32(p),      ByteLoadLeF32(p + 4),   ByteLoadLeF32(p + 8),
                                       ByteLoadLe32(p + 12),  ByteLoadLe32(p + 16),   ByteLoadLe16(p + 20),
                                       ByteLoadLe16(p + 22)};
         });
    ok = ok && ReadArray(in, 2, 2, keep, &props->groupOwners, [](const uint8_t* p) { return ByteLoadLe16(p); });
    ok = ok && ReadArray(in, 3, 8, keep, &props->portalPoints,
                         [](const uint8_t* p) { return MathVec2{ByteLoadLeF32(p), ByteLoadLeF32(p + 4)}; });
    ok = ok && ReadKeys(in, props) && ReadTextures(in, index, props);
    if (ok && !in.Tag(MAP_STAGE_BLOAT, MS_CHUNK_TAG_END)) ok = Fail("end missing");
    if (!ok) {
        PropsDestroy(props);
        return nullptr;
    }
    return props;
}
