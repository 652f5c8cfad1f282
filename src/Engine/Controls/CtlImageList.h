// The image-list image: shows one image of a frame image list in content layer 5. It keeps
// its own handle of the list. Pointer presses, hovering and drag ends are reported to the
// parent. It names no base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameImageList.h"

// The class procedure; its create parameter is null or a CtlImageListImage.
void CtlImageListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The list (a new handle the caller closes, or null) and the index; either out may be null.
void CtlImageListGetImage(uint32_t frameId, HFrameImageList* list, uint32_t* index);
uint32_t CtlImageListGetIndex(uint32_t frameId);
// The index alone goes through VnQuantitySetMax, the shared one-value sender of 87; the list
// and index together through the shared two-word sender CtlImageListSetImage (CtlSend.h).

constexpr uint32_t CTL_IMAGE_LIST_NONE = 0xFFFFFFFF;  // no image: nothing drawn, measures 0 x 0

// The record of messages 85 and 88 and of the create parameter: the shared two-word
// record of CtlImageListSetImage read as a list and an index.
struct CtlImageListImage {
    HFrameImageList list;
    uintptr_t index;
};

enum : uint32_t {
    CTL_IMAGE_LIST_MSG_GET_IMAGE = 85,  // -, CtlImageListImage* (the list a new handle, or null)
    CTL_IMAGE_LIST_MSG_GET_INDEX = 86,  // -, uint32_t*
    CTL_IMAGE_LIST_MSG_SET_INDEX = 87,  // index (a list must be set), -
    CTL_IMAGE_LIST_MSG_SET_IMAGE = 88,  // const CtlImageListImage* (list not null), -
};
// Notifications of the image-list image and the image, each with p1 = the pointer
// message's record.
enum : uint32_t {
    CTL_IMAGE_NOTIFY_MOUSE_FOCUS = 7,  // the pointer entered or left
    CTL_IMAGE_NOTIFY_MOUSE_DOWN = 8,
    CTL_IMAGE_NOTIFY_DRAG_END = 9,
};
