// The guild registration page of the vendor frame (service kind 8): a player without a guild
// enters a guild name and tag in two name creators and founds the guild for the fee the NPC
// asks; a player in a guild only sees which guild that is, and the page turns into the form
// when the player leaves it. The result comes back as the vendor results. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 8, value = the
// fee in gold).
void VnGuildRegisterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The registration form inside the page's scrolling view (children below).
void VnGuildRegisterFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_REGISTER_CHILD_REGISTER = 0,
    VN_REGISTER_CHILD_LEAVE = 1,
    VN_REGISTER_CHILD_FORM = 2,
    VN_REGISTER_CHILD_MEMBER = 3,  // the member's view: the own guild's name
    VN_REGISTER_CHILD_FEE = 4,
    VN_REGISTER_CHILD_ERROR = 5,
};

// Form children and what the page asks of the form.
enum : uint32_t {
    VN_REGISTER_FORM_NAME = 0,
    VN_REGISTER_FORM_TAG = 1,
    VN_REGISTER_FORM_NAME_LABEL = 2,
    VN_REGISTER_FORM_TAG_LABEL = 3,
};
enum : uint32_t {
    VN_REGISTER_FORM_MSG_GET_NAME = 85,   // p1 = capacity with the terminator, p2 -> char16_t[capacity]
    VN_REGISTER_FORM_MSG_GET_TAG = 86,    // likewise
    VN_REGISTER_FORM_MSG_IS_VALID = 87,   // p2 -> u32: both texts keep their rules
};
constexpr uint32_t VN_REGISTER_NAME_CHARS = 32, VN_REGISTER_TAG_CHARS = 5;
