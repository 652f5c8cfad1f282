/*
 * Picks the territory and language to prefer for a mission. The stored pair is repaired first: an
 * unknown territory gives way to the game client's, then the account's, and only then is the
 * language checked, since it depends on the territory. A mission of the international kind may
 * finally override both.
 */
#include "Base/Rtl/Err.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiScreens.h"

// The preferences hold the last outpost district the game root stored on entering it.

namespace {

constexpr uint32_t UI_PREF_DISTRICT_LANGUAGE = 3;
constexpr uint32_t UI_PREF_DISTRICT_TERRITORY = 4;
constexpr int32_t UI_TERRITORY_INTERNATIONAL = -2;
constexpr int32_t UI_TERRITORIES = 7;
constexpr uint32_t UI_DISTRICT_LANGUAGE_MAX = 10;
constexpr uint32_t UI_MISSION_KIND_INTERNATIONAL = 19;

// Known values are -2 and 0 to 6, so -1 and 7 both count as unknown.
bool Unknown(int32_t territory) {
    return territory != UI_TERRITORY_INTERNATIONAL && (territory < 0 || territory >= UI_TERRITORIES);
}

// A language is offered when the lookup returns it unchanged; 11 and above fail before the lookup.
bool Offers(int32_t territory, uint32_t language) {
    return language <= UI_DISTRICT_LANGUAGE_MAX && GmTerritoryGetLanguage(territory, language) == language;
}

}  // namespace

void UiGetPreferredDistrict(uint32_t mission, int32_t* territory, uint32_t* language) {
    ASSERT_TEXT(mission != MISSIONS, "MISSIONS != mission");
    ASSERT_TEXT(territory, "preferredTerritory");
    ASSERT_TEXT(language, "preferredLanguage");
    int32_t t = (int32_t)PrGetValue(UI_PREF_DISTRICT_TERRITORY);
    uint32_t l = PrGetValue(UI_PREF_DISTRICT_LANGUAGE);
    if (Unknown(t)) t = (int32_t)NetGameClientGetTerritory();
    if (Unknown(t)) t = (int32_t)NetGameClientGetAccountTerritory();
    if (!Offers(t, l)) {
        uint32_t current = MissionCliGetDistrictRegion();
        l = Offers(t, current) ? current : GmTerritoryGetLanguage(t, l);
    }
    // The range test must come first, as it keeps larger mission values out of the client data
    // lookup.
    if (mission < MISSIONS && ConstMissionGetClientData(mission)->kind == UI_MISSION_KIND_INTERNATIONAL &&
        GmTerritoryIsCompatible((int32_t)NetGameClientGetAccountTerritory(), UI_TERRITORY_INTERNATIONAL)) {
        t = UI_TERRITORY_INTERNATIONAL;
        l = GmTerritoryGetLanguage(t, l);
    }
    *territory = t;
    *language = l;
}
