// Shared pieces of the image file tests: an image in library memory that frees itself,
// the bytes of a written file, and a level turned into ARGB 8888 pixels for comparisons.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgLevels.h"

class CTestImage {
public:
    CTestImage(uint32_t format, Coord2u dims, uint32_t levels = 0)
        : m_format(format), m_dims(dims), m_bits(ImgMemAlloc(format, dims, levels, &m_palette)) {}
    ~CTestImage() { MemFree(m_bits); }
    CTestImage(const CTestImage&) = delete;
    CTestImage& operator=(const CTestImage&) = delete;

    uint8_t** Bits() const { return m_bits; }
    uint8_t* Level(uint32_t level = 0) const { return m_bits[level]; }
    uint32_t* Palette() const { return m_palette; }
    uint32_t LevelBytes(uint32_t level = 0) const { return ImgCalcFormatLevelSize(m_format, m_dims, level); }

private:
    uint32_t m_format;
    Coord2u m_dims;
    uint32_t* m_palette = nullptr;
    uint8_t** m_bits;
};

inline std::vector<uint8_t> ImgTestBytes(const Array<uint8_t>& a) { return {a.Ptr(), a.Ptr() + a.Count()}; }

// The level's texels as ARGB 8888, row by row: packed formats through their channel
// widths, P 8 through the palette, block formats through the DXT decoder.
std::vector<uint32_t> ImgTestLevelToArgb(const uint8_t* level, const uint32_t* palette, uint32_t format,
                                         Coord2u dims);

// Reads a file through the probe and the reader into a new image; null when the probe
// refuses it or the reader fails. Keeps what the probe reported.
struct ImgTestRead {
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    bool probed = false, read = false;
};
std::unique_ptr<CTestImage> ImgTestReadFile(const std::vector<uint8_t>& file, ImgFileProbeProc probe, ImgFileReadProc reader,
                            ImgTestRead* result);
