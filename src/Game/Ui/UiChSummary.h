// The working copy of a character summary (the at most 64-byte record the servers keep per
// character): decoded to show or to travel with, and rebuilt from the live character and
// sent when it changed. A plain value. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t UI_CH_SUMMARY_ITEMS = 5;  // the summary format's equipment entries

struct UiChSummaryItem {
    uint32_t compositeId;
    uint32_t color;
    uint32_t third;
};

struct UiChSummary {
    uint32_t appearance;  // packed; its slot 3 is the primary profession
    uint32_t campaign;
    uint32_t location[4];  // the instance key as four words; all zero: none
    uint32_t itemCount;    // at most UI_CH_SUMMARY_ITEMS
    UiChSummaryItem items[UI_CH_SUMMARY_ITEMS];
    uint32_t level;
    uint32_t map;  // mission; MISSIONS and above: none
    uint32_t code;
    uint32_t pvp;
    uint32_t secondary;
    uint32_t flag14;
    uint32_t flag15, flag16, flag17;

    // The initial state: campaign 1, code 0x6e657762, everything else 0.
    void Init();
    // From the server's bytes (8: the appearance word alone; 1 zero byte: appearance 0). A
    // summary that does not decode (more than CHAR_SUMMARY_BYTES_MAX bytes among them) is
    // logged, puts appearance, campaign, location, level, map, code and secondary back to
    // their defaults and answers false. *outdated (may be null): a
    // version-3 summary was converted.
    bool Decode(uint32_t bytes, const uint8_t* data, uint32_t* outdated);
    void Encode(Array<uint8_t>* out) const;
    // Takes the live values; false (and nothing written) when none differs. With withLocation
    // the location, map and code are compared too and stored when the map is MISSIONS or
    // above or its row lacks flag 0x400. A PvP character of campaign 1 is stored with 0.
    bool Update(uint32_t pvp, bool withLocation, uint32_t map, uint32_t code, const uint32_t location[4],
                uint32_t appearance, uint32_t campaign, uint32_t count, const uint32_t* compositeIds,
                const uint32_t* colors, const uint32_t* thirds, uint32_t secondary, uint32_t level, uint32_t flag14,
                uint32_t flag15, uint32_t flag16, uint32_t flag17);
};
