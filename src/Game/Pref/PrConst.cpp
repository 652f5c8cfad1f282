/*
 * Describes each preference in constant tables and fills in the defaults. A preference number is
 * the row index in the table of its kind, while the key in the row identifies it in stored blocks,
 * so the lookups go both ways: by number, by key, or step by step through the rows of one
 * location. The clamp and mapping procedures named in the value rows are called by StoreValue and
 * its relatives in IPref. The defaults go through the same Store functions with flush off. The
 * mapping procedure has to be set before account defaults are applied, since those read the mapped
 * tables.
 */
#include <climits>
#include <initializer_list>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Game/Pref/PrefChat.h"
#include "Game/Const/Const.h"
#include "Game/Lang/Lang.h"
#include "Game/Pref/PrConst.h"
#include "Game/Pref/PrInternal.h"

// The preference tables. Names are the keys of the local profile; keys are what the record
// blocks store a preference under, so neither may change for a stored preference.

using namespace IPref;

namespace {

constexpr uint32_t ACCT = PREF_LOCATION_ACCT;
constexpr uint32_t CHAR = PREF_LOCATION_CHAR;
constexpr uint32_t LOCAL = PREF_LOCATION_LOCAL;
constexpr uint32_t RANGE = PREF_VALUE_INFO_RANGE_CHECK;
// Passes the range test in PrClampLanguage, but still has to pass the chat check there.
constexpr uint32_t LANGUAGE_ANY = 17;  // valid although outside 0 to 10
constexpr uint32_t LANGUAGE_LAST = 10;

// --- Enumerations --------------------------------------------------------------------------

constexpr int32_t ENUM_0_2[] = {0, 1, 2};
constexpr int32_t ENUM_0_3[] = {0, 1, 2, 3};
constexpr int32_t ENUM_0_4[] = {0, 1, 2, 3, 4};
// The one list here that does not start at 0, so value and index differ: value 0 sits at index 1,
// and index 0 means -1.
constexpr int32_t ENUM_UI_SCALE[] = {-1, 0, 1, 2, 3, 4};

// Takes the count from the array itself, so the argument must be a real array and not a pointer.
// Every enumeration goes to the local profile.
#define PREF_ENUM(name, values, key) \
    { name, (uint32_t)arrsize(values), values, key, LOCAL }
// The order is the numbering: Reflections is preference 2 because it is the third row, although
// its key is 0. A new row belongs at the end, or the numbers of the rows behind it shift.
const PrEnumInfo s_enumInfo[] = {
    PREF_ENUM(u"CharSortOrder", ENUM_0_2, 7), PREF_ENUM(u"MultiSample", ENUM_0_4, 3),
    PREF_ENUM(u"Reflections", ENUM_0_3, 0),   PREF_ENUM(u"ShaderQuality", ENUM_0_3, 6),
    PREF_ENUM(u"ShadowQuality", ENUM_0_4, 2), PREF_ENUM(u"TerrainQuality", ENUM_0_4, 1),
    PREF_ENUM(u"UiScale", ENUM_UI_SCALE, 5),  PREF_ENUM(u"FpsLimit", ENUM_0_3, 8),
};
#undef PREF_ENUM
// Catches a missing or surplus row, but not two rows that changed places.
static_assert(arrsize(s_enumInfo) == PREF_ENUMS);

// --- Flags ---------------------------------------------------------------------------------

const PrFlagInfo s_flagInfo[] = {
    {nullptr, 72, PREF_LOCATION_ACCT},                                   // 0
    {nullptr, 73, PREF_LOCATION_ACCT},                                   // 1
    {nullptr, 17, PREF_LOCATION_ACCT},                                   // 2
    {nullptr, 16, PREF_LOCATION_ACCT},                                   // 3
    {nullptr, 31, PREF_LOCATION_ACCT},                                   // 4
    {nullptr, 35, PREF_LOCATION_ACCT},                                   // 5
    {nullptr, 18, PREF_LOCATION_ACCT},                                   // 6
    {nullptr, 19, PREF_LOCATION_ACCT},                                   // 7
    {nullptr, 20, PREF_LOCATION_ACCT},                                   // 8
    {nullptr, 21, PREF_LOCATION_ACCT},                                   // 9
    {nullptr, 22, PREF_LOCATION_ACCT},                                   // 10
    {nullptr, 36, PREF_LOCATION_CHAR},                                   // 11
    {nullptr, 58, PREF_LOCATION_CHAR},                                   // 12
    {nullptr, 10, PREF_LOCATION_CHAR},                                   // 13
    {nullptr, 11, PREF_LOCATION_CHAR},                                   // 14
    {nullptr, 12, PREF_LOCATION_CHAR},                                   // 15
    {nullptr, 13, PREF_LOCATION_CHAR},                                   // 16
    {nullptr, 48, PREF_LOCATION_ACCT},                                   // 17
    {nullptr, 76, PREF_LOCATION_ACCT},                                   // 18
    {u"LanguageAudioMatchText", 49, PREF_LOCATION_LOCAL},                // 19
    {u"AutoHideUi", 40, PREF_LOCATION_LOCAL},                            // 20
    {nullptr, 9, PREF_LOCATION_ACCT},                                    // 21
    {nullptr, 5, PREF_LOCATION_ACCT},                                    // 22
    {nullptr, 3, PREF_LOCATION_ACCT},                                    // 23
    {nullptr, 47, PREF_LOCATION_ACCT},                                   // 24
    {nullptr, 38, PREF_LOCATION_ACCT},                                   // 25
    {nullptr, 37, PREF_LOCATION_ACCT},                                   // 26
    {nullptr, 63, PREF_LOCATION_ACCT},                                   // 27
    {nullptr, 64, PREF_LOCATION_ACCT},                                   // 28
    {nullptr, 65, PREF_LOCATION_ACCT},                                   // 29
    {nullptr, 66, PREF_LOCATION_ACCT},                                   // 30
    {nullptr, 67, PREF_LOCATION_ACCT},                                   // 31
    {nullptr, 68, PREF_LOCATION_ACCT},                                   // 32
    {nullptr, 69, PREF_LOCATION_ACCT},                                   // 33
    {nullptr, 70, PREF_LOCATION_ACCT},                                   // 34
    {nullptr, 71, PREF_LOCATION_ACCT},                                   // 35
    {nullptr, 30, PREF_LOCATION_ACCT},                                   // 36
    {nullptr, 79, PREF_LOCATION_ACCT},                                   // 37
    {nullptr, 53, PREF_LOCATION_ACCT},                                   // 38
    {nullptr, 54, PREF_LOCATION_ACCT},                                   // 39
    {nullptr, 55, PREF_LOCATION_ACCT},                                   // 40
    {nullptr, 56, PREF_LOCATION_ACCT},                                   // 41
    {nullptr, 57, PREF_LOCATION_ACCT},                                   // 42
    {nullptr, 52, PREF_LOCATION_ACCT},                                   // 43
    {u"PostProcess", 1, PREF_LOCATION_LOCAL},                            // 44
    {u"EmailAddress", 15, PREF_LOCATION_LOCAL},                          // 45
    {u"Windowed", 2, PREF_LOCATION_LOCAL},                               // 46
    {nullptr, 4, PREF_LOCATION_ACCT},                                    // 47
    {nullptr, 6, PREF_LOCATION_CHAR},                                    // 48
    {nullptr, 7, PREF_LOCATION_CHAR},                                    // 49
    {nullptr, 77, PREF_LOCATION_ACCT},                                   // 50
    {nullptr, 43, PREF_LOCATION_ACCT},                                   // 51
    {nullptr, 42, PREF_LOCATION_ACCT},                                   // 52
    {nullptr, 50, PREF_LOCATION_ACCT},                                   // 53
    {u"SoundEax", 34, PREF_LOCATION_LOCAL},                              // 54
    {u"SoundGlobalFocus", 39, PREF_LOCATION_LOCAL},                      // 55
    {u"SoundHardware3d", 33, PREF_LOCATION_LOCAL},                       // 56
    {nullptr, 60, PREF_LOCATION_ACCT},                                   // 57
    {nullptr, 75, PREF_LOCATION_ACCT},                                   // 58
    {nullptr, 14, PREF_LOCATION_ACCT},                                   // 59
    {nullptr, 78, PREF_LOCATION_ACCT},                                   // 60
    {nullptr, 25, PREF_LOCATION_ACCT},                                   // 61
    {nullptr, 26, PREF_LOCATION_ACCT},                                   // 62
    {nullptr, 27, PREF_LOCATION_ACCT},                                   // 63
    {nullptr, 28, PREF_LOCATION_ACCT},                                   // 64
    {u"VerticalSync", 29, PREF_LOCATION_LOCAL},                          // 65
    {nullptr, 8, PREF_LOCATION_ACCT},                                    // 66
    {u"WarnOnUrlLaunchGeneric", 61, PREF_LOCATION_LOCAL},                // 67
    {u"WarnOnUrlLaunchWiki", 62, PREF_LOCATION_LOCAL},                   // 68
    {nullptr, 41, PREF_LOCATION_ACCT},                                   // 69
    {nullptr, 74, PREF_LOCATION_ACCT},                                   // 70
    {u"MarketplaceDelistWarning", 80, PREF_LOCATION_LOCAL},              // 71
    {u"MarketplaceOverdraftWarning", 81, PREF_LOCATION_LOCAL},           // 72
    {u"SealedC0", 82, PREF_LOCATION_LOCAL},                              // 73
    {u"SealedC1", 83, PREF_LOCATION_LOCAL},                              // 74
    {u"SealedC2", 84, PREF_LOCATION_LOCAL},                              // 75
    {u"SealedC3", 85, PREF_LOCATION_LOCAL},                              // 76
    {u"SealedC4", 86, PREF_LOCATION_LOCAL},                              // 77
    {u"SoundOptimizeStereo", 87, PREF_LOCATION_LOCAL},                   // 78
    {nullptr, 88, PREF_LOCATION_ACCT},                                   // 79
    {u"PortalAuth", 89, PREF_LOCATION_LOCAL},                            // 80
    {u"DisablePortal", 90, PREF_LOCATION_LOCAL},                         // 81
    {u"PlayerResolution", 91, PREF_LOCATION_LOCAL},                      // 82
    {u"WindowedFullscreen", 92, PREF_LOCATION_LOCAL},                    // 83
    {u"NoLod", 93, PREF_LOCATION_LOCAL},                                 // 84
    {nullptr, 94, PREF_LOCATION_ACCT},                                   // 85
    {nullptr, 95, PREF_LOCATION_ACCT},                                   // 86
    {nullptr, 96, PREF_LOCATION_ACCT},                                   // 87
    {nullptr, 97, PREF_LOCATION_ACCT},                                   // 88
    {nullptr, 98, PREF_LOCATION_ACCT},                                   // 89
    {nullptr, 99, PREF_LOCATION_ACCT},                                   // 90
    {nullptr, 100, PREF_LOCATION_ACCT},                                  // 91
    {nullptr, 101, PREF_LOCATION_ACCT},                                  // 92
    {u"EnableGamepad", 102, PREF_LOCATION_LOCAL},                        // 93
    {u"DpiScaling", 103, PREF_LOCATION_LOCAL},                           // 94
    {u"SavePassword", 104, PREF_LOCATION_LOCAL},                         // 95
    {u"SuppressUnlinkedAccount", 105, PREF_LOCATION_LOCAL},              // 96
    {u"HdUi", 106, PREF_LOCATION_LOCAL},                                 // 97
    {u"PostProcBloomHD", 109, PREF_LOCATION_LOCAL},                      // 98
    {u"PostProcFXAA", 107, PREF_LOCATION_LOCAL},                         // 99
    {u"PostProcSSAO", 108, PREF_LOCATION_LOCAL},                         // 100
    {u"GamepadAdvancedTargeting", 110, PREF_LOCATION_LOCAL},             // 101
    {u"GamepadAdvancedTargetingDynamicMode", 111, PREF_LOCATION_LOCAL},  // 102
    {u"DialogPinning", 112, PREF_LOCATION_LOCAL},                        // 103
    {u"PlatformAutoLogin", 113, PREF_LOCATION_LOCAL},                    // 104
    {u"StartMenuDragging", 114, PREF_LOCATION_LOCAL},                    // 105
    {u"SoundSoftware3d", 115, PREF_LOCATION_LOCAL},                      // 106
    {u"HideAccountName", 116, PREF_LOCATION_LOCAL},                      // 107
};
// Only the rows of the local profile have names; account and character rows go by their key and
// leave the name null. Number and key are unrelated: flag 0 has key 72, and key 1 belongs to flag
// 44. The assertion checks the number of rows, not their order.
static_assert(arrsize(s_flagInfo) == PREF_FLAGS);

// --- Strings -------------------------------------------------------------------------------

const PrStringInfo s_stringInfo[] = {
    {u"Email", 0, nullptr, 0, LOCAL},
    {u"SlotOrder", PREF_STRING_INFO_CASE, nullptr, 1, ACCT},
    {u"SecurityCharacterName", PREF_STRING_INFO_CASE, nullptr, 2, LOCAL},
};
// Email lacks the case flag, so StoreString ignores a new spelling that differs only in letter
// case, while the other two strings take it. SlotOrder is the only string kept with the account,
// and none of the three has a filter.
static_assert(arrsize(s_stringInfo) == PREF_STRINGS);

// --- Values --------------------------------------------------------------------------------

// The general clamp: a value outside [min, max] (compared as signed) becomes `outside`.
struct PrRange {
    // Both limits are inclusive.
    int32_t min;
    int32_t max;
    // Need not be one of the limits nearest to the value: for MobileUiScale, which allows -1 to 2,
    // both -3 and 5 become 2.
    int32_t outside;
};
// Spans all of int32_t, so its `outside` is never used.
constexpr PrRange NO_LIMIT = {INT32_MIN, INT32_MAX, 0};
// A value that is too high also becomes the minimum, not the maximum: with Range(0, 100), both -5
// and 120 give 0.
constexpr PrRange Range(int32_t min, int32_t max) { return {min, max, min}; }
// With AtLeast(640), 500 becomes 640. An unsigned value from 0x80000000 up counts as negative and
// becomes 640 too.
constexpr PrRange AtLeast(int32_t min) { return {min, INT32_MAX, min}; }

// Rows go by preference number and must stay in step with s_valueInfo. The array has a fixed size,
// so a row left out at the end would be filled with zeros and clamp its value to 0 instead of
// stopping the build. Only PrClampRange reads it, so for values without that procedure, such as
// the two languages, the row is a placeholder.
const PrRange s_valueRange[PREF_VALUES] = {
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    Range(0, 100),     // 7 FloaterScale
    Range(0, 229376),  // 8 FullscreenGamma
    Range(0, 5),       // 9 InventoryBag
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,      // 10 to 13
    AtLeast(640),  // 14 ScreenSizeX
    AtLeast(480),  // 15 ScreenSizeY
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,      // 16 to 18
    Range(0, 4),   // 19 SoundQuality
    Range(0, 14),  // 20 StorageBagPage
    Range(0, 2),   // 21 TextureLod
    NO_LIMIT,      // 22 TexFilterMode
    Range(0, 100),
    Range(0, 100),
    Range(0, 100),
    Range(0, 100),
    Range(0, 100),  // 23 to 27 volumes
    NO_LIMIT,       // 28 Vote
    Range(0, INT32_MAX),
    Range(0, INT32_MAX),  // 29, 30 window position
    AtLeast(20),
    AtLeast(20),  // 31, 32 window size
    NO_LIMIT,
    NO_LIMIT,        // 33, 34 sealed
    Range(50, 100),  // 35 CameraFov
    Range(25, 175),  // 36 CameraRotationSpeed
    NO_LIMIT,
    NO_LIMIT,     // 37 ScreenBorderless, 38 VolMaster
    Range(0, 2),  // 39 ClockMode
    {-1, 2, 2},   // 40 MobileUiScale
    NO_LIMIT,
    NO_LIMIT,
    NO_LIMIT,  // 41 to 43
};

uint32_t PrClampRange(uint32_t pref, uint32_t value) {
    const PrRange& range = s_valueRange[pref];
    // The signed view is what makes negative settings possible: 0xFFFFFFFF is -1, which
    // MobileUiScale accepts, but which is below the 0 of a volume.
    int32_t v = (int32_t)value;
    return v < range.min || v > range.max ? (uint32_t)range.outside : value;
}

// A language without its own texts becomes the user's; chat cannot be set to every one.
uint32_t PrClampLanguage(uint32_t, uint32_t value) {
    // The comparison is unsigned, so negative values also count as too large. For example, 11 is
    // replaced by the user's language, while 17 is left as it is.
    if (value != LANGUAGE_ANY && value > LANGUAGE_LAST) value = OsGetUserLanguage();
    // The replacement is tested too: if chat does not allow the user's language either, the result
    // is 0.
    return ChatIsLanguageAllowed(value) ? value : 0;
}

uint32_t PrClampAudioLanguage(uint32_t, uint32_t value) {
    // A language that is not available gives way to the user's language, which is validated in
    // turn because it may be missing as well.
    return LangIsAvailable(value) ? value : LangGetValidated(OsGetUserLanguage());
}

constexpr PrClampProc CLAMP = PrClampRange;
// Null until PrSetMappingProc is called. PrInitialize applies the account defaults, which need it,
// so it has to be set before that.
PrMappingProc s_mappingProc;

// The mapped values' procedure: the user interface's, given at start-up.
void PrMappingFromUi(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    // The rows of s_valueInfo can name this function at compile time, while the procedure it
    // forwards to arrives at run time.
    ASSERT(s_mappingProc);
    s_mappingProc(pref, table, rows);
}

constexpr PrMappingProc MAPPED = PrMappingFromUi;

// The columns are name, flags, key, location, clamp procedure and mapping procedure. No row has
// both procedures: a mapped value is checked by the search through its table in StoreValue, and a
// row with neither takes any value. Each row marked RANGE needs a clamp procedure, because
// PrSetValue asserts it. Names occur twice in rows 3 to 6, which works because these are account
// rows, told apart by keys 29 to 32; a name in the local profile has to be unique.
const PrValueInfo s_valueInfo[] = {
    {u"AutoTournPartySort", 0, 27, ACCT, nullptr, MAPPED},                            // 0
    {u"ChatState", 0, 16, LOCAL, CLAMP, nullptr},                                     // 1
    {u"ChatTab", 0, 14, LOCAL, CLAMP, nullptr},                                       // 2
    {u"DistrictLastVisitedLanguage", 0, 29, ACCT, nullptr, nullptr},                  // 3
    {u"DistrictLastVisitedLanguage", 0, 30, ACCT, nullptr, nullptr},                  // 4
    {u"DistrictLastVisitedNonInternationalLanguage", 0, 31, ACCT, nullptr, nullptr},  // 5
    {u"DistrictLastVisitedNonInternationalLanguage", 0, 32, ACCT, nullptr, nullptr},  // 6
    {u"FloaterScale", RANGE, 21, LOCAL, CLAMP, nullptr},                              // 7
    {u"FullscreenGamma", 0, 15, LOCAL, CLAMP, nullptr},                               // 8
    {u"InventoryBag", RANGE, 12, LOCAL, CLAMP, nullptr},                              // 9
    {u"Language", RANGE, 0, LOCAL, PrClampLanguage, nullptr},                         // 10
    {u"LanguageAudio", RANGE, 20, LOCAL, PrClampAudioLanguage, nullptr},              // 11
    {u"LastDevice", 0, 13, LOCAL, nullptr, nullptr},                                  // 12
    {u"Refresh", 0, 1, LOCAL, CLAMP, nullptr},                                        // 13
    {u"ScreenSizeX", 0, 2, LOCAL, CLAMP, nullptr},                                    // 14
    {u"ScreenSizeY", 0, 3, LOCAL, CLAMP, nullptr},                                    // 15
    {u"SkillListFilterRarity", 0, 24, ACCT, nullptr, MAPPED},                         // 16
    {u"SkillListSortMethod", 0, 25, ACCT, nullptr, MAPPED},                           // 17
    {u"SkillListViewMode", 0, 26, ACCT, nullptr, MAPPED},                             // 18
    {u"SoundQuality", RANGE, 17, LOCAL, CLAMP, nullptr},                              // 19
    {u"StorageBagPage", 0, 23, LOCAL, CLAMP, nullptr},                                // 20
    {u"TextureLod", 0, 4, LOCAL, CLAMP, nullptr},                                     // 21
    {u"TexFilterMode", 0, 28, LOCAL, CLAMP, nullptr},                                 // 22
    {u"VolBackground", RANGE, 9, LOCAL, CLAMP, nullptr},                              // 23
    {u"VolDialog", RANGE, 18, LOCAL, CLAMP, nullptr},                                 // 24
    {u"VolEffect", RANGE, 10, LOCAL, CLAMP, nullptr},                                 // 25
    {u"VolMusic", RANGE, 11, LOCAL, CLAMP, nullptr},                                  // 26
    {u"VolUi", RANGE, 19, LOCAL, CLAMP, nullptr},                                     // 27
    {u"Vote", 0, 33, ACCT, CLAMP, nullptr},                                           // 28
    {u"WindowPosX", 0, 5, LOCAL, CLAMP, nullptr},                                     // 29
    {u"WindowPosY", 0, 6, LOCAL, CLAMP, nullptr},                                     // 30
    {u"WindowSizeX", 0, 7, LOCAL, CLAMP, nullptr},                                    // 31
    {u"WindowSizeY", 0, 8, LOCAL, CLAMP, nullptr},                                    // 32
    {u"SealedSeed", 0, 34, LOCAL, CLAMP, nullptr},                                    // 33
    {u"SealedCount", 0, 35, LOCAL, CLAMP, nullptr},                                   // 34
    {u"CameraFov", 0, 36, LOCAL, CLAMP, nullptr},                                     // 35
    {u"CameraRotationSpeed", 0, 37, LOCAL, CLAMP, nullptr},                           // 36
    {u"ScreenBorderless", 0, 38, LOCAL, CLAMP, nullptr},                              // 37
    {u"VolMaster", RANGE, 39, LOCAL, CLAMP, nullptr},                                 // 38
    {u"ClockMode", RANGE, 40, ACCT, CLAMP, nullptr},                                  // 39
    {u"MobileUiScale", RANGE, 41, LOCAL, CLAMP, nullptr},                             // 40
    {u"GamepadCursorSpeed", RANGE, 42, LOCAL, CLAMP, nullptr},                        // 41
    {u"LastLoginMethod", 0, 43, LOCAL, nullptr, MAPPED},                              // 42
    {u"PregameScene", 0, 44, LOCAL, nullptr, MAPPED},                                 // 43
};
// The same count must hold for s_valueRange, which is indexed by the same numbers.
static_assert(arrsize(s_valueInfo) == PREF_VALUES);

// --- Windows -------------------------------------------------------------------------------

const PrWindowInfo s_windowInfo[] = {
    {0, 49, PREF_LOCATION_ACCT, 1},   // 0
    {0, 50, PREF_LOCATION_ACCT, 1},   // 1
    {0, 55, PREF_LOCATION_ACCT, 1},   // 2
    {0, 44, PREF_LOCATION_ACCT, 1},   // 3
    {0, 3, PREF_LOCATION_ACCT, 1},    // 4
    {0, 58, PREF_LOCATION_ACCT, 1},   // 5
    {0, 103, PREF_LOCATION_ACCT, 1},  // 6
    {0, 0, PREF_LOCATION_ACCT, 1},    // 7
    {0, 77, PREF_LOCATION_ACCT, 1},   // 8
    {0, 78, PREF_LOCATION_ACCT, 1},   // 9
    {0, 7, PREF_LOCATION_ACCT, 1},    // 10
    {0, 82, PREF_LOCATION_ACCT, 1},   // 11
    {0, 5, PREF_LOCATION_ACCT, 1},    // 12
    {0, 48, PREF_LOCATION_ACCT, 1},   // 13
    {0, 104, PREF_LOCATION_ACCT, 1},  // 14
    {0, 56, PREF_LOCATION_ACCT, 1},   // 15
    {0, 76, PREF_LOCATION_ACCT, 1},   // 16
    {0, 54, PREF_LOCATION_ACCT, 1},   // 17
    {0, 53, PREF_LOCATION_ACCT, 1},   // 18
    {0, 105, PREF_LOCATION_ACCT, 1},  // 19
    {0, 57, PREF_LOCATION_ACCT, 1},   // 20
    {0, 59, PREF_LOCATION_ACCT, 1},   // 21
    {0, 10, PREF_LOCATION_ACCT, 1},   // 22
    {0, 6, PREF_LOCATION_ACCT, 1},    // 23
    {0, 60, PREF_LOCATION_ACCT, 1},   // 24
    {0, 4, PREF_LOCATION_ACCT, 1},    // 25
    {0, 45, PREF_LOCATION_ACCT, 1},   // 26
    {0, 61, PREF_LOCATION_ACCT, 1},   // 27
    {0, 29, PREF_LOCATION_ACCT, 1},   // 28
    {0, 62, PREF_LOCATION_ACCT, 1},   // 29
    {0, 11, PREF_LOCATION_ACCT, 1},   // 30
    {0, 13, PREF_LOCATION_ACCT, 1},   // 31
    {0, 12, PREF_LOCATION_ACCT, 1},   // 32
    {0, 8, PREF_LOCATION_ACCT, 1},    // 33
    {0, 63, PREF_LOCATION_ACCT, 1},   // 34
    {0, 106, PREF_LOCATION_ACCT, 1},  // 35
    {0, 9, PREF_LOCATION_ACCT, 1},    // 36
    {0, 1, PREF_LOCATION_ACCT, 1},    // 37
    {0, 14, PREF_LOCATION_ACCT, 1},   // 38
    {0, 15, PREF_LOCATION_ACCT, 1},   // 39
    {0, 28, PREF_LOCATION_ACCT, 1},   // 40
    {0, 18, PREF_LOCATION_ACCT, 1},   // 41
    {0, 19, PREF_LOCATION_ACCT, 1},   // 42
    {0, 20, PREF_LOCATION_ACCT, 1},   // 43
    {0, 90, PREF_LOCATION_ACCT, 1},   // 44
    {0, 21, PREF_LOCATION_ACCT, 1},   // 45
    {0, 22, PREF_LOCATION_ACCT, 1},   // 46
    {0, 23, PREF_LOCATION_ACCT, 1},   // 47
    {0, 47, PREF_LOCATION_ACCT, 1},   // 48
    {0, 24, PREF_LOCATION_ACCT, 1},   // 49
    {0, 25, PREF_LOCATION_ACCT, 1},   // 50
    {0, 80, PREF_LOCATION_ACCT, 1},   // 51
    {0, 26, PREF_LOCATION_ACCT, 1},   // 52
    {0, 27, PREF_LOCATION_ACCT, 1},   // 53
    {0, 68, PREF_LOCATION_ACCT, 0},   // 54
    {0, 69, PREF_LOCATION_ACCT, 0},   // 55
    {0, 70, PREF_LOCATION_ACCT, 0},   // 56
    {0, 31, PREF_LOCATION_ACCT, 0},   // 57
    {0, 17, PREF_LOCATION_ACCT, 0},   // 58
    {0, 39, PREF_LOCATION_ACCT, 0},   // 59
    {0, 81, PREF_LOCATION_ACCT, 0},   // 60
    {0, 32, PREF_LOCATION_ACCT, 0},   // 61
    {0, 33, PREF_LOCATION_ACCT, 0},   // 62
    {0, 93, PREF_LOCATION_ACCT, 0},   // 63
    {0, 89, PREF_LOCATION_ACCT, 0},   // 64
    {0, 34, PREF_LOCATION_ACCT, 0},   // 65
    {0, 42, PREF_LOCATION_ACCT, 0},   // 66
    {0, 35, PREF_LOCATION_ACCT, 0},   // 67
    {0, 46, PREF_LOCATION_ACCT, 0},   // 68
    {0, 36, PREF_LOCATION_ACCT, 0},   // 69
    {0, 91, PREF_LOCATION_ACCT, 0},   // 70
    {0, 51, PREF_LOCATION_ACCT, 0},   // 71
    {0, 65, PREF_LOCATION_ACCT, 0},   // 72
    {0, 66, PREF_LOCATION_LOCAL, 0},  // 73
    {0, 85, PREF_LOCATION_ACCT, 0},   // 74
    {0, 30, PREF_LOCATION_ACCT, 0},   // 75
    {0, 16, PREF_LOCATION_ACCT, 0},   // 76
    {0, 84, PREF_LOCATION_ACCT, 0},   // 77
    {0, 86, PREF_LOCATION_ACCT, 0},   // 78
    {0, 87, PREF_LOCATION_ACCT, 0},   // 79
    {0, 88, PREF_LOCATION_ACCT, 0},   // 80
    {0, 79, PREF_LOCATION_ACCT, 0},   // 81
    {0, 37, PREF_LOCATION_ACCT, 0},   // 82
    {0, 64, PREF_LOCATION_ACCT, 0},   // 83
    {0, 38, PREF_LOCATION_ACCT, 0},   // 84
    {0, 92, PREF_LOCATION_ACCT, 0},   // 85
    {0, 52, PREF_LOCATION_ACCT, 0},   // 86
    {0, 83, PREF_LOCATION_ACCT, 0},   // 87
    {0, 71, PREF_LOCATION_ACCT, 0},   // 88
    {0, 72, PREF_LOCATION_ACCT, 0},   // 89
    {0, 73, PREF_LOCATION_ACCT, 0},   // 90
    {0, 74, PREF_LOCATION_ACCT, 0},   // 91
    {0, 75, PREF_LOCATION_ACCT, 0},   // 92
    {0, 40, PREF_LOCATION_ACCT, 0},   // 93
    {0, 67, PREF_LOCATION_ACCT, 0},   // 94
    {0, 43, PREF_LOCATION_ACCT, 0},   // 95
    {0, 94, PREF_LOCATION_CHAR, 0},   // 96
    {0, 95, PREF_LOCATION_ACCT, 0},   // 97
    {0, 96, PREF_LOCATION_ACCT, 0},   // 98
    {0, 97, PREF_LOCATION_ACCT, 0},   // 99
    {0, 98, PREF_LOCATION_ACCT, 0},   // 100
    {0, 99, PREF_LOCATION_ACCT, 0},   // 101
    {0, 100, PREF_LOCATION_ACCT, 0},  // 102
    {0, 101, PREF_LOCATION_ACCT, 0},  // 103
    {0, 102, PREF_LOCATION_ACCT, 0},  // 104
};
// Row 73 is the only window in the local profile and row 96 the only one kept per character.
// PrLoadCharacterData names 96 as a bare number, so a row inserted before it would make that
// function hide a different window. Number and key differ here as well: window 96 has key 94.
static_assert(arrsize(s_windowInfo) == PREF_WINDOWS);

// --- Defaults ------------------------------------------------------------------------------

struct PrFlagDefault {
    // The row index, not the key; 18 here means the flag whose key is 76. PrDefaultValues uses the
    // same struct, and there the number is an index into the value table.
    uint32_t pref;
    uint32_t value;
};
// An account flag gets its default only from a row here. PrConstApplyAccountDefaults applies the
// list both at start-up and when the server preferences are reset.
constexpr PrFlagDefault ACCOUNT_FLAG_DEFAULTS[] = {
    {0, 0},  {1, 0},  {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0},  {7, 0},  {8, 0},  {9, 0},  {10, 0}, {18, 1},
    {21, 1}, {22, 0}, {23, 1}, {24, 1}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0}, {41, 0}, {42, 0}, {43, 0},
    {47, 1}, {50, 1}, {51, 0}, {52, 0}, {53, 0}, {57, 1}, {58, 1}, {59, 1}, {60, 0}, {61, 1}, {62, 1}, {63, 1},
    {64, 1}, {66, 0}, {70, 1}, {79, 1}, {85, 0}, {86, 0}, {87, 0}, {88, 0}, {89, 0}, {90, 0},
};

// Finds the next row of a location, starting at *index itself. The index comes back pointing at
// the row found, so the caller has to add 1 before the next call or it gets the same row again.
// For the character flags, a start at 0 finds 11, at 12 finds 12, and at 17 finds 48. On false,
// index and info are left untouched.
template <typename Info>
bool PrConstNext(const Info* table, uint32_t count, uint32_t location, uint32_t* index, const Info** info) {
    for (uint32_t i = *index; i < count; ++i) {
        if (table[i].location != location) continue;
        *index = i;
        *info = &table[i];
        return true;
    }
    return false;
}

// Used where the allowed values come from the mapping table, so that no fixed number could be sure
// of having a row. The first row is by convention the default, as it is in SetStoredValue for an
// unknown code.
void PrDefaultFirstMappingRow(uint32_t pref) {
    const PrMapping* table = nullptr;
    uint32_t rows = 0;
    s_valueInfo[pref].getMappingProc(pref, &table, &rows);
    ASSERT(table && rows);
    // StoreValue fetches the table again to find the code of this value; row 0 is sure to match.
    StoreValue(pref, table[0].value, false);
}

// Applies the pairs in list order. With flush off no write is scheduled, and StoreValue does not
// broadcast, so listeners are not told of these defaults.
void PrDefaultValues(std::initializer_list<PrFlagDefault> values) {
    for (const PrFlagDefault& v : values) StoreValue(v.pref, v.value, false);
}

// Unlike the values, a flag that really changes here is broadcast, because StoreFlag does that
// itself; only the write is left out.
void PrDefaultFlags(std::initializer_list<PrFlagDefault> flags) {
    for (const PrFlagDefault& f : flags) StoreFlag(f.pref, f.value, false);
}

}  // namespace

// Only keeps the pointer; the tables are asked for anew on each use.
void PrSetMappingProc(PrMappingProc proc) { s_mappingProc = proc; }

// --- Lookups -------------------------------------------------------------------------------

const PrEnumInfo& PrConstGetEnumInfo(uint32_t pref) {
    // The assertion is the range check for callers such as StoreEnumIndex, which has none of its
    // own. The reference points into the constant table and stays valid for the whole run.
    ASSERT(pref < arrsize(s_enumInfo));
    return s_enumInfo[pref];
}

const PrFlagInfo& PrConstGetFlagInfo(uint32_t pref) {
    ASSERT(pref < arrsize(s_flagInfo));
    return s_flagInfo[pref];
}

const PrStringInfo& PrConstGetStringInfo(uint32_t pref) {
    ASSERT(pref < arrsize(s_stringInfo));
    return s_stringInfo[pref];
}

const PrValueInfo& PrConstGetValueInfo(uint32_t pref) {
    // StoreValue and SetStoredValue rely on this check before they index s_values with the same
    // number.
    ASSERT(pref < arrsize(s_valueInfo));
    return s_valueInfo[pref];
}

const PrWindowInfo& PrConstGetWindowInfo(uint32_t pref) {
    ASSERT(pref < arrsize(s_windowInfo));
    return s_windowInfo[pref];
}

// Leads from a stored key back to the preference number: key 10 gives flag 13. The search is
// linear and takes the first match, so keys must be unique within the table. For an unknown key
// the outputs stay as they were, so the caller must look at the result first.
bool PrConstFindFlagByKey(uint32_t key, uint32_t* index, const PrFlagInfo** info) {
    for (uint32_t i = 0; i < arrsize(s_flagInfo); ++i) {
        if (s_flagInfo[i].key != key) continue;
        *index = i;
        *info = &s_flagInfo[i];
        return true;
    }
    return false;
}

// Value keys are a separate series from flag and window keys: key 0 is Language, number 10, here,
// and window 7 in the window table. No row has key 22, so that search returns false.
bool PrConstFindValueByKey(uint32_t key, uint32_t* index, const PrValueInfo** info) {
    for (uint32_t i = 0; i < arrsize(s_valueInfo); ++i) {
        if (s_valueInfo[i].key != key) continue;
        *index = i;
        *info = &s_valueInfo[i];
        return true;
    }
    return false;
}

// Returns the window number, which can index the stored windows directly; key 94 gives 96.
bool PrConstFindWindowByKey(uint32_t key, uint32_t* index, const PrWindowInfo** info) {
    for (uint32_t i = 0; i < arrsize(s_windowInfo); ++i) {
        if (s_windowInfo[i].key != key) continue;
        *index = i;
        *info = &s_windowInfo[i];
        return true;
    }
    return false;
}

// Since all enumerations are local, any other location gives false at once.
bool PrConstNextEnum(uint32_t location, uint32_t* index, const PrEnumInfo** info) {
    return PrConstNext(s_enumInfo, arrsize(s_enumInfo), location, index, info);
}

// A typical loop starts at 0 and adds 1 to the index after each hit, as PrConstNext requires.
bool PrConstNextFlag(uint32_t location, uint32_t* index, const PrFlagInfo** info) {
    return PrConstNext(s_flagInfo, arrsize(s_flagInfo), location, index, info);
}

// For the account this finds number 1 only; for the local profile it finds 0 and then 2.
bool PrConstNextString(uint32_t location, uint32_t* index, const PrStringInfo** info) {
    return PrConstNext(s_stringInfo, arrsize(s_stringInfo), location, index, info);
}

// The index found is the preference number, so it can go straight to GetStoredValue.
bool PrConstNextValue(uint32_t location, uint32_t* index, const PrValueInfo** info) {
    return PrConstNext(s_valueInfo, arrsize(s_valueInfo), location, index, info);
}

// For the character location this yields window 96 and nothing else.
bool PrConstNextWindow(uint32_t location, uint32_t* index, const PrWindowInfo** info) {
    return PrConstNext(s_windowInfo, arrsize(s_windowInfo), location, index, info);
}

// --- Defaults ------------------------------------------------------------------------------

void PrConstApplyWindowDefaults() {
    // Covers all windows whatever their location. ResetWindow ends in StoreWindow, so only windows
    // that really differ from their default are broadcast.
    for (uint32_t pref = 0; pref < PREF_WINDOWS; ++pref) ResetWindow(pref, false);
}

void PrConstApplyAccountDefaults() {
    for (const PrFlagDefault& f : ACCOUNT_FLAG_DEFAULTS) StoreFlag(f.pref, f.value, false);
    StoreString(PREF_STRING_SLOT_ORDER, u"", false);
    // These are the mapped account values. Numbers 42 and 43 are mapped too, but belong to the
    // local profile.
    for (uint32_t pref : {0u, 16u, 17u, 18u}) PrDefaultFirstMappingRow(pref);
    StoreValue(PREF_VALUE_CLOCK_MODE, 0, false);
    StoreKeys(ConstKeyGetDefaultBindings(), false);
    // Needed because StoreKeys only stores. It runs even if the bindings did not change, so the
    // frame layer has a table after the first start.
    HandKeysToFrame();
}

void PrConstApplyCharacterDefaults() {
    // These eight are all the flags kept per character; just 49 starts off.
    PrDefaultFlags({{11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {48, 1}, {49, 0}});
}

void PrConstApplyLocalDefaults() {
    uint32_t language = OsGetUserLanguage();
    // Both calls pass the same language but go through different clamps, so text and audio can end
    // up in different languages if one is missing for audio or not allowed for chat.
    StoreValue(PREF_VALUE_LANGUAGE, language, false);
    StoreValue(PREF_VALUE_LANGUAGE_AUDIO, language, false);
    PrGraphicsDefaults graphics;
    // With false, the first adapter is queried and no device is needed. Only five of the results
    // are used below; postProcessHigh and extra are ignored here.
    PrGetGraphicsDefaults(false, &graphics);
    // StoreEnumValue expects values. For lists that start at 0, such as this one, value and index
    // are the same number.
    StoreEnumValue(PREF_ENUM_REFLECTIONS, graphics.reflections, false);
    StoreEnumValue(PREF_ENUM_TERRAIN_QUALITY, graphics.terrainQuality, false);
    StoreEnumValue(PREF_ENUM_SHADOW_QUALITY, graphics.shadowQuality, false);
    StoreFlag(PREF_FLAG_POST_PROCESS, graphics.postProcess, false);
    StoreValue(PREF_VALUE_TEXTURE_LOD, graphics.textureLod, false);

    PrDefaultValues({{8, 0}});
    StoreEnumValue(PREF_ENUM_MULTI_SAMPLE, 0, false);
    // The highest value in the list of ShaderQuality, independent of the adapter.
    StoreEnumValue(PREF_ENUM_SHADER_QUALITY, 3, false);
    PrDefaultValues({{22, 0}});
    // This is the value 0, stored as index 1. Passing 0 to StoreEnumIndex instead would select -1.
    StoreEnumValue(PREF_ENUM_UI_SCALE, 0, false);
    // The same number to which the clamp sends an out-of-range MobileUiScale.
    PrDefaultValues({{40, 2}});
    StoreEnumValue(PREF_ENUM_FPS_LIMIT, 0, false);
    // Full screen size (14, 15) and window size (31, 32) both start at 1024 by 768, with the
    // window at 0, 0. All of them lie within their ranges, so the clamps leave them alone.
    PrDefaultValues({{13, 0}, {14, 1024}, {15, 768}, {29, 0}, {30, 0}, {31, 1024}, {32, 768}});
    PrDefaultFlags({{46, 1}});
    // The numbers are rows of s_valueInfo: master volume (38) starts at 100 and the five others
    // (23 to 27) at 75. A default outside its range would be replaced silently here, since only
    // PrSetValue complains; CameraFov at 75 fits into 50 to 100 and CameraRotationSpeed at 100
    // into 25 to 175.
    PrDefaultValues({{37, 2},
                     {38, 100},
                     {23, 75},
                     {25, 75},
                     {26, 75},
                     {24, 75},
                     {27, 75},
                     {35, 75},
                     {36, 100},
                     {7, 50},
                     {9, 1},
                     {2, 0},
                     {1, 0},
                     {3, 18},
                     {4, 7},
                     {5, 18},
                     {6, 7},
                     {19, 2}});
    // Of the sound flags, 54, 55, 56 and 78 start off and only SoundSoftware3d (106) starts on.
    // The warnings 67, 68, 71 and 72 start on, so each shows until it is switched off.
    PrDefaultFlags(
        {{54, 0}, {55, 0}, {56, 0}, {78, 0}, {106, 1}, {107, 0}, {67, 1}, {68, 1}, {71, 1}, {72, 1}, {82, 0}, {45, 1}});
    PrDefaultValues({{33, 0}, {34, 0}});
    // Bloom (98) and SSAO (100) start on, while FXAA (99) is not in the list and keeps the 0 of
    // static storage. PrGetPostProcessMask therefore gives 0x5F until the profile or a setter
    // changes a flag.
    PrDefaultFlags({{73, 1}, {74, 1}, {75, 1}, {76, 1}, {77, 1}, {94, 1}, {97, 1}, {98, 1}, {100, 1}});
    // PregameScene is a mapped value, so the table of the mapping procedure must have a row with
    // value 3, or the assertion in StoreValue fails during start-up.
    PrDefaultValues({{43, 3}});
    PrDefaultFlags({{105, 0}, {103, 1}});
    // Defaults of the flag table that the ordered list leaves out.
    PrDefaultFlags({{19, 1}, {65, 1}, {83, 0}, {84, 0}});
}
