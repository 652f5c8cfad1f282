// The small tables that item modifier words read when an item's description is composed,
// and the type text of each skill type. Read only; any thread.
#pragma once

#include <cstdint>

// The type text of a skill type; TEXTSTRS for a type without one or of ITEM_SKILL_TYPES or
// more.
uint32_t ConstItemModGetSkillTypeText(uint32_t skillType);
// Text `index` of the table a modifier id reads by an argument of its word (606, 609, 611,
// and the formats of 615); TEXTSTRS past the table or for an id without one.
uint32_t ConstItemModGetText(uint32_t modifierId, uint32_t index);
// The entries a modifier id runs through (texts of 622, 623, 624 and 626, numbers of 625
// and 627, the five texts of 636), without the 0 that ends a list; *count receives their
// number. Null and 0 for an id without a list.
const uint32_t* ConstItemModGetList(uint32_t modifierId, uint32_t* count);

constexpr uint32_t ITEM_SKILL_TYPES = 30;
