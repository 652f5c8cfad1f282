// The district selector: a skinned drop list offering the districts of the current mission
// that suit the account, with their player counts, and the full selection dialog behind its
// "other district" entry. In travel mode it confirms and asks the game root to travel; else
// it tells its owner the district chosen. District values from the servers are checked
// here: an unknown territory or language is logged and its entry left out, never fatal.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The value of messages, notifications and the travel request.
struct UiDistrict {
    uint32_t mission;   // UI_DISTRICT_MISSION_NONE: none
    int32_t territory;  // 0..6, UI_DISTRICT_INTERNATIONAL; UI_DISTRICT_TERRITORIES: none
    int32_t language;   // 0..17; UI_DISTRICT_LANGUAGES: none
    uint32_t instance;  // 0 any district (the server picks); UI_DISTRICT_INSTANCE_NONE: none
};
constexpr uint32_t UI_DISTRICT_MISSION_NONE = 880;
constexpr int32_t UI_DISTRICT_TERRITORIES = 7;
constexpr int32_t UI_DISTRICT_INTERNATIONAL = -2;
constexpr int32_t UI_DISTRICT_LANGUAGES = 18;
constexpr uint32_t UI_DISTRICT_INSTANCE_NONE = 0xFFFFFFFF;
constexpr uint32_t UI_DISTRICT_REGIONS = 6;  // also "no region"
constexpr UiDistrict UI_DISTRICT_NONE = {UI_DISTRICT_MISSION_NONE, UI_DISTRICT_TERRITORIES, UI_DISTRICT_LANGUAGES,
                                         UI_DISTRICT_INSTANCE_NONE};
bool UiDistrictEquals(const UiDistrict& a, const UiDistrict& b);

// The frame classes. The selector is created by its owner (FrameCreate, no base class);
// the dialog is the selector's child UI_CTL_DISTRICT_CHILD_DIALOG.
void UiCtlDistrictProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Rules ------------------------------------------------------------------------------------

// Items of the selector's list: territory and language as signed bytes in bits 24..31 and
// 16..23, the kind in bits 12..15, the instance in bits 0..11.
enum : uint32_t {
    UI_DISTRICT_ITEM_ANY = 0,       // a district with any instance
    UI_DISTRICT_ITEM_OTHER = 2,     // opens the selection dialog
    UI_DISTRICT_ITEM_NUMBERED = 3,  // a district with a definite instance
};
struct UiDistrictItem {
    int32_t territory;
    int32_t language;
    uint32_t kind;
    uint32_t instance;
};
uint32_t UiDistrictItemPack(const UiDistrictItem& item);
UiDistrictItem UiDistrictItemUnpack(uint32_t value);  // sign-extends territory and language

// The region of a territory; false for a territory outside the table.
bool UiDistrictGetRegion(int32_t territory, uint32_t* region);
// The territory of a region (region 3 needs the language); UI_DISTRICT_TERRITORIES: none.
int32_t UiDistrictGetRegionTerritory(uint32_t region, int32_t language);
// The coded-text id of a region's name (regions 1, 2 and 3 share one).
uint32_t UiDistrictGetRegionNameTextId(uint32_t region);
// Territories 1, 3, 4, 5 and 6 speak one language of their own; the others keep `language`.
int32_t UiDistrictGetImpliedLanguage(int32_t territory, int32_t language);
// The coded name of (territory, language) into `out`; false (out empty) for a territory
// outside the table.
bool UiDistrictGetName(Array<char16_t>* out, int32_t territory, int32_t language);
// How many numbered districts (mission, territory, language) has: the counts service's
// figure, at least 1, when it has a record; else 1.
uint32_t UiDistrictGetCount(uint32_t mission, int32_t territory, int32_t language);
// The instance to ask for: 0 (any) when the counts service knows the district has no
// players; else the chosen one.
uint32_t UiDistrictAdjustInstance(const UiDistrict& district);
// The selector's list is enabled exactly when the selector is and nothing is awaited.
bool UiDistrictIsListEnabled(bool selectorEnabled, uint32_t waitFlags);

// --- The selector's numbers -------------------------------------------------------------------

constexpr uint32_t UI_CTL_DISTRICT_STYLE_WIDE = 0x1000;    // the list spans the whole width
constexpr uint32_t UI_CTL_DISTRICT_STYLE_TRAVEL = 0x2000;  // confirms and requests travel itself
constexpr uint32_t UI_CTL_DISTRICT_MSG_SET = 85;           // selector and dialog: p1 -> UiDistrict
constexpr uint32_t UI_CTL_DISTRICT_NOTIFY_CHOSEN = 7;      // p1 -> UiDistrict (without travel style)
enum : uint32_t {
    UI_CTL_DISTRICT_DLG_NOTIFY_CONFIRMED = 85,  // p1 -> UiDistrict
    UI_CTL_DISTRICT_DLG_NOTIFY_CANCELLED = 86,
    UI_CTL_DISTRICT_DLG_NOTIFY_CHANGED = 87,  // p1 -> UiDistrict
};
enum : uint32_t {
    UI_CTL_DISTRICT_CHILD_LIST = 0,
    UI_CTL_DISTRICT_CHILD_DIALOG = 1,
    UI_CTL_DISTRICT_CHILD_CONFIRM = 2,
};
enum : uint32_t {
    UI_CTL_DISTRICT_DLG_CHILD_CONFIRM = 0,
    UI_CTL_DISTRICT_DLG_CHILD_CANCEL = 1,
    UI_CTL_DISTRICT_DLG_CHILD_INSTANCE = 2,
    UI_CTL_DISTRICT_DLG_CHILD_LANGUAGE = 3,
    UI_CTL_DISTRICT_DLG_CHILD_REGION = 4,
};
// Wait flags, one bit per wait type.
enum : uint32_t {
    UI_CTL_DISTRICT_WAIT_COUNTS = 0x1,
    UI_CTL_DISTRICT_WAIT_TRAVEL = 0x2,
    UI_CTL_DISTRICT_WAIT_DIALOG = 0x4,
    UI_CTL_DISTRICT_WAIT_CONFIRM = 0x8,
};
// On the bus the selector hears the counts arrive (UI_MSG_DISTRICT_COUNTS, UiContext.h) and
// broadcasts the travel request (UI_MSG_TRAVEL_DISTRICT, p1 -> UiDistrict; UiGame.h).
