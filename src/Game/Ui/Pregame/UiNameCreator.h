// The name creator: the compound control in which the player types a character name, a
// guild name or a guild tag. It offers the name modes of the account's territory, shows each
// rule of the chosen mode with whether the text keeps it, marks the rejected characters in
// the edit field and counts what is left; the rules themselves are the name services'
// (GmName). Its parent hears notification 7 after every change and asks for the verdict.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Created with the creator type itself as the parameter (no parameter: a character name).
void UiNameCreatorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A rule line (children 5..10): parameter -> UiNameRuleLineParam.
void UiNameRuleLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    UI_NAME_CREATOR_CHARACTER = 0,
    UI_NAME_CREATOR_GUILD = 1,
    UI_NAME_CREATOR_TAG = 2,
    UI_NAME_CREATOR_TYPES = 3
};

// Control messages of the creator.
enum : uint32_t {
    UI_NAME_CREATOR_MSG_GET_TEXT = 85,    // p1 = capacity with the terminator, p2 -> char16_t[capacity]
    UI_NAME_CREATOR_MSG_GET_LENGTH = 86,  // p2 -> u32
    UI_NAME_CREATOR_MSG_IS_VALID = 87,    // p2 -> u32
    UI_NAME_CREATOR_MSG_DROP_FOCUS = 88,
};
constexpr uint32_t UI_NAME_CREATOR_NOTIFY_CHANGED = 7;

// Children.
enum : uint32_t {
    UI_NAME_CREATOR_MODES = 0,
    UI_NAME_CREATOR_EDIT = 1,
    UI_NAME_CREATOR_NOTE = 2,
    UI_NAME_CREATOR_CAPTION = 3,
    UI_NAME_CREATOR_COUNT = 4,
    UI_NAME_CREATOR_RULE_FIRST = 5,
};
constexpr uint32_t UI_NAME_RULE_CHECKS = 6;
constexpr uint32_t UI_NAME_TEXT_CHARS = 33;  // what the check reads of the edit

struct UiNameRuleLineParam {
    uint32_t check;
    uint32_t creatorType;
};
// Rule line messages: p1 = the name mode; p1 = kept (non-zero) or broken.
enum : uint32_t { UI_NAME_RULE_MSG_SET_MODE = 85, UI_NAME_RULE_MSG_SET_VALID = 86 };

// --- The rules, as plain values ----------------------------------------------------------------

// The modes a territory offers for a creator type (a territory from NET_TERRITORIES on, or
// the unknown one, offers territory 0's).
const uint32_t* UiNameCreatorModes(uint32_t territory, uint32_t creatorType, uint32_t* count);
// The checks a rule-flag word produces, in rule-table order; each gets the word's bits its row
// consumed. False when a bit belongs to no row.
struct UiNameRuleCheck {
    uint32_t check;
    uint32_t bits;
};
bool UiNameRuleWalk(uint32_t flags, UiNameRuleCheck out[UI_NAME_RULE_CHECKS], uint32_t* count);
// The text id of a rule line (0: the mode has no text for the check).
uint32_t UiNameRuleText(uint32_t check, uint32_t mode, bool valid, uint32_t creatorType);
// The edit's marks for the checked copy: 1 where the copy has '#' or has ended.
void UiNameCreatorMarks(const char16_t* checked, uint32_t length, uint32_t* marks);
// The count line's text id: 1173 too long, 1171 characters left, 1172 none left.
uint32_t UiNameCountText(uint32_t failedFlags, uint32_t vacant);
