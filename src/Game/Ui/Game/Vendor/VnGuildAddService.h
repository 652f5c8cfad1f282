// The guild service purchase page of the vendor frame (service kind 5): the services the NPC
// offers, one row each in ascending order, marked when the guild owns them; the selected one
// in a detail row with its description; bought once for gold. The result comes back as the
// vendor results. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record: VnServiceRecord (kind 5) followed by
// the offered and the owned service masks (bit s: service s).
void VnGuildAddServiceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A service row; its create parameter is a VnGuildServiceRowParam. Style
// VN_SERVICE_ROW_STYLE_DETAIL makes the detail variant with the description.
void VnGuildServiceRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct VnGuildServiceRecord {
    uint32_t kind;
    uint32_t agent;
    uint32_t value;
    uint32_t newInteraction;
    uint32_t offered;
    uint32_t owned;
};

enum : uint32_t {
    VN_SERVICE_CHILD_HEADER = 0,
    VN_SERVICE_CHILD_BUY = 1,
    VN_SERVICE_CHILD_LEAVE = 2,
    VN_SERVICE_CHILD_LIST = 3,
    VN_SERVICE_CHILD_DETAIL = 4,
    VN_SERVICE_CHILD_ERROR = 5,
};

struct VnGuildServiceRowParam {
    uint32_t service;
    uint32_t owned;
};
constexpr uint32_t VN_SERVICE_ROW_STYLE_DETAIL = 0x1000;
constexpr uint32_t VN_SERVICE_NONE = 15;  // no service: none selected, none pending
enum : uint32_t {
    VN_SERVICE_ROW_CHILD_ICON = 0,
    VN_SERVICE_ROW_CHILD_OWNED = 1,
    VN_SERVICE_ROW_CHILD_NAME = 2,
    VN_SERVICE_ROW_CHILD_DESCRIPTION = 3,
    VN_SERVICE_ROW_CHILD_COST = 4,
};
enum : uint32_t {
    VN_SERVICE_ROW_MSG_SET_OWNED = 87,    // p1 = owned
    VN_SERVICE_ROW_MSG_SET_SERVICE = 88,  // p1 = service
};

// The texts of a service (service 0's name is the empty text, its description 0: none) and
// its price in gold. Services past the table are
// refused by the constant table.
uint32_t VnGuildServiceName(uint32_t service);
uint32_t VnGuildServiceDescription(uint32_t service);
uint32_t VnGuildServiceCost(uint32_t service);
// The buy button's tooltip (coded text into tip, empty for none) and whether it is enabled,
// for a selected service (VN_SERVICE_NONE for none).
bool VnGuildServiceCanBuy(uint32_t service, bool pending, bool owned, uint32_t gold, Array<char16_t>* tip);
