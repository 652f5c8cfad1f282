// The template storage menu: an icon button dropping down the template windows of one type
// for one agent (load, save, manage, code). Choosing an entry asks the game view to open the
// window; an entry whose window is open is greyed, and an open menu refreshes whenever one of
// its windows opens or closes. Interactive thread only.
//
// The clients name some of what the menu uses otherwise; the pairs:
//   scan a type's template folder   AccountCliTemplateLoad
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void TemplatesStorageMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The menu's button (a drop-menu button); create parameter: the icon index (by value, below
// TEMPLATES_STORAGE_ICONS).
void TemplatesStorageMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t TEMPLATES_STORAGE_ICONS = 5;

enum : uint32_t {
    TEMPLATES_STORAGE_MSG_SET_AGENT = 85,  // p1 = agent id (0: none)
    TEMPLATES_STORAGE_MSG_SET_TYPE = 86,   // p1 = template type, 2 none
};

// Entry ids, the values the drop menu reports.
enum : uint32_t {
    TEMPLATES_STORAGE_CODE = 0,
    TEMPLATES_STORAGE_LOAD = 1,
    TEMPLATES_STORAGE_MANAGE = 2,
    TEMPLATES_STORAGE_SAVE = 3,
};

// The template dialogs the game view keeps open, by index.
enum : uint32_t {
    TEMPLATES_DIALOG_CODE_EQUIP = 0,
    TEMPLATES_DIALOG_CODE_SKILL = 1,
    TEMPLATES_DIALOG_LOAD_EQUIP = 2,
    TEMPLATES_DIALOG_LOAD_SKILL = 3,
    TEMPLATES_DIALOG_MANAGE = 4,
    TEMPLATES_DIALOG_SAVE_EQUIP = 5,
    TEMPLATES_DIALOG_SAVE_SKILL = 6,
    TEMPLATES_DIALOGS = 7,
};

// The requests the menu posts to the game view, and the view's answers it follows.
constexpr uint32_t UI_MSG_TEMPLATES_DIALOG_CLOSE = 0x100001ba;    // p1 dialog index
constexpr uint32_t UI_MSG_TEMPLATES_DIALOG_IS_OPEN = 0x100001bb;  // p1 dialog index, p2 -> u32 answer
constexpr uint32_t UI_MSG_TEMPLATES_OPEN_LOAD = 0x100001bc;       // {type, agent}
constexpr uint32_t UI_MSG_TEMPLATES_OPEN_MANAGE = 0x100001bd;     // {type}
constexpr uint32_t UI_MSG_TEMPLATES_OPEN_SAVE = 0x100001be;       // -> TemplatesOpenSave
constexpr uint32_t UI_MSG_TEMPLATES_OPEN_CODE = 0x100001bf;       // -> TemplatesOpenCode

// The code window's request: the build of an agent, or a code with its title. The poster owns
// the texts.
struct TemplatesOpenCode {
    uint32_t agentId;  // 0: none
    uint32_t type;
    const char16_t* code;
    const char16_t* title;  // plain; may be null
};
