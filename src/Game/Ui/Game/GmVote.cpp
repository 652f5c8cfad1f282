/*
 * Builds a dialog of six reason buttons, a question, a description and two closing buttons, and
 * sends the vote. The value preference is the link between choosing and sending: a click on a
 * reason stores it and refreshes the checks and the description, and the send button reads it back
 * through the reason table. The procedure creates the image list that the dialogs share when the
 * class loads and releases it when the class unloads. Measuring and placing walk the same children
 * with the same half-line gaps, so a change to one has to be made in the other.
 */
#include "Game/Ui/Game/GmVote.h"

#include <algorithm>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/GmMeasure.h"

// The reasons are buttons of which one is checked; the choice is remembered at once, and
// the send button sends what was last chosen.

namespace {

// One row of the table: the value that is stored and sent, then the text ids of the button's label
// and its description.
struct Reason {
    uint32_t reason, label, description;
};
// The row index is both the child code and the place from the top, while the first number is what
// gets stored and sent: button 0 sends 2 and button 5 sends 3. Each reason stands in one row only,
// so looking up a button by reason and back gives the same reason.
constexpr Reason REASONS[GM_VOTE_REASON_BUTTONS] = {
    {2, 77613, 77614}, {1, 77610, 77611}, {4, 77617, 77618}, {0, 77608, 77609}, {5, 83740, 83741}, {3, 77615, 77616},
};
// The leech index must follow its row if the table is reordered, since only that button may be
// disabled.
constexpr uint32_t BUTTON_LEECH = 5, BUTTON_FALLBACK = 0;

constexpr uint32_t ART = 144535, ART_IMAGES = 3, ART_IMAGE_SHOWN = 1;
constexpr Coord2u ART_DIMS = {256, 64}, IMAGE_DIMS = {64, 64};
constexpr uint32_t TEXT_QUESTION = 77607, TEXT_CANCEL = 24, TEXT_SEND = 77606, TEXT_LEECH_TIP = 77612;
constexpr uint32_t TEXT_STYLE = 0x300, REASON_STYLE = 0x80300, CANCEL_STYLE = 0x42300, SEND_STYLE = 0x40300;
constexpr uint32_t PLACE_IMAGE = 134, PLACE_ROW = 304, PLACE_BUTTON = 137;
constexpr float MIN_WIDTH = 450.0f, MIN_DESCRIPTION = 80.0f, IMAGE_SPACE = 56.0f;

HFrameImageList s_imageList;

class CGmVote : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Select(uint32_t button);
    void SelectStored();
    // A copy of the name with its terminator, because the vote is sent long after the create
    // parameter was read.
    Array<char16_t> m_name;
};

// The parameter is a pointer to a pointer to the create data. The children must exist before the
// stored reason is selected, because selecting writes to the buttons and the description.
void CGmVote::OnCreate(void* p1, uint32_t) {
    const GmVoteCreate* create = p1 ? *(const GmVoteCreate* const*)p1 : nullptr;
    ASSERT_TEXT(create && create->name, "create.name");
    m_name.SetCount(StrLen(create->name) + 1);
    StrCopy(m_name.Ptr(), create->name, m_name.Count());
    const uint32_t frame = m_frameId;
    const CtlImageListImage image = {s_imageList, ART_IMAGE_SHOWN};
    FrameCreate(frame, 0, GM_VOTE_IMAGE, CtlImageListProc, s_imageList ? (void*)&image : nullptr, nullptr);
    // The name is a parameter of the question: shown as the text it is, never as markup.
    FrameCreate(frame, TEXT_STYLE, GM_VOTE_QUESTION, CtlTextMlProc,
                (void*)TextCodeFormat(TEXT_QUESTION, TEXT_PARAM_STR1, m_name.Ptr(), TEXT_PARAM_END), nullptr);
    // The loop index becomes the child code, which lets a click's child code index the table
    // directly.
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button)
        FrameCreate(frame, REASON_STYLE, button, UiCtlBtnProc, (void*)TextCode(REASONS[button].label), nullptr);
    FrameCreate(frame, TEXT_STYLE, GM_VOTE_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
    const uint32_t cancel = FrameCreate(frame, CANCEL_STYLE, GM_VOTE_BTN_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    FramePushClass(cancel, UiCtlBtnProc, UI_CTL_BTN_WIDE_100);
    const uint32_t send = FrameCreate(frame, SEND_STYLE, GM_VOTE_BTN_SEND, UiCtlBtnProc, (void*)TextCode(TEXT_SEND), nullptr);
    FramePushClass(send, UiCtlBtnProc, UI_CTL_BTN_WIDE_100);
    if (!create->leechAllowed) {
        const uint32_t leech = Child(BUTTON_LEECH);
        FrameEnable(leech, false);
        const char16_t* tip = TextCode(TEXT_LEECH_TIP);
        FrameSetTip(leech, 0, UiTipProc, tip, StrBytes(tip));
    }
    // This comes after the leech button is disabled, since it asks whether the stored reason's
    // button is enabled.
    SelectStored();
}

// Every button is told its state, so the old check goes without remembering which one it was. The
// index must be below the button count, as it also picks the description. The preference is not
// written here.
void CGmVote::Select(uint32_t button) {
    for (uint32_t i = 0; i < GM_VOTE_REASON_BUTTONS; ++i) CtlSendMsg86(Child(i), i == button);
    CtlTextMlSetCodedText(Child(GM_VOTE_DESCRIPTION), TextCode(REASONS[button].description));
}

// A stored reason whose button is disabled can only be the leech reason (the only one that
// is ever disabled); the first reason stands in for it.
void CGmVote::SelectStored() {
    // A stored 4 gives button 2; a stored 9 has no row, so it is logged and gives button 0.
    uint32_t button = GmVoteReasonButton(PrGetValue(GM_VOTE_PREF));
    if (!FrameIsEnabled(Child(button))) {
        ASSERT_TEXT(REASONS[button].reason == GM_VOTE_LEECH, "reason == CHAR_VOTE_LEECH");
        button = BUTTON_FALLBACK;
    }
    Select(button);
}

void CGmVote::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m || m->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    // Child codes 0 to 5 are the reasons, and the other children start at 6, so this one
    // comparison separates them.
    if (m->childCode < GM_VOTE_REASON_BUTTONS) {
        PrSetValue(GM_VOTE_PREF, REASONS[m->childCode].reason);
        Select(m->childCode);
    } else if (m->childCode == GM_VOTE_BTN_CANCEL) {
        FrameClose(m_frameId);
    } else if (m->childCode == GM_VOTE_BTN_SEND) {
        // Going to the button and back keeps a value from outside the table from being sent: a
        // stored 9 becomes button 0 and so reason 2.
        const uint32_t reason = GmVoteButtonReason(GmVoteReasonButton(PrGetValue(GM_VOTE_PREF)));
        // The vote goes out before the close, as the name belongs to this dialog.
        CharCliSendVote(m_name.Ptr(), reason);
        FrameClose(m_frameId);
    }
}

// One rectangle is handed from child to child and inset between them, so the order of the calls is
// the layout: the image, then the rows from the top, then the two buttons. The unit of every gap
// is half the font height.
void CGmVote::OnSized(void* p1) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
    if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
    const float f = FrameGetFontHeight(m_frameId) * 0.5f;
    MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
    FrameSetMargins(Child(GM_VOTE_IMAGE), PLACE_IMAGE, &rect, nullptr);
    FrameInsetMargins(2 * f, FRAME_PLACE_LEFT, &rect);
    FrameSetMargins(Child(GM_VOTE_QUESTION), PLACE_ROW, &rect, nullptr);
    FrameInsetMargins(f, FRAME_PLACE_TOP, &rect);
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button) {
        FrameInsetMargins(f, FRAME_PLACE_TOP, &rect);
        FrameSetMargins(Child(button), PLACE_ROW, &rect, nullptr);
    }
    FrameInsetMargins(f, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(GM_VOTE_DESCRIPTION), PLACE_ROW, &rect, nullptr);
    FrameInsetMargins(f, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(GM_VOTE_BTN_CANCEL), PLACE_BUTTON, &rect, nullptr);
    FrameInsetMargins(f, FRAME_PLACE_RIGHT, &rect);
    FrameSetMargins(Child(GM_VOTE_BTN_SEND), PLACE_BUTTON, &rect, nullptr);
}

// The width is settled first from the children's own widths, then the heights are asked at that
// width, because a text's height depends on where it wraps.
void CGmVote::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m || !m->result) return;
    const float f = FrameGetFontHeight(m_frameId) * 0.5f;
    float widest = 0.0f;
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button)
        widest = std::max(widest, GmDesiredSize(Child(button), 0.0f).x);
    const MathVec2 cancel = GmDesiredSize(Child(GM_VOTE_BTN_CANCEL), 0.0f);
    const MathVec2 send = GmDesiredSize(Child(GM_VOTE_BTN_SEND), 0.0f);
    // With a font height of 20, f is 10. If the widest reason is 300 and the two buttons are 100
    // each, the candidates are 210, 450 and 340, so inner is 450 and the dialog is 10 + 56 + 450 =
    // 516 wide.
    const float inner = std::max(cancel.x + send.x + f, std::max(MIN_WIDTH, widest + 4 * f));
    float rows = GmDesiredSize(Child(GM_VOTE_QUESTION), inner).y + f;
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button)
        rows += GmDesiredSize(Child(button), inner).y + f;
    rows += f;
    // A short description still reserves the minimum height, so there is room when a longer one is
    // chosen: one 35 high counts as 80.
    const float description = std::max(GmDesiredSize(Child(GM_VOTE_DESCRIPTION), inner).y, MIN_DESCRIPTION);
    *m->result = {f + IMAGE_SPACE + inner, description + rows + 2 * f + send.y};
}

}  // namespace

uint32_t GmVoteButtonReason(uint32_t button) {
    ASSERT_TEXT(button < GM_VOTE_REASON_BUTTONS, "button < CHAR_VOTES");
    return REASONS[button].reason;
}

uint32_t GmVoteReasonButton(uint32_t reason) {
    for (uint32_t button = 0; button < GM_VOTE_REASON_BUTTONS; ++button)
        if (REASONS[button].reason == reason) return button;
    LogMsg(LOG_ERROR, u"GmVote: stored reason %u has no button; the first reason stands in", reason);
    return BUTTON_FALLBACK;
}

uint32_t GmVoteButtonDescription(uint32_t button) {
    ASSERT_TEXT(button < GM_VOTE_REASON_BUTTONS, "button < CHAR_VOTES");
    return REASONS[button].description;
}

// Loading and unloading concern the class and not one dialog, so they return before any instance
// is looked up.
void GmVoteProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_imageList = UiArtCreateImageList(0, 7, ART, IMAGE_DIMS, ART_DIMS, ART_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD: UiArtReleaseImageList(&s_imageList); return;
    }
    UiCtlInstance<CGmVote>(hdr, p1, p2);
}
