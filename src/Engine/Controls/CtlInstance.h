// Binds a controller object to a frame: CtlInstance<T>::Proc is a frame procedure that
// creates one T per frame at FRAME_MSG_CREATE, keeps it in the class's parameter word and
// deletes it at FRAME_MSG_DESTROY, so the frame owns its controller for exactly the life
// of its class. Interactive thread only.
//
// T provides:
//   T(uint32_t frameId, void* createParam)  the create parameter FrameCreate was given
//   void Msg(const FrameMsgHdr* hdr, void* p1, void* p2)
//       every message from FRAME_MSG_CREATE to FRAME_MSG_DESTROY, both included; it passes
//       what it does not consume to FrameDefProc (or its base control's procedure)
// and may provide
//   static void ClassMsg(const FrameMsgHdr* hdr, void* p1, void* p2)
//       the class messages that come before any object exists (load, class create with the
//       base class, unload)
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"

template <typename T>
class CtlInstance {
public:
    static void Proc(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CLASS_LOAD:
            case FRAME_MSG_CLASS_CREATE:
            case FRAME_MSG_CLASS_UNLOAD:
                if constexpr (requires { T::ClassMsg(hdr, p1, p2); }) T::ClassMsg(hdr, p1, p2);
                return;
            case FRAME_MSG_CREATE: {
                ASSERT_TEXT(hdr->param, "hdr.param");
                ASSERT_TEXT(!*hdr->param, "!*hdr.param");
                T* ptr = new T(hdr->frameId, *(void**)p1);
                *hdr->param = (uintptr_t)ptr;
                ptr->Msg(hdr, p1, p2);
                return;
            }
            case FRAME_MSG_DESTROY: {
                T* ptr = Ptr(hdr);
                ptr->Msg(hdr, p1, p2);
                *hdr->param = 0;
                delete ptr;
                return;
            }
            default: Ptr(hdr)->Msg(hdr, p1, p2); return;
        }
    }

    // The frame's controller; fatal without a parameter word ("hdr.param") or before the
    // object exists ("*hdr.param").
    static T* Ptr(const FrameMsgHdr* hdr) {
        ASSERT_TEXT(hdr->param, "hdr.param");
        ASSERT_TEXT(*hdr->param, "*hdr.param");
        return (T*)*hdr->param;
    }
};
