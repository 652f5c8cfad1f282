// The controls of the download windows: each knows how to draw itself into the window's
// 24-bit canvas. Colours are u32 in the canvas's byte order {blue, green, red, alpha}.
// The thread that pumps the download windows.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct DnRect {
    int32_t left, top, right, bottom;
};

// Draws text for the canvas (the window's fonts); null: text is not drawn.
typedef void (*DnTextProc)(void* param, uint32_t colour, const DnRect& rect, uint32_t format, const char* text);

// A 24-bit canvas (blue, green, red bytes) of a window whose controls are laid out in a
// design size; design coordinates scale by window size / design size.
struct DnCanvas {
    uint8_t* bits;
    int32_t width, height;  // pixels
    int32_t stride;         // bytes per row
    int32_t designWidth, designHeight;
    DnTextProc text;
    void* textParam;
};

// Canvas primitives, in design coordinates.
DnRect DnCanvasScale(const DnCanvas& canvas, const DnRect& rect);
// Blends the colour by its alpha A: (colour x A + pixel x (255 - A) + 128) / 255.
void DnCanvasFill(DnCanvas& canvas, const DnRect& rect, uint32_t colour);
void DnCanvasFrame(DnCanvas& canvas, const DnRect& rect, uint32_t colour, int32_t width);
// A filled box whose top and left edges (topLeft pixels) gain `lighten` and whose bottom and
// right edges (bottomRight pixels) gain `darken` in each channel, clamped; inner rows of an
// edge at half strength.
void DnCanvasBevel(DnCanvas& canvas, const DnRect& rect, uint32_t colour, int32_t topLeft, int32_t bottomRight,
                   int32_t lighten, int32_t darken);
void DnCanvasDotted(DnCanvas& canvas, const DnRect& rect, uint32_t colour);
void DnCanvasText(DnCanvas& canvas, uint32_t colour, const DnRect& rect, uint32_t format, const char* text);
uint32_t DnCanvasGetPixel(const DnCanvas& canvas, int32_t x, int32_t y);  // 0x00RRGGBB

// Control flags.
constexpr uint32_t DN_CTL_BUTTON = 0x01;  // Return and Space act on it
constexpr uint32_t DN_CTL_DEFAULT = 0x04;
constexpr uint32_t DN_CTL_HOVERABLE = 0x08;
constexpr uint32_t DN_CTL_FOCUSABLE = 0x10;
constexpr uint32_t DN_CTL_DRAW_DEFAULT = 0x20;
constexpr uint32_t DN_CTL_PRESSED = 0x40;
constexpr uint32_t DN_CTL_FOCUSED = 0x80;
constexpr uint32_t DN_CTL_HOVERED = 0x100;

// Text format bits.
constexpr uint32_t DN_TEXT_CENTER = 0x01;
constexpr uint32_t DN_TEXT_RIGHT = 0x02;
constexpr uint32_t DN_TEXT_VCENTER = 0x04;
constexpr uint32_t DN_TEXT_BOTTOM = 0x08;
constexpr uint32_t DN_TEXT_WRAP = 0x10;
constexpr uint32_t DN_TEXT_BOLD = 0x20;
constexpr uint32_t DN_TEXT_ITALIC = 0x40;
constexpr uint32_t DN_TEXT_SIZE_SHIFT = 7;  // sizes 1 to 3 as 0x80, 0x100, 0x200

class CDnCtl {
public:
    CDnCtl(uint32_t id, const DnRect& rect, uint32_t flags);
    virtual ~CDnCtl();
    virtual void Draw(DnCanvas& canvas) = 0;

    // Replaces the contents with a copy of the bytes.
    void SetData(const void* data, uint32_t bytes);

    Array<uint8_t> m_contents;
    uint32_t m_flags;
    uint32_t m_id;
    DnRect m_rect;
    int32_t m_width, m_height;
};

// Packed pattern image: BC1 blocks compressed with the archive codec.
struct DnPackedPattern {
    uint32_t width, height;  // texels, multiples of 4
    uint32_t compressedBytes;
    const void* compressed;
    uint32_t expandedBytes;
};

// Creators; the window adds the control to its list.
CDnCtl* DnCtlCreateButton(uint32_t id, const DnRect& rect, uint32_t flags, uint32_t boxColour, uint32_t textColour,
                          const char* text);
CDnCtl* DnCtlCreateBox(uint32_t id, const DnRect& rect, uint32_t colour);
CDnCtl* DnCtlCreateFrame(uint32_t id, const DnRect& rect, uint32_t colour);
CDnCtl* DnCtlCreateGlow(uint32_t id, const DnRect& rect, uint32_t glow, uint32_t lower, uint32_t upper);
CDnCtl* DnCtlCreatePattern(uint32_t id, const DnRect& rect, const DnPackedPattern& pattern);
CDnCtl* DnCtlCreateImage(uint32_t id, const DnRect& rect, const void* encoded, uint32_t bytes);
CDnCtl* DnCtlCreateStripes(uint32_t id, const DnRect& rect, const uint32_t* colours, uint32_t count);
CDnCtl* DnCtlCreateBar(uint32_t id, const DnRect& rect, uint32_t colour);
CDnCtl* DnCtlCreateImageBar(uint32_t id, const DnRect& rect, uint32_t remainder, const void* encodedFill,
                            uint32_t bytes, uint32_t value);
CDnCtl* DnCtlCreatePercentBar(uint32_t id, const DnRect& rect, uint32_t barColour, uint32_t textColour, uint32_t value);
CDnCtl* DnCtlCreateText(uint32_t id, const DnRect& rect, uint32_t textColour, uint32_t format, const char* text);
CDnCtl* DnCtlCreateLink(uint32_t id, const DnRect& rect, uint32_t flags, uint32_t normal, uint32_t focus,
                        uint32_t format, const char* text);

// The built-in patterns of the download windows.
const DnPackedPattern& DnCtlGetTilePattern();     // 16 x 16
const DnPackedPattern& DnCtlGetLogoPattern();     // 80 x 64
const DnPackedPattern& DnCtlGetPicturePattern();  // 460 x 136, or 512 x 360 for traditional Chinese
