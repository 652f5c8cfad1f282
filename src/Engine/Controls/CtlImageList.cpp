// The image-list image control.

#include "Engine/Controls/CtlImageList.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"

// Message 88 is sent as a CtlMsgPair and read here as a CtlImageListImage, so a field added to
// only one of them must stop the build. Only the size is compared, not the order of the fields.
static_assert(sizeof(CtlImageListImage) == sizeof(CtlMsgPair), "the shared two-word record of message 88");

namespace {

// Serves as a layer number when drawing and as a bit, 1 << 5 = 0x20, in the build mask and the
// invalidation flags.
constexpr uint32_t CTL_IMAGE_LAYER = 5;

// The object owns its list handle: null until an image is stored, closed when replaced and on
// destroy. A list may be held while imageIndex is CTL_IMAGE_LIST_NONE.
struct CtlImageListObj {
    uint32_t frameId;
    HFrameImageList list;
    uint32_t imageIndex;
};

CtlImageListObj* CtlImageListGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlImageListObj*)*hdr->param;
}

void CtlImageListStore(CtlImageListObj* obj, const CtlImageListImage* image) {
    ASSERT_TEXT(image->list, "image.imageList");
    // Duplicated before the old handle is closed, so storing the list already held never drops it
    // in between. The caller keeps its own handle and still has to close it.
    HFrameImageList list = (HFrameImageList)HandleDup(HandleOf(image->list));
    if (obj->list) HandleClose(HandleOf(obj->list));
    obj->list = list;
    obj->imageIndex = (uint32_t)image->index;
    FrameInvalidateFlags(obj->frameId, 1u << CTL_IMAGE_LAYER);
}

bool CtlImageListHasImage(const CtlImageListObj* obj) { return obj->list && obj->imageIndex != CTL_IMAGE_LIST_NONE; }

void CtlImageListOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlImageListObj* obj = CtlImageListGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: {
            // Drawing outside the layers being rebuilt is fatal: only when layer 5 is one of them.
            const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
            // The shift binds tighter than the bitwise and, so this tests msg->layers & 0x20.
            if (CtlImageListHasImage(obj) && (msg->layers & 1u << CTL_IMAGE_LAYER))
                FrameContentAddImage(hdr->frameId, &msg->client, obj->list, obj->imageIndex, CTL_IMAGE_LAYER, nullptr);
            break;
        }
        case FRAME_MSG_MOUSE_DOWN: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_MOUSE_DOWN, p1, nullptr); break;
        case FRAME_MSG_MOUSE_FOCUS: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_MOUSE_FOCUS, p1, nullptr); break;
        case FRAME_MSG_DRAG_END: FrameNotifyParent(hdr->frameId, CTL_IMAGE_NOTIFY_DRAG_END, p1, nullptr); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            // The list is asked without the index, so the size depends on whether there is an
            // image, not on which one.
            if (CtlImageListHasImage(obj)) FrameImageListGetImageDims(msg->result, obj->list);
            else *msg->result = {0.0f, 0.0f};
            break;
        }
        case CTL_IMAGE_LIST_MSG_GET_IMAGE: {
            ASSERT_TEXT(p2, "image");
            CtlImageListImage* image = (CtlImageListImage*)p2;
            // Each query makes a new duplicate, which stays usable after this control replaces its
            // list or is destroyed.
            image->list = obj->list ? (HFrameImageList)HandleDup(HandleOf(obj->list)) : nullptr;
            image->index = obj->imageIndex;
            break;
        }
        case CTL_IMAGE_LIST_MSG_GET_INDEX:
            ASSERT_TEXT(p2, "imageIndex");
            *(uint32_t*)p2 = obj->imageIndex;
            break;
        case CTL_IMAGE_LIST_MSG_SET_INDEX:
            // An index means nothing without a list, so the list has to come first, at creation or
            // by SET_IMAGE. CTL_IMAGE_LIST_NONE is accepted here and hides the image while the
            // list is kept.
            ASSERT_TEXT(obj->list, "m_imageList");
            obj->imageIndex = (uint32_t)(uintptr_t)p1;
            FrameInvalidateFlags(hdr->frameId, 1u << CTL_IMAGE_LAYER);
            break;
        case CTL_IMAGE_LIST_MSG_SET_IMAGE: CtlImageListStore(obj, (const CtlImageListImage*)p1); break;
        default: break;
    }
}

}  // namespace

// The class messages have an empty case of their own because the default branch asserts that an
// object exists.
void CtlImageListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_CREATE:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!*hdr->param, "!obj");
            CtlImageListObj* obj = new CtlImageListObj{hdr->frameId, nullptr, CTL_IMAGE_LIST_NONE};
            *hdr->param = (uintptr_t)obj;
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            // p1 points to the create parameter, not to the record, hence the extra dereference. A
            // null parameter leaves the control empty.
            if (const CtlImageListImage* image = *(const CtlImageListImage**)p1) CtlImageListStore(obj, image);
            break;
        }
        case FRAME_MSG_DESTROY: {
            CtlImageListObj* obj = CtlImageListGet(hdr);
            // Deleting the object does not release the handle it holds, so that comes first.
            if (obj->list) HandleClose(HandleOf(obj->list));
            delete obj;
            *hdr->param = 0;
            break;
        }
        default: CtlImageListOnMsg(hdr, p1, p2); break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlImageListGetImage(uint32_t frameId, HFrameImageList* list, uint32_t* index) {
    // Preset so that both outputs are defined even if nothing answers the message.
    CtlImageListImage image = {nullptr, CTL_IMAGE_LIST_NONE};
    FrameSendMsg(frameId, CTL_IMAGE_LIST_MSG_GET_IMAGE, nullptr, &image);
    // The answer carries a handle owned by this call; when the caller does not want it, it must be
    // closed or it leaks.
    if (list) *list = image.list;
    else if (image.list) HandleClose(HandleOf(image.list));
    if (index) *index = (uint32_t)image.index;
}

uint32_t CtlImageListGetIndex(uint32_t frameId) {
    uint32_t index = CTL_IMAGE_LIST_NONE;
    FrameSendMsg(frameId, CTL_IMAGE_LIST_MSG_GET_INDEX, nullptr, &index);
    return index;
}
