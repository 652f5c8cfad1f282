// The stylist window (the game view's floating dialog "HairStyle"): the player picks a new
// hair style, hair colour, face, skin colour and size, optionally the other sex, sees it on a
// turning figure and on a small figure per choice, and sends the change after a confirmation.
// The server decides the change; the window closes once it is sent. Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   ConstCharGetHairStyleCount (profession, sex)   the three chapters' kind-2 counts summed
//   ConstCharGetHairColorCount (profession)        the three chapters' kind-1 counts summed
//   ConstCharGetSkinColorCount (profession)        the three chapters' kind-7 counts summed
//   ItemCliGetEquipSlotOfType                      ItemCliGetTypeEquipSlot
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Form "GmView-Hair"; no create parameter.
void GmHairStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The turning figure (child 4), a choice picker (form "GmView-StylistOptions") and one of its
// small figures.
void GmHairStylePreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmHairStylePickerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmHairStylePickerItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The hair style a hair colour is previewed with: some styles hide the colour, and a row of
// (profession, sex, style) names the style shown instead; any other style stays.
uint32_t GmHairStyleFixHairForColor(uint32_t profession, uint32_t sex, uint32_t hairStyle);

// The choices as the window holds them (-1: not set).
struct GmHairStyleChoice {
    int32_t face;
    int32_t hairColor;
    int32_t hairStyle;
    int32_t skinColor;
    int32_t size;  // 0 to 15, the appearance's size field less 8
};
// The appearance the change asks for: the base with every set choice in range put in, and
// the sex turned over when `toggleSex`.
uint32_t GmHairStyleComposeAppearance(uint32_t base, const GmHairStyleChoice& choice, bool toggleSex);

enum : uint32_t {
    GM_HAIR_CHILD_APPLY = 0,
    GM_HAIR_CHILD_CANCEL = 1,
    GM_HAIR_CHILD_RANDOM = 3,
    GM_HAIR_CHILD_PREVIEW = 4,
    GM_HAIR_CHILD_COLOR_LABEL = 5,
    GM_HAIR_CHILD_STYLE_LABEL = 6,
    // The skin colour label has a code of its own: sharing 8 with the size label left one of
    // the two unreachable by code and the form placing the other twice.
    GM_HAIR_CHILD_SKIN_COLOR_LABEL = 7,
    GM_HAIR_CHILD_SCALE_LABEL = 8,
    GM_HAIR_CHILD_FACE_LABEL = 9,
    GM_HAIR_CHILD_INFO = 10,
    GM_HAIR_CHILD_COST = 11,
    GM_HAIR_CHILD_GENDER = 12,
    GM_HAIR_CHILD_HELM = 13,
    GM_HAIR_CHILD_STYLE_PICKER = 14,
    GM_HAIR_CHILD_COLOR_PICKER = 15,
    GM_HAIR_CHILD_FACE_PICKER = 16,
    GM_HAIR_CHILD_SKIN_PICKER = 17,
    GM_HAIR_CHILD_SIZE_SLIDER = 18,
    GM_HAIR_CHILD_CONFIRM = 19,
};

// Preview messages: the value of one choice (p1), the sex toggle and the helm shown.
enum : uint32_t {
    GM_HAIR_PREVIEW_MSG_FACE = 100,
    GM_HAIR_PREVIEW_MSG_SEX = 101,
    GM_HAIR_PREVIEW_MSG_HAIR_COLOR = 102,
    GM_HAIR_PREVIEW_MSG_HAIR_STYLE = 103,
    GM_HAIR_PREVIEW_MSG_SIZE = 104,
    GM_HAIR_PREVIEW_MSG_SKIN_COLOR = 105,
    GM_HAIR_PREVIEW_MSG_HELM = 106,
};

// Picker messages, and its notification (p1 the index) to the window.
enum : uint32_t {
    GM_HAIR_PICKER_MSG_SET_BASE = 99,   // p1 the base appearance
    GM_HAIR_PICKER_MSG_SELECT = 100,    // p1 the index
    GM_HAIR_PICKER_MSG_SET_MAX = 101,   // p1 the largest index
    GM_HAIR_PICKER_MSG_SET_KIND = 102,  // p1 the appearance field
    GM_HAIR_PICKER_MSG_REFRESH = 103,
};
constexpr uint32_t GM_HAIR_PICKER_NOTIFY_CHOSEN = 9;
// Picker item: p1 1 selected, 0 not.
constexpr uint32_t GM_HAIR_ITEM_MSG_SELECTED = 99;

// The appearance fields the window changes.
enum : uint32_t {
    GM_HAIR_FIELD_FACE = 0,
    GM_HAIR_FIELD_HAIR_COLOR = 1,
    GM_HAIR_FIELD_HAIR_STYLE = 2,
    GM_HAIR_FIELD_PROFESSION = 3,
    GM_HAIR_FIELD_SIZE = 5,
    GM_HAIR_FIELD_SEX = 6,
    GM_HAIR_FIELD_SKIN_COLOR = 7,
};

// Account features: the stylist's uses, and the ones that may change the sex too.
constexpr uint32_t GM_HAIR_FEATURE_STYLE = 101, GM_HAIR_FEATURE_MAKEOVER = 102;
constexpr uint32_t GM_HAIR_TEXT_COST = 87541, GM_HAIR_TEXT_COST_MAKEOVER = 87542;
constexpr uint32_t GM_HAIR_TEXT_ASK = 87543, GM_HAIR_TEXT_ASK_MAKEOVER = 87544, GM_HAIR_TEXT_NO_USES = 87741;
constexpr uint32_t GM_HAIR_SOUND_APPLY = 144759;
constexpr uint32_t GM_HAIR_TINT_SELECTED = 0xFFF0D050, GM_HAIR_TINT_ITEM = 0xFF100060;
