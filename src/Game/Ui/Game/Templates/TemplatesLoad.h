// The template load windows (the game view's floating dialogs "TempltLoadEquip" and
// "TempltLoadSkill"), made with {type, target agent}: the browser list, the selected
// template's summary, and a Load button enabled only while the template can be applied to
// the target (skill templates not while the party's membership is locked). Loading applies
// it, reports the result in the chat and closes the window. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void TemplatesLoadProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    TEMPLATES_LOAD_CHILD_CLOSE = 0,
    TEMPLATES_LOAD_CHILD_LOAD = 1,
    TEMPLATES_LOAD_CHILD_OPEN = 2,
    TEMPLATES_LOAD_CHILD_REFRESH = 3,
    TEMPLATES_LOAD_CHILD_LIST = 4,
    TEMPLATES_LOAD_CHILD_SUMMARY = 5,
    TEMPLATES_LOAD_CHILD_NOTICE = 6,
};

// The notifications the windows follow besides the store's.
constexpr uint32_t UI_MSG_HERO_REMOVED = 0x1000003b;  // p1 -> {hero id, agent id, ...}
constexpr uint32_t UI_MSG_PARTY_MEMBERSHIP_LOCK = 0x1000012a;
constexpr uint32_t UI_MSG_EQUIP_SPEC_READY = 0x100000fa;  // p1 -> {inventory id}
