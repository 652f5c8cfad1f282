/*
 * Maps territories to the regions shown to the player and back, builds district names, packs list
 * items into one 32-bit value and applies the counts service to instances. UiDistrictGetName goes
 * from territory to region to text, adding the language the territory implies. Nothing here keeps
 * state. A failed lookup yields UI_DISTRICT_REGIONS, UI_DISTRICT_TERRITORIES or LANG_NO_TEXT, so
 * callers must test for these.
 */
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/Lang/Lang.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDistrict.h"

// Districts are grouped by region for the player: several territories of one region differ
// only by their language. The counts service keys its records by (mission, territory).

namespace {

constexpr uint32_t TEXT_DISTRICT_NAME = 68160;  // coded 1 region name, coded 2 language name
// Indexed by the region numbers UiDistrictGetRegion gives, so the two must change together.
constexpr uint32_t TEXT_REGION_NAMES[UI_DISTRICT_REGIONS] = {68161, 68162, 68162, 68162, 68163, 68164};
constexpr uint32_t REGION_INTERNATIONAL = 5;

}  // namespace

bool UiDistrictEquals(const UiDistrict& a, const UiDistrict& b) {
    return a.mission == b.mission && a.territory == b.territory && a.language == b.language && a.instance == b.instance;
}

// Layout from the top: 8 bits territory, 8 language, 4 kind, 12 instance. Territory -2, language
// 3, kind 1, instance 5 packs to 0xFE031005. Values that don't fit are cut: instance 4096 becomes
// 0.
uint32_t UiDistrictItemPack(const UiDistrictItem& item) {
    return ((uint32_t)(uint8_t)(int8_t)item.territory << 24) | ((uint32_t)(uint8_t)(int8_t)item.language << 16) |
           ((item.kind & 0xF) << 12) | (item.instance & 0xFFF);
}

UiDistrictItem UiDistrictItemUnpack(uint32_t value) {
    // Going through int8_t restores the sign, so a top byte of 0xFE comes back as -2 rather than
    // 254.
    return {(int32_t)(int8_t)(uint8_t)(value >> 24), (int32_t)(int8_t)(uint8_t)(value >> 16), (value >> 12) & 0xF,
            value & 0xFFF};
}

bool UiDistrictGetRegion(int32_t territory, uint32_t* region) {
    switch (territory) {
        case 0: *region = 0; return true;
        case 1:
        case 3:
        case 4: *region = 3; return true;
        case 2: *region = 4; return true;
        case 5: *region = 2; return true;
        case 6: *region = 1; return true;
        case UI_DISTRICT_INTERNATIONAL: *region = REGION_INTERNATIONAL; return true;
        default: *region = UI_DISTRICT_REGIONS; return false;
    }
}

int32_t UiDistrictGetRegionTerritory(uint32_t region, int32_t language) {
    switch (region) {
        case 0: return 0;
        case 1: return 6;
        case 2: return 5;
        // Region 3 covers three territories and the language picks one: 6 gives territory 3, for
        // which UiDistrictGetImpliedLanguage gives 6 again. Other languages match no territory.
        case 3: return language == 1 ? 1 : language == 6 ? 3 : language == 8 ? 4 : UI_DISTRICT_TERRITORIES;
        case 4: return 2;
        case 5: return UI_DISTRICT_INTERNATIONAL;
        default: return UI_DISTRICT_TERRITORIES;
    }
}

uint32_t UiDistrictGetRegionNameTextId(uint32_t region) {
    return region < UI_DISTRICT_REGIONS ? TEXT_REGION_NAMES[region] : LANG_NO_TEXT;
}

// Territories tied to one language override the argument; the rest keep it.
int32_t UiDistrictGetImpliedLanguage(int32_t territory, int32_t language) {
    switch (territory) {
        case 1: return 1;
        case 3: return 6;
        case 4: return 8;
        case 5:
        case 6: return 7;
        default: return language;
    }
}

bool UiDistrictGetName(Array<char16_t>* out, int32_t territory, int32_t language) {
    uint32_t region;
    if (!UiDistrictGetRegion(territory, &region)) {
        out->SetCount(0);
        return false;
    }
    // This region's name carries no language, so the language argument is ignored.
    if (region == REGION_INTERNATIONAL) {
        TextCodeToBuffer(out, TEXT_REGION_NAMES[region]);
        return true;
    }
    Array<char16_t> regionName;
    TextCodeToBuffer(&regionName, TEXT_REGION_NAMES[region]);
    Array<char16_t> languageName;
    TextCodeToBuffer(&languageName, LangGetNameTextId((uint32_t)UiDistrictGetImpliedLanguage(territory, language)));
    TextCodeFormatToBuffer(out, TEXT_DISTRICT_NAME, TEXT_PARAM_CODED1, regionName.Ptr(), TEXT_PARAM_CODED2,
                           languageName.Ptr(), TEXT_PARAM_END);
    return true;
}

uint32_t UiDistrictGetCount(uint32_t mission, int32_t territory, int32_t language) {
    if (!DistrictCountsGetState(mission, (uint32_t)territory)) return 1;
    // The counts cover the first languages only; a district language past them (it comes
    // from the server) has no figure.
    if (language < 0 || (uint32_t)language >= NET_DISTRICT_INDEXES) return 1;
    const uint32_t count = DistrictCountsGet(mission, (uint32_t)territory, (uint32_t)language);
    // A count of zero is raised to 1, so the result is at least 1 on every path.
    return count ? count : 1;
}

// Falls back to instance 0 only when the counts are present and show none for this district; while
// they are unavailable, the requested instance stands.
uint32_t UiDistrictAdjustInstance(const UiDistrict& d) {
    if (!DistrictCountsGetState(d.mission, (uint32_t)d.territory)) return d.instance;
    if (d.language < 0 || (uint32_t)d.language >= NET_DISTRICT_INDEXES) return d.instance;
    return DistrictCountsGet(d.mission, (uint32_t)d.territory, (uint32_t)d.language) ? d.instance : 0;
}

bool UiDistrictIsListEnabled(bool selectorEnabled, uint32_t waitFlags) { return selectorEnabled && !waitFlags; }
