/*
 * Draws the controls of the download windows into a pixel buffer of three bytes per pixel.
 * Controls are laid out in design units, and DnCanvasScale turns these into window pixels just
 * before drawing, where each painter keeps inside the canvas. Text is not drawn here but handed to
 * the canvas's text callback with its rectangle still in design units. Each kind keeps its fixed
 * looks in members and its changing value, text or texels in m_contents, which SetData replaces.
 * The kinds are private to this code: the DnCtlCreate functions build them with new and return
 * them as CDnCtl pointers.
 */
#include "Game/Download/DnCtl.h"

#include <stb/stb_image.h>

#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Game/Alert/Alert.h"

// Canvas primitives and the control kinds of the download windows.

// --- Canvas -------------------------------------------------------------------------------

static int32_t DnClamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Scales each edge by itself, so rectangles that touch in the design still touch on screen. With a
// design 300 wide on a canvas of 600, left 10 becomes 20. The products are 64-bit to avoid
// overflow, and a design size of 0 or less means no scaling.
DnRect DnCanvasScale(const DnCanvas& c, const DnRect& r) {
    int32_t dw = c.designWidth > 0 ? c.designWidth : c.width;
    int32_t dh = c.designHeight > 0 ? c.designHeight : c.height;
    return {(int32_t)((int64_t)r.left * c.width / dw), (int32_t)((int64_t)r.top * c.height / dh),
            (int32_t)((int64_t)r.right * c.width / dw), (int32_t)((int64_t)r.bottom * c.height / dh)};
}

// Does no range check: the caller must have clipped x and y to the canvas.
static uint8_t* DnPixel(DnCanvas& c, int32_t x, int32_t y) { return c.bits + (size_t)y * c.stride + (size_t)x * 3; }

// Returns blue in the low byte, then green and red. As in DnPixel, the position must be inside the
// canvas.
uint32_t DnCanvasGetPixel(const DnCanvas& c, int32_t x, int32_t y) {
    const uint8_t* p = c.bits + (size_t)y * c.stride + (size_t)x * 3;
    return p[0] | p[1] << 8 | p[2] << 16;
}

static void DnBlend(DnCanvas& c, int32_t x, int32_t y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint8_t* p = DnPixel(c, x, y);
    uint32_t out = AlertBlendPixel(p[0] | p[1] << 8 | p[2] << 16, colour);
    p[0] = (uint8_t)out;
    p[1] = (uint8_t)(out >> 8);
    p[2] = (uint8_t)(out >> 16);
}

// Fills a rectangle in window pixels, clipped to the canvas.
static void DnFillPixels(DnCanvas& c, DnRect r, uint32_t colour) {
    // Clipping here also covers rectangles wholly outside or turned inside out, for which the
    // loops below do not run.
    r.left = DnClamp(r.left, 0, c.width);
    r.right = DnClamp(r.right, 0, c.width);
    r.top = DnClamp(r.top, 0, c.height);
    r.bottom = DnClamp(r.bottom, 0, c.height);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) DnBlend(c, x, y, colour);
}

void DnCanvasFill(DnCanvas& c, const DnRect& rect, uint32_t colour) { DnFillPixels(c, DnCanvasScale(c, rect), colour); }

// The top and bottom strips take the corners and the side strips stop short of them, so a
// translucent colour is not blended twice there.
static void DnFramePixels(DnCanvas& c, const DnRect& r, uint32_t colour, int32_t w) {
    DnFillPixels(c, {r.left, r.top, r.right, r.top + w}, colour);
    DnFillPixels(c, {r.left, r.bottom - w, r.right, r.bottom}, colour);
    DnFillPixels(c, {r.left, r.top + w, r.left + w, r.bottom - w}, colour);
    DnFillPixels(c, {r.right - w, r.top + w, r.right, r.bottom - w}, colour);
}

// Only the rectangle is scaled; the width is in window pixels and stays the same at any window
// size.
void DnCanvasFrame(DnCanvas& c, const DnRect& rect, uint32_t colour, int32_t width) {
    DnFramePixels(c, DnCanvasScale(c, rect), colour, width);
}

static void DnShift(DnCanvas& c, int32_t x, int32_t y, int32_t amount) {
    if (x < 0 || y < 0 || x >= c.width || y >= c.height) return;
    uint8_t* p = DnPixel(c, x, y);
    // Limited to 0 to 255 per channel, so that a bright pixel does not wrap round to dark.
    for (int i = 0; i < 3; ++i) p[i] = (uint8_t)DnClamp(p[i] + amount, 0, 255);
}

// Fills the body, then changes the brightness of lines along its edges. The outermost line gets
// the full amount and those further in get half: with lighten 64, the first line gains 64 and the
// second 32. The line counts are in window pixels.
void DnCanvasBevel(DnCanvas& c, const DnRect& rect, uint32_t colour, int32_t topLeft, int32_t bottomRight,
                   int32_t lighten, int32_t darken) {
    DnRect r = DnCanvasScale(c, rect);
    DnFillPixels(c, r, colour);
    for (int32_t i = 0; i < topLeft; ++i) {
        int32_t amount = i == 0 ? lighten : lighten / 2;
        for (int32_t x = r.left + i; x < r.right - i; ++x) DnShift(c, x, r.top + i, amount);
        // Starts one pixel lower because the row above has already changed the corner, which would
        // otherwise be shifted twice.
        for (int32_t y = r.top + i + 1; y < r.bottom - i; ++y) DnShift(c, r.left + i, y, amount);
    }
    for (int32_t i = 0; i < bottomRight; ++i) {
        int32_t amount = i == 0 ? darken : darken / 2;
        // Starts one pixel in, since the bottom left corner belongs to the left line when there is
        // one.
        for (int32_t x = r.left + i + 1; x < r.right - i; ++x) DnShift(c, x, r.bottom - 1 - i, amount);
        for (int32_t y = r.top + i + 1; y < r.bottom - 1 - i; ++y) DnShift(c, r.right - 1 - i, y, amount);
    }
}

void DnCanvasDotted(DnCanvas& c, const DnRect& rect, uint32_t colour) {
    DnRect r = DnCanvasScale(c, rect);
    // Every second pixel, counted from the rectangle's own corner and not from the canvas.
    for (int32_t x = r.left; x < r.right; x += 2) {
        DnBlend(c, x, r.top, colour);
        DnBlend(c, x, r.bottom - 1, colour);
    }
    for (int32_t y = r.top; y < r.bottom; y += 2) {
        DnBlend(c, r.left, y, colour);
        DnBlend(c, r.right - 1, y, colour);
    }
}

void DnCanvasText(DnCanvas& c, uint32_t colour, const DnRect& rect, uint32_t format, const char* text) {
    // Without a callback or a text nothing is drawn. The callback gets the unscaled rectangle and
    // does the scaling itself if it needs any.
    if (c.text && text) c.text(c.textParam, colour, rect, format, text);
}

// --- Controls -------------------------------------------------------------------------------

CDnCtl::CDnCtl(uint32_t id, const DnRect& rect, uint32_t flags)
    : m_flags(flags), m_id(id), m_rect(rect), m_width(rect.right - rect.left), m_height(rect.bottom - rect.top) {}

CDnCtl::~CDnCtl() {}

void CDnCtl::SetData(const void* data, uint32_t bytes) {
    // The old contents go first, so setting 0 bytes leaves the control empty.
    m_contents.SetCount(0);
    if (bytes) m_contents.Append(data, bytes);
}

static uint32_t DnValue(const CDnCtl& ctl) {
    // Contents too short for a number read as 0 instead of reading past their end.
    if (ctl.m_contents.Count() < 4) return 0;
    return ByteLoadLe32(ctl.m_contents.Ptr());
}

static const char* DnText(const CDnCtl& ctl) {
    // Contents that do not end in a zero byte count as no text, so whoever draws the string cannot
    // run past the buffer.
    if (!ctl.m_contents.Count() || ctl.m_contents[ctl.m_contents.Count() - 1] != 0) return "";
    return (const char*)ctl.m_contents.Ptr();
}

static void DnSetValue(CDnCtl* ctl, uint32_t value) {
    uint8_t bytes[4];
    ByteStoreLe32(bytes, value);
    ctl->SetData(bytes, 4);
}

// The closing zero is stored too, because DnText refuses contents without it.
static void DnSetText(CDnCtl* ctl, const char* text) { ctl->SetData(text, StrLenA(text) + 1); }

namespace {

class CDnButton : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_box = 0, m_textColour = 0;
    void Draw(DnCanvas& c) override {
        // Too small to hold a bevel.
        if (m_width < 2 || m_height < 2) return;
        int32_t p = (m_flags & DN_CTL_PRESSED) ? 1 : 0;
        int32_t d = (m_flags & DN_CTL_DRAW_DEFAULT) ? 1 : 0;
        // The default button gives up one unit on each side, which the black frame below then
        // takes.
        DnRect inner{m_rect.left + d, m_rect.top + d, m_rect.right - d, m_rect.bottom - d};
        int32_t a = 1, b = 2;
        // Line counts for top left and bottom right: 1 and 2 when up, 2 and 2 when pressed, 1 and
        // 1 when pressed with the default frame.
        if (p && d) b = 1;
        else if (p) a = 2;
        // When pressed the top left edge is darkened instead of lightened, so the button looks
        // sunken.
        DnCanvasBevel(c, inner, m_box, a, b, p ? -64 : 64, -64);
        if (d) DnCanvasFrame(c, m_rect, 0xFF000000, 1);
        // The text area is one unit smaller than the button and sits at its top left; pressing
        // moves it by one unit right and down without changing its size.
        DnCanvasText(c, m_textColour,
                     {m_rect.left + p, m_rect.top + p, m_rect.right - (1 - p), m_rect.bottom - (1 - p)},
                     DN_TEXT_CENTER | DN_TEXT_VCENTER, DnText(*this));
        // The dotted line lies 4 units in on each side, so a button of 8 units or less has no room
        // for it.
        if ((m_flags & DN_CTL_FOCUSED) && m_width > 8 && m_height > 8)
            DnCanvasDotted(c, {m_rect.left + 4, m_rect.top + 4, m_rect.right - 4, m_rect.bottom - 4}, 0xFF000000);
    }
};

class CDnBox : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_colour = 0;
    void Draw(DnCanvas& c) override { DnCanvasFill(c, m_rect, m_colour); }
};

class CDnFrame : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_colour = 0;
    void Draw(DnCanvas& c) override { DnCanvasFrame(c, m_rect, m_colour, 2); }
};

// Draws a diagonal band of light whose place is the control's value. Counting s as the pixels
// right plus the pixels down from the top left corner, the band covers s from v - 127 to v - 1 and
// is brightest at v - 64. Raising the value moves it towards the bottom right.
class CDnGlow : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_glow = 0, m_lower = 0, m_upper = 0;
    void Draw(DnCanvas& c) override {
        int32_t v = (int32_t)DnValue(*this);
        if (!v) return;
        // What to add per channel at 64 strengths, from 0 up to the full difference between m_glow
        // and m_upper, worked out once instead of per pixel.
        int32_t steps[64][3];
        for (int32_t k = 0; k < 64; ++k)
            for (int32_t ch = 0; ch < 3; ++ch) {
                int32_t a = (int32_t)(m_glow >> (8 * ch)) & 0xFF, b = (int32_t)(m_upper >> (8 * ch)) & 0xFF;
                steps[k][ch] = k * (a - b) / 63;
            }
        DnRect r = DnCanvasScale(c, m_rect);
        for (int32_t y = DnClamp(r.top, 0, c.height); y < DnClamp(r.bottom, 0, c.height); ++y) {
            for (int32_t x = DnClamp(r.left, 0, c.width); x < DnClamp(r.right, 0, c.width); ++x) {
                int32_t s = (x - r.left) + (y - r.top);
                if (!(v - 128 < s && s < v)) continue;
                uint8_t* p = DnPixel(c, x, y);
                bool inside = true;
                // Only pixels with all three channels between m_lower and m_upper are lit, so the
                // glow follows the shapes already painted and leaves other colours alone. Whatever
                // it should light has to be drawn before it.
                for (int32_t ch = 0; ch < 3; ++ch) {
                    int32_t lo = (int32_t)(m_lower >> (8 * ch)) & 0xFF, hi = (int32_t)(m_upper >> (8 * ch)) & 0xFF;
                    if (p[ch] < lo || p[ch] > hi) inside = false;
                }
                if (!inside) continue;
                // With v 200 and s 100 the distance from the middle is 36, which picks step 27. If
                // a channel has glow 255 and upper 192, that step adds 27.
                int32_t distance = s + 64 - v;
                if (distance < 0) distance = -distance;
                if (distance > 63) distance = 63;
                // The pixel is at most m_upper here and the largest step is m_glow - m_upper, so
                // the sum does not exceed m_glow.
                for (int32_t ch = 0; ch < 3; ++ch) p[ch] = (uint8_t)(p[ch] + steps[63 - distance][ch]);
            }
        }
    }
};

// The scale of texel-based kinds: whole multiples of the design size only, at least 1.
static int32_t DnWholeScale(const DnCanvas& c, const CDnCtl& ctl) {
    // A control of 64 by 16 shown at 160 by 40 gives 2 both ways, not 2.5: whole steps keep texels
    // square and equal in size. The smaller of the two factors is used so that the drawing fits.
    DnRect r = DnCanvasScale(c, ctl.m_rect);
    if (ctl.m_width <= 0 || ctl.m_height <= 0) return 1;
    int32_t sx = (r.right - r.left) / ctl.m_width, sy = (r.bottom - r.top) / ctl.m_height;
    int32_t s = sx < sy ? sx : sy;
    return s < 1 ? 1 : s;
}

// Fills the low bits with the top bits, so full strength stays full: 31 in five bits and 63 in six
// both become 255, and 16 in five bits becomes 132.
static uint32_t DnWiden(uint32_t v, uint32_t bits) { return bits == 5 ? (v << 3 | v >> 2) : (v << 2 | v >> 4); }

// Tiles the control with a texture of 4 by 4 texel blocks, 8 bytes each in the BC1 layout: two
// 16-bit colours, then sixteen 2-bit indices. Blocks are decoded again on each draw and repeat
// when the control is larger than the texture.
class CDnPattern : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_texW = 0, m_texH = 0;
    void Draw(DnCanvas& c) override {
        uint32_t blocksX = m_texW / 4, blocksY = m_texH / 4;
        // An empty texture, as left by a failed creation, draws nothing, and the size test keeps
        // the block reads below inside the contents.
        if (!blocksX || !blocksY || m_contents.Count() < blocksX * blocksY * 8) return;
        int32_t s = DnWholeScale(c, *this);
        DnRect r = DnCanvasScale(c, m_rect);
        int32_t w = m_width * s, h = m_height * s;
        // Centres the whole-number scaled area in the rectangle; the two differ when the window is
        // not an exact multiple of the design.
        int32_t left = r.left + ((r.right - r.left) - w) / 2, top = r.top + ((r.bottom - r.top) - h) / 2;
        // Moves the start back to a multiple of the block size on screen, so neighbouring patterns
        // line up. The second remainder handles negative positions: with s 1, left -3 gives 1 and
        // becomes -4.
        left -= ((left % (4 * s)) + 4 * s) % (4 * s);
        top -= ((top % (4 * s)) + 4 * s) % (4 * s);
        for (int32_t by = 0; by * 4 < m_height; ++by) {
            for (int32_t bx = 0; bx * 4 < m_width; ++bx) {
                const uint8_t* block = m_contents.Ptr() + ((by % blocksY) * blocksX + (bx % blocksX)) * 8;
                uint32_t colours[4];
                bool opaque[4] = {true, true, true, true};
                uint32_t c0 = ByteLoadLe16(block), c1 = ByteLoadLe16(block + 2);
                uint32_t rgb[2][3];
                for (int i = 0; i < 2; ++i) {
                    uint32_t v = i ? c1 : c0;
                    // Index 2 is red and index 0 blue, to match the byte order of the canvas.
                    rgb[i][2] = DnWiden(v >> 11, 5);
                    rgb[i][1] = DnWiden((v >> 5) & 0x3F, 6);
                    rgb[i][0] = DnWiden(v & 0x1F, 5);
                }
                uint32_t mix[2][3];
                for (int ch = 0; ch < 3; ++ch) {
                    // The order of the two colours picks the kind of block: first above second
                    // means four solid colours, otherwise there is one halfway colour and index 3
                    // is see-through.
                    if (c0 > c1) {
                        // Thirds rounded by the added 1: channels 255 and 0 give 170 and 85.
                        mix[0][ch] = (2 * rgb[0][ch] + rgb[1][ch] + 1) / 3;
                        mix[1][ch] = (rgb[0][ch] + 2 * rgb[1][ch] + 1) / 3;
                    } else {
                        mix[0][ch] = (rgb[0][ch] + rgb[1][ch] + 1) / 2;
                        mix[1][ch] = 0;
                    }
                }
                if (c0 <= c1) opaque[3] = false;
                colours[0] = rgb[0][0] | rgb[0][1] << 8 | rgb[0][2] << 16;
                colours[1] = rgb[1][0] | rgb[1][1] << 8 | rgb[1][2] << 16;
                colours[2] = mix[0][0] | mix[0][1] << 8 | mix[0][2] << 16;
                colours[3] = mix[1][0] | mix[1][1] << 8 | mix[1][2] << 16;
                uint32_t indices = ByteLoadLe32(block + 4);
                for (int32_t t = 0; t < 16; ++t) {
                    // Two bits per texel from the lowest up, row by row: texel 6 uses bits 12 and
                    // 13 and lies in column 2 of row 1.
                    uint32_t index = (indices >> (2 * t)) & 3;
                    if (!opaque[index]) continue;
                    int32_t tx = bx * 4 + t % 4, ty = by * 4 + t / 4;
                    // Cuts off the part of the last blocks that reaches beyond a control whose
                    // size is not a multiple of 4.
                    if (tx >= m_width || ty >= m_height) continue;
                    // Each texel becomes a square of s by s pixels, and each of these is clipped
                    // by itself because the pattern may begin outside the canvas.
                    for (int32_t yy = 0; yy < s; ++yy)
                        for (int32_t xx = 0; xx < s; ++xx) {
                            int32_t px = left + tx * s + xx, py = top + ty * s + yy;
                            if (px < 0 || py < 0 || px >= c.width || py >= c.height) continue;
                            uint8_t* p = DnPixel(c, px, py);
                            p[0] = (uint8_t)colours[index];
                            p[1] = (uint8_t)(colours[index] >> 8);
                            p[2] = (uint8_t)(colours[index] >> 16);
                        }
                }
            }
        }
    }
};

// A decoded picture in 8-bit RGBA.
struct DnPicture {
    // Owned by the picture and freed by its destructor; null until Decode succeeds.
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    bool Decode(const void* encoded, uint32_t bytes) {
        int channels = 0;
        // The decoder takes its length as an int, so anything larger is refused.
        if (!encoded || !bytes || bytes > 0x7FFFFFFF) return false;
        // Asks for four channels whatever the file has, since Sample reads four bytes per texel.
        pixels = stbi_load_from_memory((const stbi_uc*)encoded, (int)bytes, &width, &height, &channels, 4);
        return pixels != nullptr;
    }
    ~DnPicture() { stbi_image_free(pixels); }
    // Bilinear sample at picture coordinates (texel centres at +0.5); outside texels are
    // transparent black unless clamped.
    void Sample(float fx, float fy, bool clamp, float out[4]) const {
        // Moves texel centres to whole numbers, so the fractions below are the distances to the
        // four nearest texels.
        fx -= 0.5f;
        fy -= 0.5f;
        // The cast cuts towards zero, so negative values are lowered by 1 first: -0.25 gives texel
        // -1 with a fraction of 0.75.
        int32_t x0 = (int32_t)(fx < 0 ? fx - 1 : fx), y0 = (int32_t)(fy < 0 ? fy - 1 : fy);
        float ax = fx - (float)x0, ay = fy - (float)y0;
        for (int ch = 0; ch < 4; ++ch) out[ch] = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                int32_t x = x0 + i, y = y0 + j;
                // The four weights add up to 1.
                float weight = (i ? ax : 1 - ax) * (j ? ay : 1 - ay);
                if (clamp) {
                    x = DnClamp(x, 0, width - 1);
                    y = DnClamp(y, 0, height - 1);
                } else if (x < 0 || y < 0 || x >= width || y >= height) {
                    // A texel left out takes its share of the alpha with it, so the picture's edge
                    // fades out.
                    continue;
                }
                const uint8_t* p = pixels + ((size_t)y * width + x) * 4;
                for (int ch = 0; ch < 4; ++ch) out[ch] += weight * p[ch];
            }
    }
};

// Mixes by the sample's alpha: 200 over 100 with alpha 128 gives 150. It does not clip, so the
// callers loop only over pixels inside the canvas.
static void DnBlendRgba(DnCanvas& c, int32_t x, int32_t y, const float rgba[4]) {
    uint8_t* p = DnPixel(c, x, y);
    uint32_t a = (uint32_t)DnClamp((int32_t)(rgba[3] + 0.5f), 0, 255);
    const float order[3] = {rgba[2], rgba[1], rgba[0]};  // canvas bytes are blue, green, red
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t v = (uint32_t)DnClamp((int32_t)(order[ch] + 0.5f), 0, 255);
        p[ch] = (uint8_t)((v * a + p[ch] * (255 - a)) / 255);
    }
}

class CDnImage : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    DnPicture m_image;
    void Draw(DnCanvas& c) override {
        DnRect r = DnCanvasScale(c, m_rect);
        int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) return;
        float sx = (float)w / (float)m_image.width, sy = (float)h / (float)m_image.height;
        // The larger factor fills the rectangle both ways and crops the rest evenly. A picture of
        // 100 by 50 in 200 by 200 has factors 2 and 4, is drawn 400 wide and gets an offX of -100,
        // so the first pixel samples at 25.125.
        float s = sx > sy ? sx : sy;  // covers the rectangle
        float offX = ((float)w - (float)m_image.width * s) / 2, offY = ((float)h - (float)m_image.height * s) / 2;
        // Loops over the clipped area but measures from r.left and r.top, so a picture partly off
        // the canvas is cut and not moved.
        for (int32_t y = DnClamp(r.top, 0, c.height); y < DnClamp(r.bottom, 0, c.height); ++y)
            for (int32_t x = DnClamp(r.left, 0, c.width); x < DnClamp(r.right, 0, c.width); ++x) {
                float rgba[4];
                m_image.Sample(((float)(x - r.left) + 0.5f - offX) / s, ((float)(y - r.top) + 0.5f - offY) / s, false,
                               rgba);
                DnBlendRgba(c, x, y, rgba);
            }
    }
};

// Draws vertical stripes from a list of colours, 4 bytes each in m_contents, and starts again at
// the first when the list runs out.
class CDnStripes : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    void Draw(DnCanvas& c) override {
        uint32_t count = m_contents.Count() / 4;
        if (!count) return;
        int32_t s = DnWholeScale(c, *this);
        DnRect r = DnCanvasScale(c, m_rect);
        for (int32_t y = DnClamp(r.top, 0, c.height); y < DnClamp(r.bottom, 0, c.height); ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                if (x < 0 || x >= c.width) continue;
                // With s 2 and three colours, the pixel at offset 7 is in stripe 3, which wraps
                // round to colour 0.
                const uint8_t* colour = m_contents.Ptr() + (((x - r.left) / s) % count) * 4;
                uint8_t* p = DnPixel(c, x, y);
                p[0] = colour[0];
                p[1] = colour[1];
                p[2] = colour[2];
            }
    }
};

// A plain bar whose value runs from 0 to 4096, unlike the two percentage bars below.
class CDnBar : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_colour = 0;
    void Draw(DnCanvas& c) override {
        uint32_t value = DnValue(*this);
        if (value > 4096) value = 4096;
        // The shift divides by 4096: a width of 200 at value 1024 fills 50 units. The product is
        // 64-bit, so wide bars do not overflow.
        DnCanvasFill(
            c, {m_rect.left, m_rect.top, m_rect.left + (int32_t)(((int64_t)m_width * value) >> 12), m_rect.bottom},
            m_colour);
    }
};

// A bar with a picture as its filled part and a flat colour for the remainder, driven by a
// percentage.
class CDnImageBar : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_remainder = 0;
    DnPicture m_fillImage;
    void Draw(DnCanvas& c) override {
        uint32_t value = DnValue(*this);
        if (value > 100) value = 100;
        DnRect r = DnCanvasScale(c, m_rect);
        int32_t w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) return;
        // The added 50 rounds to the nearest pixel: 33 percent of 150 is 49.5 and fills 50.
        int32_t filled = (int32_t)(((int64_t)w * value + 50) / 100);
        for (int32_t y = DnClamp(r.top, 0, c.height); y < DnClamp(r.bottom, 0, c.height); ++y)
            for (int32_t x = DnClamp(r.left, 0, c.width); x < DnClamp(r.right, 0, c.width); ++x) {
                if (x - r.left < filled) {
                    float rgba[4];
                    // The picture is stretched over the full width and not over the filled part,
                    // so progress uncovers it instead of squeezing it. Clamping keeps its borders
                    // from fading out.
                    m_fillImage.Sample(((float)(x - r.left) + 0.5f) * (float)m_fillImage.width / (float)w,
                                       ((float)(y - r.top) + 0.5f) * (float)m_fillImage.height / (float)h, true, rgba);
                    DnBlendRgba(c, x, y, rgba);
                } else {
                    DnBlend(c, x, y, m_remainder);
                }
            }
    }
};

class CDnPercentBar : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_bar = 0, m_textColour = 0;
    void Draw(DnCanvas& c) override {
        uint32_t value = DnValue(*this);
        if (value > 100) value = 100;
        DnCanvasFrame(c, m_rect, m_bar, 2);
        // The frame's 2 units on both sides are left out of the width: a bar 104 wide at 50
        // percent fills 50 units and ends at left + 52.
        int32_t right = m_rect.left + 2 + (int32_t)((value * (int64_t)(m_width - 4) + 50) / 100);
        if (right > m_rect.right - 2) right = m_rect.right - 2;
        // At 0 percent there is no filled part to draw, but the frame and the number still appear.
        if (right > m_rect.left + 2)
            DnCanvasFill(c, {m_rect.left + 2, m_rect.top + 2, right, m_rect.bottom - 2}, m_bar);
        char text[16];
        StrPrintfA(text, arrsize(text), "%u%%", value);
        DnCanvasText(c, m_textColour, m_rect, 37, text);
    }
};

class CDnText : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_colour = 0, m_format = 0;
    void Draw(DnCanvas& c) override { DnCanvasText(c, m_colour, m_rect, m_format, DnText(*this)); }
};

class CDnLink : public CDnCtl {
public:
    using CDnCtl::CDnCtl;
    uint32_t m_normal = 0, m_focus = 0, m_format = 0;
    void Draw(DnCanvas& c) override {
        // Focus changes the colour and hovering changes the style, so both can show at once.
        uint32_t colour = (m_flags & DN_CTL_FOCUSED) ? m_focus : m_normal;
        uint32_t format = m_format | ((m_flags & DN_CTL_HOVERED) ? DN_TEXT_ITALIC : 0);
        DnCanvasText(c, colour, m_rect, format, DnText(*this));
    }
};

}  // namespace

CDnCtl* DnCtlCreateButton(uint32_t id, const DnRect& rect, uint32_t flags, uint32_t boxColour, uint32_t textColour,
                          const char* text) {
    // The kind adds its own flags to the caller's, so a button can take the focus whatever was
    // passed in.
    CDnButton* ctl = new CDnButton(id, rect, flags | DN_CTL_BUTTON | DN_CTL_FOCUSABLE);
    ctl->m_box = boxColour;
    ctl->m_textColour = textColour;
    DnSetText(ctl, text);
    return ctl;
}

CDnCtl* DnCtlCreateBox(uint32_t id, const DnRect& rect, uint32_t colour) {
    CDnBox* ctl = new CDnBox(id, rect, 0);
    ctl->m_colour = colour;
    return ctl;
}

CDnCtl* DnCtlCreateFrame(uint32_t id, const DnRect& rect, uint32_t colour) {
    CDnFrame* ctl = new CDnFrame(id, rect, 0);
    ctl->m_colour = colour;
    return ctl;
}

CDnCtl* DnCtlCreateGlow(uint32_t id, const DnRect& rect, uint32_t glow, uint32_t lower, uint32_t upper) {
    CDnGlow* ctl = new CDnGlow(id, rect, 0);
    ctl->m_glow = glow;
    ctl->m_lower = lower;
    ctl->m_upper = upper;
    // Starts at 0, which Draw skips, so the glow stays hidden until a value is set.
    DnSetValue(ctl, 0);
    return ctl;
}

// Unpacks the texture once at creation. If the sizes do not agree or the unpacking fails, the
// control is still returned but has no texture, and its Draw does nothing.
CDnCtl* DnCtlCreatePattern(uint32_t id, const DnRect& rect, const DnPackedPattern& pattern) {
    CDnPattern* ctl = new CDnPattern(id, rect, 0);
    uint32_t blocks = (pattern.width / 4) * (pattern.height / 4);
    // The unpacked size must be exactly 8 bytes per block, which Draw relies on when it finds
    // blocks by their index.
    if (blocks && pattern.expandedBytes == blocks * 8) {
        ctl->m_contents.SetCount(pattern.expandedBytes);
        if (CmpDecompress(ctl->m_contents.Ptr(), pattern.expandedBytes, pattern.compressed, pattern.compressedBytes,
                          nullptr, 0)) {
            // Set only after success, because a texture size of 0 is what tells Draw that there is
            // nothing to show.
            ctl->m_texW = pattern.width;
            ctl->m_texH = pattern.height;
        } else {
            ctl->m_contents.SetCount(0);
        }
    }
    return ctl;
}

CDnCtl* DnCtlCreateImage(uint32_t id, const DnRect& rect, const void* encoded, uint32_t bytes) {
    CDnImage* ctl = new CDnImage(id, rect, 0);
    // A picture that does not decode is an assertion failure, since Draw divides by its width and
    // height.
    ASSERT_TEXT(ctl->m_image.Decode(encoded, bytes), "m_image");
    return ctl;
}

CDnCtl* DnCtlCreateStripes(uint32_t id, const DnRect& rect, const uint32_t* colours, uint32_t count) {
    ASSERT_TEXT(count, "patternCount");
    CDnStripes* ctl = new CDnStripes(id, rect, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // Stored with the low byte first, which puts blue first as Draw expects when it copies
        // three of the four bytes.
        ByteStoreLe32(ctl->m_contents.AddRaw(4), colours[i]);
    }
    return ctl;
}

CDnCtl* DnCtlCreateBar(uint32_t id, const DnRect& rect, uint32_t colour) {
    CDnBar* ctl = new CDnBar(id, rect, 0);
    ctl->m_colour = colour;
    // Gives the bar a valid number from the start, here an empty bar.
    DnSetValue(ctl, 0);
    return ctl;
}

CDnCtl* DnCtlCreateImageBar(uint32_t id, const DnRect& rect, uint32_t remainder, const void* encodedFill,
                            uint32_t bytes, uint32_t value) {
    CDnImageBar* ctl = new CDnImageBar(id, rect, 0);
    ctl->m_remainder = remainder;
    ASSERT_TEXT(ctl->m_fillImage.Decode(encodedFill, bytes), "m_fillImage");
    DnSetValue(ctl, value);
    return ctl;
}

CDnCtl* DnCtlCreatePercentBar(uint32_t id, const DnRect& rect, uint32_t barColour, uint32_t textColour,
                              uint32_t value) {
    CDnPercentBar* ctl = new CDnPercentBar(id, rect, 0);
    ctl->m_bar = barColour;
    ctl->m_textColour = textColour;
    DnSetValue(ctl, value);
    return ctl;
}

CDnCtl* DnCtlCreateText(uint32_t id, const DnRect& rect, uint32_t textColour, uint32_t format, const char* text) {
    CDnText* ctl = new CDnText(id, rect, 0);
    ctl->m_colour = textColour;
    ctl->m_format = format;
    DnSetText(ctl, text);
    return ctl;
}

CDnCtl* DnCtlCreateLink(uint32_t id, const DnRect& rect, uint32_t flags, uint32_t normal, uint32_t focus,
                        uint32_t format, const char* text) {
    // A link acts as a button that also follows the mouse; without the hover flag its italic style
    // would have no trigger.
    CDnLink* ctl = new CDnLink(id, rect, flags | DN_CTL_BUTTON | DN_CTL_HOVERABLE | DN_CTL_FOCUSABLE);
    ctl->m_normal = normal;
    ctl->m_focus = focus;
    ctl->m_format = format;
    DnSetText(ctl, text);
    return ctl;
}
