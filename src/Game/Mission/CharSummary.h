// The character summary: the small record the authentication side keeps for each character
// so that character select can draw and describe it without loading it (appearance, a few
// numbers and flags, up to five visible items). Character creation encodes it; select
// decodes what the server returns, raising summaries stored in versions 3 to 7 to the
// current version 8 first. No state; any thread.
#pragma once

#include <cstdint>

template <typename T>
class Array;
struct CharSummary;

// Appends the version-8 form: CHAR_SUMMARY_HEADER_BYTES + 5 bytes per item, with at most
// CHAR_SUMMARY_ITEMS_MAX items whatever the item count slot says, so the result always fits
// CHAR_SUMMARY_BYTES_MAX. Slot values are cut to their widths.
void CharSummaryEncode(const CharSummary& summary, Array<uint8_t>* bytes);
// Decodes a summary of any version from 3 to 8 (it comes from the server: anything else
// is rejected, never fatal). *upgraded is 1 when a version-3 summary was converted, else 0.
// On failure the summary is left unspecified and the caller shows a default character.
bool CharSummaryDecode(uint32_t bytes, const uint8_t* data, CharSummary* summary, uint32_t* upgraded);

// The converters of the chain, by source version (0 to 2 have none): each raises its input
// by one version into `out`, false when the input is shorter than its fields or holds more
// than CHAR_SUMMARY_ITEMS_MAX items. `context` is the u32 upgraded flag, which the
// version-3 converter sets.
bool CharSummaryUpgrade3(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out);
bool CharSummaryUpgrade4(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out);
bool CharSummaryUpgrade5(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out);
bool CharSummaryUpgrade6(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out);
bool CharSummaryUpgrade7(uint32_t bytes, const uint8_t* data, void* context, Array<uint8_t>* out);

constexpr uint32_t CHAR_SUMMARY_VERSION = 8;
constexpr uint32_t CHAR_SUMMARY_HEADER_BYTES = 37;
constexpr uint32_t CHAR_SUMMARY_ITEM_BYTES = 5;
constexpr uint32_t CHAR_SUMMARY_ITEMS_MAX = 5;
// The network client keeps a summary in a buffer of this many bytes (NET_CHARACTER_SUMMARY_MAX).
constexpr uint32_t CHAR_SUMMARY_BYTES_MAX = 64;

// The slots of the decoded record.
enum : uint32_t {
    CHAR_SUMMARY_APPEARANCE = 0,   // the packed appearance word (its slot 3: the primary profession)
    CHAR_SUMMARY_CHAPTER = 1,      // 4 bits; for a PvP character 1 is stored as 0
    CHAR_SUMMARY_GUILD = 2,        // 4 slots: 16 bytes of guild data
    CHAR_SUMMARY_ITEM_COUNT = 6,   // at most CHAR_SUMMARY_ITEMS_MAX
    CHAR_SUMMARY_ITEM_ID = 7,      // 5 slots: composite item ids (16 bits)
    CHAR_SUMMARY_ITEM_VALUE = 12,  // 5 slots: 16-bit item values
    CHAR_SUMMARY_ITEM_BYTE = 17,   // 5 slots: 8-bit item values
    CHAR_SUMMARY_LEVEL = 22,       // 5 bits
    CHAR_SUMMARY_MISSION = 23,     // 16 bits; the mission table's row when below MISSIONS
    CHAR_SUMMARY_MISSION_VALUE = 24,
    CHAR_SUMMARY_PVP = 25,          // flag
    CHAR_SUMMARY_SECONDARY = 26,    // 4 bits: the secondary profession
    CHAR_SUMMARY_STAT3_SHOWN = 27,  // flag: character statistic 3 is visible
    CHAR_SUMMARY_BADGE2 = 28,       // flag: badge bit 2
    CHAR_SUMMARY_BADGE0 = 29,       // flag: badge bit 0
    CHAR_SUMMARY_BADGE1 = 30,       // flag: badge bit 1
    CHAR_SUMMARY_SLOTS = 31
};

// 31 u32 slots; 0 where the summary holds nothing.
struct CharSummary {
    uint32_t slot[CHAR_SUMMARY_SLOTS];
};
