#include "Platform/Window/WindowFont.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <mutex>
#include <new>

#include "Platform/Utf8/Utf8.h"

// Glyphs are rendered as they are drawn, without a cache: the dialogs that use these fonts
// draw a few lines per repaint.

namespace {

// The faces fonts-dejavu-core installs; bold falls back to the regular face.
constexpr const char* FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int32_t DEFAULT_HEIGHT = 13;
// Sizes beyond this are a caller's mistake; FreeType would render them, slowly.
constexpr int32_t MAX_PIXELS = 1024;

// FreeType is loaded with dlopen when the first font is made, as SDL2 is (WindowSdl.h): a
// program that draws no text (the tools) never loads it or the libraries behind it. Without
// it no font can be made.
struct FontApi {
    decltype(&FT_Init_FreeType) initFreeType;
    decltype(&FT_New_Face) newFace;
    decltype(&FT_Set_Pixel_Sizes) setPixelSizes;
    decltype(&FT_Load_Char) loadChar;
    decltype(&FT_Done_Face) doneFace;
};
FontApi s_ft;  // set before the library is, under s_libraryLock

bool FontApiLoad() {
    void* library = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);  // Debian's libfreetype6
    if (!library) return false;
    s_ft.initFreeType = (decltype(s_ft.initFreeType))dlsym(library, "FT_Init_FreeType");
    s_ft.newFace = (decltype(s_ft.newFace))dlsym(library, "FT_New_Face");
    s_ft.setPixelSizes = (decltype(s_ft.setPixelSizes))dlsym(library, "FT_Set_Pixel_Sizes");
    s_ft.loadChar = (decltype(s_ft.loadChar))dlsym(library, "FT_Load_Char");
    s_ft.doneFace = (decltype(s_ft.doneFace))dlsym(library, "FT_Done_Face");
    return s_ft.initFreeType && s_ft.newFace && s_ft.setPixelSizes && s_ft.loadChar && s_ft.doneFace;
}

// The library's own state (its faces list, its memory) takes no lock of its own: making and
// freeing faces goes through this one. A face is then used by its owner's thread alone.
std::mutex s_libraryLock;
FT_Library s_library;
bool s_libraryFailed;

FT_Library Library() {
    if (!s_library && !s_libraryFailed && (!FontApiLoad() || s_ft.initFreeType(&s_library) != 0)) {
        s_library = nullptr;
        s_libraryFailed = true;
    }
    return s_library;
}

// The next character of UTF-8 text within `end`, or UTF8_NONE for a sequence the end cuts.
uint32_t NextCodePoint(const char** p, const char* end) {
    Utf8Step step = Utf8Decode(*p, (size_t)(end - *p), UTF8_RULE_STRICT);
    *p += step.bytes;
    return step.cp;
}

}  // namespace

struct WindowFontObj {
    FT_Face face;
    int32_t ascent;  // pixels above the baseline
    int32_t lineHeight;
};

namespace {

// The advance of one character in whole pixels, as drawing places it.
int32_t Advance(HWindowFont font, uint32_t c) {
    if (c == UTF8_NONE || s_ft.loadChar(font->face, c, FT_LOAD_DEFAULT) != 0) return 0;
    return (int32_t)((font->face->glyph->advance.x + 32) >> 6);
}

}  // namespace

HWindowFont WindowFontCreate(int32_t height, bool bold) {
    std::lock_guard<std::mutex> hold(s_libraryLock);
    FT_Library library = Library();
    if (!library) return nullptr;
    FT_Face face = nullptr;
    if ((!bold || s_ft.newFace(library, FONT_BOLD, 0, &face) != 0) && s_ft.newFace(library, FONT_REGULAR, 0, &face) != 0)
        return nullptr;
    if (!height) height = -DEFAULT_HEIGHT;
    int32_t magnitude = height < 0 ? -height : height;
    if (magnitude > MAX_PIXELS) magnitude = MAX_PIXELS;
    // A cell height is the em size scaled by the face's own cell-to-em ratio.
    int32_t cell = face->ascender - face->descender;
    int32_t em =
        height < 0 || cell <= 0 ? magnitude : (int32_t)lround((double)magnitude * face->units_per_EM / (double)cell);
    if (em < 1) em = 1;
    if (s_ft.setPixelSizes(face, 0, (FT_UInt)em) != 0) {
        s_ft.doneFace(face);
        return nullptr;
    }
    WindowFontObj* font = new (std::nothrow) WindowFontObj{face, 0, 0};
    if (!font) {
        s_ft.doneFace(face);
        return nullptr;
    }
    font->ascent = (int32_t)((face->size->metrics.ascender + 63) >> 6);
    int32_t descent = (int32_t)((-face->size->metrics.descender + 63) >> 6);
    font->lineHeight = height > 0 ? magnitude : font->ascent + descent;
    return font;
}

void WindowFontDestroy(HWindowFont font) {
    if (!font) return;
    std::lock_guard<std::mutex> hold(s_libraryLock);
    s_ft.doneFace(font->face);
    delete font;
}

int32_t WindowFontLineHeight(HWindowFont font) { return font->lineHeight; }

int32_t WindowFontTextWidth(HWindowFont font, const char* text, uint32_t bytes) {
    int32_t width = 0;
    const char* end = text + bytes;
    for (const char* p = text; p < end;) width += Advance(font, NextCodePoint(&p, end));
    return width;
}

uint32_t WindowFontFit(HWindowFont font, const char* text, uint32_t bytes, int32_t maxWidth) {
    int32_t width = 0;
    const char* end = text + bytes;
    const char* p = text;
    while (p < end) {
        const char* next = p;
        width += Advance(font, NextCodePoint(&next, end));
        if (width > maxWidth) break;
        p = next;
    }
    return (uint32_t)(p - text);
}

void WindowFontDraw(HWindowFont font, const WindowFontTarget& target, int32_t x, int32_t top, uint32_t rgb,
                    bool underline, const char* text, uint32_t bytes) {
    int32_t clipLeft = target.clipLeft > 0 ? target.clipLeft : 0;
    int32_t clipTop = target.clipTop > 0 ? target.clipTop : 0;
    int32_t clipRight = target.clipRight < target.width ? target.clipRight : target.width;
    int32_t clipBottom = target.clipBottom < target.height ? target.clipBottom : target.height;
    if (clipLeft >= clipRight || clipTop >= clipBottom) return;
    int32_t pitch = (target.width * 3 + 3) & ~3;
    const uint8_t ink[3] = {(uint8_t)rgb, (uint8_t)(rgb >> 8), (uint8_t)(rgb >> 16)};
    auto blend = [&](int32_t px, int32_t py, uint32_t coverage) {
        if (px < clipLeft || px >= clipRight || py < clipTop || py >= clipBottom || !coverage) return;
        uint8_t* at = target.bits + (size_t)py * (size_t)pitch + (size_t)px * 3;
        for (int i = 0; i < 3; ++i) at[i] = (uint8_t)((ink[i] * coverage + at[i] * (255 - coverage) + 127) / 255);
    };
    int32_t baseline = top + font->ascent;
    int32_t penX = x;
    const char* end = text + bytes;
    for (const char* p = text; p < end;) {
        uint32_t c = NextCodePoint(&p, end);
        if (c == UTF8_NONE || s_ft.loadChar(font->face, c, FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot slot = font->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (uint32_t row = 0; row < bitmap.rows; ++row)
                for (uint32_t col = 0; col < bitmap.width; ++col)
                    blend(penX + slot->bitmap_left + (int32_t)col, baseline - slot->bitmap_top + (int32_t)row,
                          bitmap.buffer[(ptrdiff_t)row * bitmap.pitch + col]);
        }
        penX += (int32_t)((slot->advance.x + 32) >> 6);
    }
    if (underline) {
        FT_Face face = font->face;
        int32_t position = (int32_t)lround(-(double)face->underline_position * face->size->metrics.y_ppem /
                                           (double)face->units_per_EM);
        int32_t thickness = (int32_t)lround((double)face->underline_thickness * face->size->metrics.y_ppem /
                                            (double)face->units_per_EM);
        if (thickness < 1) thickness = 1;
        for (int32_t row = 0; row < thickness; ++row)
            for (int32_t px = x; px < penX; ++px) blend(px, baseline + position + row, 255);
    }
}
