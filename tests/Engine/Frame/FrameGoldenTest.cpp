// A small window of the frame system drawn by the real OpenGL ES 3 device, headless: a
// nine-part art border, an image-list icon and a line of text in the built-in font, built
// through the content layers and replayed by the draw cache, matches its checked-in image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameText.h"
#include "FrameContentKit.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TempDir.h"

using namespace FrameKit;

namespace {

// The device's window; the image is its bottom-left corner, where the window frame sits.
constexpr uint32_t SCREEN_W = 800, SCREEN_H = 600;
constexpr uint32_t IMAGE_W = 256, IMAGE_H = 128;

// The border art, 64 x 64 with 16-pixel borders: a dark rim, a blue bevel, gold corner
// studs and a parchment middle, so each of the nine parts shows where it lands.
uint32_t BorderTexel(uint32_t x, uint32_t y) {
    const uint32_t edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
    const bool corner = (x < 16 || x > 47) && (y < 16 || y > 47);
    if (edge < 3) return 0xFF202838;
    if (corner && edge >= 5 && edge < 12) return 0xFFD0A030;
    if (edge < 12) return 0xFF4060A0;
    return 0xFFE8DCC0;
}

// Two 16 x 16 icons side by side: the first all red (it must not show), the second a white
// cross on green.
uint32_t IconTexel(uint32_t x, uint32_t y) {
    if (x < 16) return 0xFFFF0000;
    const uint32_t cx = x - 16;
    if ((cx >= 6 && cx < 10) || (y >= 6 && y < 10)) return 0xFFFFFFFF;
    return 0xFF208040;
}

const char16_t* const BORDER_ART = u"Art/Golden/Border.tga";
const char16_t* const ICON_ART = u"Art/Golden/Icons.tga";
constexpr uint32_t ART_FLAGS = 0x30, LIST_FLAGS = 0x70;  // the frame system's art and page flags

std::vector<uint32_t> DrawWindow(CFrameDriverHarness& h) {
    PlaceRoot();
    HFrameImageList icons = FrameImageListCreate(0, 0, 0, {16, 16}, {32, 16}, ICON_ART, 2);
    h.Frames().On(0, FRAME_MSG_CONTENT_BUILD, [icons](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
        const MathRect& c = msg->client;
        if (msg->layers & 1u << 0) {
            const MathRect borders = {16, 16, 16, 16};
            FrameContentAddArtGridRect(hdr->frameId, &c, &borders, BORDER_ART, {64, 64}, 0, 0, 0, nullptr);
        }
        const MathRect icon = {c.x0 + 24, c.y0 + 36, c.x0 + 64, c.y0 + 76};
        if (msg->layers & 1u << 3) FrameContentAddImage(hdr->frameId, &icon, icons, 1, 3, nullptr);
        const MathRect line = {c.x0 + 76, c.y0 + 20, c.x1 - 20, c.y1 - 20};
        if (msg->layers & 1u << FRAME_LAYER_TEXT)
            FrameContentAddText(hdr->frameId, u"Torvane", -1, &line, FRAME_TEXT_VCENTER, FRAME_TEXT_STYLE_DEFAULT, 0,
                                0xFF302010, nullptr, nullptr, FRAME_LAYER_TEXT);
    });
    uint32_t window = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    Place(window, {20, 20, 280, 130});
    const uint32_t backdrop = 0xFF405060;
    GrDeviceClear(h.Device(), GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &backdrop);
    Draw(0.016f);
    std::vector<uint32_t> image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, IMAGE_W, IMAGE_H);
    FrameDestroy(window);
    HandleClose(HandleOf(icons));
    return image;
}

}  // namespace

// The golden image and how it was made: tests/Engine/Frame/goldens/README.md.
TEST(FrameGolden, ASmallWindowMatchesItsImage) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        ASSERT_EQ(chdir(temp.Path().c_str()), 0);
        FrameGolden::WriteTga("Art/Golden/Border.tga", 64, 64, BorderTexel);
        FrameGolden::WriteTga("Art/Golden/Icons.tga", 32, 16, IconTexel);
        std::vector<uint32_t> image;
        {
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            HGrTexture border = FrameGolden::Loaded(BORDER_ART, ART_FLAGS);
            HGrTexture icons = FrameGolden::Loaded(ICON_ART, LIST_FLAGS);
            image = DrawWindow(h);
            HandleClose(HandleOf(border));
            HandleClose(HandleOf(icons));
        }
        EXPECT_EQ(chdir("/"), 0);
        // Rounding in another Mesa or CPU path; glyph and texel edges rounded the other way.
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/FrameWindow.png", {3, 1, 64});
    });
}
