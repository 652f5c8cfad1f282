/*
 * Lets the player give a character a new name through one of two dialogs: a plain one, and a paid
 * one that also wants the old name typed and a purchased rename left. Their shared base keeps the
 * old name from creation and fills in the new name only when the request goes out. Ask disables
 * the dialog, puts up a wait child and sends the request; OnAppEvent accepts the result only if
 * both names match, then tells the parent and closes, or shows the error and lets the player try
 * again. Refresh decides when the rename button may be pressed.
 */
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Pregame/UiChDialog.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"

// The rename dialogs. A result names the characters it is about: one for another character
// than this dialog's, or for another new name than the one asked, is logged and ignored.

namespace {

constexpr uint32_t CHILD_STYLE = 0x300, CANCEL_STYLE = 0x442300, OK_STYLE = 0x444300, EDIT_STYLE = 0x2C300;
constexpr uint32_t STATUS_STYLE = 0x20300, CONFIRM_BOX_STYLE = 0x254000;
constexpr uint32_t TEXT_CANCEL = 444, TEXT_RENAME = 445, TEXT_FORCED = 446;
constexpr uint32_t TEXT_PAID_SUMMARY = 87530, TEXT_OLD_CAPTION = 87531, TEXT_NEW_CAPTION = 87532;
constexpr uint32_t TEXT_LEFT = 87734, TEXT_NONE_LEFT = 87733, TEXT_CONFIRMED = 87736, TEXT_UNCONFIRMED = 87735;
constexpr uint32_t TEXT_CONFIRM = 87755, TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t FEATURE_PAID_RENAMES = 89;
constexpr uint32_t TYPED_CHARS = 64;
// The mark art is 64 by 64 and is cut into images of 32 by 32, two across and two down, hence
// MARK_IMAGES is 4.
constexpr uint32_t PLACE_LINE = 276, PLACE_STATUS = 20, PLACE_BUTTON = 137;
constexpr float BUTTON_WIDTH = 100.0f, EDIT_WIDTH = 250.0f, MAX_WIDTH = 450.0f;
constexpr float STATUS_RIGHT = 32.0f, STATUS_UP = 8.0f;
constexpr uint32_t MARK_ART = 157942, MARK_ART_SIDE = 64, MARK_SIDE = 32;
constexpr uint32_t MARK_FORMAT = 0, MARK_TEX_OP = 7, MARK_LAYERS = 26, MARK_IMAGES = 4;

// Shared by the paid dialogs of the process: created when the dialog class loads, closed when it
// unloads, and null outside that span.
HFrameImageList s_marks = nullptr;

// The source may fill all its units without a terminator, so the copy stops at
// NET_CHARACTER_NAME_CHARS. The target needs room for one unit more. A null name gives an empty
// string.
void CopyName(char16_t* out, const char16_t* name) {
    uint32_t n = 0;
    while (name && n < NET_CHARACTER_NAME_CHARS && name[n]) {
        out[n] = name[n];
        ++n;
    }
    out[n] = 0;
}

// The request and its result, common to both dialogs. A subclass supplies its child codes, its
// result code and its own rule for the buttons, and calls Ask to start.
class CChRenameBase : public UiCtl {
public:
    void OnAppEvent(void* p1) override;
    void OnEnable(void*) override {
        Refresh();
        if (uint32_t creator = Child(CreatorCode())) FrameEnable(creator, FrameIsEnabled(m_frameId));
    }

protected:
    virtual uint32_t CreatorCode() const = 0;
    // Picks out this dialog's results in OnAppEvent and also tells Ask which request to send: the
    // plain rename code sends the plain request, another code the paid one.
    virtual uint32_t ResultCode() const = 0;
    virtual void Refresh() = 0;
    virtual void Succeeded() {}
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The name creator's name: empty unless it is acceptable and differs from the old one
    // (exactly, so a change of letter case counts).
    bool NewName(char16_t out[NET_CHARACTER_NAME_CHARS + 1]) const {
        out[0] = 0;
        const uint32_t creator = Child(CreatorCode());
        // Stays 0 if the creator leaves the question unanswered, which counts as not acceptable.
        uint32_t valid = 0;
        FrameSendMsg(creator, UI_NAME_CREATOR_MSG_IS_VALID, nullptr, &valid);
        if (!valid) return false;
        FrameSendMsg(creator, UI_NAME_CREATOR_MSG_GET_TEXT, (void*)uintptr_t(NET_CHARACTER_NAME_CHARS + 1), out);
        // The buffer may hold text even when the answer is false, for example the unchanged old
        // name, so callers go by the return value.
        return out[0] && StrCmp(out, m_oldName) != 0;
    }
    // The name is read again here and stored in m_newName, which OnAppEvent later compares with
    // the result. Refresh reads into a local buffer instead, so that a look at the field does not
    // alter the name that was asked.
    void Ask() {
        if (!NewName(m_newName)) return;
        FrameEnable(m_frameId, false);
        FrameCreate(m_frameId, 0, UI_CH_RENAME_WAIT, DlgNetCancelProc, nullptr, nullptr);
        if (ResultCode() == NET_RESULT_CHARACTER_RENAME) NetGameClientCharacterRename(m_oldName, m_newName);
        else NetGameClientCharacterPaidRename(m_oldName, m_newName);
    }
    void Cancel() {
        FrameNotifyParent(m_frameId, UI_CH_DIALOG_NOTIFY_CANCEL, nullptr, nullptr);
        DestroySelf();
    }
    // The parent may have destroyed the dialog while handling a notification, so the frame is
    // checked before it is destroyed.
    void DestroySelf() {
        if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId)) FrameDestroy(m_frameId);
    }
    void CreateButtons() {
        FrameCreate(m_frameId, CANCEL_STYLE, UI_CH_RENAME_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
        FrameCreate(m_frameId, OK_STYLE, UI_CH_RENAME_OK, UiCtlBtnProc, (void*)TextCode(TEXT_RENAME), nullptr);
    }
    void PlaceButtons(MathRect* rect) {
        FrameMarginsParams button = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_WIDTH, 0, 0, 0, 0, 0};
        FrameSetMargins(Child(UI_CH_RENAME_CANCEL), PLACE_BUTTON, rect, &button);
        FrameSetMargins(Child(UI_CH_RENAME_OK), PLACE_BUTTON, rect, &button);
    }

    char16_t m_oldName[NET_CHARACTER_NAME_CHARS + 1] = {};
    char16_t m_newName[NET_CHARACTER_NAME_CHARS + 1] = {};
};

// Results come as subscribed events and may belong to another dialog or an older request. Before
// Ask has run m_newName is empty, so a result carrying a new name cannot match.
void CChRenameBase::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m || m->code != ResultCode()) return;
    if (m->bytes < sizeof(NetCharacterRenameResult) || !m->payload) return;
    NetCharacterRenameResult result;
    // The payload is copied out whole after the size check, so reading its fields does not depend
    // on how the bytes are aligned.
    memcpy(&result, m->payload, sizeof(result));
    char16_t oldName[NET_CHARACTER_NAME_CHARS + 1], newName[NET_CHARACTER_NAME_CHARS + 1];
    CopyName(oldName, result.oldName);
    CopyName(newName, result.newName);
    if (StrCmp(m_oldName, oldName) || StrCmp(m_newName, newName)) {
        LogMsg(LOG_ERROR, u"UiChRename: a rename result for '%s' to '%s' while '%s' to '%s' was asked; ignored", oldName,
               newName, m_oldName, m_newName);
        return;
    }
    // Reached only for the awaited result; one for other names leaves the wait child up and the
    // dialog disabled.
    if (uint32_t wait = Child(UI_CH_RENAME_WAIT)) FrameDestroy(wait);
    FrameEnable(m_frameId, true);
    if (result.error == 0) {
        UiChRenamed renamed = {};
        memcpy(renamed.oldName, result.oldName, sizeof(renamed.oldName));
        memcpy(renamed.newName, result.newName, sizeof(renamed.newName));
        // The parent may destroy this dialog while it handles the notification. The frame id is
        // kept in a local, because after that no member may be touched until the frame proves
        // valid.
        const uint32_t frame = m_frameId;
        FrameNotifyParent(frame, UI_CH_DIALOG_NOTIFY_DONE, &renamed, nullptr);
        if (!FrameIsValid(frame)) return;
        // Runs before the dialog goes, so a button refresh set off by its closing already counts
        // the rename as spent.
        Succeeded();
        // After a cancelled request neither this nor the error below applies: the dialog simply
        // stays open and enabled for another try.
        DestroySelf();
    } else if (result.error != NET_ERROR_CANCELLED) {
        UiErrorRecord record = {};
        record.code = result.error;
        UiErrorShow(m_frameId, UI_CH_RENAME_ERROR, ResultCode(), &record);
    }
}

// The dialog without a price: a line of text with the old name and the name creator. The rename
// button needs nothing but an acceptable new name.
class CChRename : public CChRenameBase {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The message starts with the create parameter, itself a pointer to the name, hence the
        // double indirection. The name is copied, so the opener's buffer may change afterwards.
        const char16_t* name = p1 ? *(const char16_t* const*)p1 : nullptr;
        ASSERT_TEXT(name, "msg.createParam");
        CopyName(m_oldName, name);
        CreateButtons();
        const uint32_t creator = FrameCreate(m_frameId, CHILD_STYLE, UI_CH_RENAME_CREATOR, UiNameCreatorProc,
                                             (void*)uintptr_t(UI_NAME_CREATOR_CHARACTER), nullptr);
        FrameCreate(m_frameId, CHILD_STYLE, UI_CH_RENAME_TEXT, CtlTextProc,
                    (void*)TextCodeFormat(TEXT_FORCED, TEXT_PARAM_STR1, m_oldName, TEXT_PARAM_END), nullptr);
        FrameSetKeyFocus(creator);
        // Needs the buttons and the creator to exist, so it comes after all children are made.
        Refresh();
        FrameSubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m || m->notifyId != 7) return;
        if (m->childCode == UI_CH_RENAME_CREATOR) Refresh();
        else if (m->childCode == UI_CH_RENAME_CANCEL) Cancel();
        else if (m->childCode == UI_CH_RENAME_OK) Ask();
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        // The content is at most MAX_WIDTH wide: a client 600 wide is laid out in 450, one 300
        // wide in 300.
        MathRect rect = {0.0f, 0.0f, std::min(m->clientW, MAX_WIDTH), m->clientH};
        FrameSetMargins(Child(UI_CH_RENAME_TEXT), PLACE_LINE, &rect, nullptr);
        FrameInsetMargins(FrameGetFontHeight(m_frameId), FRAME_PLACE_TOP, &rect);
        FrameSetMargins(Child(UI_CH_RENAME_CREATOR), PLACE_LINE, &rect, nullptr);
        PlaceButtons(&rect);
    }

protected:
    uint32_t CreatorCode() const override { return UI_CH_RENAME_CREATOR; }
    uint32_t ResultCode() const override { return NET_RESULT_CHARACTER_RENAME; }
    void Refresh() override {
        FrameEnable(Child(UI_CH_RENAME_CANCEL), FrameIsEnabled(m_frameId));
        char16_t name[NET_CHARACTER_NAME_CHARS + 1];
        FrameEnable(Child(UI_CH_RENAME_OK), FrameIsEnabled(m_frameId) && NewName(name));
    }
};

// Both counts are unsigned, so they are compared before subtracting: 3 bought and 1 used leave 2,
// while 1 bought and 2 used leave 0 instead of wrapping to a huge number.
uint32_t PaidRenamesLeft() {
    const uint32_t bought = NetGameClientGetAccountFeatureCount(FEATURE_PAID_RENAMES);
    const uint32_t used = NetGameClientGetCounter();
    return bought > used ? bought - used : 0;
}

// The dialog that spends a bought rename. The rename button needs the old name typed as
// confirmation, an acceptable new name and a rename left, and then a yes in a message box before
// the request is sent.
class CChPaidRename : public CChRenameBase {
public:
    void OnCreate(void* p1, uint32_t) override {
        const char16_t* name = p1 ? *(const char16_t* const*)p1 : nullptr;
        ASSERT_TEXT(name, "msg.createParam");
        CopyName(m_oldName, name);
        const uint32_t frame = m_frameId;
        // The count at opening, used for the summary, the first mark and its text. Refresh asks
        // for the count anew when it decides about the rename button.
        m_left = PaidRenamesLeft();
        CreateButtons();
        FrameCreate(frame, CHILD_STYLE, UI_CH_PAID_OLD_CAPTION, CtlTextProc, (void*)TextCode(TEXT_OLD_CAPTION), nullptr);
        const uint32_t edit = FrameCreate(frame, EDIT_STYLE, UI_CH_PAID_OLD_EDIT, UiCtlEditProc, nullptr, nullptr);
        FrameCreate(frame, CHILD_STYLE, UI_CH_PAID_NEW_CAPTION, CtlTextProc, (void*)TextCode(TEXT_NEW_CAPTION), nullptr);
        FrameCreate(frame, CHILD_STYLE, UI_CH_PAID_CREATOR, UiNameCreatorProc, (void*)uintptr_t(UI_NAME_CREATOR_CHARACTER),
                    nullptr);
        // The name goes into marked-up text: quoted, so that it shows as it stands.
        Array<char16_t> quoted;
        CtlTextMlAppendQuoted(&quoted, m_oldName);
        // The formatter gets a bare pointer, so the array has to end in a terminator.
        quoted.Add(0);
        const uint32_t summary = FrameCreate(frame, CHILD_STYLE, UI_CH_PAID_SUMMARY, CtlTextMlProc, nullptr, nullptr);
        CtlTextMlSetCodedText(summary, TextCodeFormat(TEXT_PAID_SUMMARY, TEXT_PARAM_STR1, quoted.Ptr(), TEXT_PARAM_NUM1,
                                                      m_left, TEXT_PARAM_END));
        MakeImage(UI_CH_PAID_LEFT_IMAGE, m_left ? UI_CH_MARK_KEPT : UI_CH_MARK_BROKEN);
        FrameCreate(frame, STATUS_STYLE, UI_CH_PAID_LEFT_TEXT, CtlTextProc, (void*)TextCode(m_left ? TEXT_LEFT : TEXT_NONE_LEFT),
                    nullptr);
        MakeImage(UI_CH_PAID_CONFIRM_IMAGE, UI_CH_MARK_BROKEN);
        FrameCreate(frame, STATUS_STYLE, UI_CH_PAID_CONFIRM_TEXT, CtlTextProc, (void*)TextCode(TEXT_NEW_CAPTION), nullptr);
        FrameSetKeyFocus(edit);
        Refresh();
        FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        if (!m) return;
        // The box is handled before the test for 7 because its answer has an id of its own. Only
        // yes sends the request; other notifications of the box end here.
        if (m->childCode == UI_CH_PAID_CONFIRM_BOX) {
            if (m->notifyId == DLG_MSG_NOTIFY_YES) Ask();
            return;
        }
        if (m->notifyId != 7) return;
        switch (m->childCode) {
            case UI_CH_PAID_OLD_EDIT:
            case UI_CH_PAID_CREATOR: Refresh(); break;
            case UI_CH_RENAME_CANCEL: Cancel(); break;
            // Nothing is sent yet: the request waits for the box's yes, and Ask then reads the new
            // name from the creator again.
            case UI_CH_RENAME_OK: {
                const uint32_t box = FrameCreate(m_frameId, CONFIRM_BOX_STYLE, UI_CH_PAID_CONFIRM_BOX, UiCtlMsgBoxProc,
                                                 (void*)TextCode(TEXT_CONFIRM), nullptr);
                FramePushClass(box, UiCtlDlgProc, 0);
                FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
                break;
            }
        }
    }
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m || m->clientW <= 0.0f || m->clientH <= 0.0f) return;
        // The gap after each line is half the font height, so a font 16 high leaves 8.
        const float half = FrameGetFontHeight(m_frameId) * 0.5f;
        MathRect rect = {0.0f, 0.0f, std::min(m->clientW, MAX_WIDTH), m->clientH};
        // Works on the shared rect and moves its top down past the gap, so the order of the calls
        // below is the order of the lines on the screen.
        auto line = [&](uint32_t code, FrameMarginsParams* params) {
            FrameSetMargins(Child(code), PLACE_LINE, &rect, params);
            FrameInsetMargins(half, FRAME_PLACE_TOP, &rect);
        };
        // A status text sits beside the image that follows it.
        auto status = [&](uint32_t code) {
            // A separate rect, so placing the text leaves the line's own rect untouched for the
            // image that comes next. The shift of 32 to the right equals the side of a mark image.
            MathRect beside = {rect.x0 + STATUS_RIGHT, rect.y0, rect.x1, rect.y1 + STATUS_UP};
            FrameSetMargins(Child(code), PLACE_STATUS, &beside, nullptr);
        };
        line(UI_CH_PAID_SUMMARY, nullptr);
        status(UI_CH_PAID_LEFT_TEXT);
        line(UI_CH_PAID_LEFT_IMAGE, nullptr);
        line(UI_CH_PAID_OLD_CAPTION, nullptr);
        FrameMarginsParams edit = {FrameMarginsParams::INPUT_WIDTH, EDIT_WIDTH, 0, 0, 0, 0, 0};
        line(UI_CH_PAID_OLD_EDIT, &edit);
        status(UI_CH_PAID_CONFIRM_TEXT);
        line(UI_CH_PAID_CONFIRM_IMAGE, nullptr);
        line(UI_CH_PAID_NEW_CAPTION, nullptr);
        line(UI_CH_PAID_CREATOR, nullptr);
        PlaceButtons(&rect);
    }

protected:
    uint32_t CreatorCode() const override { return UI_CH_PAID_CREATOR; }
    uint32_t ResultCode() const override { return NET_RESULT_CHARACTER_PAID_RENAME; }
    // Raises the counter that PaidRenamesLeft subtracts: with 3 bought and 1 used, the 2 left
    // become 1.
    void Succeeded() override { NetGameClientIncrementCounter(); }
    void Refresh() override {
        const bool enabled = FrameIsEnabled(m_frameId);
        FrameEnable(Child(UI_CH_RENAME_CANCEL), enabled);
        bool confirms = false;
        // While the dialog is disabled the mark and its text keep their last state; confirms stays
        // false, which also keeps the rename button off.
        if (enabled) {
            char16_t typed[TYPED_CHARS + 1] = {};
            CtlEditGetText(Child(UI_CH_PAID_OLD_EDIT), TYPED_CHARS + 1, typed);
            confirms = UiChDialogTypedMatches(typed, m_oldName);
            if (s_marks)
                CtlImageListSetImage(Child(UI_CH_PAID_CONFIRM_IMAGE), (uintptr_t)s_marks,
                                     confirms ? UI_CH_MARK_KEPT : UI_CH_MARK_BROKEN);
            CtlTextSetCodedText(Child(UI_CH_PAID_CONFIRM_TEXT), TextCode(confirms ? TEXT_CONFIRMED : TEXT_UNCONFIRMED));
        }
        char16_t name[NET_CHARACTER_NAME_CHARS + 1];
        // All four conditions have to hold. The creator is asked only once the old name is
        // confirmed, and the renames left are counted last.
        FrameEnable(Child(UI_CH_RENAME_OK), enabled && confirms && NewName(name) && PaidRenamesLeft() > 0);
    }

private:
    // Without an image list the control is created with no image rather than with a null list
    // inside the parameter. The parameter is a local, valid only during the creation.
    void MakeImage(uint32_t code, uint32_t index) {
        CtlImageListImage image = {s_marks, index};
        FrameCreate(m_frameId, CHILD_STYLE, code, CtlImageListProc, s_marks ? &image : nullptr, nullptr);
    }
    uint32_t m_left = 0;
};

}  // namespace

void UiChRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // This message is about the class, not about one dialog: it names the base procedure and must
    // not reach the instance code below.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
        return;
    }
    UiCtlInstance<CChRename>(hdr, p1, p2);
}

void UiChPaidRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        // One image list serves the whole class, so a second load without an unload between them
        // fails the assertion.
        case FRAME_MSG_CLASS_LOAD:
            ASSERT_TEXT(!s_marks, "!sm_imageList");
            s_marks = FrameImageListCreate(MARK_FORMAT, MARK_TEX_OP, MARK_LAYERS, {MARK_SIDE, MARK_SIDE},
                                           {MARK_ART_SIDE, MARK_ART_SIDE}, UiArtPath(MARK_ART).path, MARK_IMAGES);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            ASSERT_TEXT(s_marks, "sm_imageList");
            HandleClose(HandleOf(s_marks));
            // Cleared so that the next load passes its assertion and MakeImage and Refresh do not
            // use a closed list.
            s_marks = nullptr;
            return;
    }
    UiCtlInstance<CChPaidRename>(hdr, p1, p2);
}
