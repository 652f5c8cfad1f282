// The rename panel of a friends list entry: the current name, the new one checked as it is
// typed (characters the name may not hold and masked words marked, with the error line), and
// the server's answer, which closes the panel or shows why the name was refused.
#include <cstring>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Game/Friends/GmFriendsList.h"

namespace {

constexpr uint32_t STYLE_OK = 0x444000, STYLE_CANCEL = 0x442000;
constexpr uint32_t STYLE_OLD_NAME = 0x200000, STYLE_NEW_NAME = 0x220000, STYLE_ERROR = 768;
constexpr uint32_t TEXT_OK = 445, TEXT_CANCEL = 444, TEXT_OLD_LABEL = 87531, TEXT_NEW_LABEL = 87532;
constexpr uint32_t TEXT_BAD_CHARACTERS = 715;
constexpr uint32_t COLOR_ERROR = 0xFFFC423B;
constexpr uint32_t TEXT_STYLE_FLAGS_READ_ONLY = 1;
constexpr float WIDTH = 250.0f, BUTTON_WIDTH = 110.0f;

// OnCreate builds the controls and leaves OK off. Each change of the new name runs OnTyped, which
// decides whether OK may be pressed; OnOk locks the controls and sends the request; OnRenamed
// takes the answer and either destroys the frame or unlocks the name and Cancel. The error line is
// the one control that comes and goes, so showing or hiding it rebuilds the layout.
class CRename : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    void OnNotify(void* p1) override;
    void OnSized(void* p1) override;
    void OnMeasure(void* p1) override;
    void OnRenamed(const FriendRenameNote* note);

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    std::u16string Typed() const;
    void Build();
    void ShowError(const char16_t* coded);
    void HideError();
    void OnTyped();
    void OnOk();

    Ui::CLayout m_layout;
    char16_t m_name[FRIEND_NAME_CHARS + 1] = {};
    // The entry is remembered by its guid and not by its pointer: OnOk looks it up again, so an
    // entry that left the table while the panel was open is simply not found.
    uint8_t m_guid[16] = {};
    // The text id behind the error line, set by a typed check or by the server's answer; 0 while
    // the line is hidden.
    uint32_t m_errorText = 0;
    // Comes from the last typed check, not from the server: 0 for a clean name, and also when
    // masked words were the sole finding.
    uint32_t m_failureFlags = 0;
};

void CRename::OnCreate(void* p1, uint32_t) {
    // p1 points at the create parameter, which is itself the pointer to the entry, hence the
    // double indirection.
    const FriendEntry* entry = p1 ? *(const FriendEntry* const*)p1 : nullptr;
    ASSERT_TEXT(entry, "msg.createParam");
    // m_name is one character longer than the source and starts zeroed, so the copy is terminated
    // even when the name fills the entry's whole array.
    memcpy(m_name, entry->friendName, sizeof(entry->friendName));
    memcpy(m_guid, entry->guid, sizeof(m_guid));
    const uint32_t f = m_frameId;
    m_layout.SetFrame(f);
    FramePushClass(f, UiCtlDlgProc, 0);
    const uint32_t ok =
        FrameCreate(f, STYLE_OK, GM_FRIENDS_RENAME_CHILD_OK, UiCtlBtnProc, (void*)TextCode(TEXT_OK), u"BtnOk");
    // Nothing is typed yet; OnTyped is the one place that turns OK on.
    FrameEnable(ok, false);
    FrameCreate(f, STYLE_CANCEL, GM_FRIENDS_RENAME_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL),
                u"BtnCancel");
    FrameCreate(f, 0, GM_FRIENDS_RENAME_CHILD_OLD_LABEL, CtlTextProc, (void*)TextCode(TEXT_OLD_LABEL), nullptr);
    const uint32_t old =
        FrameCreate(f, STYLE_OLD_NAME, GM_FRIENDS_RENAME_CHILD_OLD_NAME, UiCtlEditProc, nullptr, nullptr);
    CtlSendMsg90(old, TEXT_STYLE_FLAGS_READ_ONLY);
    CtlEditSetText(old, m_name);
    FrameCreate(f, 0, GM_FRIENDS_RENAME_CHILD_NEW_LABEL, CtlTextProc, (void*)TextCode(TEXT_NEW_LABEL), nullptr);
    const uint32_t typed =
        FrameCreate(f, STYLE_NEW_NAME, GM_FRIENDS_RENAME_CHILD_NEW_NAME, UiCtlEditProc, nullptr, u"EditName");
    FrameSendMsg(typed, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)GM_FRIENDS_NAME_CHARS, nullptr);
    const uint32_t error = FrameCreate(f, STYLE_ERROR, GM_FRIENDS_RENAME_CHILD_ERROR, CtlTextProc, nullptr, nullptr);
    uint32_t color = COLOR_ERROR;
    CtlSendMsg89(error, (uintptr_t)&color);
    // This has to come before Build, which asks the frame whether the line is shown.
    FrameShow(error, false);
    FrameSetKeyFocus(typed);
    FrameSubscribeMsg(f, GM_FRIENDS_MSG_RENAMED);
    Build();
}

// Lays the panel out from scratch, so it can run again whenever the error line appears or goes.
// Clear drops the former items, which would otherwise be added a second time. Each BeginColumn and
// BeginRow needs its own End.
void CRename::Build() {
    m_layout.Clear();
    const MathVec2 least = {WIDTH, 125.0f}, wide = {WIDTH, 0.0f}, button = {BUTTON_WIDTH, 0.0f};
    m_layout.BeginColumn(3, 3, 0)->SetDims(&least, Ui::CLayout::DIMS_MIN);
    m_layout.BeginColumn(3, 3, 0);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_OLD_LABEL, 0, 0, 1);
    m_layout.AddSpacer(1.0f, 0, 0);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_OLD_NAME, 0, 0, 1)->SetDims(&wide, Ui::CLayout::DIMS_FIXED);
    m_layout.AddSpacer(10.0f, 0, 0);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_NEW_LABEL, 0, 0, 1);
    m_layout.AddSpacer(1.0f, 0, 0);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_NEW_NAME, 0, 0, 1)->SetDims(&wide, Ui::CLayout::DIMS_FIXED);
    m_layout.End();
    // Without the error line a gap of 15 separates the names from the buttons; with it there is a
    // gap of 4, the line, and another 4. ShowError and HideError therefore switch the frame first
    // and call Build afterwards.
    if (FrameIsShown(Child(GM_FRIENDS_RENAME_CHILD_ERROR))) {
        m_layout.AddSpacer(4.0f, 0, 0);
        m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_ERROR, 0, 0, 1)->SetDims(&wide, Ui::CLayout::DIMS_FIXED);
        m_layout.AddSpacer(4.0f, 0, 0);
    } else {
        m_layout.AddSpacer(15.0f, 0, 0);
    }
    // Two buttons of 110 and the gap of 5 take 225, which fits the least width of 250.
    m_layout.BeginRow(1, 0, 1);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_OK, 0, 0, 1)->SetDims(&button, Ui::CLayout::DIMS_FIXED);
    m_layout.AddSpacer(5.0f, 0, 0);
    m_layout.AddFrame(GM_FRIENDS_RENAME_CHILD_CANCEL, 0, 0, 1)->SetDims(&button, Ui::CLayout::DIMS_FIXED);
    m_layout.End();
    m_layout.End();
    FrameRequestLayout(m_frameId);
}

std::u16string CRename::Typed() const {
    // Room for 20 characters and the terminator, matching the limit OnCreate sets on the edit
    // control.
    char16_t buffer[GM_FRIENDS_NAME_CHARS + 1] = {};
    CtlEditGetText(Child(GM_FRIENDS_RENAME_CHILD_NEW_NAME), GM_FRIENDS_NAME_CHARS + 1, buffer);
    return buffer;
}

void CRename::ShowError(const char16_t* coded) {
    const uint32_t error = Child(GM_FRIENDS_RENAME_CHILD_ERROR);
    CtlTextSetCodedText(error, coded);
    FrameShow(error, true);
    Build();
}

void CRename::HideError() {
    const uint32_t error = Child(GM_FRIENDS_RENAME_CHILD_ERROR);
    // OnTyped calls this for each clean input, so with no error on show the layout is left as it
    // is.
    if (!FrameIsShown(error)) return;
    FrameShow(error, false);
    m_errorText = 0;
    Build();
}

// The typed name as the table may hold it: the name reaches the error line only as a literal
// parameter.
void CRename::OnTyped() {
    const std::u16string typed = Typed();
    const GmFriendsNameCheck check = GmFriendsCheckName(typed.c_str());
    const uint32_t edit = Child(GM_FRIENDS_RENAME_CHILD_NEW_NAME);
    const uint32_t ok = Child(GM_FRIENDS_RENAME_CHILD_OK);
    // No marks means a clean name or an empty field. The empty field passes the check but must not
    // be sent, so OK depends on the length as well.
    if (check.marks.empty()) {
        CtlMsgPair none = {0, 0};
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_CHAR_MARKS, &none, nullptr);
        HideError();
        m_failureFlags = 0;
        FrameEnable(ok, !typed.empty());
        return;
    }
    // The pair points into check.marks, so check has to stay alive while the message is handled.
    CtlMsgPair marks = {(uintptr_t)check.marks.size(), (uintptr_t)check.marks.data()};
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_CHAR_MARKS, &marks, nullptr);
    // The line is left alone when a typed check has already put the bad characters text there.
    // m_failureFlags tells that case from a server refusal with the same text: OK needs a clean
    // name, which sets the flags to 0, so the next bad character sets the line anew. A change from
    // masked words (1275) to bad characters (715) does so too.
    const bool same = m_errorText == TEXT_BAD_CHARACTERS && check.errorText == TEXT_BAD_CHARACTERS && m_failureFlags;
    m_failureFlags = check.failureFlags;
    if (!same) {
        m_errorText = check.errorText;
        ShowError(TextCodeFormat(check.errorText, TEXT_PARAM_STR1, typed.c_str(), TEXT_PARAM_END));
    }
    FrameEnable(ok, false);
}

void CRename::OnOk() {
    FriendEntry* entry = FriendFindByGuid(m_guid);
    if (!entry) return;
    // All three controls go off before the request is made, so the name cannot be edited or sent
    // twice while the answer is pending. OnRenamed unlocks them after a refusal.
    FrameEnable(Child(GM_FRIENDS_RENAME_CHILD_NEW_NAME), false);
    FrameEnable(Child(GM_FRIENDS_RENAME_CHILD_CANCEL), false);
    FrameEnable(Child(GM_FRIENDS_RENAME_CHILD_OK), false);
    FriendRename(entry->id, Typed().c_str());
}

void CRename::OnRenamed(const FriendRenameNote* note) {
    if (!note) return;
    // An error of 0 means the rename went through. FrameDestroy ends the panel, so the method
    // returns at once and touches no member afterwards.
    if (!note->error) {
        FrameDestroy(m_frameId);
        return;
    }
    // OK is deliberately not among these: it comes back with the next edit that OnTyped finds
    // clean.
    FrameEnable(Child(GM_FRIENDS_RENAME_CHILD_NEW_NAME), true);
    FrameEnable(Child(GM_FRIENDS_RENAME_CHILD_CANCEL), true);
    char16_t name[GM_FRIENDS_NAME_CHARS + 1] = {};
    // A note without a name leaves the buffer empty, and the size keeps a longer name within it.
    if (note->newName) StrCopy(name, note->newName, GM_FRIENDS_NAME_CHARS + 1);
    m_errorText = CommCliGetResultText(note->error);
    ShowError(TextCodeFormat(m_errorText, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
}

void CRename::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    switch (m->childCode) {
        case GM_FRIENDS_RENAME_CHILD_CANCEL:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) FrameDestroy(m_frameId);
            return;
        case GM_FRIENDS_RENAME_CHILD_NEW_NAME:
            if (m->notifyId == CTL_EDIT_NOTIFY_CHANGED) OnTyped();
            return;
        case GM_FRIENDS_RENAME_CHILD_OK:
            if (m->notifyId == CTL_BTN_NOTIFY_CLICK) OnOk();
            return;
        default: return;
    }
}

void CRename::OnSized(void* p1) {
    m_layout.ArrangeSized((const FrameSizedMsg*)p1);
}

void CRename::OnMeasure(void* p1) {
    m_layout.MeasureInto((const FrameMeasureMsg*)p1);
}

}  // namespace

void GmFriendsRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        // The default first; the layout's size over it.
        FrameDefProc(hdr, p1, p2);
        if (hdr->param && *hdr->param) UiCtlInstanceGet(hdr)->OnMeasure(p1);
        return;
    }
    // Handled here with a cast because OnRenamed is not one of the UiCtl overrides. hdr->param is
    // the slot of the instance; while it is empty there is no object to tell.
    if (hdr->msgId == GM_FRIENDS_MSG_RENAMED) {
        if (hdr->param && *hdr->param) ((CRename*)UiCtlInstanceGet(hdr))->OnRenamed((const FriendRenameNote*)p1);
        return;
    }
    UiCtlInstance<CRename>(hdr, p1, p2);
}
