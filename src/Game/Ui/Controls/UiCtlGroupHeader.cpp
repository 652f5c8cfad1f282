/*
 * Makes a group heading out of two child controls and turns their notifications into its own. The
 * open state is not stored here: the check button holds it, and the get and set messages go
 * straight to that child. A click on the name is forwarded to the check button, whose checked or
 * unchecked notification then becomes the heading's open notification, so both ways of toggling
 * share one path to the parent.
 */
#include "Game/Ui/Controls/UiCtlGroupHeader.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlFlatBtn.h"

namespace {

constexpr uint32_t NAME_STYLE = 0xA0000;
constexpr uint32_t NAME_COLOR = 0xFFFFEAB8, NAME_HOVER_COLOR = 0xFFFFF5DF;
constexpr uint32_t NAME_TEXT_FLAGS = 16, NAME_TEXT_STYLE = 8;
constexpr uint32_t HEADER_GAMEPAD_FLAGS = 48;
constexpr uint32_t NAME_CHARS_MAX = 256;

class CUiCtlGroupHeader : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // A mask of all ones fetches the whole style word, which is tested for the heading's own
        // bits further down.
        const uint32_t style = FrameTestStyles(m_frameId, 0xFFFFFFFF);
        const uint32_t check = FrameCreate(m_frameId, 0, UI_CTL_GROUP_HEADER_CHILD_CHECK, UiCtlBtnExpandProc, nullptr,
                                           u"CheckOpen");
        const uint32_t name =
            FrameCreate(m_frameId, NAME_STYLE, UI_CTL_GROUP_HEADER_CHILD_NAME, CtlTextBtnProc, nullptr, u"TxtName");
        // The create parameter points to a string pointer, not to the characters. If either level
        // is null, the name is left without text.
        const char16_t* coded = p1 ? *(const char16_t* const*)p1 : nullptr;
        if (coded) CtlTextBtnSetText(name, coded);
        const uint32_t color = NAME_COLOR, hover = NAME_HOVER_COLOR, flags = NAME_TEXT_FLAGS;
        FrameSendMsg(name, CTL_TEXT_BTN_MSG_SET_COLOR, (void*)&color, nullptr);
        FrameSendMsg(name, CTL_TEXT_BTN_MSG_SET_HOVER_COLOR, (void*)&hover, nullptr);
        FrameSendMsg(name, CTL_TEXT_BTN_MSG_SET_FLAGS, (void*)&flags, nullptr);
        FrameSetTextStyle(name, NAME_TEXT_STYLE);
        // The form places the button and the name; without the form file they keep their
        // default places.
        FrameApplyForm(m_frameId, u"UiCtlGroupHeader");
        if (style & UI_CTL_GROUP_HEADER_STYLE_NO_MOUSE) FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
        if (style & UI_CTL_GROUP_HEADER_STYLE_FIXED) {
            // The check button is hidden rather than left out, so the open messages still have a
            // child to talk to on a fixed heading.
            FrameShow(check, false);
            FrameEnable(name, false);
        } else {
            // Only a heading that can be toggled gets the gamepad flags.
            FrameSetGamepadFlags(m_frameId, HEADER_GAMEPAD_FLAGS, 0);
        }
    }

    // Translates by child code first and notification id second; combinations not listed here are
    // dropped and do not reach the parent.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        if (n->childCode == UI_CTL_GROUP_HEADER_CHILD_CHECK) {
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED || n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                FrameNotifyParent(m_frameId, UI_CTL_GROUP_HEADER_NOTIFY_OPEN,
                                  (void*)(uintptr_t)(n->notifyId == CTL_BTN_NOTIFY_CHECKED ? 1 : 0), nullptr);
        } else if (n->childCode == UI_CTL_GROUP_HEADER_CHILD_NAME) {
            // A click on the name opens or closes the group as the check button would.
            if (n->notifyId == CTL_TEXT_BTN_NOTIFY_CLICK) CtlSendMsg85(Check());
            else if (n->notifyId == CTL_TEXT_BTN_NOTIFY_RESOLVED)
                FrameNotifyParent(m_frameId, UI_CTL_GROUP_HEADER_NOTIFY_RESOLVED, n->p1, nullptr);
        }
    }

    // The children are looked up by code on each call, so the codes must match those given to
    // FrameCreate in OnCreate.
    uint32_t Check() const { return FrameGetChild(m_frameId, UI_CTL_GROUP_HEADER_CHILD_CHECK); }
    uint32_t Name() const { return FrameGetChild(m_frameId, UI_CTL_GROUP_HEADER_CHILD_NAME); }
};

}  // namespace

void UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance handler runs first, so the slot is read only after the message has had its
    // effect on it. Messages that leave no instance there stop at the next line.
    UiCtlInstance<CUiCtlGroupHeader>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    // The slot holds an untyped pointer to the UiCtl base, hence the cast to UiCtl before the step
    // down to the derived class.
    CUiCtlGroupHeader* header = static_cast<CUiCtlGroupHeader*>((UiCtl*)*hdr->param);
    switch (hdr->msgId) {
        case UI_CTL_GROUP_HEADER_MSG_GET_OPEN:
            ASSERT_TEXT(p2, "isOpen");
            *(uint32_t*)p2 = CtlGetMsg87(header->Check()) ? 1 : 0;
            break;
        case UI_CTL_GROUP_HEADER_MSG_GET_NAME: {
            ASSERT_TEXT(p2, "decodedName");
            // Zero-filled, so a name that writes nothing reads as an empty string. The length
            // copied includes the terminator: a three-character name copies 4 elements, an empty
            // one copies 1.
            char16_t text[NAME_CHARS_MAX] = {};
            CtlTextBtnGetText(header->Name(), text, NAME_CHARS_MAX);
            ((Array<char16_t>*)p2)->Copy(text, StrLen(text) + 1);
            break;
        }
        // Any non-null p1 counts as open and is passed to the check button as 1.
        case UI_CTL_GROUP_HEADER_MSG_SET_OPEN: CtlSendMsg86(header->Check(), p1 ? 1 : 0); break;
        case UI_CTL_GROUP_HEADER_MSG_SET_NAME:
            ASSERT_TEXT(p1, "codedName");
            CtlTextBtnSetText(header->Name(), (const char16_t*)p1);
            break;
        default: break;
    }
}
