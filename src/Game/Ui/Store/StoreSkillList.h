// The skill list of the store's details page: asked for a campaign product, it lists the
// product's skills by chapter and profession, two to a row under a header per profession,
// sorted by name once every name of a profession has been resolved, and reports the counts
// the product description quotes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The list frame. STORE_SKILL_LIST_MSG_SHOW: p1 the entry, p2 uint32_t[2] counts out ({core
// skills, the product's own}); each call rebuilds the list.
void StoreSkillListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Its rows, items of the list: a profession's header (create parameter: a pointer to the
// profession) and a row of two skills (STORE_SKILL_ROW_MSG_SET with two SkillListRecords;
// skill 0 an empty slot).
void StoreSkillHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreSkillRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t { STORE_SKILL_LIST_MSG_SHOW = 85 };
enum : uint32_t { STORE_SKILL_ROW_MSG_SET = 85 };
enum : uint32_t { STORE_SKILL_LIST_CHILD_VIEW = 0, STORE_SKILL_LIST_CHILD_TITLE = 1 };
enum : uint32_t { STORE_SKILL_ROW_CHILD_LEFT = 0, STORE_SKILL_ROW_CHILD_RIGHT = 1 };

constexpr uint32_t STORE_SKILL_NAME_CHARS = 128;
constexpr uint32_t STORE_SKILL_CHAPTERS = 6, STORE_SKILL_PROFESSIONS = 11;

struct SkillListRecord {
    uint32_t chapter;
    char16_t name[STORE_SKILL_NAME_CHARS];  // empty until resolved
    uint32_t profession;
    uint32_t skill;
};

// Name colours: elite skills stand out.
constexpr uint32_t STORE_SKILL_COLOR_ELITE = 0xFFE6B932, STORE_SKILL_COLOR = 0xFFF0F0F0;
// The profession's heading text.
uint32_t StoreSkillProfessionText(uint32_t profession);
