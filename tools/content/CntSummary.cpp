/*
 * Builds one character summary's bytes from a manifest entry. The entry's lines fill a zeroed
 * record, the chosen form turns that into bytes, and padding comes last. A malformed slot or item
 * line throws whatever the form.
 */
#include "CntSummary.h"

#include "Base/Rtl/Array.h"
#include "Game/Mission/CharSummary.h"

namespace {

struct SlotName {
    const char* key;
    uint32_t slot;
};
constexpr SlotName SLOT_NAMES[] = {
    {"appearance", CHAR_SUMMARY_APPEARANCE}, {"chapter", CHAR_SUMMARY_CHAPTER}, {"map", CHAR_SUMMARY_MISSION},
    {"level", CHAR_SUMMARY_LEVEL},           {"pvp", CHAR_SUMMARY_PVP},         {"secondary", CHAR_SUMMARY_SECONDARY},
};

}  // namespace

std::vector<uint8_t> CntSummaryFromSource(const CntNode& entry) {
    CharSummary record = {};
    for (const SlotName& name : SLOT_NAMES) record.slot[name.slot] = entry.U32Or(name.key, 0);
    const std::vector<const CntNode*> items = entry.All("item");
    // Checked before the loop, which adds the index to three slot bases and relies on this limit.
    if (items.size() > CHAR_SUMMARY_ITEMS_MAX) entry.Fail("has more items than a summary holds");
    record.slot[CHAR_SUMMARY_ITEM_COUNT] = (uint32_t)items.size();
    for (size_t i = 0; i < items.size(); ++i) {
        record.slot[CHAR_SUMMARY_ITEM_ID + i] = items[i]->U32(0);
        record.slot[CHAR_SUMMARY_ITEM_VALUE + i] = items[i]->U32(1);
        record.slot[CHAR_SUMMARY_ITEM_BYTE + i] = items[i]->U32(2);
    }
    const CntNode* form = entry.Find("form");
    const std::string kind = form ? form->Str(0) : "codec";
    std::vector<uint8_t> out;
    if (kind == "codec") {
        Array<uint8_t> bytes;
        CharSummaryEncode(record, &bytes);
        out.assign(bytes.Ptr(), bytes.Ptr() + bytes.Count());
    } else if (kind == "appearance8") {
        const uint32_t a = record.slot[CHAR_SUMMARY_APPEARANCE];
        // Lowest byte first: 0x11223344 becomes 44 33 22 11.
        out = {uint8_t(a), uint8_t(a >> 8), uint8_t(a >> 16), uint8_t(a >> 24), 0, 0, 0, 0};
    } else if (kind == "zero1") {
        out = {0};
    } else {
        // form cannot be null here, since a missing line selects codec.
        form->Fail("names no summary form (codec, appearance8, zero1)");
    }
    if (const CntNode* pad = entry.Find("pad")) {
        // Padding never shortens: pad 4 after zero1 gives four zero bytes.
        if (pad->U32(0) < out.size()) pad->Fail("is shorter than the summary");
        out.resize(pad->U32(0), 0);
    }
    return out;
}
