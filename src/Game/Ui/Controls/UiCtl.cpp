/*
 * Routes a numbered frame message to the matching virtual handler of a controller, then on to the
 * frame's lower classes. The frame procedure template makes the controller, calls the dispatcher
 * for each message and deletes the controller once the destroy message has come back. The
 * controller is therefore still alive while the lower classes handle destruction.
 */
#include "Game/Ui/Controls/UiCtl.h"

// One switch over the message id: an unhandled message costs the empty body's call.

void UiCtlDispatch(UiCtl* ctl, const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_AFTER_TICK: ctl->OnAfterTick(p1); break;
        case FRAME_MSG_TICK: ctl->OnTick(p1); break;
        case FRAME_MSG_CONTENT_REQUEST: ctl->OnContentRequest(p1); break;
        case FRAME_MSG_CHAR: ctl->OnChar(p1); break;
        // The veto is answered through p2, so this handler gets that pointer and not p1.
        case FRAME_MSG_CLOSE_QUERY: ctl->OnCloseQuery(p2); break;
        case FRAME_MSG_CONTENT_BUILD: ctl->OnContentBuild(p1); break;
        // OnCreateFirst must stay ahead of OnCreate, and both run before the lower classes see the
        // creation message.
        case FRAME_MSG_CREATE:
            ctl->OnCreateFirst(p1);
            ctl->OnCreate(p1, hdr->classFlags);
            break;
        case FRAME_MSG_DESTROY: ctl->OnDestroy(); break;
        case FRAME_MSG_ENABLE: ctl->OnEnable(p1); break;
        case FRAME_MSG_GAMEPAD_ACTION: ctl->OnGamepadAction(p1, p2); break;
        case FRAME_MSG_GAMEPAD_SNAP: ctl->OnGamepadSnap(p1, p2); break;
        case FRAME_MSG_GET_INSETS: ctl->OnGetInsets(p2); break;
        case FRAME_MSG_KEY_DOWN: ctl->OnKeyDown(p1); break;
        case FRAME_MSG_KEY_REMAP: ctl->OnKeyRemap(); break;
        case FRAME_MSG_UI_SCALE: ctl->OnUiScale(p1); break;
        case FRAME_MSG_MOUSE_DOWN: ctl->OnMouseDown(p1); break;
        case FRAME_MSG_MOUSE_FOCUS: ctl->OnMouseFocus(p1); break;
        case FRAME_MSG_MOUSE_MOVE: ctl->OnMouseMove(p1); break;
        case FRAME_MSG_MOUSE_UP: ctl->OnMouseUp(p1); break;
        case FRAME_MSG_MOUSE_WHEEL: ctl->OnMouseWheel(p1); break;
        case FRAME_MSG_MOUSE_HWHEEL: ctl->OnMouseHWheel(p1); break;
        case FRAME_MSG_APP_EVENT: ctl->OnAppEvent(p1); break;
        case FRAME_MSG_NOTIFY: ctl->OnNotify(p1); break;
        case FRAME_MSG_NOTIFY_SELF: ctl->OnNotifySelf(p1, p2); break;
        case FRAME_MSG_PLACED: ctl->OnPlaced(p1); break;
        case FRAME_MSG_PREPARE: ctl->OnPrepare(p1); break;
        case FRAME_MSG_RENDER_3D: ctl->OnRender3d(p1); break;
        case FRAME_MSG_SHOW: ctl->OnShow(p1); break;
        case FRAME_MSG_SIZED: ctl->OnSized(p1); break;
        case FRAME_MSG_MEASURE: ctl->OnMeasure(p1); break;
        case FRAME_MSG_TEXT_RESOLVED: ctl->OnTextResolved(p1); break;
        case FRAME_MSG_TIMER: ctl->OnTimer(p1); break;
        default: break;
    }
    // Runs whether or not a handler matched; handlers return nothing, so they can't stop a message
    // here.
    FrameDefProc(hdr, p1, p2);
}

UiCtl* UiCtlInstanceGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param, "hdr.param");
    // The word holds a UiCtl pointer, converted from T before it was stored, so it must be read
    // back as UiCtl first.
    UiCtl* ctl = (UiCtl*)*hdr->param;
    ASSERT_TEXT(ctl, "ptr");
    return ctl;
}
