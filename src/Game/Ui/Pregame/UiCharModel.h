// What every screen showing a character preview shares: the character lights (a light zone
// of two directional lights that preview models join when the scene lights nothing itself)
// and the weapon rule that fills a preview's hand slots and plays the stance that fits the
// weapon. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"

// References to the lights: made on the first acquire (halved in intensity while the model
// texture quality is non-zero then), freed on the last release. Releasing or attaching
// without a reference and attaching nothing are fatal ("s_charLightRefCount",
// "count && models").
void UiCharLightsAcquire();
void UiCharLightsRelease();
void UiCharLightsAttach(uint32_t count, const HGrModel* models);
HGrLightZone UiCharLightsGetZone();  // null while no one holds the lights

// Plays the stance of the item's type (an unknown item or 0: none) on the model; flag picks
// the play flags 18 instead of 16. Fatal without a model ("model").
void UiCharModelPlayStance(HModel model, uint32_t itemId, uint32_t flag);
// Puts slot's item and colour from items and colours (colours may be null) on the
// composite; the two hand slots follow the two-handed rule and play the stance on model.
// flags: UI_CHAR_HIDE_* empty their slot, UI_CHAR_STANCE_FLAG is the stance's flag.
void UiCharModelSetWeapon(HComposite composite, HModel model, const uint32_t* items, const uint32_t* colours,
                          uint32_t slot, uint32_t flags);

constexpr uint32_t UI_CHAR_HIDE_SLOT_4 = 0x1;
constexpr uint32_t UI_CHAR_STANCE_FLAG = 0x2;
constexpr uint32_t UI_CHAR_HIDE_SLOT_7 = 0x4;
constexpr uint32_t UI_CHAR_HIDE_SLOT_8 = 0x8;
constexpr uint32_t UI_CHAR_ITEM_TWO_HANDED = 0x200000;  // item data flag: the off hand stays empty

// The sequence key the stance plays for an item type (0 for no item), in the model's order
// of preference: the first key the model has wins.
constexpr uint32_t UI_CHAR_STANCE_KEYS = 12;
void UiCharModelGetStanceKeys(uint32_t itemType, bool hasItem, uint32_t keys[UI_CHAR_STANCE_KEYS]);
