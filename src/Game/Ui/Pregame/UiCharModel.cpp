/*
 * Lights character previews and dresses their composites, playing a stance that suits the weapon
 * in hand. One light zone with two directional lights is shared by all holders through a reference
 * count: the first acquire builds it, attaching puts models into it, and the release that brings
 * the count to zero frees it. The weapon half checks each item id with the item client before use
 * and then fills the slots. For a hand slot it also turns the item's type into an ordered list of
 * sequence keys, and the model plays the first one it has.
 */
#include "Game/Ui/Pregame/UiCharModel.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"

namespace {

// --- Lights ------------------------------------------------------------------------------

struct CharLightRow {
    uint8_t color[3];  // red, green, blue
    float intensity;
    MathVec3 direction;
    uint8_t second[3];
};
constexpr CharLightRow UI_CHAR_LIGHTS[2] = {
    {{134, 164, 209}, 0.347f, {0.219465f, -0.845841f, 0.484308f}, {112, 98, 98}},
    {{255, 205, 125}, 0.323232f, {0.0f, -1.0f, 0.0f}, {0, 0, 0}},
};
constexpr uint32_t UI_CHAR_LIGHT_DIRECTIONAL = 0;
constexpr uint32_t UI_CHAR_LIGHT_ZONE_FLAGS = 1;

// Number of holders; the zone and the two lights below exist only while it is above zero.
uint32_t s_charLightRefCount;
HGrLightZone s_charLightZone;
HGrLight s_charLights[2];
// Written on each acquire but read only while the lights are built, so lights that already exist
// keep their brightness when the texture quality changes.
uint32_t s_charLightHalf;

// Packs the bytes with full alpha: {134, 164, 209} becomes 0xFF86A4D1.
uint32_t Argb(const uint8_t rgb[3]) { return 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2]; }

// --- Stances -----------------------------------------------------------------------------

struct StanceRow {
    uint8_t type;
    // Each row spells seven letters, so positions 7 to 11 are zero and turn into the key of no
    // stance. The order of the letters is the order of preference.
    char letters[UI_CHAR_STANCE_KEYS];  // the rest of the field is zeros
};
constexpr StanceRow UI_CHAR_STANCES[] = {
    {1, "wstuhcr"},  {2, "wstuhcr"},  {12, "wstuhcr"}, {27, "wstuhcr"}, {5, "bswuhcr"},
    {6, "phbuscr"},  {15, "hbwsucr"}, {22, "rswcubh"}, {24, "stuhbcr"}, {26, "crswuhb"},
    {28, "tsrcubh"}, {32, "dswtuhc"}, {35, "yhcwsur"}, {36, "atrswch"},
};
constexpr char UI_CHAR_STANCE_DEFAULT[UI_CHAR_STANCE_KEYS] = "usthbcr";
// Letters a..z are the model system's keys 0x8985FC25 on; other positions ask for the key
// of no stance.
constexpr uint32_t UI_CHAR_STANCE_KEY_A = 0x8985FC25;
constexpr uint32_t UI_CHAR_STANCE_KEY_NONE = 0x33E46F23;

constexpr uint32_t UI_CHAR_SLOT_MAIN = 0, UI_CHAR_SLOT_OFF = 1;

// The item, or 0 when the item client does not know it (a server's id it never described).
uint32_t Known(uint32_t itemId) { return itemId && ItemCliValidate(itemId) ? itemId : 0; }

uint32_t ColourOf(const uint32_t* colours, uint32_t slot) { return colours ? colours[slot] : 0; }

}  // namespace

void UiCharLightsAcquire() {
    s_charLightHalf = ModelGetTextureQuality();
    // The count is raised before the test returns, so only the caller that found it at zero goes
    // on to build.
    if (s_charLightRefCount++) return;
    s_charLightZone = GrLightZoneCreate(UI_CHAR_LIGHT_ZONE_FLAGS);
    // Scales both the intensity and the second colour: at half, the first light's 0.347 becomes
    // 0.1735.
    const float c = s_charLightHalf ? 0.5f : 1.0f;
    for (uint32_t i = 0; i < 2; ++i) {
        const CharLightRow& row = UI_CHAR_LIGHTS[i];
        const uint32_t color = Argb(row.color), second = Argb(row.second);
        s_charLights[i] = GrLightCreateInZone(s_charLightZone, UI_CHAR_LIGHT_DIRECTIONAL, &color, row.intensity * c);
        GrLightSetDualColor(s_charLights[i], &second, c);
        GrLightSetDirection(s_charLights[i], &row.direction, false);
    }
}

void UiCharLightsRelease() {
    ASSERT_TEXT(s_charLightRefCount, "s_charLightRefCount");
    // Past this point nobody holds the lights. The handles are nulled as they close, so
    // UiCharLightsGetZone answers null until the next acquire builds new ones.
    if (--s_charLightRefCount) return;
    for (HGrLight& light : s_charLights) {
        HandleClose(HandleOf(light));
        light = nullptr;
    }
    HandleClose(HandleOf(s_charLightZone));
    s_charLightZone = nullptr;
}

void UiCharLightsAttach(uint32_t count, const HGrModel* models) {
    ASSERT_TEXT(s_charLightRefCount, "s_charLightRefCount");
    ASSERT_TEXT(count && models, "count && models");
    GrModelsSetLightZone(count, models, s_charLightZone);
}

HGrLightZone UiCharLightsGetZone() { return s_charLightZone; }

// Fills all entries of keys. For type 1 the first letter is w, 22 places after a, so the first key
// is 0x8985FC25 + 0x16 = 0x8985FC3B. Without an item, or with a type no row lists, the default
// letters apply.
void UiCharModelGetStanceKeys(uint32_t itemType, bool hasItem, uint32_t keys[UI_CHAR_STANCE_KEYS]) {
    const char* letters = UI_CHAR_STANCE_DEFAULT;
    if (hasItem)
        for (const StanceRow& row : UI_CHAR_STANCES)
            if (row.type == itemType) letters = row.letters;
    for (uint32_t i = 0; i < UI_CHAR_STANCE_KEYS; ++i) {
        const char l = letters[i];
        keys[i] = l >= 'a' && l <= 'z' ? UI_CHAR_STANCE_KEY_A + (uint32_t)(l - 'a') : UI_CHAR_STANCE_KEY_NONE;
    }
}

void UiCharModelPlayStance(HModel model, uint32_t itemId, uint32_t flag) {
    ASSERT_TEXT(model, "model");
    const ItemCliData* data = Known(itemId) ? ItemCliGetData(itemId) : nullptr;
    uint32_t keys[UI_CHAR_STANCE_KEYS];
    UiCharModelGetStanceKeys(data ? data->type : 0, data != nullptr, keys);
    // Sequence 0 is what gets played when the model has none of the keys.
    uint32_t sequence = 0;
    for (uint32_t key : keys) {
        uint32_t count = 0, first = 0;
        ModelGetSequenceRange(model, key, &count, &first);
        if (count) {
            sequence = first;
            break;
        }
    }
    ModelPlaySequence(model, sequence, flag ? 18 : 16);
}

void UiCharModelSetWeapon(HComposite composite, HModel model, const uint32_t* items, const uint32_t* colours,
                          uint32_t slot, uint32_t flags) {
    // Tested before the items are looked at, so a hidden slot is emptied whatever it holds.
    const bool hidden = (slot == 4 && (flags & UI_CHAR_HIDE_SLOT_4)) || (slot == 7 && (flags & UI_CHAR_HIDE_SLOT_7)) ||
                        (slot == 8 && (flags & UI_CHAR_HIDE_SLOT_8));
    if (hidden) {
        CpsSetSlotItem(composite, slot, 0, 0);
        return;
    }
    if (slot != UI_CHAR_SLOT_MAIN && slot != UI_CHAR_SLOT_OFF) {
        CpsSetSlotItem(composite, slot, Known(items[slot]), ColourOf(colours, slot));
        return;
    }
    const uint32_t stanceFlag = flags & UI_CHAR_STANCE_FLAG;
    const uint32_t main = Known(items[UI_CHAR_SLOT_MAIN]);
    uint32_t second = Known(items[UI_CHAR_SLOT_OFF]);
    const ItemCliData* mainData = main ? ItemCliGetData(main) : nullptr;
    // A two-handed main item rules both hands, whichever hand slot was asked for: the off-hand
    // item is ignored and its slot emptied.
    if (mainData && (mainData->flags & UI_CHAR_ITEM_TWO_HANDED)) {
        CpsSetSlotItem(composite, UI_CHAR_SLOT_OFF, 0, 0);
        CpsSetSlotItem(composite, UI_CHAR_SLOT_MAIN, main, ColourOf(colours, UI_CHAR_SLOT_MAIN));
        if (model) UiCharModelPlayStance(model, main, stanceFlag);
        return;
    }
    CpsSetSlotItem(composite, UI_CHAR_SLOT_OFF, second, ColourOf(colours, UI_CHAR_SLOT_OFF));
    CpsSetSlotItem(composite, UI_CHAR_SLOT_MAIN, main, ColourOf(colours, UI_CHAR_SLOT_MAIN));
    if (!model) return;
    // With both hands filled and the off hand asked for, this plays the off-hand stance first and
    // the call below follows with the main hand's. With an empty main hand the off-hand item's
    // stance stands.
    UiCharModelPlayStance(model, slot == UI_CHAR_SLOT_MAIN ? main : second, stanceFlag);
    // The main hand decides the stance while it holds something.
    if (slot == UI_CHAR_SLOT_OFF && main) UiCharModelPlayStance(model, main, stanceFlag);
}
