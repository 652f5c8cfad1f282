#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Base/Rtl/Mem.h"
#include "CntContent.h"
#include "CntCubeMap.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "Engine/Map/Terrain/TrnTexFile.h"

// Textures are drawn or read in ARGB 8888, given their full mip chain by the image library's
// filter, encoded into the block format and written as the library's own texture file. A
// terrain tile marked "bloated" is stored as the client leaves a tile after its first load
// (the terrain's own conversion writes it), so that a load of the tile as shipped is tested.

namespace {

struct LevelsFree {
    void operator()(uint8_t** levels) const { MemFree(levels); }
};
using Levels = std::unique_ptr<uint8_t*, LevelsFree>;

uint32_t Format(const CntNode& node) {
    const CntNode* f = node.Find("format");
    const std::string name = f ? f->Str(0) : "dxt1";
    if (name == "dxt1") return GR_FORMAT_DXT1;
    if (name == "dxt3") return GR_FORMAT_DXT3;
    if (name == "dxt5") return GR_FORMAT_DXT5;
    node.Fail("has an unknown format '" + name + "'");
}

// The skill icons' frame-shape atlas ("shapes W H CELL NORMAL ELITE"): twelve cells of a
// four-wide grid, in pairs (normal, elite) of one outline each. Inside the outline the texel is
// white, so the icon it multiplies keeps its colour; a rim of three texels takes the pair's
// rim colour (NORMAL, or ELITE for the odd cells); outside it is clear, which cuts the icon.
std::vector<uint32_t> ShapeAtlas(const CntNode& line, Coord2u* dims) {
    *dims = {line.U32(0), line.U32(1)};
    const uint32_t cell = line.U32(2), rims[2] = {line.U32(3), line.U32(4)};
    if (!cell || cell * 4 > dims->x || cell * 3 > dims->y) line.Fail("has no room for twelve cells");
    std::vector<uint32_t> out((size_t)dims->x * dims->y, 0);
    const double half = cell / 2.0, rim = 3.0;
    for (uint32_t c = 0; c < 12; ++c) {
        const uint32_t ox = (c & 3) * cell, oy = (c / 4) * cell;
        for (uint32_t y = 0; y < cell; ++y)
            for (uint32_t x = 0; x < cell; ++x) {
                const double dx = std::fabs(x + 0.5 - half), dy = std::fabs(y + 0.5 - half);
                // How far inside the outline the texel lies, in texels (negative: outside).
                double inside;
                switch (c / 2) {
                case 1: inside = half - 1 - std::max({dx, dy, (dx + dy) / 1.5}); break;  // corners cut
                case 2: inside = half - 1 - std::hypot(dx, dy); break;                      // round
                case 3: inside = half - 1 - (dx + dy) / 1.25; break;                        // diamond-like
                case 4: inside = half - 1 - std::max(dx * 1.15, dy); break;                 // narrow
                case 5: inside = half - 1 - std::max(dx, dy * 1.15); break;                 // wide
                default: inside = half - 1 - std::max(dx, dy); break;                       // square
                }
                uint32_t texel = 0;
                if (inside >= rim) texel = 0xFFFFFFFF;
                else if (inside >= 0) texel = rims[c & 1];
                out[(size_t)(oy + y) * dims->x + ox + x] = texel;
            }
    }
    return out;
}

// The top level's ARGB words, row-major from the top.
std::vector<uint32_t> Pixels(const CntNode& node, const std::string& folder, Coord2u* dims) {
    if (const CntNode* png = node.Find("png")) {
        std::vector<uint8_t> file = CntReadFile(folder + "/" + png->Str(0));
        int w = 0, h = 0, channels = 0;
        stbi_uc* rgba = stbi_load_from_memory(file.data(), (int)file.size(), &w, &h, &channels, 4);
        if (!rgba) png->Fail("is not a readable image");
        std::vector<uint32_t> out((size_t)w * h);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = (uint32_t)rgba[4 * i + 3] << 24 | (uint32_t)rgba[4 * i] << 16 | (uint32_t)rgba[4 * i + 1] << 8 |
                     rgba[4 * i + 2];
        stbi_image_free(rgba);
        *dims = {(uint32_t)w, (uint32_t)h};
        return out;
    }
    if (const CntNode* checker = node.Find("checker")) {
        *dims = {checker->U32(0), checker->U32(1)};
        const uint32_t cell = checker->U32(2), a = checker->U32(3), b = checker->U32(4);
        std::vector<uint32_t> out((size_t)dims->x * dims->y);
        for (uint32_t y = 0; y < dims->y; ++y)
            for (uint32_t x = 0; x < dims->x; ++x) out[(size_t)y * dims->x + x] = ((x / cell + y / cell) % 2) ? b : a;
        return out;
    }
    if (const CntNode* gradient = node.Find("gradient")) {
        *dims = {gradient->U32(0), gradient->U32(1)};
        const uint32_t a = gradient->U32(2), b = gradient->U32(3);
        std::vector<uint32_t> out((size_t)dims->x * dims->y);
        for (uint32_t y = 0; y < dims->y; ++y)
            for (uint32_t x = 0; x < dims->x; ++x) {
                uint32_t word = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
                    const uint32_t span = dims->x > 1 ? dims->x - 1 : 1;
                    word |= ((ca * (span - x) + cb * x + span / 2) / span) << shift;
                }
                out[(size_t)y * dims->x + x] = word;
            }
        return out;
    }
    // From colour a at the centre to b at the inscribed circle and beyond: round soft
    // shapes such as the agents' blob shadows and footprints.
    // With a "tile W H" line the shape repeats in W x H cells: the strips and image lists
    // whose images are cut from one file.
    if (const CntNode* radial = node.Find("radial")) {
        *dims = {radial->U32(0), radial->U32(1)};
        const uint32_t a = radial->U32(2), b = radial->U32(3);
        const CntNode* tile = node.Find("tile");
        const uint32_t tw = tile ? tile->U32(0) : dims->x, th = tile ? tile->U32(1) : dims->y;
        if (!tw || !th) node.Fail("has an empty tile");
        std::vector<uint32_t> out((size_t)dims->x * dims->y);
        const double cx = tw / 2.0, cy = th / 2.0;
        for (uint32_t y = 0; y < dims->y; ++y)
            for (uint32_t x = 0; x < dims->x; ++x) {
                const double dx = (x % tw + 0.5 - cx) / cx, dy = (y % th + 0.5 - cy) / cy;
                const double t = std::min(1.0, std::sqrt(dx * dx + dy * dy));
                uint32_t word = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
                    word |= (uint32_t)std::lround(ca * (1 - t) + cb * t) << shift;
                }
                out[(size_t)y * dims->x + x] = word;
            }
        return out;
    }
    if (const CntNode* shapes = node.Find("shapes")) return ShapeAtlas(*shapes, dims);
    node.Fail("needs a png, checker, gradient, radial or shapes line");
}

}  // namespace

std::vector<uint8_t> CntTextureFromSource(const CntNode& node, const std::string& folder) {
    // A cube texture: one colour per face, stored as a DDS cube as the client reads it.
    if (const CntNode* cube = node.Find("cube")) {
        std::vector<uint32_t> faces;
        for (uint32_t i = 1; i <= 6; ++i) faces.push_back(cube->U32(i));
        return CntDdsCube(cube->U32(0), faces);
    }
    Coord2u dims{};
    const std::vector<uint32_t> pixels = Pixels(node, folder, &dims);
    const uint32_t format = Format(node);
    if (!ImgDimsValid(dims) || dims.x % 4 || dims.y % 4 || (dims.x & (dims.x - 1)) || (dims.y & (dims.y - 1)))
        node.Fail("needs power-of-two sides of at least 4");
    const uint32_t levels = ImgCalcLevelCount(dims);
    Levels argb(ImgMemAlloc(GR_FORMAT_ARGB8888, dims, levels, nullptr));
    memcpy(argb.get()[0], pixels.data(), pixels.size() * 4);
    ImgMipGenerate(argb.get(), GR_FORMAT_ARGB8888, dims, nullptr, 1, levels);
    Levels blocks(ImgMemAlloc(format, dims, levels, nullptr));
    ImgBlt(blocks.get(), nullptr, format, nullptr, argb.get(), nullptr, GR_FORMAT_ARGB8888, nullptr, dims, levels, 0,
           nullptr);
    Array<uint8_t> file;
    if (!ImgAtexWriteAtex(blocks.get(), nullptr, format, dims, levels, &file)) node.Fail("could not be written");
    if (node.Find("bloated")) {
        Array<uint8_t> bloated;
        if (!TrnTexFileBloat(file.Count(), file.Ptr(), &bloated)) node.Fail("is no terrain tile (256 x 256 DXT3)");
        file.Free();
        return std::vector<uint8_t>(bloated.Ptr(), bloated.Ptr() + bloated.Count());
    }
    return std::vector<uint8_t>(file.Ptr(), file.Ptr() + file.Count());
}
