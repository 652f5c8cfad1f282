// The choices a player composite makes from its appearance before anything is built: the
// race, sex and profession whose parts all exist, and the model's scale.
#pragma once

#include <cstdint>

constexpr uint32_t CHAR_APPEARANCE_RACES = 3;
constexpr uint32_t CPS_PLAYER_ALT_SKELETON = 0x1;  // creation flag: skeletons of type 2

namespace ICpsPlayer {

// The appearance's race, sex and profession as the server sent them: values past the
// tables are read as 0 (logged), so that a bad appearance picks other parts instead of
// failing.
void CheckAppearance(uint32_t* race, uint32_t* sex, uint32_t* profession);
// Whether every part a player needs exists for the race, sex and profession: skeleton, face,
// hair, skin and hair colours, the four base body parts with a geometry for the sex. With
// `log` the first missing one is logged.
bool CheckAssets(uint32_t flags, uint32_t race, uint32_t sex, uint32_t profession, bool log);
// Keeps the values when their parts all exist, else tries the next race, then the other
// sex, then the next profession, and logs the values it settles on. False (logged "Failed
// to find any composite assets") when no combination is complete; the values are then
// left as given.
bool ChooseAssets(uint32_t flags, uint32_t* race, uint32_t* sex, uint32_t* profession);
// The model scale of a height field (-8..7) for a sex and profession (< 11).
float ComputeScale(int32_t height, uint32_t sex, uint32_t profession);
// The geometry file of a composite item for a wearer of `sex` (0 without a player): its
// geometry for both sexes, else the sex's own; 0, logged, for ids that are no item or have
// no such geometry. No other sex is tried.
uint32_t CompositeGeometry(uint32_t id, uint32_t sex);

}  // namespace ICpsPlayer
