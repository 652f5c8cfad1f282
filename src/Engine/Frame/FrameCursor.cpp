// Which cursor image shows and how: the shared images and the frames' own, the counted
// show and hide requests, the hardware cursor and the software-drawn quad.

#include "Engine/Frame/FrameCursor.h"

#include <string>
#include <unordered_map>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace {

using namespace IFrame;

FrameCursorState& s_cursor = FrCursorState();

constexpr uint32_t CURSOR_ADAPTER_HARDWARE = 0x40;  // the adapter draws a pointer of its own

// The built-in arrow: tip at pixel {0, 0}, 12 pixels wide and 21 high.
constexpr int ARROW_HEAD_ROWS = 17;  // the triangle; the stem hangs below it
constexpr int ARROW_WIDTH = 12;
constexpr int ARROW_HEIGHT = 21;

// Whether a pixel of the arrow is inside it.
bool ArrowInside(int x, int y) {
    if (x < 0 || y < 0 || y >= ARROW_HEIGHT) return false;
    if (y < ARROW_HEAD_ROWS) return x <= y * (ARROW_WIDTH - 1) / (ARROW_HEAD_ROWS - 1);
    return x >= 4 && x <= 7;  // the stem
}

// 0 black (outline), 1 white (inside), 3 transparent.
uint32_t ArrowIndex(int x, int y) {
    if (!ArrowInside(x, y)) return 3;
    bool edge = !ArrowInside(x - 1, y) || !ArrowInside(x + 1, y) || !ArrowInside(x, y - 1) || !ArrowInside(x, y + 1);
    return edge ? 0 : 1;
}

// 64 blocks of {u16 colour 0 black, u16 colour 1 white, u32 two bits a pixel}: with colour
// 0 not above colour 1 the blocks have three colours and index 3 is transparent.
HGrTexture ArrowTexture() {
    static uint8_t blocks[64 * 8];
    for (int by = 0; by < 8; ++by) {
        for (int bx = 0; bx < 8; ++bx) {
            uint8_t* block = blocks + (by * 8 + bx) * 8;
            uint32_t indices = 0;
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 4; ++px) indices |= ArrowIndex(bx * 4 + px, by * 4 + py) << ((py * 4 + px) * 2);
            ByteStoreLe16(block, 0x0000);
            ByteStoreLe16(block + 2, 0xFFFF);
            ByteStoreLe32(block + 4, indices);
        }
    }
    uint8_t* levels[1] = {blocks};
    return GrTextureCreate(levels, GR_FORMAT_DXT1, {FRAME_CURSOR_SIZE, FRAME_CURSOR_SIZE}, 1, FRAME_CURSOR_FILE_FLAGS);
}

// The image takes its own handle on texture.
void TakeTexture(FrameCursorArt* art, HGrTexture texture) {
    ASSERT_TEXT(texture, "texture");
    HGrTexture own = GrTextureCreateAlias(texture);
    FrCursorReleaseImage(art);
    art->texture = own;
    art->dirty = true;
}

void CopyImage(FrameCursorArt* to, const FrameCursorArt* from) {
    // A frame core that runs without its driver (no device) has no system cursors to copy;
    // the frame keeps its choice and shows nothing until there is one.
    if (!from->texture) return;
    TakeTexture(to, from->texture);
    to->hotspotX = from->hotspotX;
    to->hotspotY = from->hotspotY;
}

FrameCursorArt* OwnArt(Frame* frame, bool copyArrow) {
    FrameCursorArt*& art = frame->cursor.m_art;
    if (!art) {
        art = new FrameCursorArt;
        if (copyArrow) CopyImage(art, &s_cursor.sysArt[0]);
    }
    return art;
}

// After a setter changed the frame's image in place.
void Changed(Frame* frame, bool hadImage, bool textureChanged) {
    FrameCursorArt* art = frame->cursor.m_art;
    if (s_cursor.owner != &frame->cursor) return;
    if (!hadImage) {
        FrCursorShow(art, &frame->cursor);
        return;
    }
    art->dirty = true;
    if (s_cursor.software) FrCursorDropModel();
    if (textureChanged) FrGamepadShowFrameCursor(art->plain ? nullptr : art->texture);
}

std::u16string LowerKey(const char16_t* name) {
    std::u16string key(name);
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return key;
}

}  // namespace

HGrTexture IFrame::FrCursorLoad(const char16_t* filename) {
    ASSERT_TEXT(filename, "filename");
    std::u16string key = LowerKey(filename);
    auto it = s_cursor.textures.find(key);
    if (it != s_cursor.textures.end()) return it->second;
    HGrTexture texture = GrTextureCreateFromFile(filename, FRAME_CURSOR_FILE_FLAGS);
    ASSERT_TEXT(texture, "texture");
    s_cursor.textures.emplace(std::move(key), texture);
    return texture;
}

void FrameSetSystemCursor(uint32_t cursor, const char16_t* filename, const FrameCursorHotspot* hotspot) {
    ASSERT_TEXT(cursor < FRAME_CURSORS, "cursor < FRAME_CURSORS");
    FrameCursorArt* art = &s_cursor.sysArt[cursor];
    TakeTexture(art, FrCursorLoad(filename));
    art->hotspotX = hotspot->x;
    art->hotspotY = hotspot->y;
    if (art == s_cursor.activeArt && s_cursor.software) FrCursorDropModel();
}

void FrameSetCursor(uint32_t frameId, uint32_t cursor) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(cursor < FRAME_CURSORS, "cursor < arrsize(s_sysArt)");
    bool had = frame->cursor.m_art != nullptr;
    FrameCursorArt* art = OwnArt(frame, false);
    CopyImage(art, &s_cursor.sysArt[cursor]);
    art->plain = cursor == 0;
    Changed(frame, had, false);
}

void FrameSetCursorTexture(uint32_t frameId, HGrTexture texture) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(texture, "texture");
    bool had = frame->cursor.m_art != nullptr;
    TakeTexture(OwnArt(frame, true), texture);
    Changed(frame, had, true);
}

void FrameSetCursorArt(uint32_t frameId, const char16_t* filename) {
    FrameSetCursorTexture(frameId, FrCursorLoad(filename));
}

void FrameSetCursorFile(uint32_t frameId, const char16_t* filename, const FrameCursorHotspot* hotspot) {
    Frame* frame = FrameFromId(frameId);
    FrameCursorArt* art = OwnArt(frame, false);
    TakeTexture(art, FrCursorLoad(filename));
    art->hotspotX = hotspot->x;
    art->hotspotY = hotspot->y;
    // Shown at once even when it already is the active image: its picture changed.
    if (s_cursor.activeArt == art) s_cursor.activeArt = nullptr;
    FrCursorShow(art, &frame->cursor);
}

void FrameClearCursor(uint32_t frameId) {
    Frame* frame = FrameFromId(frameId);
    FrameCursorArt* art = frame->cursor.m_art;
    if (!art) return;
    if (s_cursor.owner == &frame->cursor) FrCursorShow(&s_cursor.sysArt[0], &frame->cursor);
    if (s_cursor.activeArt == art) s_cursor.activeArt = nullptr;
    FrCursorReleaseImage(art);
    delete art;
    frame->cursor.m_art = nullptr;
}

void FrCursorStart(uint32_t interfaceId) {
    FrameCursorState& state = FrCursorState();
    uint32_t adapterFlags = 0;
    GrEnumAdapter(interfaceId, 0, 0, nullptr, &adapterFlags, nullptr);
    state.software = !(adapterFlags & CURSOR_ADAPTER_HARDWARE);
    HGrTexture arrow = ArrowTexture();
    for (FrameCursorArt& art : state.sysArt) {
        TakeTexture(&art, arrow);
        art.hotspotX = art.hotspotY = 0;
        art.plain = true;
    }
    HandleClose(HandleOf(arrow));
    state.activeArt = nullptr;
    FrCursorShow(&state.sysArt[state.sysCursor], nullptr);
}
