// Label textures of the performance overlay: lines of text rasterised with the window
// layer's FreeType fonts (a 16-pixel DejaVu cell) white on black, then copied into a managed
// texture as white texels whose alpha is the coverage.
#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9PerfHud.h"
#include "Platform/Window/WindowFont.h"

using namespace IDx9;

namespace {

uint32_t LabelHeight(uint32_t count) {
    uint32_t height = DX_PERF_LINE_HEIGHT * count;
    if (height & (height - 1)) {
        uint32_t pow2 = 1;
        while (pow2 < height) pow2 <<= 1;
        height = pow2;
    }
    return height;
}

// Coverage of the lines, one byte a texel, rows of DX_PERF_LABEL_WIDTH.
std::vector<uint8_t> Rasterise(uint32_t count, const char16_t* const* lines, uint32_t height) {
    constexpr int32_t width = DX_PERF_LABEL_WIDTH;
    constexpr int32_t pitch = width * 3;  // already a multiple of 4
    std::vector<uint8_t> bgr(static_cast<size_t>(pitch) * height, 0);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    HWindowFont font = WindowFontCreate(DX_PERF_LINE_HEIGHT, false);
    if (!font) return coverage;  // no face on this system: the labels stay empty
    const WindowFontTarget target = {bgr.data(), width, static_cast<int32_t>(height), 0, 0, width,
                                     static_cast<int32_t>(height)};
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t* line = lines[i] ? lines[i] : u"";
        std::vector<char> utf8(StrUtf8Size(line));
        StrUnicodeToUtf8(utf8.data(), line, static_cast<uint32_t>(utf8.size()));
        WindowFontDraw(font, target, 0, static_cast<int32_t>(DX_PERF_LINE_HEIGHT * i), 0xFFFFFF, false, utf8.data(),
                       static_cast<uint32_t>(strlen(utf8.data())));
    }
    WindowFontDestroy(font);
    for (uint32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            coverage[static_cast<size_t>(y) * width + x] = bgr[static_cast<size_t>(y) * pitch + 3 * x + 2];  // red
    return coverage;
}

}  // namespace

D9Texture* IDx9::IDxPerfLabelTexture(D9Device* device, uint32_t count, const char16_t* const* lines,
                                     uint32_t* height) {
    ASSERT(count);
    *height = LabelHeight(count);
    D9Texture* texture = nullptr;
    if (D9Failed(device->CreateTexture(DX_PERF_LABEL_WIDTH, *height, 1, 0, D9_FMT_A8R8G8B8, D9_POOL_MANAGED,
                                       &texture)))
        return nullptr;
    const std::vector<uint8_t> coverage = Rasterise(count, lines, *height);
    D9LockedRect locked;
    DX_CHECK(texture->LockRect(0, &locked, nullptr, 0));
    for (uint32_t y = 0; y < *height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(locked.bits) + static_cast<ptrdiff_t>(locked.pitch) * y;
        for (uint32_t x = 0; x < DX_PERF_LABEL_WIDTH; ++x) {
            ByteStoreLe32(row + 4 * x, 0xFFFFFFu | static_cast<uint32_t>(coverage[y * DX_PERF_LABEL_WIDTH + x]) << 24);
        }
    }
    DX_CHECK(texture->UnlockRect(0));
    return texture;
}
