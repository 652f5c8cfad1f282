// The login form: the store account's name, its password twice and two further fields. The
// passwords are read into buffers that are wiped as soon as the check or the record is done.
#include <algorithm>
#include <cstddef>
#include <iterator>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreAccount.h"
#include "Game/Ui/Store/StoreError.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Runs a form whose edits are checked on each change and whose contents are handed over on
// request. Create builds the children and stores a Form in the frame's param slot. An edit's
// change notification leads to Check, which evaluates the rules, switches one marker per rule and
// tells the parent whether the form is complete. STORE_PAGE_MSG_RESULT makes Fill copy the fields
// into the sender's record. Child codes tie it together: they link edits, labels and markers to
// their frames and also set the order from top to bottom.
constexpr uint32_t CHECK_STYLE = 0x10300, CHILD_STYLE = 0x300, FORM_STYLE = 0x1000;
// One bit per rule, all set: three rules give 7.
constexpr uint32_t COMPLETE = (1u << STORE_LOGIN_RULES) - 1;
constexpr uint32_t NAME_UNITS = 64, PASSWORD_UNITS = 16, FIELD5_MIN = 3;

struct Edit {
    uint32_t code, label, style, maxChars;
};
constexpr Edit EDITS[] = {
    {STORE_LOGIN_CHILD_NAME, 34877, CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, 12},
    {STORE_LOGIN_CHILD_PASSWORD, 34878, CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_NO_WHITESPACE, 13},
    {STORE_LOGIN_CHILD_PASSWORD_AGAIN, 36098, CTL_EDIT_STYLE_PASSWORD | CTL_EDIT_STYLE_NO_WHITESPACE, 13},
    {STORE_LOGIN_CHILD_FIELD5, 34869, CTL_EDIT_STYLE_ENABLE_IME, 256},
    {STORE_LOGIN_CHILD_FIELD6, 34870, CTL_EDIT_STYLE_ENABLE_IME, 32},
};
struct Label {
    uint32_t text, style;
};
constexpr Label LABELS[] = {{40396, 0x8300}, {34873, 0x300}, {40395, 0x300}, {40394, 0x300}};
// The four labels take codes 7 to 10, which also fixes their place in Layout's walk.
constexpr uint32_t LABEL_FIRST = 7;
constexpr uint32_t MARKER_TEXTS[STORE_LOGIN_RULES] = {36300, 36301, 36302};

struct Form {
    uint32_t frameId;
    // Bit n is set while rule n held at the last Check.
    uint32_t flags = 0;

    uint32_t Child(uint32_t code) const { return FrameGetChild(frameId, code); }
};

Form* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Form*)*hdr->param : nullptr; }

uint32_t TextLength(uint32_t edit) {
    // Stays 0, as for an empty edit, if the message writes no answer.
    uint32_t length = 0;
    FrameSendMsg(edit, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &length);
    return length;
}

bool RuleHolds(const Form& f, uint32_t rule) {
    switch (rule) {
        case 0: {
            char16_t name[NAME_UNITS + 1] = {};
            CtlEditGetText(f.Child(STORE_LOGIN_CHILD_NAME), NAME_UNITS + 1, name);
            return StoreAccountNameValid(name);
        }
        case 1: {
            char16_t password[PASSWORD_UNITS + 1] = {}, again[PASSWORD_UNITS + 1] = {};
            CtlEditGetText(f.Child(STORE_LOGIN_CHILD_PASSWORD), PASSWORD_UNITS + 1, password);
            CtlEditGetText(f.Child(STORE_LOGIN_CHILD_PASSWORD_AGAIN), PASSWORD_UNITS + 1, again);
            // The verdict is kept in a local so that both buffers can be wiped before the return.
            // sizeof covers the whole array, 17 units or 34 bytes, not just the typed part.
            const bool valid = StorePasswordValid(password, again);
            StoreWipe(password, sizeof(password));
            StoreWipe(again, sizeof(again));
            return valid;
        }
        default:
            // Covers every rule above 1 and needs both fields.
            return TextLength(f.Child(STORE_LOGIN_CHILD_FIELD5)) >= FIELD5_MIN &&
                   TextLength(f.Child(STORE_LOGIN_CHILD_FIELD6)) != 0;
    }
}

void Check(Form& f) {
    // While the form is disabled the flags and markers stay as they were and the parent hears
    // nothing.
    if (!FrameIsEnabled(f.frameId)) return;
    for (uint32_t rule = 0; rule < STORE_LOGIN_RULES; ++rule) {
        if (RuleHolds(f, rule)) f.flags |= 1u << rule;
        else f.flags &= ~(1u << rule);
        // The marker expects non-zero for failure, so the bit is inverted. With flags 5 (binary
        // 101), rule 1 gives 5 >> 1 & 1 = 0 and sends 1, the failure icon.
        FrameSendMsg(f.Child(STORE_LOGIN_CHILD_MARKER + rule), STORE_ERROR_MSG_SET,
                     (void*)(uintptr_t)!(f.flags >> rule & 1), nullptr);
    }
    // Sent after each check, not only when the answer changes, so the parent must accept repeats.
    FrameNotifyParent(f.frameId, STORE_FORM_NOTIFY_COMPLETE, (void*)(uintptr_t)(f.flags == COMPLETE), nullptr);
}

void Create(const FrameMsgHdr* hdr) {
    Form* f = new Form{hdr->frameId};
    *hdr->param = (uintptr_t)f;
    const uint32_t id = hdr->frameId;
    // The background has code 0 and is created apart from the tables; Layout likewise treats it
    // separately.
    FrameSetMouseFlags(FrameCreate(id, CHILD_STYLE, 0, UiCtlFrameArtProc, nullptr, nullptr), 0, FRAME_MOUSE_DEFAULT);
    FrameCreate(id, CHECK_STYLE, STORE_LOGIN_CHILD_OPTION, UiCtlBtnProc, (void*)TextCode(40397), nullptr);
    for (const Edit& e : EDITS) {
        const uint32_t edit = FrameCreate(id, CHILD_STYLE | e.style, e.code, UiCtlEditProc, nullptr, nullptr);
        FramePushClass(edit, StoreSafeTextClassProc, 0);
        // The limit sent is one above the table's value, so 12 becomes 13.
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(e.maxChars + 1), nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(e.label), nullptr);
    }
    for (uint32_t i = 0; i < std::size(LABELS); ++i)
        FrameCreate(id, LABELS[i].style, LABEL_FIRST + i, CtlTextProc, (void*)TextCode(LABELS[i].text), nullptr);
    // The marker reads its text id through this pointer, so it gets the address of a static table
    // entry and not a local copy.
    for (uint32_t rule = 0; rule < STORE_LOGIN_RULES; ++rule)
        FrameCreate(id, CHILD_STYLE, STORE_LOGIN_CHILD_MARKER + rule, StoreErrorLineProc, (void*)&MARKER_TEXTS[rule], nullptr);
}

// Copies whatever the edits hold without looking at the flags, so the sender has to go by the
// completeness notification. The repeated password is not handed over. The record then holds a
// plain password, which is the sender's to wipe.
void Fill(const Form& f, StoreSignUpRecord& r) {
    // Capacities are passed in array elements, not bytes.
    CtlEditGetText(f.Child(STORE_LOGIN_CHILD_NAME), (uint32_t)std::size(r.accountName), r.accountName);
    CtlEditGetText(f.Child(STORE_LOGIN_CHILD_PASSWORD), (uint32_t)std::size(r.password), r.password);
    CtlEditGetText(f.Child(STORE_LOGIN_CHILD_FIELD5), (uint32_t)std::size(r.loginField5), r.loginField5);
    CtlEditGetText(f.Child(STORE_LOGIN_CHILD_FIELD6), (uint32_t)std::size(r.loginField6), r.loginField6);
    uint32_t checked = 0;
    FrameSendMsg(f.Child(STORE_LOGIN_CHILD_OPTION), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    r.loginOption = checked;
}

// The typed passwords go with the form.
void ClearPasswords(const Form& f) {
    // A child may be missing when the form is destroyed, hence the test of each id.
    for (uint32_t code : {STORE_LOGIN_CHILD_PASSWORD, STORE_LOGIN_CHILD_PASSWORD_AGAIN})
        if (const uint32_t edit = f.Child(code)) CtlEditSetText(edit, u"");
}

void Layout(const Form& f, const FrameSizedMsg& m) {
    const float gap = FrameGetFontHeight(f.frameId) * 0.5f;
    MathRect back = {0.0f, 0.0f, m.clientW, m.clientH};
    FrameSetMargins(f.Child(0), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &back, nullptr);
    // The lower bound keeps the rect from turning inside out: with a gap of 8 and a client width
    // of 5, the right edge becomes 8 and not -3.
    MathRect rect = {gap, gap, std::max(m.clientW - gap, gap), std::max(m.clientH - gap, gap)};
    for (uint32_t code = 1; code < STORE_LOGIN_CHILD_MARKER + STORE_LOGIN_RULES; ++code) {
        const uint32_t child = f.Child(code);
        // Unused codes are skipped. Once the height is used up, the remaining children are not
        // placed.
        if (!child || rect.y1 <= rect.y0) continue;
        FrameSetMargins(child, FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_HEIGHT, &rect, nullptr);
        // The gap is cut to what is left: with 3 remaining and a gap of 8, only 3 is taken, so the
        // top never passes the bottom.
        FrameInsetMargins(std::min(gap, rect.y1 - rect.y0), FRAME_PLACE_TOP, &rect);
    }
}

}  // namespace

void StoreLoginFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Form* f = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            const FrameClassCreateMsg* m = (const FrameClassCreateMsg*)p1;
            *m->baseProc = CtlDefDlgProc;
            *m->style |= FORM_STYLE;
            return;
        }
        case FRAME_MSG_CREATE:
            // The test of f keeps a repeated create message from replacing a Form that would then
            // leak.
            if (hdr->param && !f) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            // Has to come before the delete, since it finds the edits through the Form.
            if (f) ClearPasswords(*f);
            delete f;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The range test relies on the edits' codes being consecutive. Other notifications go
            // on to the default handling.
            if (f && n && n->notifyId == CTL_EDIT_NOTIFY_CHANGED && n->childCode >= STORE_LOGIN_CHILD_NAME &&
                n->childCode <= STORE_LOGIN_CHILD_FIELD6) {
                Check(*f);
                return;
            }
            break;
        }
        case STORE_PAGE_MSG_RESULT:
            if (f && p2) Fill(*f, *(StoreSignUpRecord*)p2);
            return;
        case FRAME_MSG_SIZED:
            if (f && p1) Layout(*f, *(const FrameSizedMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
