/*
 * Shows error boxes and turns the answers of their dialogs into notifications 7 and 8 for the
 * parent. The public functions choose a box kind and text and end in MakeBox, which creates the
 * frame; its create message copies the description and builds the dialog as child 0. That dialog's
 * notifications come back through UiErrorBoxProc to Answer, which decides what the parent hears
 * and whether the box closes. The Box in the frame's class word lives from the create message to
 * the destroy message.
 */
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"

// An error box is a frame of its own holding one dialog (child 0); it keeps its kind and a
// copy of its text in its class word until it goes.

namespace {

enum BoxKind : uint32_t { BOX_PLAIN, BOX_TWO_BUTTONS, BOX_RESTART, BOX_CONFIRM };

// Used twice: on the stack in MakeBox to carry the arguments, and on the heap as the frame's own
// copy, whose text the frame owns. The text is null for the confirmation box.
struct Box {
    BoxKind kind;
    char16_t* text;
};

constexpr uint32_t UI_BOX_STYLE = 0xa0;
constexpr uint32_t UI_CREATE_BOX_STYLE = 128;
constexpr uint32_t UI_BOX_STYLE_DETAIL = 0x1000;
constexpr uint32_t UI_BOX_STYLE_MODAL = 0x2000;
constexpr uint32_t UI_TEXT_OK = 23, UI_TEXT_CANCEL = 24, UI_TEXT_RESTART = 79557;
constexpr uint32_t UI_CODE_CONFIRM = 14, UI_CODE_TWO_BUTTONS = 104, UI_CODE_RESTART = 58;

// The help links of the texts: link number -> URL id.
constexpr uint32_t UI_HELP_URLS[] = {0, 17, 8, 37, 13, 14, 16, 18, 11, 12};

// Modal adds 0x400000 to the base 0x188000 and detail takes away 0x80000, so both together give
// 0x508000. Only the plain box uses this mapping; the other kinds have fixed dialog styles.
uint32_t DialogStyle(uint32_t boxStyle) {
    const bool detail = boxStyle & UI_BOX_STYLE_DETAIL, modal = boxStyle & UI_BOX_STYLE_MODAL;
    if (detail && modal) return 0x508000;
    if (modal) return 0x588000;
    if (detail) return 0x108000;
    return 0x188000;
}

// The dialog must be child 0, because UiErrorBoxProc handles notifications from that child code
// only.
uint32_t MakeDialog(uint32_t box, uint32_t style, const char16_t* text) {
    uint32_t dialog = FrameCreate(box, style, 0, UiCtlMsgBoxProc, (void*)text, nullptr);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    return dialog;
}

void Create(uint32_t frame, uint32_t style, Box* box) {
    switch (box->kind) {
        case BOX_PLAIN: {
            uint32_t dialog = MakeDialog(frame, DialogStyle(style), box->text);
            DlgMsgSetButtonText(dialog, DLG_MSG_CODE_BTN_OK, TextCode(UI_TEXT_OK));
            break;
        }
        case BOX_TWO_BUTTONS:
        case BOX_RESTART: {
            uint32_t dialog = MakeDialog(frame, 0x49000, box->text);
            DlgMsgSetButtonText(dialog, DLG_MSG_CODE_BTN_OK,
                                TextCode(box->kind == BOX_RESTART ? UI_TEXT_RESTART : UI_TEXT_OK));
            DlgMsgSetButtonText(dialog, DLG_MSG_CODE_BTN_CANCEL, TextCode(UI_TEXT_CANCEL));
            break;
        }
        case BOX_CONFIRM: {
            uint32_t dialog = FrameCreate(frame, 48, 0, AcctAuthDialogProc, nullptr, nullptr);
            FramePushClass(dialog, UiCtlDlgProc, 0);
            break;
        }
    }
}

// What the box tells its parent for its dialog's answer, or 0 for none; *destroy when the
// box ends with it.
uint32_t Answer(const Box* box, uint32_t notifyId, uintptr_t link, bool* destroy) {
    *destroy = false;
    switch (box->kind) {
        case BOX_PLAIN:
            if (notifyId == DLG_MSG_NOTIFY_ANCHOR) {
                // Link numbers come from the text, so they are checked against the table: link 3
                // opens URL id 37, while link 0, whose id is 0, and links from 10 up do nothing.
                // The box stays open either way.
                if (link < arrsize(UI_HELP_URLS) && UI_HELP_URLS[link]) UiOpenUrl(UI_HELP_URLS[link]);
                return 0;
            }
            *destroy = notifyId == DLG_MSG_NOTIFY_OK;
            return *destroy ? 7 : 0;
        case BOX_TWO_BUTTONS:
        case BOX_RESTART:
            if (notifyId == DLG_MSG_NOTIFY_OK) {
                *destroy = true;
                if (box->kind == BOX_TWO_BUTTONS) return 8;
                // The program quits only if the restart could be started. In both cases the box
                // closes and the parent hears nothing, unlike the other ways of closing it.
                if (OsPatchRestart()) EventQuit();
                return 0;
            }
            if (notifyId == DLG_MSG_NOTIFY_CANCEL) {
                *destroy = true;
                return 7;
            }
            return 0;
        case BOX_CONFIRM:
            if (notifyId != 7 && notifyId != 8) return 0;
            *destroy = true;
            // The account dialog's numbers are the reverse of the box's: its 7 becomes 8 for the
            // parent and its 8 becomes 7.
            return notifyId == 7 ? 8 : 7;
    }
    return 0;
}

void UiErrorBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            // The creation parameter arrives by address, so p1 points to MakeBox's pointer and
            // takes one more dereference.
            const Box* made = *(const Box* const*)p1;
            Box* box = (Box*)MEM_ALLOC(sizeof(Box));
            box->kind = made->kind;
            // The caller's text is usually scratch and its Box is on the stack, so both are
            // copied; the dialog is then built from the copy.
            box->text = made->text ? StrDup(made->text) : nullptr;
            *hdr->param = (uintptr_t)box;
            Create(hdr->frameId, hdr->style, box);
            return;
        }
        case FRAME_MSG_DESTROY: {
            Box* box = (Box*)*hdr->param;
            if (box) MemFree(box->text);
            MemFree(box);
            *hdr->param = 0;
            return;
        }
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            const Box* box = (const Box*)*hdr->param;
            if (!box || n->childCode != 0) break;
            bool destroy = false;
            // The frame id is saved and the answer worked out before the parent is told, so
            // neither the header nor the Box is read after its handler has run. Destroying the
            // frame comes last, since that frees the Box.
            const uint32_t frame = hdr->frameId;
            if (uint32_t answer = Answer(box, n->notifyId, (uintptr_t)n->p1, &destroy))
                FrameNotifyParent(frame, answer, nullptr, nullptr);
            if (destroy) FrameDestroy(frame);
            return;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

uint32_t MakeBox(uint32_t parent, uint32_t childCode, uint32_t style, BoxKind kind, const char16_t* text) {
    // A box already open under this child code is replaced, so a parent shows one box at a time
    // for each code.
    FrameDestroy(FrameGetChild(parent, childCode));
    Box made = {kind, (char16_t*)text};
    // Passing a stack object relies on FrameCreate delivering the create message before it
    // returns.
    Box* param = &made;
    return FrameCreate(parent, style, childCode, UiErrorBoxProc, param, nullptr);
}

}  // namespace

uint32_t UiErrorBoxCreate(uint32_t parent, uint32_t childCode, const char16_t* codedText, bool hasDetail, bool modal) {
    uint32_t style = UI_BOX_STYLE | (hasDetail ? UI_BOX_STYLE_DETAIL : 0) | (modal ? UI_BOX_STYLE_MODAL : 0);
    return MakeBox(parent, childCode, style, BOX_PLAIN, codedText);
}

// Codes 14 and 104 are handled before the framing, so their boxes show no number. Code 227 gets
// 0x20a0, which is UI_BOX_STYLE with the modal bit, and so a dialog style of 0x588000.
uint32_t UiErrorBoxShow(uint32_t parent, uint32_t childCode, const char16_t* codedText, uint32_t code) {
    if (code == UI_CODE_CONFIRM) return MakeBox(parent, childCode, 128, BOX_CONFIRM, nullptr);
    if (code == UI_CODE_TWO_BUTTONS) return MakeBox(parent, childCode, UI_BOX_STYLE, BOX_TWO_BUTTONS, codedText);
    const char16_t* framed = UiErrorFrameText(codedText, code);
    if (code == UI_CODE_RESTART) return MakeBox(parent, childCode, UI_BOX_STYLE, BOX_RESTART, framed);
    return MakeBox(parent, childCode, code == 227 ? 0x20a0 : UI_BOX_STYLE, BOX_PLAIN, framed);
}

uint32_t UiErrorShow(uint32_t parent, uint32_t childCode, uint32_t kind, const UiErrorRecord* record) {
    uint32_t number = 0;
    const char16_t* text = UiErrorGetText(kind, record, &number);
    // The number shown also chooses the box. For store codes 175 and 179 it is the combined
    // number, such as 1751001, which matches none of the special codes and gives a plain box.
    return UiErrorBoxShow(parent, childCode, text, number);
}

// Looks the code up in the generic table alone: with no record there is no kind, player name or
// server address to add.
uint32_t UiErrorShowCode(uint32_t parent, uint32_t childCode, uint32_t code) {
    return UiErrorBoxShow(parent, childCode, TextCode(UiErrorGenericTextId(code)), code);
}

uint32_t UiErrorShowCreate(uint32_t parent, uint32_t childCode, uint32_t code, const char16_t* name) {
    const char16_t* text;
    switch (code) {
        case 25: {
            // The box's text is marked up: the name goes in quoted, so whatever the player
            // typed shows as it stands.
            Array<char16_t> quoted;
            CtlTextMlAppendQuoted(&quoted, name ? name : u"");
            // The appended text needs its terminator before Ptr() can be passed as a string.
            quoted.Add(0);
            text = TextCodeFormat(1273, TEXT_PARAM_STR1, quoted.Ptr(), TEXT_PARAM_END);
            break;
        }
        case 29: text = TextCode(1274); break;
        case 31: text = TextCode(1275); break;
        default: text = TextCode(UiErrorGenericTextId(code)); break;
    }
    // Calls MakeBox directly instead of UiErrorBoxShow, so the code can't select another box kind
    // and the two buttons are there for every creation failure.
    return MakeBox(parent, childCode, UI_CREATE_BOX_STYLE, BOX_TWO_BUTTONS, UiErrorFrameText(text, code));
}

uint32_t UiErrorConfirmCreate(uint32_t parent, uint32_t childCode) {
    return MakeBox(parent, childCode, 128, BOX_CONFIRM, nullptr);
}
