// The template code windows (the game view's floating dialogs "TempltCodeEquip" and
// "TempltCodeSkill"), made with TemplatesOpenCode: a build shown as its template code, or a
// pasted code read back into a build. From it the build is applied to the own character,
// handed to the save window, or put into the chat line as "[name;code]". A code that does
// not read, or reads out of range, disables all three. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void TemplatesCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    TEMPLATES_CODE_CHILD_CLOSE = 0,
    TEMPLATES_CODE_CHILD_APPLY = 1,
    TEMPLATES_CODE_CHILD_SAVE = 2,
    TEMPLATES_CODE_CHILD_CHAT = 3,
    TEMPLATES_CODE_CHILD_CODE = 4,
    TEMPLATES_CODE_CHILD_NAME = 5,
    TEMPLATES_CODE_CHILD_SUMMARY = 6,
    TEMPLATES_CODE_CHILD_CODE_LABEL = 8,
    TEMPLATES_CODE_CHILD_NAME_LABEL = 9,
};

// Text for the chat window's input line (p1: the terminated text, the poster's).
constexpr uint32_t UI_MSG_CHAT_INSERT = 0x1000018e;
