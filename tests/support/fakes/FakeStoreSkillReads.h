// Knobs in place of the skill table walk of the character client (CharCliSkillTableFindNext)
// and the UI's skill icon choice (UiSkillGetIconFileId), for the store's skill list: the test
// names the skills each chapter and profession offers, and each skill's icon is file
// FAKE_STORE_SKILL_ICON_BASE + skill.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// (chapter, profession) -> skill ids, ascending.
extern std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> g_fakeStoreSkills;
constexpr uint32_t FAKE_STORE_SKILL_ICON_BASE = 900000;
