/*
 * Lays out a name field with an add button at its right, and turns a click or Enter into one call
 * on m_invite with the time and the typed text. The owner steers it by messages that enable the
 * field, set a target, query or refresh. Two methods turn the stored target and enabled flag into
 * what is seen: Refresh sets the button's state, ShowTargetName the field's hint and state, so a
 * change to either value must be followed by both. The button's look comes from a separate class
 * pushed on it, with image lists that live from class load to class unload.
 */
#include "Game/Ui/Game/Party/PtInvite.h"

#include <algorithm>

#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Party/PtButtonsInternal.h"

namespace {

constexpr uint32_t PT_ADD_STYLE = 0x40100;
constexpr uint32_t PT_EDIT_STYLE = 0x92E000;
constexpr uint32_t PT_ADD_ART = 301079;  // 21 images of 22 x 22 on 256 x 64
constexpr uint32_t PT_ADD_IMAGES = 21;
constexpr uint32_t PT_ADD_IMAGE = 6, PT_ADD_IMAGE_PUSHED = 7, PT_ADD_IMAGE_DISABLED = 8;
constexpr float PT_ADD_SIDE = 22.0f;
constexpr uint32_t TEXT_ADD_TIP = 68602;
constexpr uint32_t TEXT_NO_NAME = 704;

constexpr uint32_t PT_HIGHLIGHT_ART = 152636;  // one 32 x 32 image

// Shared by the add buttons; drawing checks them for null.
HFrameImageList s_addImageList, s_highlightImageList;

class CPtInvite {
public:
    CPtInvite(uint32_t frame, void*) : m_frame(frame) {}
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2);

private:
    void Build();
    void Refresh();
    void ShowTargetName();
    void Click();
    void Layout(const FrameSizedMsg& sized);
    uint32_t Add() const { return FrameGetChild(m_frame, PT_INVITE_ADD); }
    uint32_t Edit() const { return FrameGetChild(m_frame, PT_INVITE_EDIT); }

    uint32_t m_frame;
    IPtButtons::CInvite m_invite;
    // A copy of what m_invite was given, kept here because the button's state and the hint depend
    // on it.
    uint32_t m_type = IPtButtons::INVITE_TARGET_NONE;
    uint32_t m_id = 0;
    // Concerns the name field alone: with a target set, the button stays usable while the field is
    // disabled.
    bool m_enabled = true;
};

void CPtInvite::Build() {
    const uint32_t add = FrameCreate(m_frame, PT_ADD_STYLE, PT_INVITE_ADD, CtlBtnProc, nullptr, nullptr);
    FramePushClass(add, PtAddButtonProc, 0);
    FrameCreate(m_frame, PT_EDIT_STYLE, PT_INVITE_EDIT, UiCtlEditProc, nullptr, nullptr);
    FrameSendMsg(Edit(), CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)IPtButtons::INVITE_NAME_UNITS, nullptr);
    // Comes last because it queries both children.
    Refresh();
}

// The add button is offered for a typed name while the box is enabled, and for a target.
void CPtInvite::Refresh() {
    // Text in a disabled field does not count. So a disabled field with text and no target
    // disables the button, while a target enables it in either case.
    const bool typed = m_enabled && CtlQueryMsg87(Edit()) > 0;
    const bool enable = typed || m_type != IPtButtons::INVITE_TARGET_NONE;
    // Enabled and redrawn on a real change only, since this runs on each edit of the text.
    if (FrameIsEnabled(Add()) != enable) {
        FrameEnable(Add(), enable);
        FrameInvalidate(Add());
    }
}

// Names come from the server: they are shown as the field's hint, plain text.
void CPtInvite::ShowTargetName() {
    // Stays null without a target, and null is then what the field receives as its hint.
    const char16_t* name = nullptr;
    if (m_type == IPtButtons::INVITE_TARGET_AGENT) name = CharCliAgentGetName(m_id);
    else if (m_type == IPtButtons::INVITE_TARGET_PLAYER) name = CharCliPlayerGetName(m_id);
    if (m_type != IPtButtons::INVITE_TARGET_NONE && (!name || !*name)) name = TextCode(TEXT_NO_NAME);
    FrameSendMsg(Edit(), CTL_EDIT_MSG_SET_HINT, (void*)name, nullptr);
    FrameEnable(Edit(), m_enabled);
    // A field that can no longer be typed in must not go on holding the keyboard.
    if (!m_enabled && FrameHasKeyFocus(Edit())) FrameSetKeyFocus(0);
}

// Shared by the button and the Enter key. The text may be empty; it is passed as it is, and
// m_invite holds the target to fall back on.
void CPtInvite::Click() {
    char16_t name[IPtButtons::INVITE_NAME_UNITS] = {};
    CtlEditGetText(Edit(), IPtButtons::INVITE_NAME_UNITS, name);
    m_invite.Click(TimeGetMs(), name);
}

void CPtInvite::Layout(const FrameSizedMsg& sized) {
    // At 200 x 26 the button sits at x 178, y 2, and the field is 176 wide, which leaves a gap of
    // 2. The clamps keep the button's x and the field's width from going negative in a narrow box.
    const MathVec2 addAt = {std::max(sized.clientW - PT_ADD_SIDE, 0.0f), (sized.clientH - PT_ADD_SIDE) / 2};
    const MathVec2 addSize = {PT_ADD_SIDE, PT_ADD_SIDE};
    FrameSetRect(Add(), &addAt, &addSize);
    const MathVec2 editAt = {0.0f, 0.0f};
    const MathVec2 editSize = {std::max(sized.clientW - PT_ADD_SIDE - 2, 0.0f), sized.clientH};
    FrameSetRect(Edit(), &editAt, &editSize);
}

void CPtInvite::Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: Build(); break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
            if (note->childCode == PT_INVITE_ADD && note->notifyId == CTL_BTN_NOTIFY_CLICK) {
                Click();
                return;
            }
            if (note->childCode != PT_INVITE_EDIT) break;
            switch (note->notifyId) {
                case CTL_EDIT_NOTIFY_CHANGED: Refresh(); return;
                case CTL_EDIT_NOTIFY_ENTER:
                    // The text is read and used before the focus is given up.
                    Click();
                    FrameSetKeyFocus(0);
                    return;
                case CTL_EDIT_NOTIFY_ESCAPE:
                // Leaves the field without inviting; the typed text stays.
                case CTL_EDIT_NOTIFY_TAB: FrameSetKeyFocus(0); return;
                default: break;
            }
            break;
        }
        case FRAME_MSG_SIZED: Layout(*(const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            MathVec2 edit{};
            const MathVec2 limit = {measure->availW, 0.0f};
            FrameGetDesiredSize(&edit, Edit(), &limit);
            measure->result->x = measure->availW;
            // The field's own height, but at least the button's 22.
            measure->result->y = std::max(edit.y, PT_ADD_SIDE);
            return;
        }
        case PT_INVITE_MSG_ENABLED:
            // The reply goes through p2, which may be null.
            if (p2) *(uint32_t*)p2 = m_enabled;
            return;
        case PT_INVITE_MSG_ENABLE: {
            const PtInviteEnable* msg = (const PtInviteEnable*)p1;
            // Nothing happens when the state is already as asked, so `clear` takes effect only
            // together with a change of state.
            if ((msg->enabled != 0) == m_enabled) return;
            // Emptied before Refresh runs, which asks the field whether it holds text.
            if (msg->clear) CtlEditSetText(Edit(), u"");
            m_enabled = msg->enabled != 0;
            ShowTargetName();
            Refresh();
            return;
        }
        case PT_INVITE_MSG_TARGET: {
            const PtInviteTarget* msg = (const PtInviteTarget*)p1;
            m_type = msg->type;
            m_id = msg->id;
            // m_invite must get the same target as the fields above, or the hint and the
            // invitation would disagree.
            m_invite.SetTarget(msg->type, msg->id);
            Refresh();
            ShowTargetName();
            return;
        }
        case PT_INVITE_MSG_REFRESH: Refresh(); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

void PtInviteProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CPtInvite>::Proc(hdr, p1, p2); }

void PtInviteSetEnabled(uint32_t frame, bool enabled, bool clear) {
    // Lives on the stack for the length of the call; the handler copies what it needs and keeps no
    // pointer to it.
    PtInviteEnable msg = {enabled, clear};
    FrameSendMsg(frame, PT_INVITE_MSG_ENABLE, &msg, nullptr);
}

void PtInviteSetTarget(uint32_t frame, uint32_t type, uint32_t id) {
    PtInviteTarget msg = {type, id};
    FrameSendMsg(frame, PT_INVITE_MSG_TARGET, &msg, nullptr);
}

void PtAddButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
            s_addImageList = UiArtCreateImageList(0, 0, PT_ADD_ART, {22, 22}, {256, 64}, PT_ADD_IMAGES);
            s_highlightImageList = UiArtCreateImageList(0, 0, PT_HIGHLIGHT_ART, {32, 32}, {32, 32}, 1);
            break;
        case FRAME_MSG_CLASS_UNLOAD:
            UiArtReleaseImageList(&s_addImageList);
            UiArtReleaseImageList(&s_highlightImageList);
            break;
        // The highlight depends on the mouse focus, so the button is redrawn when that changes.
        case FRAME_MSG_MOUSE_FOCUS: FrameInvalidate(frame); break;
        case FRAME_MSG_CREATE: {
            const char16_t* tip = TextCode(TEXT_ADD_TIP);
            FrameSetTip(frame, 0, UiTipProc, tip, StrBytes(tip));
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            *measure->result = {PT_ADD_SIDE, PT_ADD_SIDE};
            return;
        }
        case FRAME_MSG_CONTENT_REQUEST: {
            const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
            // Other kinds of content, and drawing without the image list, are left to the default
            // handling.
            if (request->kind != 0 || !s_addImageList) break;
            // Disabled is tested first, so a disabled button never shows the pushed image.
            const uint32_t image = !FrameIsEnabled(frame) ? PT_ADD_IMAGE_DISABLED
                                   : CtlGetMsg88(frame)   ? PT_ADD_IMAGE_PUSHED
                                                          : PT_ADD_IMAGE;
            // Added ahead of the highlight; this call alone passes on outModel.
            FrameContentAddImage(frame, &request->rect, s_addImageList, image, request->layer, request->outModel);
            // The highlight under the mouse while the button can be pressed.
            if (FrameIsEnabled(frame) && FrameHasMouseFocus(frame) && s_highlightImageList)
                FrameContentAddImage(frame, &request->rect, s_highlightImageList, 0, request->layer, nullptr);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
