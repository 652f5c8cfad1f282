/*
 * Keeps a button on the HUD in step with the bundle item of the controlled agent. The item is read
 * once at creation and then followed through two client notices, and both paths end in Change,
 * which compares old and new item and fades the button if needed. A click only asks the client to
 * drop the bundle; the button does not go until a notice reports the change.
 */
#include "Game/Ui/Game/GmBundle.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Controls/UiCtlBtn.h"

namespace {

constexpr uint32_t BUNDLE_CHILD_BUTTON = 0;
constexpr uint32_t BUNDLE_BUTTON_STYLE = 0x40380;
constexpr uint32_t BUNDLE_BUTTON_TEXT = 762;
constexpr float BUNDLE_FADE_SECONDS = 0.15f;

// After creation only Change writes m_bundle, so a nonzero value means that the button is enabled
// and shown or fading in.
struct CBundle {
    uint32_t m_frameId;
    uint32_t m_bundle;  // the controlled agent's bundle item, 0 none
};

CBundle* Get(const FrameMsgHdr* hdr) {
    CBundle* bundle = hdr->param ? (CBundle*)*hdr->param : nullptr;
    ASSERT_TEXT(bundle, "ptr");
    return bundle;
}

void Fade(uint32_t frame, bool in) {
    const uint32_t button = FrameGetChild(frame, BUNDLE_CHILD_BUTTON);
    // The enabled state switches at once and does not wait for the 0.15 second fade.
    FrameEnable(button, in);
    FrameFadeOpacity(button, in ? 0.0f : 1.0f, in ? 1.0f : 0.0f, BUNDLE_FADE_SECONDS, 0);
}

// Swapping one bundle for another keeps the button as it is.
void Change(CBundle* bundle, uint32_t item) {
    // Only a step between none and some fades: 0 to 7 fades in, 7 to 0 fades out, while 7 to 9 or
    // 0 to 0 leaves the button alone.
    if (bundle->m_bundle && !item) Fade(bundle->m_frameId, false);
    else if (!bundle->m_bundle && item) Fade(bundle->m_frameId, true);
    bundle->m_bundle = item;
}

void OnCreate(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    const uint32_t frame = hdr->frameId;
    CBundle* bundle = new CBundle{frame, 0};
    *hdr->param = (uintptr_t)bundle;
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFF);
    const uint32_t button = FrameCreate(frame, BUNDLE_BUTTON_STYLE, BUNDLE_CHILD_BUTTON, UiCtlBtnProc,
                                        (void*)TextCode(BUNDLE_BUTTON_TEXT), nullptr);
    // The button starts disabled and transparent to match the stored 0. Change then fades it in if
    // the agent already carries something, and does nothing otherwise.
    FrameEnable(button, false);
    FrameSetOpacity(button, 0.0f);
    Change(bundle, CharCliAgentGetBundle(CharCliAgentGetControlled()));
    FrameSubscribeMsg(frame, UI_MSG_AGENT_BUNDLE_CHANGED);
    FrameSubscribeMsg(frame, UI_MSG_AGENT_BUNDLE_DROPPED);
}

// The notices are the character client's: a record missing is logged there, not here.
bool ForControlled(const void* p1) {
    // Both notices begin with the agent id, so one test serves them. Notices about other agents,
    // or without data, are ignored.
    return p1 && *(const uint32_t*)p1 == CharCliAgentGetControlled();
}

}  // namespace

void GmBundleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: OnCreate(hdr); return;
        case FRAME_MSG_DESTROY:
            if (hdr->param && *hdr->param) {
                delete (CBundle*)*hdr->param;
                *hdr->param = 0;
            }
            break;
        case FRAME_MSG_NOTIFY: {
            // Called for its assertion alone: the message must not come before creation.
            Get(hdr);
            const FrameNotifyMsg* notify = (const FrameNotifyMsg*)p1;
            if (notify && notify->childCode == BUNDLE_CHILD_BUTTON && notify->notifyId == CTL_BTN_NOTIFY_CLICK)
                CharCliDropBundle();
            return;
        }
        case FRAME_MSG_MEASURE: {
            Get(hdr);
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            MathVec2 size = {0.0f, 0.0f};
            const MathVec2 unbounded = {0.0f, 0.0f};
            FrameGetDesiredSize(&size, FrameGetChild(hdr->frameId, BUNDLE_CHILD_BUTTON), &unbounded);
            // The button's width is a minimum and the offered width is filled: a button of 80
            // offered 200 gives 200, but offered 50 stays at 80.
            if (size.x < measure->availW) size.x = measure->availW;
            *measure->result = size;
            return;
        }
        case UI_MSG_AGENT_BUNDLE_CHANGED: {
            CBundle* bundle = Get(hdr);
            // The second word is the new item. If it is 0, Change fades the button out just as the
            // dropped notice does.
            if (ForControlled(p1)) Change(bundle, ((const uint32_t*)p1)[1]);
            return;
        }
        case UI_MSG_AGENT_BUNDLE_DROPPED: {
            CBundle* bundle = Get(hdr);
            if (ForControlled(p1)) Change(bundle, 0);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
