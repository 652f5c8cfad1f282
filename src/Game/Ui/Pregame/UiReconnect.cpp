// The reconnect dialog: an icon, the message, a yes and a no button, and with the countdown
// a timer text while the yes button stays disabled, so that a player who just left does
// not rejoin by a stray click.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiCountdown.h"
#include "Game/Ui/UiScreens.h"

namespace {

// One code ties a child together across FrameCreate, the layout in Build and the childCode of a
// click, so a change here carries through all three.
enum : uint32_t { RC_ICON = 0, RC_MESSAGE = 1, RC_TIMER = 2, RC_YES = 3, RC_NO = 4 };
constexpr uint32_t RC_ART_ICONS = 144535;  // 64 x 64 images of the 256 x 64 message-box art
constexpr uint32_t RC_ICON_IMAGE = 1;
constexpr uint32_t RC_TEXT_YES = 25, RC_TEXT_NO = 26;
// The count starts below zero and OnTick takes zero or more as its end. A value of 0 here would
// free the yes button on the first tick.
constexpr int32_t RC_COUNTDOWN_SECONDS = -3;

// Shared by every dialog of this class: made at class load, released at class unload, and read by
// OnCreate for the icon.
HFrameImageList s_imageList;

// OnCreate makes the children and Build describes their places; OnMeasure and OnSized then apply
// that description. OnTick does its work only for a dialog opened with a countdown, since nothing
// else subscribes to ticks.
class CReconnect : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;
    void OnTick(void* p1) override;

private:
    void Build();

    Ui::CLayout m_layout;
    UiCountdown m_countdown;
};

// p1 points to a pointer to the parameter, hence the double dereference. A null p1 leaves param
// null and trips the assertion.
void CReconnect::OnCreate(void* p1, uint32_t) {
    const UiReconnectParam* param = p1 ? *(const UiReconnectParam* const*)p1 : nullptr;
    ASSERT_TEXT(param, "msg.createParam");
    const uint32_t frame = m_frameId;
    m_layout.SetFrame(frame);
    FramePushClass(frame, UiCtlDlgProc, 0);
    FrameCreate(frame, 0x444000, RC_YES, UiCtlBtnProc, (void*)TextCode(RC_TEXT_YES), u"BtnYes");
    FrameCreate(frame, 0x442000, RC_NO, UiCtlBtnProc, (void*)TextCode(RC_TEXT_NO), u"BtnNo");
    // A long message scrolls inside the dialog instead of stretching it.
    const uint32_t message = FrameCreate(frame, 0x20000, RC_MESSAGE, UiCtlViewProc, nullptr, u"TxtMessage");
    CtlViewSetPage(message, 0, CtlTextMlProc, (void*)param->message);
    CtlImageListImage icon = {s_imageList, RC_ICON_IMAGE};
    FrameCreate(frame, 0, RC_ICON, CtlImageListProc, &icon, u"ImgIcon");
    // Without a countdown there is no timer child and no tick subscription, and the yes button is
    // left as it was created.
    if (param->countdown) {
        UiCountdownSet(&m_countdown, RC_COUNTDOWN_SECONDS);
        FrameEnable(FrameGetChild(frame, RC_YES), false);
        FrameCreate(frame, 0x28000, RC_TIMER, CtlTextProc, (void*)UiCountdownText(&m_countdown), u"TxtTimer");
        FrameSubscribeMsg(frame, FRAME_MSG_TICK);
    }
    FrameApplyForm(frame, u"DlgReconnect");
    // Build names RC_TIMER whether or not that child was made, and it is not run again when the
    // timer goes, so the layout's rows are the same in each case.
    Build();
}

// Icon beside the message, the timer under them, the buttons at the bottom.
void CReconnect::Build() {
    // Starting from an empty layout lets Build run again without adding the rows twice.
    m_layout.Clear();
    // Each Begin needs its End: this column holds the icon and message row, the timer and the
    // button row, and the last End closes it.
    m_layout.BeginColumn(3, 3, 0);
    m_layout.BeginRow(3, 0, 1);
    m_layout.AddFrame(RC_ICON, 0, 0, 1);
    m_layout.AddFrame(RC_MESSAGE, 3, 3, 1);
    m_layout.End();
    m_layout.AddFrame(RC_TIMER, 1, 0, 1);
    m_layout.BeginRow(1, 2, 1);
    m_layout.AddFrame(RC_YES, 0, 1, 1);
    m_layout.AddFrame(RC_NO, 0, 1, 1);
    m_layout.End();
    m_layout.End();
    FrameRequestLayout(m_frameId);
}

void CReconnect::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    // The dialog does not close itself; it only passes the answer to its parent, which decides
    // what follows.
    if (m->childCode == RC_YES) FrameNotifyParent(m_frameId, UI_RECONNECT_NOTIFY_YES, nullptr, nullptr);
    else if (m->childCode == RC_NO) FrameNotifyParent(m_frameId, UI_RECONNECT_NOTIFY_NO, nullptr, nullptr);
}

void CReconnect::OnSized(void* p1) {
    m_layout.ArrangeSized((const FrameSizedMsg*)p1);
}

void CReconnect::OnMeasure(void* p1) {
    m_layout.MeasureInto((const FrameMeasureMsg*)p1);
}

void CReconnect::OnTick(void* p1) {
    bool changed = false;
    // A tick without data advances the count by nothing rather than reading a null p1.
    UiCountdownAdvance(&m_countdown, p1 ? ((const FrameTickMsg*)p1)->smoothed : 0.0f, &changed);
    const uint32_t frame = m_frameId;
    // The end of the countdown runs once, because it also drops the tick subscription. The
    // children are looked up by code, and a missing one is skipped.
    if (UiCountdownSeconds(&m_countdown) >= 0) {
        if (uint32_t timer = FrameGetChild(frame, RC_TIMER)) FrameDestroy(timer);
        if (uint32_t yes = FrameGetChild(frame, RC_YES)) FrameEnable(yes, true);
        FrameUnsubscribeMsg(frame, FRAME_MSG_TICK);
        return;
    }
    // The text is set only when the countdown reports a change, not on every frame.
    if (changed)
        if (uint32_t timer = FrameGetChild(frame, RC_TIMER)) CtlTextSetCodedText(timer, UiCountdownText(&m_countdown));
}

}  // namespace

void UiReconnectProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_MODAL; return;
        case FRAME_MSG_CLASS_LOAD:
            // A second load without an unload between them would overwrite the handle of the first
            // list.
            ASSERT_TEXT(!s_imageList, "!s_imageList");
            s_imageList = UiArtCreateImageList(0, 7, RC_ART_ICONS, {64, 64}, {256, 64}, 3);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_imageList); return;
        case FRAME_MSG_MEASURE:
            // The default first; the layout's size over it.
            FrameDefProc(hdr, p1, p2);
            // A measure can arrive while the frame has no instance; the default's size then
            // stands.
            if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
            return;
        default: UiCtlInstance<CReconnect>(hdr, p1, p2); return;
    }
}
