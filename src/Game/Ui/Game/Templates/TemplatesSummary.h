// The picture of one skill or equipment template that the template windows show beside their
// lists: its title, professions, attributes and eight skills, or its PvP items with their
// upgrades, and a line that says why a template could not be read. Professions that do not fit
// the target agent are drawn in the warning colour. The tooltip of a template list entry is a
// summary in passive form. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Account/AcctTemplate.h"

// The summary frame; style bits below. It owns its sub-summary (child type + 1), the code
// button (child 0), the error line (4) and the title line (5).
void TemplatesSummaryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Sub-summaries: children 0-7 the skill images, 9 the attribute line, 10 the profession line;
// and 0 the profession line, k+1 the item image of entry k, k+11, k+21, k+31 its upgrades.
void TemplatesSummarySkillsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void TemplatesSummaryEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A template list entry's tooltip; create parameter TemplatesTipCreate.
void TemplatesTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t TEMPLATES_SUMMARY_STYLE_CODE_BUTTON = 0x1000;
constexpr uint32_t TEMPLATES_SUMMARY_STYLE_PASSIVE = 0x2000;  // inside a tooltip: no mouse input

enum : uint32_t {
    TEMPLATES_SUMMARY_MSG_SET_CAPTION = 85,   // p1 coded caption or null
    TEMPLATES_SUMMARY_MSG_SET_TITLE = 86,     // p1 plain title (no refresh of its own)
    TEMPLATES_SUMMARY_MSG_SET_AGENT = 87,     // p1 agent id
    TEMPLATES_SUMMARY_MSG_SHOW_EQUIP = 88,    // p1 -> AccountTemplateDataEquip
    TEMPLATES_SUMMARY_MSG_SHOW_STORED = 89,   // p1 template id; 0 shows nothing
    TEMPLATES_SUMMARY_MSG_SHOW_SKILLS = 90,   // p1 -> AccountTemplateDataSkill
};

enum : uint32_t {
    TEMPLATES_SUMMARY_CHILD_CODE = 0,
    TEMPLATES_SUMMARY_CHILD_SKILLS = 1,
    TEMPLATES_SUMMARY_CHILD_EQUIP = 2,
    TEMPLATES_SUMMARY_CHILD_ERROR = 4,
    TEMPLATES_SUMMARY_CHILD_TITLE = 5,
};

// Sent by the summary frame to its sub-summary.
enum : uint32_t {
    TEMPLATES_SUB_MSG_SET_AGENT = 85,  // p1 agent id
    TEMPLATES_SUB_MSG_SET_DATA = 86,   // p1 -> the record of the sub-summary's type
};

enum : uint32_t {
    TEMPLATES_SKILLS_CHILD_ATTRIBS = 9,
    TEMPLATES_SKILLS_CHILD_PROFESSIONS = 10,
    TEMPLATES_EQUIP_CHILD_PROFESSION = 0,
};

struct TemplatesTipCreate {
    uint32_t templateId;  // non-zero
    uint32_t agentId;
};

// The store's notifications, by number.
constexpr uint32_t UI_MSG_TEMPLATE_ADDED = 0x10000002;    // template id
constexpr uint32_t UI_MSG_TEMPLATE_REMOVED = 0x10000003;  // template id
constexpr uint32_t UI_MSG_TEMPLATES_READY = 0x10000004;   // type
constexpr uint32_t UI_MSG_TEMPLATE_CHANGED = 0x10000005;  // template id
// The character client's: p1 -> a record whose first word is the agent.
constexpr uint32_t UI_MSG_SECONDARY_PROFESSIONS = 0x1000004d;

// Coded text wrapped in the marked-up text control's warning colour (scratch).
const char16_t* TemplatesSummaryWarnText(const char16_t* codedText);
