// The textures the water techniques generate: the fresnel table, the perturbation's ripples
// and the sun's spot, each with its whole mip chain laid out here (no filter could make the
// smaller levels: each is computed at its own size).
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/MapWater.h"

namespace {

constexpr uint32_t MAP_WATER_TEX_SIDE = 256;
constexpr uint32_t MAP_WATER_FRESNEL_ROWS = 4;

uint32_t LevelSide(uint32_t side, uint32_t level) {
    side >>= level;
    return side ? side : 1;
}

HGrTexture Adopt(uint8_t** bits, uint32_t format, Coord2u dims) {
    return GrTextureCreate(bits, format, dims, GrImageCalcLevels(dims),
                           GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

}  // namespace

uint8_t** MapWaterBuildTextureBits(uint32_t which, uint32_t* format, Coord2u* dims) {
    switch (which) {
        case MAP_WATER_TEX_FRESNEL: {
            *format = GR_FORMAT_A8;
            *dims = {MAP_WATER_TEX_SIDE, MAP_WATER_FRESNEL_ROWS};
            uint32_t levels = GrImageCalcLevels(*dims);
            uint8_t** bits = GrImageAlloc(*format, *dims, levels, nullptr);
            for (uint32_t l = 0; l < levels; ++l) {
                uint32_t n = LevelSide(dims->x, l), m = LevelSide(dims->y, l);
                for (uint32_t i = 0; i < n; ++i) {
                    // Reflected share of the light by the cosine of the view's angle with the
                    // surface: all of it at a grazing look, almost none straight down.
                    double v = 255.0 / std::pow(1.0 + (double)i / n, 8.0);
                    for (uint32_t j = 0; j < m; ++j) bits[l][j * n + i] = (uint8_t)v;
                }
            }
            return bits;
        }
        case MAP_WATER_TEX_PERTURBATION: {
            *format = GR_FORMAT_VU88;
            *dims = {MAP_WATER_TEX_SIDE, MAP_WATER_TEX_SIDE};
            uint32_t levels = GrImageCalcLevels(*dims);
            uint8_t** bits = GrImageAlloc(*format, *dims, levels, nullptr);
            double e = 1.0;
            for (uint32_t l = 0; l < levels; ++l, e *= 0.75) {
                uint32_t n = LevelSide(dims->x, l), m = LevelSide(dims->y, l);
                for (uint32_t j = 0; j < m; ++j)
                    for (uint32_t k = 0; k < n; ++k) {
                        // Four crossing ripples; smaller levels ripple less, so distant water calms.
                        double u = (double)k / n - 0.5, h = (double)j / m - 0.5;
                        double a = 55.0 * (h + u), b = 80.0 * (0.85 * h - u), c = 140.0 * (h + u),
                               d = 150.0 * (0.85 * u - h);
                        double du = 32.0 * e * (std::cos(a) + std::cos(b)) + 24.0 * e * (std::cos(c) + std::cos(d));
                        double dv = 32.0 * e * (std::sin(a) + std::sin(b)) + 24.0 * e * (std::sin(c) + std::sin(d));
                        uint8_t* texel = bits[l] + 2 * (j * n + k);
                        texel[0] = (uint8_t)(int8_t)std::lround(du);
                        texel[1] = (uint8_t)(int8_t)std::lround(dv);
                    }
            }
            return bits;
        }
        case MAP_WATER_TEX_SPECULAR: {
            *format = GR_FORMAT_L8;
            *dims = {MAP_WATER_TEX_SIDE, MAP_WATER_TEX_SIDE};
            uint32_t levels = GrImageCalcLevels(*dims);
            uint8_t** bits = GrImageAlloc(*format, *dims, levels, nullptr);
            for (uint32_t l = 0; l < levels; ++l) {
                uint32_t n = LevelSide(dims->x, l), m = LevelSide(dims->y, l);
                for (uint32_t j = 0; j < m; ++j)
                    for (uint32_t k = 0; k < n; ++k) {
                        double r = std::hypot((double)k / n - 0.5, (double)j / m - 0.5);
                        double v = 255.0 * std::pow(1.0 - r / 0.6, 8.0);
                        bits[l][j * n + k] = (uint8_t)(v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v);
                    }
            }
            return bits;
        }
        default: FATAL_SWITCH(which);
    }
}

HGrTexture MapWaterCreateTexture(uint32_t which) {
    uint32_t format;
    Coord2u dims;
    uint8_t** bits = MapWaterBuildTextureBits(which, &format, &dims);
    return Adopt(bits, format, dims);
}
