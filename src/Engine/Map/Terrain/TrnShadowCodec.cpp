#include <cstring>

#include "Engine/Map/Terrain/TrnMap.h"

// Until the terrain's shadow run codes are read, an image is stored as its rows: encoding
// and decoding are plain copies, and a coded image must hold exactly its rows.

bool TrnShadowEncode(const uint8_t* image, uint32_t widthBytes, uint32_t height, uint32_t pitch, Array<uint8_t>* out) {
    for (uint32_t y = 0; y < height; ++y) out->Append(image + (size_t)y * pitch, widthBytes);
    return true;
}

bool TrnShadowDecodeImage(uint32_t bytes, const uint8_t* data, uint8_t* image, uint32_t widthBytes, uint32_t height,
                          uint32_t pitch) {
    if (bytes != widthBytes * height) return false;
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(image + (size_t)y * pitch, data + (size_t)y * widthBytes, widthBytes);
    return true;
}
