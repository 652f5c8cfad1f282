// The edit box's class procedure, its controller's life and its messages.

#include "Engine/Controls/CtlEdit.h"

#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEditInternal.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"

namespace ICtlEdit {

// Routes the edit box's messages to a CCtlEdit object kept in the frame's parameter slot.
// CtlEditProc checks the styles at class creation, makes the object on create (multi-line edits
// come from their own maker) and deletes it on destroy; in between, CtlEditOnMsg turns messages
// into calls on the object. A message that CtlEditOnMsg does not keep goes on to FrameDefProc, so
// the base class sees it after the edit has acted. The senders at the end pack their arguments
// into such messages, so callers need only a frame id.
void CtlEditAnswerContent(const CCtlEdit* edit, const FrameContentRequestMsg* req);
void CtlEditMouseMove(CCtlEdit* edit, const FrameMouseMsg* msg);

namespace {
constexpr uint32_t CTL_EDIT_GAMEPAD_FLAGS = 57;
constexpr float CTL_EDIT_INSET = 4.0f;
}  // namespace

CCtlEdit::CCtlEdit(uint32_t frameId, uint32_t style) : m_frameId(frameId), m_style(style) {}

// Dying stops the input method as losing the focus does, without telling anyone.
CCtlEdit::~CCtlEdit() {
    // Watchers belong to code that may still be running inside one of the edit's methods. Clearing
    // m_ok tells that code not to touch the object again, so it must happen before the object
    // goes.
    for (CAlive* w = m_watchers; w; w = w->m_next) w->m_ok = false;
    m_watchers = nullptr;
    // The input method's focus record is shared by all edits, so it is cleared only when it names
    // this one.
    if (s_imeFocusEdit == m_frameId) s_imeFocusEdit = 0;
    StopIme(false);
    if (m_keyboardShown) OsInputOskHide();
    // Ends the secret entry this edit began; otherwise it would outlast the edit.
    if (m_secretEntry) EvtRecSecretEntryEnd();
    // Wiped explicitly so that the characters, possibly a password, do not stay behind in freed
    // memory.
    m_text.Wipe();
}

void CCtlEdit::Created() {
    MathVec2 zero = {0.0f, 0.0f};
    FrameSetChildOffset(m_frameId, &zero);
    FrameSetGamepadFlags(m_frameId, CTL_EDIT_GAMEPAD_FLAGS, 0);
}

}  // namespace ICtlEdit

using namespace ICtlEdit;

namespace {

// The slot is filled on FRAME_MSG_CREATE and cleared on FRAME_MSG_DESTROY, so a message handled
// through here outside that span is fatal.
CCtlEdit* CtlEditObj(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CCtlEdit*)*hdr->param;
}

// Runs before any object exists: contradictory style combinations stop here, so the filters need
// not cope with them. The tab stop is added whatever the creator asked for.
void CtlEditClassCreate(FrameClassCreateMsg* msg) {
    const uint32_t styles = *msg->style;
    ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_ENABLE_IME) && (styles & CTL_EDIT_STYLE_PASSWORD)),
                "!( (*msg.styles & CTL_EDIT_STYLE_ENABLE_IME) && (*msg.styles & CTL_EDIT_STYLE_PASSWORD) )");
    ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_MULTIWORD) && !(styles & (CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC))),
                "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && !(*msg.styles & (CTL_EDIT_STYLE_ALPHA | "
                "CTL_EDIT_STYLE_NUMERIC)) )");
    ASSERT_TEXT(!((styles & CTL_EDIT_STYLE_MULTIWORD) && (styles & CTL_EDIT_STYLE_NO_WHITESPACE)),
                "!( (*msg.styles & CTL_EDIT_STYLE_MULTIWORD) && (*msg.styles & CTL_EDIT_STYLE_NO_WHITESPACE) )");
    *msg->baseProc = CtlDefProc;
    *msg->style |= CTL_STYLE_TAB_STOP;
}

// Stores one mark value per character from the pair {count, values}. With count 0 the values are
// not read and may be null; with any other count they are copied.
void CtlEditSetMarks(CCtlEdit* edit, const CtlMsgPair* pair) {
    const uint32_t count = (uint32_t)pair->a;
    const uint32_t* values = (const uint32_t*)pair->b;
    // An unchanged set returns without a redraw: marks {1, 2} sent twice invalidate the frame only
    // the first time.
    if (count == edit->m_marks.Count()) {
        bool same = true;
        for (uint32_t i = 0; i < count && same; ++i) same = edit->m_marks[i] == values[i];
        if (same) return;
    }
    if (count) {
        ASSERT_TEXT(values, "values");
        edit->m_marks.Copy(values, count);
    } else {
        edit->m_marks.SetCount(0);
    }
    FrameInvalidate(edit->m_frameId);
}

// True when the message is the edit's alone (it goes no further down the class stack).
bool CtlEditOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CCtlEdit* edit = CtlEditObj(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_REQUEST: CtlEditAnswerContent(edit, (const FrameContentRequestMsg*)p1); return true;
        case FRAME_MSG_CHAR: {
            const FrameCharMsg* c = (const FrameCharMsg*)p1;
            edit->TypeChar((char16_t)c->character, c->modifiers);
            break;
        }
        case FRAME_MSG_CONTENT_BUILD: edit->Build((const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_CREATED: edit->Created(); break;
        case FRAME_MSG_GAMEPAD_ACTION: {
            const uint32_t* words = (const uint32_t*)p1;
            // Only this action asks for the on-screen keyboard, and the sender is answered 1 only
            // if the keyboard really came up.
            if (words && words[1] == 1) {
                edit->AskKeyboard();
                if (edit->m_keyboardShown && p2) *(uint32_t*)p2 = 1;
            }
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            ASSERT_TEXT(p2, "param");
            float* insets = (float*)p2;
            for (int i = 0; i < 4; ++i) insets[i] = CTL_EDIT_INSET;
            // Kept from the base class, which could otherwise replace the insets just written.
            return true;
        }
        case FRAME_MSG_IME_CAND_CHANGE:
        case FRAME_MSG_IME_CAND_CLOSE:
        case FRAME_MSG_IME_CAND_OPEN:
        case FRAME_MSG_IME_READING_CLOSE:
        case FRAME_MSG_IME_READING: edit->OnImeChild(hdr->msgId, p1); break;
        case FRAME_MSG_IME_STATE: edit->OnImeState((const FrameImeStateMsg*)p1); break;
        case FRAME_MSG_IME_SELECTION: edit->OnImeSelection((const FrameImeSelectionMsg*)p1); break;
        case FRAME_MSG_IME_COMPOSITION: edit->OnComposition((const FrameImeCompositionMsg*)p1); break;
        case FRAME_MSG_KEY_DOWN: {
            // The key may cost the edit its life; the base still sees it (Tab) when the frame lives.
            const uint32_t frameId = hdr->frameId;
            edit->KeyDown((const FrameKeyMsg*)p1);
            return !FrameIsValid(frameId);
        }
        case FRAME_MSG_KEY_FOCUS: edit->OnFocus(p1 != nullptr); break;
        case FRAME_MSG_MOUSE_DOWN: edit->MouseDown((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_MOVE: CtlEditMouseMove(edit, (const FrameMouseMsg*)p1); break;
        case FRAME_MSG_MOUSE_WHEEL: edit->MouseWheel((const FrameMouseMsg*)p1); break;
        case FRAME_MSG_NOTIFY: edit->ChildNotify((const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: edit->OnSized((const FrameSizedMsg*)p1); break;
        case FRAME_MSG_MEASURE: edit->Measure((const FrameMeasureMsg*)p1); break;
        case FRAME_MSG_TEXT_STYLE: edit->Refresh(); break;
        case FRAME_MSG_TEXT_RESOLVED: edit->OnHintResolved((const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_UI_SCALE: edit->OnUiScale(); break;

        case CTL_EDIT_MSG_GET_READ_ONLY:
            ASSERT_TEXT(p2, "readOnly");
            *(uint32_t*)p2 = edit->m_readOnly;
            break;
        // StrCopy takes the raw text, then the terminator is moved to ReadLength, which may leave
        // out a trailing blank. In a multi-word edit holding "ab " with room for 10, ReadLength is
        // 2 and buffer[2] becomes 0, giving "ab". When the length does not fit the buffer, the
        // second write is skipped and the copy stays cut at its bound.
        case CTL_EDIT_MSG_GET_TEXT: {
            ASSERT_TEXT(p2, "text");
            const uint32_t bufferChars = (uint32_t)(uintptr_t)p1;
            char16_t* buffer = (char16_t*)p2;
            StrCopy(buffer, edit->m_text.Ptr(), bufferChars);
            uint32_t length = edit->ReadLength();
            if (length < bufferChars) buffer[length] = 0;
            break;
        }
        case CTL_EDIT_MSG_GET_TEXT_LENGTH:
            ASSERT_TEXT(p2, "textLen");
            *(uint32_t*)p2 = edit->ReadLength();
            break;
        case CTL_EDIT_MSG_SET_CHAR_MARKS: CtlEditSetMarks(edit, (const CtlMsgPair*)p1); break;
        case CTL_EDIT_MSG_SET_MAX_CHARS: edit->SetMaxChars((uint32_t)(uintptr_t)p1); break;
        // Any change of the flag, on or off, completes a composition under way instead of leaving
        // it open across the switch.
        case CTL_EDIT_MSG_SET_READ_ONLY:
            edit->m_readOnly = (uint32_t)(uintptr_t)p1;
            if (edit->m_composing) edit->CompleteComposition();
            edit->Refresh();
            break;
        case CTL_EDIT_MSG_SET_HINT: edit->SetHint((const char16_t*)p1); break;
        case CTL_EDIT_MSG_SET_SELECTION: {
            const CtlEditSelection* sel = (const CtlEditSelection*)p1;
            edit->SetSelection(sel->cursorIndex, sel->selectionTermIndex);
            break;
        }
        case CTL_EDIT_MSG_SET_TEXT: edit->SetText((const char16_t*)p1); break;
        // The bottom of the draw request: a class pushed above the edit sees the message first and
        // can draw the text its own way.
        case CTL_EDIT_MSG_DRAW_TEXT: FrameContentAddText(hdr->frameId, (const FrameTextLayoutRecord*)p1); break;
        default: break;
    }
    // False lets the base class see the message as well, after the edit's own handling.
    return false;
}

}  // namespace

void CtlEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: CtlEditClassCreate((FrameClassCreateMsg*)p1); return;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: return;
        case FRAME_MSG_CREATE:
            // The slot must be empty, otherwise a second create would overwrite and leak the first
            // object.
            ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
            *hdr->param = (hdr->style & CTL_EDIT_STYLE_MULTILINE) ? (uintptr_t)CtlEditNewMultiLine(hdr->frameId, hdr->style)
                                                                 : (uintptr_t) new CCtlEdit(hdr->frameId, hdr->style);
            break;
        // The object goes first and the slot is zeroed, then the base class gets its turn at the
        // destroy message.
        case FRAME_MSG_DESTROY:
            delete CtlEditObj(hdr);
            *hdr->param = 0;
            break;
        case CTL_EDIT_MSG_GET_CAPS_WARNING:
        case CTL_EDIT_MSG_GET_CHILD_PROCS:
            // Asked of the whole stack; a subclass above has answered already.
            break;
        default:
            // True means that the message was the edit's alone or that the frame died while
            // handling it; in the second case passing it on would address a dead frame.
            if (CtlEditOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The capacity travels by value in the first pointer argument, and a capacity of 0 is accepted.
void CtlEditGetText(uint32_t frameId, uint32_t bufferChars, char16_t* buffer) {
    ASSERT_TEXT(buffer, "text");
    FrameSendMsg(frameId, CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)bufferChars, buffer);
}

// The record lives on this stack frame, so the handler reads it during the send and must not keep
// its address.
void CtlEditSetSelection(uint32_t frameId, uint32_t cursorIndex, uint32_t selectionTermIndex) {
    CtlEditSelection sel = {cursorIndex, selectionTermIndex};
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_SELECTION, &sel, nullptr);
}

void CtlEditSetText(uint32_t frameId, const char16_t* text) {
    ASSERT_TEXT(text, "text");
    FrameSendMsg(frameId, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
}

// One switch for the whole process, not a setting of a single edit.
void CtlEditEnableOnScreenKeyboard(bool enable) { s_keyboardEnabled = enable; }
