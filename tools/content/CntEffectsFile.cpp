#include <algorithm>

#include "CntContent.h"

// The model effects file ("AMET" version 1): one block read in place, every array reached
// through a self-relative offset (a signed 32-bit value added to the address of the word that
// holds it). This tool writes it in the archive-id form (flag bit 0): texture references and
// binary-material keys are archive file ids. An empty array's offset is 0.
//
// Layout: the 76-byte header; the effect ids; the tables of offsets to each effect's
// layered entry and to its binary entries; the binary-material keys; the constant name
// offsets; the texture references; the colours; the constant values; per effect its layered
// entry and arrays; per effect its binary entries and their arrays; the names.

namespace {

constexpr uint32_t AMET_MAGIC = 0x54454D41;  // "AMET"
constexpr uint32_t AMET_HEADER_BYTES = 0x4C;
constexpr uint32_t AMET_FLAG_FILE_IDS = 0x1;

struct Layer {
    uint32_t op, type, index, flags;
    int32_t array;
};

struct Param {
    uint32_t name, type, value;
};

struct BinaryEntry {
    uint32_t file = 0;  // 0: no material for this key
    std::vector<std::pair<uint32_t, uint32_t>> textures;  // type, index
    std::vector<Param> params;
};

struct Effect {
    uint32_t id, flags;
    std::vector<Layer> layers;
    std::vector<BinaryEntry> binary;  // one per binary-material key
};

// Where a self-relative offset stands and the array it must reach, patched once the array
// has its place.
class CLayout {
public:
    CntBytes bytes;
    // Writes an offset word now that `target` is known.
    void Offset(size_t field, size_t target) { bytes.PatchU32(field, (uint32_t)((int64_t)target - (int64_t)field)); }
    // Writes a word array at the end and points `field` at it (0 for an empty array).
    template <typename T>
    void Array(size_t field, const std::vector<T>& words) {
        if (words.empty()) return;
        Offset(field, bytes.Size());
        for (T w : words) bytes.U32((uint32_t)w);
    }
    size_t Reserve(size_t words) {
        const size_t at = bytes.Size();
        for (size_t i = 0; i < words; ++i) bytes.U32(0);
        return at;
    }
};

uint32_t Index(const std::vector<std::string>& names, const CntNode& line, size_t value) {
    const auto found = std::find(names.begin(), names.end(), line.Str(value));
    if (found == names.end()) line.Fail("names no constant_name line");
    return (uint32_t)(found - names.begin());
}

}  // namespace

std::vector<uint8_t> CntEffectsFileFromSource(const CntNode& root, const CntCatalog& catalog) {
    std::vector<uint32_t> textures, colors, keys;
    std::vector<std::string> names;
    std::vector<std::array<float, 4>> constants;
    std::vector<Effect> effects;
    for (const CntNode& line : root.children) {
        if (line.key == "texture") textures.push_back(catalog.Id(line.Str(0), line.where));
        else if (line.key == "color") colors.push_back(line.U32(0));
        else if (line.key == "constant_name") names.push_back(line.Str(0));
        else if (line.key == "constant") constants.push_back(line.Floats<4>());
        else if (line.key == "material_key") keys.push_back(catalog.Id(line.Str(0), line.where));
    }
    if (!std::is_sorted(keys.begin(), keys.end()) || std::adjacent_find(keys.begin(), keys.end()) != keys.end())
        root.Fail("material_key lines must name ascending archive ids");
    for (const CntNode* node : root.All("effect")) {
        Effect e{node->U32(0), node->U32Or("flags", 0), {}, std::vector<BinaryEntry>(keys.size())};
        if (e.id == 0 || (!effects.empty() && e.id <= effects.back().id)) node->Fail("ids must ascend from 1");
        for (const CntNode* l : node->All("layer")) {
            const Layer layer{(uint32_t)l->Pair("op", 0), (uint32_t)l->Pair("type", 2), (uint32_t)l->Pair("index", 0),
                              (uint32_t)l->Pair("flags", 0), (int32_t)l->Pair("array", 0)};
            const bool indexOk = layer.type == 2 || (layer.type == 0 && layer.index < colors.size()) ||
                                 (layer.type == 1 && layer.index < textures.size());
            if (layer.op > 12 || layer.type > 2 || !indexOk || layer.array < -3)
                l->Fail("needs op 0-12, array -3 or above, and type 0 (colour), 1 (texture) or 2 (none) with an index in range");
            e.layers.push_back(layer);
        }
        for (const CntNode* b : node->All("binary")) {
            const uint32_t key = catalog.Id(b->Str(0), b->where);
            const auto slot = std::find(keys.begin(), keys.end(), key);
            if (slot == keys.end()) b->Fail("names no material_key");
            BinaryEntry& entry = e.binary[(size_t)(slot - keys.begin())];
            entry.file = catalog.Id(b->Need("file").Str(0), b->where);
            for (const CntNode* t : b->All("texture")) {
                if ((t->U32(0) != 1 && t->U32(0) != 2) || (t->U32(0) == 1 && t->U32(1) >= textures.size()))
                    t->Fail("is type 1 (an effect texture in range) or 2 (the material's own)");
                entry.textures.push_back({t->U32(0), t->U32(1)});
            }
            for (const CntNode* p : b->All("param")) {
                const Param param{Index(names, *p, 0), p->U32(1), p->U32(2)};
                if ((param.type != 3 && param.type != 4) || (param.type == 3 && param.value >= constants.size()))
                    p->Fail("is type 3 (a constant value in range) or 4 (the material's animated constant)");
                entry.params.push_back(param);
            }
        }
        effects.push_back(e);
    }
    if (effects.empty()) root.Fail("holds no effect");

    CLayout out;
    const size_t n = effects.size();
    out.bytes.U32(AMET_MAGIC);
    out.bytes.U32(1);
    out.bytes.U32(AMET_HEADER_BYTES);  // checked only to lie below the file's size
    out.bytes.U32(AMET_FLAG_FILE_IDS);
    out.Reserve((AMET_HEADER_BYTES - out.bytes.Size()) / 4);
    // The words the reader skips hold the counts of the arrays after them.
    out.bytes.PatchU32(0x10, (uint32_t)n);
    out.bytes.PatchU32(0x18, (uint32_t)n);
    out.bytes.PatchU32(0x20, (uint32_t)keys.size());
    out.bytes.PatchU32(0x2C, (uint32_t)names.size());
    out.bytes.PatchU32(0x34, (uint32_t)textures.size());
    out.bytes.PatchU32(0x3C, (uint32_t)colors.size());
    out.bytes.PatchU32(0x44, (uint32_t)constants.size());

    std::vector<uint32_t> ids;
    for (const Effect& e : effects) ids.push_back(e.id);
    out.Array(0x14, ids);
    out.Offset(0x1C, out.bytes.Size());
    const size_t layeredTable = out.Reserve(n);
    out.Offset(0x28, out.bytes.Size());
    const size_t binaryTable = out.Reserve(n);
    out.Array(0x24, keys);
    const size_t nameTable = out.bytes.Size();
    if (!names.empty()) out.Offset(0x30, nameTable);
    out.Reserve(names.size());
    out.Array(0x38, textures);
    out.Array(0x40, colors);
    if (!constants.empty()) out.Offset(0x48, out.bytes.Size());
    for (const auto& c : constants)
        for (float f : c) out.bytes.F32(f);

    for (size_t i = 0; i < n; ++i) {
        const Effect& e = effects[i];
        out.Offset(layeredTable + 4 * i, out.bytes.Size());
        const size_t entry = out.bytes.Size();
        out.bytes.U32(e.flags);
        out.bytes.U32((uint32_t)e.layers.size());
        out.Reserve(5);
        std::vector<uint32_t> columns[5];
        for (const Layer& l : e.layers) {
            columns[0].push_back(l.op);
            columns[1].push_back(l.type);
            columns[2].push_back(l.index);
            columns[3].push_back(l.flags);
            columns[4].push_back((uint32_t)l.array);
        }
        for (size_t c = 0; c < 5; ++c) out.Array(entry + 8 + 4 * c, columns[c]);
    }
    for (size_t i = 0; i < n; ++i) {
        if (keys.empty()) break;
        out.Offset(binaryTable + 4 * i, out.bytes.Size());
        const size_t entries = out.Reserve(8 * keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            const BinaryEntry& b = effects[i].binary[k];
            const size_t at = entries + 32 * k;
            std::vector<uint32_t> types, indices, params[3];
            for (const auto& t : b.textures) types.push_back(t.first), indices.push_back(t.second);
            for (const Param& p : b.params) params[0].push_back(p.name), params[1].push_back(p.type), params[2].push_back(p.value);
            out.bytes.PatchU32(at, b.file);
            out.bytes.PatchU32(at + 0x04, (uint32_t)types.size());
            out.Array(at + 0x08, types);
            out.Array(at + 0x0C, indices);
            out.bytes.PatchU32(at + 0x10, (uint32_t)b.params.size());
            for (size_t c = 0; c < 3; ++c) out.Array(at + 0x14 + 4 * c, params[c]);
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        out.Offset(nameTable + 4 * i, out.bytes.Size());
        out.bytes.Str8(names[i]);
    }
    while (out.bytes.Size() % 4) out.bytes.U8(0);
    return out.bytes.Data();
}
