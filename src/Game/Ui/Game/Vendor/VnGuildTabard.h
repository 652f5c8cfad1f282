// The guild tabard page's design (service kind 9): the seven-word tabard record the guild
// client holds as the guild's cape and the purchase sends, the rules the page applies to it,
// and the pattern editor, which walks the 9 patterns and their 32 variants. Interactive
// thread only.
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
