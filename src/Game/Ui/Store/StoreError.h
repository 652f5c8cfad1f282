// The status line beside a field of the store's account forms: a small icon and one line of
// text. The form creates it with a pointer to a u32 text id as the creation parameter and
// switches the icon with STORE_ERROR_MSG_SET; there is no icon before the first switch. All
// lines share one image list, made at the class's load. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void StoreErrorLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// p1 non-zero: the failure icon (image 3), zero: the success icon (image 1).
enum : uint32_t { STORE_ERROR_MSG_SET = 85 };
enum : uint32_t { STORE_ERROR_CHILD_ICON = 0, STORE_ERROR_CHILD_TEXT = 1 };
constexpr uint32_t STORE_ERROR_IMAGE_OK = 1, STORE_ERROR_IMAGE_FAILED = 3;
