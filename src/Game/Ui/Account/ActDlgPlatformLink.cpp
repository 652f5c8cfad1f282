/*
 * Runs the account link dialog and draws the platform's icon. A click on the link button starts
 * the network request, and OnAppEvent turns its result into an answer or an error box; declining
 * goes through a confirmation box instead. Every finished path ends in Answer, which gives the
 * parent 1 for linked and 0 for not linked. m_linking ties the request to its result, so an event
 * without a request under way is ignored.
 */
#include <cstring>

#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/UiError.h"

// The offer to link the platform's account with the game account that just logged in. The
// player links or declines (after a confirmation); either way the login goes on, with the
// answer. The link runs behind the disabled buttons; its result is heard only then.

namespace {

constexpr uint32_t PLATFORM_TEXT_ICON = 0, PLATFORM_TEXT_LINK = 5, PLATFORM_TEXT_DESCRIPTION = 6;
constexpr uint32_t PLATFORM_TEXT_DECLINE_QUESTION = 7;
constexpr uint32_t TEXT_DO_NOT_LINK = 79561, TEXT_CANCEL = 24;
constexpr uint32_t HEADER_STYLE = 0x4000, HEADER_TEXT_STYLE = 8, DESCRIPTION_STYLE = 0x42000;
constexpr uint32_t DO_NOT_LINK_STYLE = 0x440000, LINK_STYLE = 0x444000, LINK_TEXT_STYLE = 1;
constexpr uint32_t CONFIRM_STYLE = 0x89030;
constexpr uint32_t UI_ERROR_KIND_LINK = 209;

// Holds no account data itself: the link request takes no arguments, and the parent learns just
// whether the link was made.
class CActDlgPlatformLink : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The number travels in the pointer argument itself, so the receiver must read it as a value
    // and not follow it.
    void Answer(uint32_t linked) { FrameNotifyParent(m_frameId, ACT_PLATFORM_LINK_NOTIFY_DONE, (void*)(uintptr_t)linked, nullptr); }
    // True from the click on the link button until its result arrives. It guards against a second
    // request and matches the time the frame is subscribed to application events.
    bool m_linking = false;
};

// Builds the children and then places them with the form. The header and the link button share one
// platform text.
void CActDlgPlatformLink::OnCreate(void*, uint32_t) {
    const uint32_t frame = m_frameId;
    const uint32_t header = FrameCreate(frame, HEADER_STYLE, ACT_PLATFORM_LINK_HEADER, CtlTextProc,
                                        (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_LINK), u"Header");
    FrameSetTextStyle(header, HEADER_TEXT_STYLE);
    FrameCreate(frame, 0, ACT_PLATFORM_LINK_ICON, ActPlatformIconProc, nullptr, u"PlatformIcon");
    FrameCreate(frame, DESCRIPTION_STYLE, ACT_PLATFORM_LINK_DESCRIPTION, CtlTextProc,
                (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_DESCRIPTION), u"Description");
    FrameCreate(frame, DO_NOT_LINK_STYLE, ACT_PLATFORM_LINK_BTN_DO_NOT_LINK, UiCtlBtnProc,
                (void*)TextCode(TEXT_DO_NOT_LINK), u"ButtonDoNotLink");
    const uint32_t link = FrameCreate(frame, LINK_STYLE, ACT_PLATFORM_LINK_BTN_LINK, UiCtlBtnProc,
                                      (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_LINK), u"ButtonLink");
    FrameSetTextStyle(link, LINK_TEXT_STYLE);
    FrameApplyForm(frame, u"ActDlgPlatformAccountLink");
}

void CActDlgPlatformLink::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case ACT_PLATFORM_LINK_BTN_LINK:
            if (m->notifyId != CTL_BTN_NOTIFY_CLICK || m_linking) break;
            // Both buttons go off together, so the player cannot decline while a link is being
            // made. They are not enabled again, as each result leads to an answer, at once or when
            // the error box closes.
            FrameEnable(Child(ACT_PLATFORM_LINK_BTN_LINK), false);
            FrameEnable(Child(ACT_PLATFORM_LINK_BTN_DO_NOT_LINK), false);
            // The flag and the subscription come before the request, since OnAppEvent ignores a
            // result that finds the flag unset.
            m_linking = true;
            FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
            NetGameClientPlatformAccountLink();
            break;
        case ACT_PLATFORM_LINK_BTN_DO_NOT_LINK:
            // An open confirmation box makes further clicks do nothing, so there is never more
            // than one.
            if (m->notifyId != CTL_BTN_NOTIFY_CLICK || Child(ACT_PLATFORM_LINK_CONFIRM)) break;
            {
                const uint32_t box = FrameCreate(m_frameId, CONFIRM_STYLE, ACT_PLATFORM_LINK_CONFIRM, UiCtlMsgBoxProc,
                                                 (void*)NetGameClientGetPlatformText(PLATFORM_TEXT_DECLINE_QUESTION),
                                                 nullptr);
                FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_DO_NOT_LINK), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(TEXT_CANCEL), nullptr);
            }
            break;
        case ACT_PLATFORM_LINK_CONFIRM:
            // Only OK declines the link. After a cancel no answer is sent and the player can
            // choose again.
            if (m->notifyId == DLG_MSG_NOTIFY_OK) Answer(0);
            break;
        case ACT_PLATFORM_LINK_ERROR:
            // A failed link still lets the login go on, reported as not linked.
            if (m->notifyId == 7 || m->notifyId == 8) Answer(0);  // closed either way
            break;
    }
}

// Accepts one result per request: the flag and the subscription are cleared before the outcome is
// looked at, so a repeated event has no effect.
void CActDlgPlatformLink::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || m->code != NET_RESULT_PLATFORM_LINK || !m_linking) return;
    m_linking = false;
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    uint32_t error = NET_ERROR_PLATFORM_LINK;  // a result without its record failed
    if (m->payload && m->bytes >= sizeof(error)) memcpy(&error, m->payload, sizeof(error));
    if (error == 0) {
        Answer(1);
        return;
    }
    // No answer is sent yet; it follows when the player closes this box.
    UiErrorRecord record = {};
    record.code = error;
    UiErrorShow(m_frameId, ACT_PLATFORM_LINK_ERROR, UI_ERROR_KIND_LINK, &record);
}

}  // namespace

void ActDlgPlatformAccountLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Class setup arrives before there is an instance to handle it, so it is answered here and
    // never reaches UiCtlInstance.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CActDlgPlatformLink>(hdr, p1, p2);
}

// The platform's icon (an archive art of 128 x 32 the network client names).
void ActPlatformIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, 0, (uint32_t)-1); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // The art belongs to the layer of bit 0; a build that does not ask for that layer adds
            // nothing.
            if (!(m->layers & 0x1)) break;
            // Room for seven units and the terminator, which is the longest art name this can
            // hold.
            char16_t path[8] = {};
            StrCopy(path, NetGameClientGetPlatformText(PLATFORM_TEXT_ICON), 8);
            FrameContentAddArt(hdr->frameId, &m->client, path, {128, 32}, {0, 0}, {128, 32}, 7, 18, 5, nullptr);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // Reports the art's own size, so the frame is measured to show it unscaled. Returning
            // here keeps the default handling from replacing that result.
            if (m && m->result) *m->result = {128.0f, 32.0f};
            return;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
