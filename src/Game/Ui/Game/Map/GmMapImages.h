// Location images: the 58 image lists of the world map's location icons, the image tokens
// that name one image of them, and the rules that turn a mission into the stack of tokens
// its icon shows (by world, map type, hard mode, completion and the icon's state). Game
// thread (the rules read the client modules).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t LOCATION_IMAGE_LISTS = 58;
constexpr uint32_t GM_MAP_LOCATION_LAYOUTS = 23;

// The kinds of image a token draws.
constexpr uint32_t IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND = 0;  // list 14 in the holder's colour
constexpr uint32_t IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM = 1;      // the holding alliance's emblem
constexpr uint32_t IMAGE_TOKEN_TYPE_PLACEHOLDER = 2;                       // a flat square
constexpr uint32_t IMAGE_TOKEN_TYPE_LIST_IMAGE = 3;                        // an image of a list
constexpr uint32_t IMAGE_TOKEN_TYPES = 4;

struct GmMapImageToken {
    uint32_t type;
    uint32_t list;   // LOCATION_IMAGE_LISTS for the faction tokens
    uint32_t image;  // mostly the hover flag: two-image lists show the second under the mouse
    uint32_t pulse;  // 1: the image pulses
};

inline bool operator==(const GmMapImageToken& a, const GmMapImageToken& b) {
    return a.type == b.type && a.list == b.list && a.image == b.image && a.pulse == b.pulse;
}

// A layout of list images: texture and cell sizes, insets, the anchor in the cell.
struct GmMapLocationLayout {
    uint32_t textureX, textureY;
    uint32_t cellX, cellY;
    uint32_t insets[4];  // left, top, right, bottom
    uint32_t anchorX, anchorY;
};
// A list: the archive file of its art, whether it is one image, the two creation values of
// the frame image list and its layout.
struct GmMapLocationList {
    uint32_t fileId;
    uint32_t single;
    uint32_t values[2];
    uint32_t layout;
};
const GmMapLocationLayout* GmMapLocationGetLayout(uint32_t layout);  // fatal past the table
const GmMapLocationList* GmMapLocationGetList(uint32_t list);        // fatal past the table

// The token set of a mission's icon in state 0 (a part of the world) or 1 (the whole world),
// with the mouse over it or not. The set is emptied first; some rules give no token.
void GmMapLocationImageSet(uint32_t mission, uint32_t state, bool hover, Array<GmMapImageToken>* out);
