// The game controller base: every window of the game's own interface is a frame whose
// behaviour lives in a controller derived from UiCtl, created with the frame and destroyed
// with it. The dispatcher turns numbered frame messages into named handlers; every message
// then goes on to the frame's lower classes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"

// The handlers in slot order; each base body does nothing. p1 and p2 are the message's
// arguments; answers go through the records they point at.
class UiCtl {
public:
    virtual ~UiCtl() = default;

    virtual void OnAfterTick(void*) {}                        // 68 (global)
    virtual void OnTick(void*) {}                             // 69 (global)
    virtual void OnContentRequest(void*) {}                   // 1
    virtual void OnChar(void*) {}                             // 3
    virtual void OnCloseQuery(void* /*veto*/) {}              // 7, p2
    virtual void OnContentBuild(void*) {}                     // 8
    virtual void OnCreate(void*, uint32_t /*classFlags*/) {}  // 9, after OnCreateFirst
    virtual void OnCreateFirst(void*) {}                      // 9
    virtual void OnUnused() {}                                // not called by the dispatcher
    virtual void OnDestroy() {}                               // 11
    virtual void OnEnable(void*) {}                           // 12
    virtual void OnGamepadAction(void*, void*) {}             // 15
    virtual void OnGamepadSnap(void*, void*) {}               // 19
    virtual void OnGetInsets(void* /*insets*/) {}             // 21, p2
    virtual void OnUnused1(void*) {}                          // not called by the dispatcher
    virtual void OnUnused2(void*) {}                          // not called by the dispatcher
    virtual void OnKeyDown(void*) {}                          // 32
    virtual void OnKeyRemap() {}                              // 75 (global)
    virtual void OnUiScale(void*) {}                          // 76 (global)
    virtual void OnMouseDown(void*) {}                        // 36
    virtual void OnMouseFocus(void*) {}                       // 37
    virtual void OnMouseMove(void*) {}                        // 44
    virtual void OnMouseUp(void*) {}                          // 46
    virtual void OnMouseWheel(void*) {}                       // 47
    virtual void OnMouseHWheel(void*) {}                      // 48
    virtual void OnAppEvent(void*) {}                         // 79 (global)
    virtual void OnNotify(void*) {}                           // 49
    virtual void OnNotifySelf(void*, void*) {}                // 50
    virtual void OnPlaced(void*) {}                           // 52
    virtual void OnPrepare(void*) {}                          // 81 (global)
    virtual void OnRender3d(void*) {}                         // 53
    virtual void OnShow(void*) {}                             // 54
    virtual void OnSized(void*) {}                            // 55
    virtual void OnMeasure(void*) {}                          // 56
    virtual void OnTextResolved(void*) {}                     // 58
    virtual void OnTimer(void*) {}                            // 59

    uint32_t m_frameId = 0;
};

// Calls the handler of the header's message, then passes the message on (FrameDefProc).
void UiCtlDispatch(UiCtl* ctl, const FrameMsgHdr* hdr, void* p1, void* p2);

// The controller stored in the header's class word: fatal "hdr.param" without the word and
// "ptr" when no controller is stored.
UiCtl* UiCtlInstanceGet(const FrameMsgHdr* hdr);

// The frame procedure of a game window class over controller T: makes T on FRAME_MSG_CREATE
// ("!*hdr.param"), dispatches every message while it exists (messages before creation go
// nowhere) and frees it after FRAME_MSG_DESTROY.
template <class T>
void UiCtlInstance(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        ASSERT_TEXT(hdr->param, "hdr.param");
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        T* made = new T();
        *hdr->param = (uintptr_t) static_cast<UiCtl*>(made);
        made->m_frameId = hdr->frameId;
    }
    if (!hdr->param || !*hdr->param) return;
    UiCtl* ctl = (UiCtl*)*hdr->param;
    UiCtlDispatch(ctl, hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_DESTROY) {
        delete ctl;
        *hdr->param = 0;
    }
}
