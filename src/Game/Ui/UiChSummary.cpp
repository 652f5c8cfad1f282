/*
 * Converts a character summary between the codec's numbered slots and named fields, and detects
 * when the live character has moved away from it. Decode fills the fields from bytes, Update
 * compares them with live values and overwrites them on a difference, and Encode turns them back
 * into bytes. Decode and Encode must map each field to the same slot. Both Decode and Update cap
 * the item count, and Encode relies on that.
 */
#include "Game/Ui/UiChSummary.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Mission/Cli/MissionCli.h"

// The decoded record's slots are the summary codec's; this copy keeps them under their
// meanings and compares what the server needs to hear again.

static_assert(UI_CH_SUMMARY_ITEMS == CHAR_SUMMARY_ITEMS_MAX);

namespace {

constexpr uint32_t UI_CH_SUMMARY_CODE = 0x6e657762;
constexpr uint32_t UI_CH_MISSION_KEEPS_LOCATION = 0x400;  // the row's flag: the location is not stored

// The place without a location, shared by the short forms and the failure path of Decode.
void ResetPlace(UiChSummary* s) {
    memset(s->location, 0, sizeof(s->location));
    s->map = 0;
    s->code = UI_CH_SUMMARY_CODE;
}

// Compares entry by entry, so the same items in another order count as different. The counts are
// matched first, which keeps the loop inside both lists.
bool ItemsEqual(const UiChSummary& s, uint32_t count, const uint32_t* ids, const uint32_t* colors,
                const uint32_t* thirds) {
    if (s.itemCount != count) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (s.items[i].compositeId != ids[i] || s.items[i].color != colors[i] || s.items[i].third != thirds[i])
            return false;
    return true;
}

}  // namespace

void UiChSummary::Init() {
    memset(this, 0, sizeof(*this));
    campaign = 1;
    code = UI_CH_SUMMARY_CODE;
}

// The short forms set only the appearance and the place; every other field keeps what it held, so
// a fresh record needs Init first.
bool UiChSummary::Decode(uint32_t bytes, const uint8_t* data, uint32_t* outdated) {
    if (outdated) *outdated = 0;
    // Null data becomes length 0, which matches neither short form and ends in the failure path.
    if (!data) bytes = 0;
    if (bytes == 8 || (bytes == 1 && !data[0])) {
        // Only the first four of the 8 bytes are read.
        appearance = bytes == 8 ? ByteLoadLe32(data) : 0;
        ResetPlace(this);
        return true;
    }
    CharSummary decoded;
    uint32_t upgraded = 0;
    // The count comes from the server beside a buffer of CHAR_SUMMARY_BYTES_MAX bytes: a
    // larger one would read past it, so it is a summary that does not decode.
    const bool fits = bytes && bytes <= CHAR_SUMMARY_BYTES_MAX;
    // The decoder is reached only when the length fits, because the or stops at the first true
    // operand.
    if (!fits || !MissionCliCharSummaryDecode(bytes, data, &decoded, &upgraded)) {
        LogMsgA(LOG_ERROR, "summary invalid (%u bytes)", bytes);
        appearance = 0;
        campaign = 1;
        level = 0;
        secondary = 0;
        ResetPlace(this);
        return false;
    }
    if (outdated) *outdated = upgraded;
    const uint32_t* w = decoded.slot;
    appearance = w[CHAR_SUMMARY_APPEARANCE];
    campaign = w[CHAR_SUMMARY_CHAPTER];
    // Copies four consecutive slots, starting at the guild slot.
    memcpy(location, w + CHAR_SUMMARY_GUILD, sizeof(location));
    // Capped so that the loop cannot write past items: a count of 7 is kept as 5.
    itemCount = w[CHAR_SUMMARY_ITEM_COUNT] < UI_CH_SUMMARY_ITEMS ? w[CHAR_SUMMARY_ITEM_COUNT] : UI_CH_SUMMARY_ITEMS;
    for (uint32_t i = 0; i < itemCount; ++i)
        items[i] = {w[CHAR_SUMMARY_ITEM_ID + i], w[CHAR_SUMMARY_ITEM_VALUE + i], w[CHAR_SUMMARY_ITEM_BYTE + i]};
    level = w[CHAR_SUMMARY_LEVEL];
    map = w[CHAR_SUMMARY_MISSION];
    code = w[CHAR_SUMMARY_MISSION_VALUE];
    pvp = w[CHAR_SUMMARY_PVP];
    secondary = w[CHAR_SUMMARY_SECONDARY];
    flag14 = w[CHAR_SUMMARY_STAT3_SHOWN];
    flag15 = w[CHAR_SUMMARY_BADGE0];
    // Flags 16 and 17 take badges 2 and 1, not in numeric order; Encode uses the same crossing.
    flag16 = w[CHAR_SUMMARY_BADGE2];
    flag17 = w[CHAR_SUMMARY_BADGE1];
    return true;
}

void UiChSummary::Encode(Array<uint8_t>* out) const {
    // Zeroed first, so item slots past itemCount go out as 0.
    CharSummary s = {};
    uint32_t* w = s.slot;
    w[CHAR_SUMMARY_APPEARANCE] = appearance;
    w[CHAR_SUMMARY_CHAPTER] = campaign;
    memcpy(w + CHAR_SUMMARY_GUILD, location, sizeof(location));
    w[CHAR_SUMMARY_ITEM_COUNT] = itemCount;
    for (uint32_t i = 0; i < itemCount; ++i) {
        w[CHAR_SUMMARY_ITEM_ID + i] = items[i].compositeId;
        w[CHAR_SUMMARY_ITEM_VALUE + i] = items[i].color;
        w[CHAR_SUMMARY_ITEM_BYTE + i] = items[i].third;
    }
    w[CHAR_SUMMARY_LEVEL] = level;
    w[CHAR_SUMMARY_MISSION] = map;
    w[CHAR_SUMMARY_MISSION_VALUE] = code;
    w[CHAR_SUMMARY_PVP] = pvp;
    w[CHAR_SUMMARY_SECONDARY] = secondary;
    w[CHAR_SUMMARY_STAT3_SHOWN] = flag14;
    w[CHAR_SUMMARY_BADGE0] = flag15;
    w[CHAR_SUMMARY_BADGE2] = flag16;
    w[CHAR_SUMMARY_BADGE1] = flag17;
    MissionCliCharSummaryEncode(s, out);
}

bool UiChSummary::Update(uint32_t pvpFlag, bool withLocation, uint32_t mapId, uint32_t codeValue, const uint32_t loc[4],
                         uint32_t appearanceWord, uint32_t campaignWord, uint32_t count, const uint32_t* compositeIds,
                         const uint32_t* colors, const uint32_t* thirds, uint32_t secondaryProfession,
                         uint32_t levelValue, uint32_t f14, uint32_t f15, uint32_t f16, uint32_t f17) {
    // Capped before the comparison, so that a longer live list is compared by the same entries
    // that would be stored.
    if (count > UI_CH_SUMMARY_ITEMS) count = UI_CH_SUMMARY_ITEMS;
    const bool sameBody = pvp == pvpFlag && appearance == appearanceWord && level == levelValue &&
                          campaign == campaignWord && secondary == secondaryProfession;
    // Without withLocation the loc pointer is not read at all, here or below.
    const bool placeDiffers =
        withLocation && (memcmp(location, loc, sizeof(location)) || map != mapId || code != codeValue);
    if (sameBody && !placeDiffers && flag15 == f15 && flag16 == f16 && flag17 == f17 &&
        ItemsEqual(*this, count, compositeIds, colors, thirds))
        return false;
    // The range test comes first, so the mission table is not asked for a row past its end.
    if (withLocation &&
        (mapId >= MISSIONS || !(ConstMissionGetClientData(mapId)->flags & UI_CH_MISSION_KEEPS_LOCATION))) {
        memcpy(location, loc, sizeof(location));
        map = mapId;
        code = codeValue;
    }
    appearance = appearanceWord;
    level = levelValue;
    secondary = secondaryProfession;
    flag14 = f14;
    flag15 = f15;
    flag16 = f16;
    flag17 = f17;
    // PvP with campaign 1 is stored as 0, PvP with campaign 2 as 2, and campaign 1 without PvP
    // stays 1.
    campaign = pvpFlag && campaignWord == 1 ? 0 : campaignWord;
    pvp = pvpFlag;
    itemCount = count;
    // Entries past count keep their old contents; itemCount tells which ones are valid.
    for (uint32_t i = 0; i < count; ++i) items[i] = {compositeIds[i], colors[i], thirds[i]};
    return true;
}
