#include <cmath>
#include <map>

#include "CntCodes.h"
#include "CntContent.h"
#include "CntCubeMap.h"
#include "CntHeightCodec.h"
#include "CntOccluders.h"

// A client map's stored file: a chunk file of type 3 holding the Stripped stage of each chunk
// kind the source has a block for, with the kind's dependency names beside it. Kinds without
// a conversion of their own are stored in the form the client loads, which the conversion
// copies. Blocks are written in the client's kind order.

namespace {

constexpr uint32_t RIFF_CLIENT_MAP = 3;
constexpr uint32_t DEPS_SIGNATURE = 0x29939830;
constexpr uint32_t KIND_ORDER[] = {0, 12, 4, 3, 14, 19, 2, 7, 6, 8, 9, 10, 15, 16, 17, 18, 20, 21};

uint32_t DataId(uint32_t kind) { return kind | CNT_STAGE_STRIP << 28; }
uint32_t DepsId(uint32_t kind) { return kind | 1u << 24 | CNT_STAGE_STRIP << 28; }

// Dependency names of a block: "dep NAME..." lines naming manifest files, in order.
std::vector<std::u16string> Deps(const CntNode& block, const CntCatalog& catalog) {
    std::vector<std::u16string> names;
    for (const CntNode* d : block.All("dep"))
        for (size_t i = 0; i < d->Count(); ++i) names.push_back(catalog.IdPath(d->Str(i), d->where));
    return names;
}

std::vector<uint8_t> DepsChunk(const std::vector<std::u16string>& names) {
    CntBytes out;
    out.U32(DEPS_SIGNATURE);
    out.U8(1);
    for (const std::u16string& n : names) out.Str16(n);
    return out.Data();
}

// --- Parameters --------------------------------------------------------------------------

void Params(const CntNode& b, uint32_t fileId, CntBytes* out) {
    const auto rect = b.Need("rect").Floats<4>();
    const uint32_t level = b.U32Or("level", 3);
    uint32_t flags = (b.U32Or("flags", 0) & 0x00FFFFFF) | level << 24;
    if (level >= 3) flags |= 0x20;
    out->U32(0x5943EEEF);
    out->U8(2);
    for (float v : rect) out->F32(v);
    out->U32(flags);
    // The loader XORs the words with a key of the name the map is opened by: its id path.
    const std::u16string name = CntIdPath(fileId);
    const uint32_t key = (CntStrHashI(name.substr(1)) * 2) ^ CntStrHashI(name);
    const CntNode& nav = b.Need("nav");
    for (size_t i = 0; i < 4; ++i) out->U32(nav.U32(i) ^ key);
}

// --- Terrain -----------------------------------------------------------------------------

// Heights from a plain greyscale image (PGM, P2 or P5) of dims.x x dims.y pixels:
// altitude = (pixel - sea) x step world units, stored downwards (z = -altitude).
std::vector<int32_t> HeightImage(const CntNode& line, const std::string& folder, uint32_t* dimsX, uint32_t* dimsY) {
    const std::vector<uint8_t> file = CntReadFile(folder + "/" + line.Str(0));
    const int32_t sea = line.I32(1), step = line.I32(2);
    size_t at = 0;
    auto word = [&]() {
        std::string w;
        while (at < file.size()) {
            const char c = (char)file[at];
            if (c == '#') {
                while (at < file.size() && file[at] != '\n') ++at;
            } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
                ++at;
                if (!w.empty()) return w;
            } else {
                w += c;
                ++at;
            }
        }
        return w;
    };
    const std::string magic = word();
    if (magic != "P2" && magic != "P5") line.Fail("needs a PGM image");
    *dimsX = (uint32_t)std::stoul(word());
    *dimsY = (uint32_t)std::stoul(word());
    const uint32_t maxValue = (uint32_t)std::stoul(word());
    if (maxValue > 255) line.Fail("needs an 8-bit PGM image");
    std::vector<int32_t> heights;
    for (uint32_t i = 0; i < *dimsX * *dimsY; ++i) {
        int32_t pixel;
        if (magic == "P2") {
            pixel = std::stoi(word());
        } else {
            if (at >= file.size()) line.Fail("image is cut short");
            pixel = file[at++];
        }
        heights.push_back(-(pixel - sea) * step);
    }
    return heights;
}

// A chunk's 272 x 272 shadow: "shadow_disc CX CY R" marks a disc of shadow texels in chunk
// (CX, CY)'s image, centred in it; other chunks are unshadowed.
void ShadowRecords(const CntNode& b, uint32_t chunksX, uint32_t chunksY, CntBytes* out) {
    for (uint32_t cy = 0; cy < chunksY; ++cy)
        for (uint32_t cx = 0; cx < chunksX; ++cx) {
            std::vector<uint8_t> image(CNT_SHADOW_STRIDE * CNT_SHADOW_SIDE, 0);
            for (const CntNode* d : b.All("shadow_disc")) {
                if (d->U32(0) != cx || d->U32(1) != cy) continue;
                const double r = d->Num(2), centre = CNT_SHADOW_SIDE / 2.0;
                for (uint32_t y = 0; y < CNT_SHADOW_SIDE; ++y)
                    for (uint32_t x = 0; x < CNT_SHADOW_SIDE; ++x)
                        if (std::hypot(x + 0.5 - centre, y + 0.5 - centre) < r)
                            image[y * CNT_SHADOW_STRIDE + x / 8] |= (uint8_t)(0x80 >> (x % 8));
            }
            CntBytes code;
            CntShadowEncode(image.data(), CNT_SHADOW_SIDE, CNT_SHADOW_STRIDE, CNT_SHADOW_SIDE, &code);
            out->U32((uint32_t)code.Size());
            out->Bytes(code);
            // The cell mask: no cell is wholly dark, the shadow bits alone say where shade falls.
            for (int i = 0; i < 128; ++i) out->U8(0);
        }
}

// Tile order: 32 x 32 tiles row-major, values row-major inside a tile.
template <typename T>
std::vector<T> TileOrder(const std::vector<T>& rowMajor, uint32_t dimsX, uint32_t dimsY) {
    std::vector<T> out;
    for (uint32_t ty = 0; ty < dimsY / 32; ++ty)
        for (uint32_t tx = 0; tx < dimsX / 32; ++tx)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 32; ++x) out.push_back(rowMajor[(size_t)(ty * 32 + y) * dimsX + tx * 32 + x]);
    return out;
}

void Terrain(const CntNode& b, const std::string& folder, const std::array<float, 4>& rect, CntBytes* out) {
    uint32_t dimsX = 0, dimsY = 0;
    const std::vector<int32_t> heights = HeightImage(b.Need("heights"), folder, &dimsX, &dimsY);
    if (dimsX * 96.0f != rect[2] - rect[0] || dimsY * 96.0f != rect[3] - rect[1])
        b.Fail("height image does not span the map rectangle at 96 units a sample");
    const uint32_t detail = b.U32Or("detail_chunks", 3);
    out->U32(0x87821134);
    out->U8(17);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, out);
    out->U32((detail & 0x3F) | 2u << 6 | 96u << 8 | (dimsY / 32 - 1) << 16 | (dimsX / 32 - 1) << 24);
    out->U8(b.U32Or("elevation", 127));
    out->U16(b.U32Or("texture_word", 0));
    out->U8(b.U32Or("ambient", 140));
    out->U8(b.U32Or("diffuse", 178));
    CntSubChunkBegin(CNT_STAGE_STRIP, 1, out);
    CntHeightEncode(dimsX, dimsY, heights, out);
    // Tile ids: 1 above the altitude of "high_tile", else 0 (the two tile textures).
    const int32_t high = -(int32_t)b.NumOr("high_tile_altitude", 256);
    std::vector<uint8_t> tiles, cells;
    for (size_t i = 0; i < heights.size(); ++i) tiles.push_back(heights[i] < high ? 1 : 0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 2, out);
    out->Bytes(TileOrder(tiles, dimsX, dimsY));
    std::vector<uint8_t> types, values;
    for (const CntNode* t : b.All("tile")) {
        types.push_back((uint8_t)t->U32(0));
        values.push_back((uint8_t)t->U32(1));
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 4, out);
    CntBitListEncode(types, out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 5, out);
    CntBitListEncode(values, out);
    // Cell bits: a diagonal pattern of the four values, four vertices a byte, low bits first.
    std::vector<uint8_t> cellBytes;
    for (uint32_t ty = 0; ty < dimsY / 32; ++ty)
        for (uint32_t tx = 0; tx < dimsX / 32; ++tx)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 32; x += 4) {
                    uint8_t byte = 0;
                    for (uint32_t k = 0; k < 4; ++k) byte |= (uint8_t)(((tx * 32 + x + k + ty * 32 + y) / 8 % 4) << (2 * k));
                    cellBytes.push_back(byte);
                }
    CntSubChunkBegin(CNT_STAGE_STRIP, 3, out);
    out->Bytes(cellBytes);
    CntSubChunkBegin(CNT_STAGE_STRIP, 7, out);
    ShadowRecords(b, dimsX / 32, dimsY / 32, out);
    if (const CntNode* s = b.Find("specular")) {
        CntSubChunkBegin(CNT_STAGE_STRIP, 3, out);
        out->U8(s->U32(0));
        for (size_t i = 1; i <= 4; ++i) out->F32(s->F32(i));
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// --- Props, zones, path, sight -------------------------------------------------------------

void Props(const CntNode& b, CntBytes* out) {
    out->U32(0x39583392);
    out->U8(17);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, out);
    const auto props = b.All("prop");
    out->U16((uint32_t)props.size());
    // prop NAMEINDEX X Y Z A B C SCALE FLAGS [DX DY]...: angles in 256ths of a turn.
    for (const CntNode* p : props) {
        out->U16(p->U32(0));
        for (size_t i = 1; i <= 3; ++i) out->F32(p->F32(i));
        for (size_t i = 4; i <= 8; ++i) out->U8(p->U32(i));
        const size_t points = (p->Count() - 9) / 2;
        out->U8((uint32_t)points);
        for (size_t i = 0; i < points; ++i) {
            out->I16(p->I32(9 + 2 * i));
            out->I16(p->I32(10 + 2 * i));
        }
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 4, out);
    const auto keys = b.All("key");
    out->U16((uint32_t)keys.size());
    for (const CntNode* k : keys) {
        out->U16(k->U32(0));
        out->U16(k->U32(1));
    }
    const auto textures = b.All("prop_texture");
    if (!textures.empty()) {
        CntSubChunkBegin(CNT_STAGE_STRIP, 6, out);
        out->U8(0);
        out->U16((uint32_t)textures.size());
        for (const CntNode* t : textures) {
            out->U16(t->U32(0));
            out->U16(t->U32(1));
        }
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// zone_def ID { layer FADE RADIUS KEEPOUT DENSITY SCALE PATTERN { model WEIGHT FLAGS } }
// The model names are the block's dependency names, taken in order.
void Zones(const CntNode& b, CntBytes* out) {
    out->U32(0x59220320);
    out->U8(10);
    CntSubChunkBegin(CNT_STAGE_STRIP, 1, out);
    const auto defs = b.All("zone_def");
    out->U32((uint32_t)defs.size());
    for (const CntNode* d : defs) {
        out->U32(d->U32(0));
        out->Str16(u"def");
        const auto layers = d->All("layer");
        std::vector<const CntNode*> models;
        for (const CntNode* l : layers)
            for (const CntNode* m : l->All("model")) models.push_back(m);
        out->U32((uint32_t)layers.size());
        out->U32((uint32_t)models.size());
        for (const CntNode* l : layers) out->U32(l->U32(0));
        for (size_t field = 1; field <= 4; ++field)
            for (const CntNode* l : layers) out->F32(l->F32(field));
        for (const CntNode* l : layers) out->U8(l->U32(5));
        for (const CntNode* l : layers) out->U32((uint32_t)l->All("model").size());
        for (const CntNode* m : models) out->F32(m->F32(0));
        for (const CntNode* m : models) out->U32(m->U32(1));
    }
    // Ground-cover textures: indices into the model names, 4-bit size codes.
    const size_t sizeAt = CntSubChunkBegin(CNT_STAGE_BLOAT, 2, out);
    const auto covers = b.All("cover");
    out->U8((uint32_t)covers.size());
    for (const CntNode* c : covers) out->U32(c->U32(0));
    for (size_t i = 0; i < covers.size(); i += 2)
        out->U8((covers[i]->U32(1) & 0xF) | (i + 1 < covers.size() ? (covers[i + 1]->U32(1) & 0xF) << 4 : 0));
    CntSubChunkPatch(sizeAt, out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 3, out);
    const auto zones = b.All("zone");
    out->U32((uint32_t)zones.size());
    // zone DEF VALUE ALTITUDE X Y X Y ...: altitude coded in 3125/4096 steps from -25000.
    for (const CntNode* z : zones) {
        out->U32(z->U32(0));
        out->U8(z->U32(1));
        out->U16((uint32_t)std::lround((z->Num(2) + 25000.0) / 0.762939453125));
        const size_t n = (z->Count() - 3) / 2;
        out->U32((uint32_t)n);
        for (size_t i = 0; i < 2 * n; ++i) out->F32(z->F32(3 + i));
    }
    CntSubChunkPatch(CntSubChunkBegin(CNT_STAGE_BLOAT, 255, out), out);
}

void Path(const CntNode& b, CntBytes* out) {
    out->U32(0xEEFE704C);
    out->U8(12);
    out->U32(b.U32Or("sequence", 1));
    CntSubChunkBegin(CNT_STAGE_STRIP, 7, out);
    const auto starts = b.All("start");
    out->U16((uint32_t)starts.size());
    for (const CntNode* s : starts) {
        out->F32(s->F32(0));
        out->F32(s->F32(1));
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 14, out);
    out->U32(b.U32Or("checksum", 0));
    out->U8(0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

void Sight(CntBytes* out) {
    out->U32(0x53474854);
    out->U32(2);
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// --- Environment -------------------------------------------------------------------------

void Environment(const CntNode& b, CntBytes* out) {
    out->U32(0x92991030);
    out->U16(16);
    out->U16(1);  // revision 1: 16-byte sky records
    // Tables 0-7: "<table> v v ..." lines give one record each, bytes or words as below.
    struct Table {
        const char* key;
        const char* layout;  // b byte, w u16, d u32, i i32, f f32
    };
    const Table TABLES[] = {{"cloud", "bbdbbw"},   {"post", "bbbbbb"},       {"fog", "bbbddii"}, {"light", "bbbbbbbb"},
                            {"aux", "w"},          {"sky", "bwwwwbwwbb"},    {"water", ""},      {"wind", "bbbb"}};
    for (uint32_t tag = 0; tag < 8; ++tag) {
        CntSubChunkBegin(CNT_STAGE_STRIP, tag, out);
        const auto records = b.All(TABLES[tag].key);
        out->U16((uint32_t)records.size());
        for (const CntNode* r : records) {
            if (tag == 6) {
                // water MODE FLAGS LEVEL V0..V8 COLOR0 COLOR1 TEX0 TEX1
                out->U8(r->U32(0));
                out->U8(r->U32(1));
                for (int i = 0; i < 3; ++i) out->U8(0);
                for (size_t i = 2; i < 12; ++i) out->F32(r->F32(i));
                out->U32(r->U32(12));
                out->U32(r->U32(13));
                out->U16(r->U32(14));
                out->U16(r->U32(15));
                continue;
            }
            const std::string layout = TABLES[tag].layout;
            if (r->Count() != layout.size()) r->Fail("has the wrong number of values");
            for (size_t i = 0; i < layout.size(); ++i) {
                switch (layout[i]) {
                case 'b': out->U8(r->U32(i)); break;
                case 'w': out->U16(r->U32(i)); break;
                case 'd': out->U32(r->U32(i)); break;
                case 'i': out->I32(r->I32(i)); break;
                }
            }
        }
    }
    // global T0..T7 ANGLE; zone T0..T7 CX CY INNER OUTER
    CntSubChunkBegin(CNT_STAGE_STRIP, 8, out);
    const CntNode& global = b.Need("global");
    for (size_t i = 0; i < 8; ++i) out->U16(global.U32(i));
    out->U8(global.U32(8));
    CntSubChunkBegin(CNT_STAGE_STRIP, 9, out);
    const auto zones = b.All("zone");
    out->U16((uint32_t)zones.size());
    for (const CntNode* z : zones) {
        for (size_t i = 0; i < 8; ++i) out->U16(z->U32(i));
        out->I32(z->I32(8));
        out->I32(z->I32(9));
        out->U32(z->U32(10));
        out->U32(z->U32(11));
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 11, out);
    const auto tags = b.All("env_tag");
    out->U16((uint32_t)tags.size());
    for (const CntNode* t : tags) {
        out->U16(t->U32(0));
        out->U16(t->U32(1));
        out->U8(t->U32(2));
    }
    const auto polygons = b.All("polygon");
    if (!polygons.empty()) {
        // polygon ENVINDEX X Y X Y ...
        CntSubChunkBegin(CNT_STAGE_STRIP, 12, out);
        out->U16((uint32_t)polygons.size());
        for (const CntNode* p : polygons) {
            const size_t n = (p->Count() - 1) / 2;
            out->U8((uint32_t)n);
            out->U16(p->U32(0));
            for (size_t i = 0; i < 2 * n; ++i) out->F32(p->F32(1 + i));
        }
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// --- The small kinds ---------------------------------------------------------------------

void Mission(const CntNode& b, CntBytes* out) {
    out->U32(0x40010020);
    out->U8(10);
    for (float v : b.Need("eye").Floats<3>()) out->F32(v);
    for (float v : b.Need("target").Floats<3>()) out->F32(v);
    // start LIST X Y ANGLE VALUE (lists 0 and 1; angle in 127ths of pi); start2 X Y
    for (uint32_t list = 0; list < 2; ++list) {
        std::vector<const CntNode*> starts;
        for (const CntNode* s : b.All("start"))
            if (s->U32(0) == list) starts.push_back(s);
        out->U16((uint32_t)starts.size());
        for (const CntNode* s : starts) {
            out->I32(s->I32(1));
            out->I32(s->I32(2));
            out->I8(s->I32(3));
            out->U32(s->U32(4));
        }
    }
    const auto floats = b.All("start2");
    out->U16((uint32_t)floats.size());
    for (const CntNode* s : floats) {
        out->F32(s->F32(0));
        out->F32(s->F32(1));
    }
}

void Water(const CntNode& b, CntBytes* out) {
    out->U32(1);
    out->U8(b.U32Or("reflection", 1));
}

// location LIST X Y ANGLE VALUE: x, y as float bits; angle in 256ths of a turn.
void Locations(const CntNode& b, CntBytes* out) {
    out->U32(0x090923F8);
    out->U32(0);
    for (uint32_t list = 0; list < 2; ++list) {
        std::vector<const CntNode*> entries;
        for (const CntNode* l : b.All("location"))
            if (l->U32(0) == list) entries.push_back(l);
        CntSubChunkBegin(CNT_STAGE_STRIP, list, out);
        out->U16((uint32_t)entries.size());
        for (const CntNode* l : entries) {
            out->F32(l->F32(1));
            out->F32(l->F32(2));
            out->U8(l->U32(3));
            out->U16(l->U32(4));
        }
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// shape X Y FLAGS X Y FLAGS ...
void Collision(const CntNode& b, CntBytes* out) {
    const auto shapes = b.All("shape");
    uint32_t total = 0;
    for (const CntNode* s : shapes) total += (uint32_t)(s->Count() / 3);
    out->U32(0xFA9A8550);
    out->U8(0);
    out->U16((uint32_t)shapes.size());
    out->U16(total);
    for (const CntNode* s : shapes) {
        out->U8((uint32_t)(s->Count() / 3));
        for (size_t i = 0; i + 2 < s->Count(); i += 3) {
            out->I32(s->I32(i));
            out->I32(s->I32(i + 1));
            out->U8(s->U32(i + 2));
        }
    }
}

// light X Y Z NEAR FAR R G B INTENSITYBYTE
void Light(const CntNode& b, CntBytes* out) {
    const auto lights = b.All("light");
    out->U32(0x4554494C);
    out->U8(2);
    out->U16((uint32_t)lights.size());
    for (const CntNode* l : lights) {
        for (size_t i = 0; i < 3; ++i) out->I32(l->I32(i));
        out->U32(l->U32(3));
        out->U32(l->U32(4));
        for (size_t i = 5; i < 9; ++i) out->U8(l->U32(i));
    }
}

// chain FLAGS ALTITUDE OPACITY RATE TEXINDEX X Y X Y ...
void Shore(const CntNode& b, CntBytes* out) {
    const auto chains = b.All("chain");
    out->U32(0x53484F52);
    out->U32(3);
    out->U32((uint32_t)chains.size());
    for (const CntNode* c : chains) {
        out->U32(c->U32(0));
        for (size_t i = 1; i <= 3; ++i) out->F32(c->F32(i));
        const size_t n = (c->Count() - 5) / 2;
        out->U32((uint32_t)n);
        for (size_t i = 0; i < 2 * n; ++i) out->F32(c->F32(5 + i));
        out->U32(c->U32(4));
    }
    out->U8(255);
    out->U32(0);
}

// defaults FIRST SECOND; region FIRST SECOND X Y INNER OUTER MIDDLE (name indices, 0xFFFF none)
void Sound(const CntNode& b, CntBytes* out) {
    out->U32(0x6D736E64);
    out->U32(2);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, out);
    const CntNode& defaults = b.Need("defaults");
    out->U16(defaults.U32(0));
    out->U16(defaults.U32(1));
    CntSubChunkBegin(CNT_STAGE_STRIP, 1, out);
    const auto regions = b.All("region");
    out->U16((uint32_t)regions.size());
    for (const CntNode* r : regions) {
        out->U16(r->U32(0));
        out->U16(r->U32(1));
        out->F32(r->F32(2));
        out->F32(r->F32(3));
        for (size_t i = 4; i < 7; ++i) out->U32(r->U32(i));
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, out);
}

// sample X Y Z FLAGS C0..C5 (face colours of a 4 x 4 cube)
void CubeMap(const CntNode& b, CntBytes* out) {
    std::vector<CntCubeSample> samples;
    for (const CntNode* s : b.All("sample")) {
        std::vector<uint32_t> colours;
        for (size_t i = 4; i < 10; ++i) colours.push_back(s->U32(i));
        samples.push_back({s->F32(0), s->F32(1), s->F32(2), s->U32(3), CntDdsCube(4, colours)});
    }
    out->Bytes(CntCubeMapChunk(samples));
}

// occluder ID X Y Z X Y Z ...
void Occluders(const CntNode& b, CntBytes* out) {
    std::vector<CntOccluder> occluders;
    for (const CntNode* o : b.All("occluder")) {
        CntOccluder occluder = {o->U32(0), {}};
        for (size_t i = 1; i + 2 < o->Count(); i += 3)
            occluder.points.push_back({o->F32(i), o->F32(i + 1), o->F32(i + 2)});
        occluders.push_back(occluder);
    }
    out->Bytes(CntOccludersChunk(occluders));
}

// Block codes of one chunk's 256 visibility blocks, run-length coded: a code repeated right
// after itself is followed by the count of further blocks of that code.
void VisRecord(const std::vector<uint8_t>& codes, CntBytes* out) {
    for (size_t i = 0; i < codes.size();) {
        size_t run = 1;
        while (i + run < codes.size() && codes[i + run] == codes[i]) ++run;
        size_t left = run;
        while (left) {
            out->U8(codes[i]);
            if (left == 1) {
                left = 0;
                break;
            }
            out->U8(codes[i]);
            const size_t more = std::min<size_t>(left - 2, 255);
            out->U8((uint32_t)more);
            left -= 2 + more;
        }
        i += run;
    }
}

// offset F; chunk CX CY BASE SCALE CODE-PATTERN: a chunk record whose blocks take code 1 + (x + y) % 4
// in the blocks of the first row and column, 0 elsewhere.
void VisData(const CntNode& b, const std::array<float, 4>& rect, CntBytes* out) {
    const uint32_t columns = (uint32_t)std::ceil((rect[2] - rect[0]) / 3072.0f);
    const uint32_t rows = (uint32_t)std::ceil((rect[3] - rect[1]) / 3072.0f);
    std::vector<uint32_t> offsets(columns * rows, 0xFFFFFFFF);
    CntBytes records;
    for (const CntNode* c : b.All("chunk")) {
        const uint32_t cx = c->U32(0), cy = c->U32(1);
        if (cx >= columns || cy >= rows) c->Fail("names a chunk outside the map");
        offsets[cy * columns + cx] = (uint32_t)(4 * offsets.size() + records.Size());
        records.F32(c->F32(2));
        records.F32(c->F32(3));
        std::vector<uint8_t> codes(256, 0);
        for (uint32_t q = 0; q < 256; ++q)
            if (q < 16 || q % 16 == 0) codes[q] = (uint8_t)(1 + (q / 16 + q % 16) % 4);
        VisRecord(codes, &records);
    }
    out->U32(0x44534956);  // "VISD"
    out->U32(0);
    out->F32((float)b.NumOr("offset", 240));
    out->U32((uint32_t)(4 * offsets.size() + records.Size()));
    for (uint32_t o : offsets) out->U32(o);
    out->Bytes(records);
}

}  // namespace

uint32_t CntStrHashI(const std::u16string& text) {
    static const uint32_t TABLE[16] = {0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D,
                                       0x726F48ED, 0xCE1C088C, 0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27,
                                       0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F};
    uint32_t h = 0xE2C15C9D, acc = 0x2170A28A, result = 0x325D1EAE;
    for (char16_t ch : text) {
        uint32_t c = ch;
        if (c >= 'a' && c <= 'z') c -= 0x20;
        h = c ^ (h << 3);
        acc += TABLE[h & 15];
        result ^= acc + h;
    }
    return result;
}

CntRiff CntMapFromSource(const CntNode& root, const std::string& folder, const CntCatalog& catalog, uint32_t fileId) {
    static const std::map<std::string, uint32_t> KINDS = {
        {"header", 0},    {"params", 12},   {"props", 4},  {"zones", 3},      {"collision", 14}, {"cubemap", 19},
        {"terrain", 2},   {"mission", 7},   {"water", 6},  {"path", 8},       {"environment", 9},
        {"locations", 10}, {"light", 15},   {"shore", 16}, {"sight", 17},     {"sound", 18},     {"visdata", 20},
        {"occluders", 21}};
    const CntNode& params = root.Need("params");
    const auto rect = params.Need("rect").Floats<4>();
    std::map<uint32_t, const CntNode*> blocks;
    for (const CntNode& c : root.children) {
        auto kind = KINDS.find(c.key);
        if (kind == KINDS.end()) c.Fail("is not a map chunk kind the tool writes");
        blocks[kind->second] = &c;
    }
    CntRiff riff(RIFF_CLIENT_MAP);
    for (uint32_t kind : KIND_ORDER) {
        auto found = blocks.find(kind);
        if (kind != 0 && found == blocks.end()) continue;
        CntBytes data;
        const CntNode& b = kind == 0 ? root : *found->second;
        switch (kind) {
        case 0: data.U32(0x39871124), data.U32(3); break;
        case 12: Params(b, fileId, &data); break;
        case 4: Props(b, &data); break;
        case 3: Zones(b, &data); break;
        case 14: Collision(b, &data); break;
        case 19: CubeMap(b, &data); break;
        case 2: Terrain(b, folder, rect, &data); break;
        case 7: Mission(b, &data); break;
        case 6: Water(b, &data); break;
        case 8: Path(b, &data); break;
        case 9: Environment(b, &data); break;
        case 10: Locations(b, &data); break;
        case 15: Light(b, &data); break;
        case 16: Shore(b, &data); break;
        case 17: Sight(&data); break;
        case 18: Sound(b, &data); break;
        case 20: VisData(b, rect, &data); break;
        case 21: Occluders(b, &data); break;
        }
        riff.Add(DataId(kind), data);
        const std::vector<std::u16string> deps = kind == 0 ? std::vector<std::u16string>() : Deps(b, catalog);
        if (!deps.empty()) riff.Add(DepsId(kind), DepsChunk(deps));
    }
    return riff;
}
