// The account name page of the vendor frame (service kind 0): the account's public name is
// chosen among its characters' names, and set after the player types the chosen name again
// in a confirmation. The result comes back as the vendor results. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 0).
void VnAcctNameSetProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A name row (parameter -> VnAcctNameRowParam) and the confirmation (parameter -> the name).
void VnAcctNameRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void VnAcctNameConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    VN_ACCT_CHILD_TEXT = 0,
    VN_ACCT_CHILD_LIST = 1,
    VN_ACCT_CHILD_LEAVE = 2,
    VN_ACCT_CHILD_SET = 3,
    VN_ACCT_CHILD_CONFIRM = 4,
    VN_ACCT_CHILD_ERROR = 5,
};

struct VnAcctNameRowParam {
    uint32_t current;  // 1: this name is the account's name now
    const char16_t* name;
};
enum : uint32_t { VN_ACCT_ROW_CHILD_NAME = 1, VN_ACCT_ROW_CHILD_CURRENT = 2 };
constexpr uint32_t VN_ACCT_ROW_MSG_GET_NAME = 87;  // -, char16_t[VN_PLAYER_NAME_CHARS]

enum : uint32_t {
    VN_ACCT_CONFIRM_CHILD_TEXT = 0,
    VN_ACCT_CONFIRM_CHILD_EDIT = 1,
    VN_ACCT_CONFIRM_CHILD_OK = 2,
    VN_ACCT_CONFIRM_CHILD_CANCEL = 3,
};
enum : uint32_t { VN_ACCT_CONFIRM_NOTIFY_OK = 7, VN_ACCT_CONFIRM_NOTIFY_CANCEL = 8 };
