// The template save windows (the game view's floating dialogs "TempltSaveEquip" and
// "TempltSaveSkill"): the build of an agent, or one given as data, saved under a typed name
// in the folder the browser list shows. A typed name that the store already has selects
// that template (saving overwrites it); a folder's name and a backslash enters the folder.
// The result goes to the chat and the window closes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Account/AcctTemplate.h"

void TemplatesSaveProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The create parameter (and UI_MSG_TEMPLATES_OPEN_SAVE's payload): the data counts only
// without a source agent.
struct TemplatesOpenSave {
    uint32_t type;
    uint32_t agentId;  // 0: none
    union {
        AccountTemplateDataSkill skill;
        AccountTemplateDataEquip equip;
    };
};

enum : uint32_t {
    TEMPLATES_SAVE_CHILD_CLOSE = 0,
    TEMPLATES_SAVE_CHILD_OPEN = 1,
    TEMPLATES_SAVE_CHILD_SAVE = 2,
    TEMPLATES_SAVE_CHILD_REFRESH = 3,
    TEMPLATES_SAVE_CHILD_NAME = 4,
    TEMPLATES_SAVE_CHILD_LIST = 5,
    TEMPLATES_SAVE_CHILD_SUMMARY = 6,
    TEMPLATES_SAVE_CHILD_NOTICE = 7,
    TEMPLATES_SAVE_CHILD_LABEL = 8,
};
