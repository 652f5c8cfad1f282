// The guild tabard page (service kind 9): the seven-word tabard record the guild client holds
// as the guild's cape and the purchase sends, the rules the page applies to it, its three
// editors (colours, emblem, pattern), which the page drives through the same three messages,
// and the page that shows the design on a doll of the player's character and buys it.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Words of the tabard record.
enum : uint32_t {
    VN_TABARD_BACKGROUND = 0,  // packed guild colours: colour id x 16 + brightness
    VN_TABARD_PATTERN_COLOR = 1,
    VN_TABARD_EMBLEM_COLOR = 2,
    VN_TABARD_PATTERN = 3,
    VN_TABARD_VARIANT = 4,
    VN_TABARD_EMBLEM = 5,
    VN_TABARD_CAPE_FLAGS = 6,
    VN_TABARD_WORDS = 7,
};
constexpr uint32_t VN_TABARD_PATTERNS = 9, VN_TABARD_VARIANTS = 32, VN_TABARD_PACKED_COLORS = 256;

// Whether a cape from the guild client is one the editors can show: colours, pattern, variant
// and emblem in range. The page treats any other as no cape (logged), and starts from a
// random design.
bool VnGuildTabardCapeValid(const uint32_t cape[VN_TABARD_WORDS]);
// A random emblem from a random number r that is never the current one while there is
// another to choose (current may be out of range: none).
uint32_t VnGuildTabardRandomEmblem(uint32_t r, uint32_t current, uint32_t count);
// Whether Accept may buy the design: nothing pending, in a guild, of rank above 4, the gold
// covers the price, and the design differs from the current cape (null: none).
bool VnGuildTabardCanBuy(bool pending, bool inGuild, uint32_t rank, uint32_t gold, uint32_t price,
                         const uint32_t design[VN_TABARD_WORDS], const uint32_t* cape);

// The pattern editor; its create parameter is the guild's current cape (null: none).
void VnGuildTabardPatternProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    VN_TABARD_PATTERN_CHILD_TEXT = 1,
    VN_TABARD_PATTERN_CHILD_LEFT_LARGE = 2,  // a whole pattern back
    VN_TABARD_PATTERN_CHILD_LEFT = 3,        // a variant back
    VN_TABARD_PATTERN_CHILD_RIGHT = 4,
    VN_TABARD_PATTERN_CHILD_RIGHT_LARGE = 5,
};
// What every editor answers: randomise, write its part into a record (p2), read its part
// from a record (p1); it notifies its parent VN_TABARD_EDITOR_NOTIFY_CHANGED after the
// player changed the design.
enum : uint32_t {
    VN_TABARD_EDITOR_MSG_RANDOMIZE = 85,
    VN_TABARD_EDITOR_MSG_WRITE = 86,
    VN_TABARD_EDITOR_MSG_READ = 87,
};
constexpr uint32_t VN_TABARD_EDITOR_NOTIFY_CHANGED = 7;

// The page; its create parameter is the service record (VnServiceRecord, kind 9, the price
// in its value word).
void VnGuildTabardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    VN_TABARD_CHILD_HELP = 0,
    VN_TABARD_CHILD_DOLL = 1,
    VN_TABARD_CHILD_COLOR = 2,
    VN_TABARD_CHILD_EMBLEM = 3,
    VN_TABARD_CHILD_PATTERN = 4,
    VN_TABARD_CHILD_ZOOM = 5,
    VN_TABARD_CHILD_ACCEPT = 6,
    VN_TABARD_CHILD_RANDOM = 7,
    VN_TABARD_CHILD_CANCEL = 8,
    VN_TABARD_CHILD_GOLD = 9,
    VN_TABARD_CHILD_ERROR = 10,  // a code of its own, so the help text stays
};
// The guild client's notice that the player's rank in the own guild changed.
constexpr uint32_t UI_MSG_VENDOR_GUILD_RANK = 0x100000cf;

// The colour editor; its create parameter is the guild's current cape (null: none). Colour 0
// is the background, 1 the emblem, 2 the pattern.
void VnGuildTabardColorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    VN_TABARD_COLOR_CHILD_BACKGROUND = 0,
    VN_TABARD_COLOR_CHILD_EMBLEM = 1,
    VN_TABARD_COLOR_CHILD_PATTERN = 2,
    VN_TABARD_COLOR_CHILD_BRIGHTNESS = 3,
    VN_TABARD_COLOR_CHILD_PICK = 4,
};
// The colour picker's messages and records as the tabard's colour editor uses them: the
// create parameter, and the palette with its selection (message 87).
struct VnColorPickParams {
    const uint32_t* colors;
    uint32_t kind;  // 1: packed guild colours
    uint32_t firstSwatch;
    uint32_t colorCount;
    uint32_t rows;
    int32_t selected;  // -1: none
};
struct VnColorPickPalette {
    const uint32_t* colors;  // 16 packed guild colours
    uint32_t selected;
};
constexpr uint32_t VN_COLOR_PICK_MSG_SET_PALETTE = 87;  // p1 -> VnColorPickPalette
constexpr uint32_t VN_COLOR_PICK_NOTIFY_PICKED = 7;     // p1 = the swatch

// The emblem editor and its entries (create parameter: the emblem index, 64 x 64 each).
void VnGuildTabardEmblemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void VnGuildTabardEmblemEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t VN_TABARD_EMBLEM_CHILD_LIST = 0;  // the scrolling view of the entries
constexpr uint32_t VN_TABARD_EMBLEM_ENTRY_MSG_SELECT = 85;  // p1 = selected
constexpr uint32_t VN_TABARD_EMBLEM_ENTRY_NOTIFY_CLICK = 7;
// The emblem editor's selection (-1: none); -1 for a frame that is no emblem editor.
int32_t VnGuildTabardEmblemGetSelected(uint32_t frameId);

// The arrow button's art, pushed on a game button with its class flags as the arrow:
// VN_ARROW_LEFT_LARGE, VN_ARROW_RIGHT, VN_ARROW_RIGHT_LARGE, VN_ARROW_ZOOM, or 0 (left).
void VnArrowBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t VN_ARROW_LEFT_LARGE = 1, VN_ARROW_RIGHT = 2, VN_ARROW_RIGHT_LARGE = 4, VN_ARROW_ZOOM = 8;
// The image the arrow draws: by its flag, one lower while not pushed.
uint32_t VnArrowBtnImage(uint32_t flags, bool pushed);

// The doll and colour picker the page shows, which belong to the game view above this module:
// the program hands them in at its start. Without them those children stay empty frames.
// The doll takes the agent (VN_DOLL_MSG_SET_AGENT), the design (VN_DOLL_MSG_SET_TABARD, p1 ->
// the seven words) and a framing (VN_DOLL_MSG_POSE, p1 -> VnDollPose).
struct VnTabardControls {
    FrameProc doll;
    FrameProc colorPick;
};
void VnSetTabardControls(const VnTabardControls* controls);
// What was handed in; a missing one is FrameDefProc.
VnTabardControls VnGetTabardControls();
struct VnDollPose {
    uint32_t kind;  // 1: the whole figure, 6: closer on the back
    uint32_t immediate;
};
constexpr uint32_t VN_DOLL_MSG_SET_AGENT = 99, VN_DOLL_MSG_SET_TABARD = 104, VN_DOLL_MSG_POSE = 105;
