/*
 * Shows one announcement as a frame with three children: a toggle button, a header and a body that
 * starts hidden. The create parameter supplies the texts, and the only state the class keeps is
 * whether the body is open. A press on the button or header flips that state and requests a new
 * layout; measuring and placing both read it and must use the same margins. A link in the body is
 * handed to the root's confirmation instead of being opened here.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Account/ActMotd.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiUrl.h"

// One announcement: its header, the body it opens to, and the button that shows which.
// Headers come from a file the program does not write, so they are shown as plain text;
// bodies keep the file's markup, and their links open only after the root's warning.

namespace {

enum : uint32_t { ENTRY_BUTTON = 0, ENTRY_HEADER = 1, ENTRY_BODY = 2 };
constexpr uint32_t ENTRY_HEADER_STYLE = 0x300;
constexpr uint32_t ENTRY_BODY_STYLE = 0x301;
constexpr uint32_t ENTRY_TEXT_LITERAL = 8;  // shows its one string
constexpr uint32_t ENTRY_LANGUAGE_CHT = 6;
constexpr uint32_t ENTRY_HEADER_FLAGS = 272;
constexpr uint32_t ENTRY_CURSOR_LINK = 1;
constexpr float ENTRY_TEXT_WIDTH = 310.0f;
constexpr uint32_t ENTRY_SOUND_TOGGLE = 175330;
constexpr float ENTRY_BUTTON_SIZE = 16.0f;
constexpr uint32_t ENTRY_URL_CHARS = 256;

class CActMotdEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;

private:
    void Toggle();
    void OpenLink(uint32_t anchorId);
    MathVec2 Measure(uint32_t code) const;

    bool m_expanded = false;
};

// p1 points to the create parameter, which is itself a pointer to the entry, hence the double
// dereference. The class keeps no pointer to the entry after this call.
void CActMotdEntry::OnCreate(void* p1, uint32_t) {
    const ActMotdEntry* entry = p1 ? *(const ActMotdEntry* const*)p1 : nullptr;
    ASSERT_TEXT(entry, "data.createParam");
    const uint32_t frame = m_frameId;
    const uint32_t header = FrameCreate(frame, ENTRY_HEADER_STYLE, ENTRY_HEADER, CtlTextMlProc, nullptr, nullptr);
    const bool cht = TextGetLanguage() == ENTRY_LANGUAGE_CHT;
    FrameSetTextStyle(header, cht ? 1 : 7);
    const uint32_t color = cht ? 0xFFFFFFFF : 0xFFF0F0F0;
    // The colour travels by address, while the flags below are the pointer value itself.
    FrameSendMsg(header, CTL_TEXTML_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameSendMsg(header, CTL_TEXTML_MSG_SET_FLAGS, (void*)(uintptr_t)ENTRY_HEADER_FLAGS, nullptr);
    // The text id alone decides which source is used; a null literal is shown as an empty string.
    if (entry->headerText == ACT_MOTD_TEXT_LITERAL) CtlTextMlSetPlainText(header, entry->header ? entry->header : u"");
    else CtlTextMlSetCodedText(header, TextCode(entry->headerText));

    const uint32_t body = FrameCreate(frame, ENTRY_BODY_STYLE, ENTRY_BODY, CtlTextMlProc, nullptr, nullptr);
    if (entry->bodyText == ACT_MOTD_TEXT_LITERAL)
        CtlTextMlSetCodedText(body, TextCodeFormat(ENTRY_TEXT_LITERAL, TEXT_PARAM_STR1, entry->body ? entry->body : u"",
                                                   TEXT_PARAM_END));
    else CtlTextMlSetCodedText(body, TextCode(entry->bodyText));
    // Matches m_expanded, which starts false; Toggle relies on the two agreeing.
    FrameShow(body, false);

    const uint32_t button = FrameCreate(frame, CTL_BTN_STYLE_TOGGLE, ENTRY_BUTTON, UiCtlBtnProc, nullptr, nullptr);
    FrameSetCursor(header, ENTRY_CURSOR_LINK);
    FrameSetCursor(button, ENTRY_CURSOR_LINK);
    // Comes last because Toggle looks up the body and the button by child code. No sound plays
    // here, since OnNotify plays it and not Toggle.
    if (entry->first) Toggle();
}

void CActMotdEntry::Toggle() {
    m_expanded = !m_expanded;
    FrameShow(FrameGetChild(m_frameId, ENTRY_BODY), m_expanded);
    FrameRequestLayout(m_frameId);
    CtlSendMsg86(FrameGetChild(m_frameId, ENTRY_BUTTON), m_expanded);
}

// The link's own address, else its text: either comes from the file, so it goes through the
// root's checks and warning like any address the player did not type.
void CActMotdEntry::OpenLink(uint32_t anchorId) {
    const uint32_t body = FrameGetChild(m_frameId, ENTRY_BODY);
    // Starts zeroed, so an address left unwritten reads as empty and the link's text is tried
    // next.
    char16_t url[ENTRY_URL_CHARS] = {};
    CtlTextMlGetAnchorParamText(body, anchorId, url, ENTRY_URL_CHARS);
    if (!url[0]) CtlTextMlGetAnchorText(body, anchorId, url, ENTRY_URL_CHARS);
    UiOpenUrlConfirmW(url);
}

void CActMotdEntry::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    // In the header an anchor notification toggles just as a press does; only the body's anchors
    // are links to open.
    const bool toggles = (m->childCode == ENTRY_BUTTON && m->notifyId == FRAME_NOTIFY_MOUSE_DOWN) ||
                         (m->childCode == ENTRY_HEADER &&
                          (m->notifyId == CTL_TEXTML_NOTIFY_ANCHOR || m->notifyId == FRAME_NOTIFY_MOUSE_DOWN));
    if (toggles) {
        char16_t path[3];
        MakeArchiveFilePath(ENTRY_SOUND_TOGGLE, path);
        UiPlaySound(path, false);
        Toggle();
    } else if (m->childCode == ENTRY_BODY && m->notifyId == CTL_TEXTML_NOTIFY_ANCHOR) OpenLink((uint32_t)(uintptr_t)m->p1);
}

MathVec2 CActMotdEntry::Measure(uint32_t code) const {
    // Header and body share this width limit. OnSized and OnMeasure both get their sizes here, so
    // the height asked for fits what is placed.
    const MathVec2 max = {ENTRY_TEXT_WIDTH, 0.0f};
    MathVec2 size = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, FrameGetChild(m_frameId, code), &max);
    return size;
}

// Frame y grows upward: the body lies under the header, the button beside the header's top.
void CActMotdEntry::OnSized(void* p1) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
    if (sized->clientW == 0.0f || sized->clientH == 0.0f) return;
    // Works up from a bottom margin of 10. With a header 20 high and an open body 50 high, the
    // body sits at 10, the header at 10 + 50 + 10 = 70 and the button at 70 + 20 - 13 = 77.
    // Closed, the header itself sits at 10.
    float y = 10.0f;
    if (m_expanded) {
        const MathVec2 body = Measure(ENTRY_BODY);
        const MathVec2 at = {20.0f, y};
        FrameSetRect(FrameGetChild(m_frameId, ENTRY_BODY), &at, &body);
        y += body.y + 10.0f;
    }
    const MathVec2 header = Measure(ENTRY_HEADER);
    const MathVec2 headerAt = {20.0f, y};
    FrameSetRect(FrameGetChild(m_frameId, ENTRY_HEADER), &headerAt, &header);
    const MathVec2 buttonAt = {0.0f, y + header.y - 13.0f}, buttonSize = {ENTRY_BUTTON_SIZE, ENTRY_BUTTON_SIZE};
    FrameSetRect(FrameGetChild(m_frameId, ENTRY_BUTTON), &buttonAt, &buttonSize);
}

void CActMotdEntry::OnMeasure(void* p1) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
    if (!m->result) return;
    const MathVec2 header = Measure(ENTRY_HEADER);
    // The 20 is OnSized's bottom margin plus 10 above the header; an open body adds its height and
    // the gap of 10. The sizes of the example in OnSized give 20 + 20 + 50 + 10 = 100.
    float height = header.y + 20.0f;
    if (m_expanded) height += Measure(ENTRY_BODY).y + 10.0f;
    *m->result = {header.x, height};
}

}  // namespace

void ActMotdEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // The default first; the entry's size over it.
        FrameDefProc(hdr, p1, p2);
        // Without an instance attached to the frame, the default size stands.
        if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CActMotdEntry>(hdr, p1, p2);
}
