/*
 * Finds the picture for the key or gamepad button bound to an action. With the gamepad active the
 * path runs from binding to button to the family's image list; otherwise it runs from remap to
 * physical key to an index in the one keyboard list. Lists are made when a lookup first needs them
 * and stay owned here, so callers must not use them after UiInputFreeGlyphs.
 */
#include "Game/Ui/Controls/UiInput.h"

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"

// The glyph lists: the keyboard's digits and function keys in one, and one list per gamepad
// family (the same art serves both families today).

namespace {

constexpr uint32_t UI_ART_KEY_GLYPHS = 143032;  // 22 images of 24 x 24 from 128 x 128
constexpr uint32_t UI_KEY_GLYPHS = 22;
constexpr uint32_t UI_ART_PAD_GLYPHS = 382156;  // 32 images of 64 x 64 from 256 x 512
constexpr uint32_t UI_PAD_GLYPHS = 32;

struct PadGlyphs {
    HFrameImageList list;
    uint32_t columns;
    uint32_t rows;
    uint32_t images;
};

HFrameImageList s_keyGlyphs;
// Indexed by family; slot 0 stays empty because PadList refuses the family none.
PadGlyphs s_padGlyphs[GAMEPAD_FAMILY_COUNT];

HFrameImageList MakeList(uint32_t fileId, Coord2u img, Coord2u art, uint32_t count) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return FrameImageListCreate(0, 0, 0, img, art, path, count);
}

HFrameImageList PadList(uint32_t family) {
    ASSERT_TEXT(family > GAMEPAD_FAMILY_NONE && family < GAMEPAD_FAMILY_COUNT,
                "family > GAMEPAD_FAMILY_NONE && family < GAMEPAD_FAMILY_COUNT");
    PadGlyphs& g = s_padGlyphs[family];
    if (!g.list) {
        // The grid follows from the art: 256 / 64 = 4 columns and 512 / 64 = 8 rows, 32 images.
        g = {MakeList(UI_ART_PAD_GLYPHS, {64, 64}, {256, 512}, UI_PAD_GLYPHS), 4, 8, UI_PAD_GLYPHS};
    }
    return g.list;
}

uint32_t ButtonImage(uint32_t button) {
    ASSERT_TEXT(button < GAMEPAD_BUTTON_COUNT, "buttonId >= GAMEPAD_BUTTON_NONE && buttonId < GAMEPAD_BUTTON_COUNT");
    // Buttons 1 to 20 take images 0 to 19; button 0 takes the last one, 31.
    return button ? button - 1 : UI_PAD_GLYPHS - 1;
}

}  // namespace

bool UiInputKeyGlyphIndex(uint32_t osKey, uint32_t* index) {
    // Images 0 to 8 show '1' to '9' and image 9 shows '0', so '0' comes after '9'. Codes 95 to 104
    // reuse those ten, and 32 to 43 take 10 to 21, the end of the list. On false the index is not
    // written.
    if (osKey >= '1' && osKey <= '9') *index = osKey - '1';
    else if (osKey == '0' || osKey == 95) *index = 9;
    else if (osKey >= 96 && osKey <= 104) *index = osKey - 96;  // number pad 0 to 8
    else if (osKey >= 32 && osKey <= 43) *index = osKey - 32 + 10;
    else return false;
    return true;
}

uint32_t UiInputGetGamepadFamily() {
    int32_t pad = FrameGetActiveGamepad();
    if (pad < 0 || (uint32_t)pad >= OS_INPUT_MAX_GAMEPADS) return GAMEPAD_FAMILY_NONE;
    return OsInputGamepadState((uint32_t)pad);
}

void UiInputGetButtonGlyph(uint32_t button, HFrameImageList* list, uint32_t* index) {
    uint32_t family = UiInputGetGamepadFamily();
    // PadList is fatal for family none, so without an active gamepad the first family's art is
    // used.
    if (family == GAMEPAD_FAMILY_NONE) family = 1;
    *index = ButtonImage(button);
    *list = PadList(family);
}

bool UiInputGetKeyGlyph(uint32_t key, HFrameImageList* list, uint32_t* index, uint32_t* osKey, uint32_t* button,
                        uint32_t* kind) {
    *list = nullptr;
    *index = 0;
    if (!key) return false;  // an unbound action; empty binding slots hold 0 too
    if (FrameIsGamepadActive()) {
        FrameGamepadBindingPos pos = {};
        // There is no fall back to the keyboard glyph while the gamepad is active.
        if (!FrameGamepadFindBinding(key, &pos)) return false;
        if (button) *button = pos.button;
        if (kind) *kind = 2;
        UiInputGetButtonGlyph(pos.button, list, index);
        return true;
    }
    uint32_t enumIndex = 0, physical = 0;
    if (!FrameKeyFindRemap(key, &enumIndex, &physical)) return false;
    // Set before the glyph lookup, so a caller still learns the physical key when the result is
    // false because that key has no picture.
    if (osKey) *osKey = physical;
    if (kind) *kind = 1;
    uint32_t glyph = 0;
    if (!UiInputKeyGlyphIndex(physical, &glyph)) return false;
    if (!s_keyGlyphs) s_keyGlyphs = MakeList(UI_ART_KEY_GLYPHS, {24, 24}, {128, 128}, UI_KEY_GLYPHS);
    *list = s_keyGlyphs;
    *index = glyph;
    return true;
}

void UiInputFreeGlyphs() {
    if (s_keyGlyphs) HandleClose(HandleOf(s_keyGlyphs));
    // Clearing the handle lets a later lookup make the list again and keeps a second call from
    // closing it twice.
    s_keyGlyphs = nullptr;
    for (PadGlyphs& g : s_padGlyphs) {
        if (g.list) HandleClose(HandleOf(g.list));
        g = {};
    }
}
