// What the golden-image tests of the interface share (GoldenImage.h compares the pictures):
// the art files a scene draws, written by the test itself, and the corner of the screen
// that holds the scene. A test binary using it links what GoldenImage.h needs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "support/ByteWriter.h"
#include "support/FrameDriverHarness.h"
#include "support/GoldenImage.h"

namespace FrameGolden {

// An uncompressed 32-bit TGA, top row first, of the ARGB texels `pixel(x, y)` gives; the
// folders on its path are made.
template <typename Pixel>
void WriteTga(const std::string& path, uint16_t width, uint16_t height, Pixel pixel) {
    CByteWriter w;
    w.U8(0).U8(0).U8(2);    // no id, no colour map, true colour
    w.U16(0).U16(0).U8(0);  // colour map: first entry, length, entry bits
    w.U16(0).U16(0).U16(width).U16(height);
    w.U8(32).U8(0x28);  // 8 alpha bits, top-left origin
    for (uint16_t y = 0; y < height; ++y)
        for (uint16_t x = 0; x < width; ++x) {
            const uint32_t argb = pixel(x, y);
            w.U8(uint8_t(argb)).U8(uint8_t(argb >> 8)).U8(uint8_t(argb >> 16)).U8(uint8_t(argb >> 24));
        }
    if (std::filesystem::path(path).has_parent_path())
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.Vec().data()), std::streamsize(w.Vec().size()));
}

// The texture of an art file with the flags a drawing loads it with, its file read to the
// end: while the test holds it, the drawing finds it loaded instead of waiting for it.
inline HGrTexture Loaded(const char16_t* file, uint32_t flags) {
    HGrTexture texture = GrTextureCreateFromFile(file, flags);
    GrTextureSampleAlpha(texture, 0.5f, 0.5f, 0);
    return texture;
}

// The bottom-left width x height pixels of the presented screen (where frame units start),
// top row first as a PNG holds them.
inline std::vector<uint32_t> ReadCorner(HGrDevice device, uint32_t screenW, uint32_t screenH, uint32_t width,
                                        uint32_t height) {
    std::vector<uint32_t> screen = Golden::ReadBack(device, screenW, screenH);
    std::vector<uint32_t> image;
    image.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = screenH - height; y < screenH; ++y)
        image.insert(image.end(), screen.begin() + y * screenW, screen.begin() + y * screenW + width);
    return image;
}

// Sets a frame over the whole screen.
inline void FillScreen(uint32_t frame) {
    MathVec2 off = {0.0f, 0.0f}, size;
    FrameGetScreenSize(&size);  // in frame units
    FrameSetRect(frame, &off, &size);
}

// A recording parent (the harness's class "A") over the whole screen that stands for the
// screen under a page: on each frame, before anything is drawn, it runs `before` (when given)
// and clears the screen to `backdrop`.
inline uint32_t ScreenParent(CFrameDriverHarness& h, uint32_t backdrop, std::function<void()> before = nullptr) {
    HGrDevice device = h.Device();
    h.Frames().On(0, FRAME_MSG_PREPARE, [device, backdrop, before](const FrameMsgHdr*, void*, void*) {
        if (before) before();
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &backdrop);
    });
    const uint32_t parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    FillScreen(parent);
    FrameSubscribeMsg(parent, FRAME_MSG_PREPARE);
    return parent;
}

}  // namespace FrameGolden
