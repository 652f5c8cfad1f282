// The attribute window's title page: every title the character has progress in, as a row of
// display button, name and progress bar, ordered by the title rules (AttribTitle.h) and kept
// current from the character client's title notifications. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/Attributes/AttribTitle.h"

// The page (no create parameter): a game view whose page is a frame list of rows, item code
// = title index.
void AttribTitlesPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A row (create parameter: the title index as a value).
void AttribTitleRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_TITLE_CHILD_DISPLAY = 0,
    ATTRIB_TITLE_CHILD_SEPARATOR = 1,
    ATTRIB_TITLE_CHILD_BAR = 2,
    ATTRIB_TITLE_CHILD_NAME = 3,
};
// A title row answers its title index (p2 -> uint32_t).
constexpr uint32_t ATTRIB_TITLE_ROW_MSG_GET_TITLE = 86;
// A title's progress row changed: p1 = the title index.
constexpr uint32_t ATTRIB_TITLE_MSG_CHANGED = 0x10000065;
// The local player's record changed: p1 -> the player id.
constexpr uint32_t ATTRIB_TITLE_MSG_PLAYER_CHANGED = 0x10000064;
constexpr uint32_t ATTRIB_TITLES = 48;  // the title table; a server's index past it gets no row

// The figure the bar shows: text 32924 with the points and the next points (the start points
// when complete) when (flags & 3) = 2; else the points formatted as the title's flags say
// (text 33145 in tenths for a percentage title, text 4 otherwise). Into buffer.
const char16_t* AttribTitleFormatFigure(Array<char16_t>* buffer, const AttribTitleData& title);
// The display button: checked when the displayed tier is the title's tier, shown and enabled
// from the first displayable tier on.
struct AttribTitleDisplay {
    bool checked;
    bool shown;
};
AttribTitleDisplay AttribTitleGetDisplay(const AttribTitleData& title, uint32_t displayedTier);

// The row's tooltip into buffer: for a complete title text 27531 with the tier's name and the
// title's description; otherwise the next-tier format with the next tier's name and its points,
// followed (start points non-zero, tier below the first displayable) by text 7 and text 32619
// with the first displayable tier's name. Null, logged, when a tier name the text needs is
// missing.
struct AttribTitleTipNames {
    const char16_t* tier;          // coded; the current tier's name
    const char16_t* nextTier;      // coded; the next tier's name
    const char16_t* firstShown;    // coded; the first displayable tier's name
    const char16_t* description;   // coded
    const char16_t* nextTierFormat;
};
const char16_t* AttribTitleBuildTip(Array<char16_t>* buffer, const AttribTitleData& title,
                                    const AttribTitleTipNames& names);

constexpr uint32_t ATTRIB_TITLE_TEXT_COMPLETE = 27531;
constexpr uint32_t ATTRIB_TITLE_TEXT_LINE = 7, ATTRIB_TITLE_TEXT_FIRST_SHOWN = 32619;
constexpr uint32_t ATTRIB_TITLE_TEXT_OF_NEXT = 32924;
constexpr uint32_t ATTRIB_TITLE_TEXT_TENTHS = 33145;
constexpr uint32_t ATTRIB_TITLE_TEXT_NUMBER = 4;
constexpr uint32_t ATTRIB_TITLE_TEXT_UNNAMED = 30909;  // with the title's description
