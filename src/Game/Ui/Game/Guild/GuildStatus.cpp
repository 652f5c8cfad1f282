/*
 * Builds the guild status page from two panels, one for the message of the day and one for the
 * history. Each panel fills itself from the guild client when created and then subscribes to the
 * messages that keep it current; its frame procedure hands those messages to the panel object and
 * leaves the rest to the control base. The message panel keeps no editing flag of its own: the
 * enabled state of its cancel button is that flag, so the buttons must be set before anything that
 * asks whether editing is on.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildStatus.h"
#include "Game/Ui/Game/Guild/GuildStatusRules.h"

namespace {

constexpr uint32_t RANK_OFFICER = 4;
constexpr uint32_t TITLE_STYLE = 0x80000;
constexpr uint32_t TITLE_TEXT_STYLE = 8;
constexpr uint32_t AUTHOR_STYLE = 0xC8000;
constexpr uint32_t EDIT_STYLE = 0x2E0000;
constexpr uint32_t BUTTON_STYLE = 0x40000;
constexpr uint32_t VIEW_STYLE = 0x20000;
// Counts characters without the terminator. It limits the edit control and sizes the buffer in
// Submit, so both change together.
constexpr uint32_t MOTD_CHARS = 256;
constexpr uint32_t NOTIFY_CLICK = 7;

constexpr uint32_t TEXT_MOTD_TITLE = 580;
constexpr uint32_t TEXT_EDITING = 578;
constexpr uint32_t TEXT_EDIT = 18, TEXT_CANCEL = 24, TEXT_SUBMIT = 23;
constexpr uint32_t TEXT_HISTORY_TITLE = 577;
constexpr float HISTORY_LINE_INSET = 4.0f;

// --- Message of the day ----------------------------------------------------------------------

class GuildMotd : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        Text(GUILD_MOTD_CHILD_TITLE, TEXT_MOTD_TITLE, u"TxtTitle");
        FrameCreate(m_frameId, AUTHOR_STYLE, GUILD_MOTD_CHILD_AUTHOR, CtlTextProc, nullptr, u"TxtAuthor");
        const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLE, GUILD_MOTD_CHILD_MESSAGE, UiCtlEditProc, nullptr, u"EditMessage");
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)MOTD_CHARS, nullptr);
        Button(GUILD_MOTD_CHILD_EDIT, TEXT_EDIT, u"BtnEdit");
        Button(GUILD_MOTD_CHILD_CANCEL, TEXT_CANCEL, u"BtnCancel");
        Button(GUILD_MOTD_CHILD_SUBMIT, TEXT_SUBMIT, u"BtnSubmit");
        FrameApplyForm(m_frameId, u"GuildMotd");
        // Puts the panel in its reading state first, because SetEditFlag below derives read-only
        // from the cancel button.
        SetButtons(false);
        ShowMessage(GuildCliGetAnnouncementText());
        SetEditFlag();
        SetAuthor(GuildMotdAuthorLine(GuildCliGetAnnouncementAuthor()));
        FrameSubscribeMsg(m_frameId, GUILD_MSG_MOTD);
        FrameSubscribeMsg(m_frameId, GUILD_MSG_OWN_RANK);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        switch (n->childCode) {
            case GUILD_MOTD_CHILD_MESSAGE:
                // Enter and Escape take the same path as the buttons, so outside editing, when
                // both buttons are disabled, they do nothing.
                if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) Click(GUILD_MOTD_CHILD_SUBMIT);
                else if (n->notifyId == CTL_EDIT_NOTIFY_ESCAPE) Click(GUILD_MOTD_CHILD_CANCEL);
                return;
            case GUILD_MOTD_CHILD_EDIT:
                if (n->notifyId == NOTIFY_CLICK) StartEditing();
                return;
            case GUILD_MOTD_CHILD_CANCEL:
                if (n->notifyId == NOTIFY_CLICK) Cancel();
                return;
            case GUILD_MOTD_CHILD_SUBMIT:
                if (n->notifyId == NOTIFY_CLICK) Submit();
                return;
            default: return;
        }
    }

    void OnGuildMsg(uint32_t msgId, const void* p1) {
        if (msgId == GUILD_MSG_MOTD) {
            // What the officer is typing stays until sent or cancelled.
            if (Editing() || !p1) return;
            const GuildCliAnnouncementNote* note = (const GuildCliAnnouncementNote*)p1;
            ShowMessage(note->text);
            SetAuthor(GuildMotdAuthorLine(note->author));
            return;
        }
        // The payload is the new rank. Below officer, a running edit is cancelled through the
        // button; when nothing is being edited the button is disabled and the click has no effect.
        if (p1 && *(const uint32_t*)p1 < RANK_OFFICER) Click(GUILD_MOTD_CHILD_CANCEL);
        // Runs for promotions as well, since a new officer needs the edit button to appear without
        // the page being rebuilt.
        SetButtons(Editing());
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Reads the state that SetButtons last wrote. Enabling or disabling cancel anywhere else would
    // also switch the panel's mode.
    bool Editing() const { return FrameIsEnabled(Child(GUILD_MOTD_CHILD_CANCEL)); }

    void Text(uint32_t code, uint32_t text, const char16_t* name) {
        const uint32_t frame = FrameCreate(m_frameId, TITLE_STYLE, code, CtlTextProc, (void*)TextCode(text), name);
        FrameSetTextStyle(frame, TITLE_TEXT_STYLE);
    }

    void Button(uint32_t code, uint32_t text, const char16_t* name) {
        FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (void*)TextCode(text), name);
    }

    // A click goes through the button itself, so a disabled one does nothing.
    void Click(uint32_t code) {
        const uint32_t button = Child(code);
        if (FrameIsEnabled(button)) CtlSendMsg85(button);
    }

    void SetButtons(bool editing) {
        // The rank is read from the guild client on each call. Below officer all buttons come out
        // disabled even when editing is true, which also ends the editing state.
        const GuildMotdButtons b = GuildMotdGetButtons(editing, GuildCliGetPlayerValue());
        Set(GUILD_MOTD_CHILD_SUBMIT, b.submitShown, b.submitEnabled);
        Set(GUILD_MOTD_CHILD_CANCEL, b.cancelShown, b.cancelEnabled);
        Set(GUILD_MOTD_CHILD_EDIT, b.editShown, b.editEnabled);
    }
    void Set(uint32_t code, bool shown, bool enabled) {
        FrameShow(Child(code), shown);
        FrameEnable(Child(code), enabled);
    }

    void ShowMessage(const char16_t* text) { CtlEditSetText(Child(GUILD_MOTD_CHILD_MESSAGE), text ? text : u""); }

    void SetEditFlag() {
        const uint32_t edit = Child(GUILD_MOTD_CHILD_MESSAGE);
        const bool editing = Editing();
        // The flag is the reverse of editing: 1 locks the text, 0 opens it. Focus is taken only
        // when opening, so creating the panel does not pull the keyboard to it.
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_READ_ONLY, (void*)(uintptr_t)!editing, nullptr);
        if (editing) FrameSetKeyFocus(edit);
    }

    void SetAuthor(const char16_t* coded) { CtlTextSetCodedText(Child(GUILD_MOTD_CHILD_AUTHOR), coded); }

    void StartEditing() {
        // Must come before SetEditFlag, which would otherwise still see the reading state and keep
        // the text locked.
        SetButtons(true);
        // Editing starts from the guild client's current text, not from what the control happens
        // to hold.
        ShowMessage(GuildCliGetAnnouncementText());
        SetEditFlag();
        SetAuthor(TextCode(TEXT_EDITING));
    }

    // Drops what was typed by loading text and author from the guild client again. Since
    // OnGuildMsg ignores message changes during editing, this is also where the panel catches up
    // with the client.
    void Cancel() {
        SetButtons(false);
        ShowMessage(GuildCliGetAnnouncementText());
        SetEditFlag();
        SetAuthor(GuildMotdAuthorLine(GuildCliGetAnnouncementAuthor()));
        FrameSetKeyFocus(0);
    }

    void Submit() {
        // One more than the edit limit leaves room for the terminator: 256 characters need 257
        // elements.
        char16_t text[MOTD_CHARS + 1] = {};
        CtlEditGetText(Child(GUILD_MOTD_CHILD_MESSAGE), MOTD_CHARS + 1, text);
        GuildCliSetAnnouncement(text, 0);
        // Leaves editing only after the text has been read and handed over. Unlike Cancel, the
        // typed text stays in the control.
        SetButtons(false);
        SetEditFlag();
        // The author line is set at once, without waiting for GUILD_MSG_MOTD. An empty message has
        // no author, so null clears the line.
        SetAuthor(GuildMotdAuthorLine(text[0] ? GuildCliGetOwnGuildText() : nullptr));
        FrameSetKeyFocus(0);
    }
};

// --- History ---------------------------------------------------------------------------------

class GuildHistory : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t title = FrameCreate(m_frameId, TITLE_STYLE, GUILD_HISTORY_CHILD_TITLE, CtlTextProc,
                                           (void*)TextCode(TEXT_HISTORY_TITLE), u"TxtTitle");
        FrameSetTextStyle(title, TITLE_TEXT_STYLE);
        CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
        FrameCreate(m_frameId, VIEW_STYLE, GUILD_HISTORY_CHILD_EVENTS, UiCtlViewProc, &page, u"ListEvents");
        FrameApplyForm(m_frameId, u"GuildHistory");
        // Reads from index 0 until the client returns null. Add puts each line on top, so events
        // 0, 1, 2 end up shown as 2, 1, 0, and one arriving later lands above them in the same
        // way.
        for (uint32_t i = 0; const GuildCliEvent* event = GuildCliGetEvent(i); ++i) Add(event);
        FrameSubscribeMsg(m_frameId, GUILD_MSG_HISTORY_EVENT);
    }

    // The newest event goes first.
    void Add(const GuildCliEvent* event) {
        ASSERT_TEXT(event, "msg.data");
        // The lines belong to the list inside the view, not to the view itself, so the page frame
        // has to be fetched first.
        const uint32_t list = CtlViewGetPage(FrameGetChild(m_frameId, GUILD_HISTORY_CHILD_EVENTS));
        // The line text is scratch memory, so it is built right where it is passed as the create
        // parameter and is not kept here.
        const uint32_t line = CtlFrameListAddItem(list, 0, 0, GuildHistoryLineProc, (void*)GuildHistoryLineText(event));
        FrameMoveChild(line, 0, 0);
    }
};

// --- The page --------------------------------------------------------------------------------

void GuildStatusCreate(uint32_t frame) {
    // The art procedure is pushed on top of each panel's own procedure, so one frame both behaves
    // as the panel and goes through the shared frame art.
    FramePushClass(FrameCreate(frame, 0, GUILD_STATUS_CHILD_MOTD, GuildMotdProc, nullptr, u"MOTD"), UiCtlFrameArtProc, 0);
    FramePushClass(FrameCreate(frame, 0, GUILD_STATUS_CHILD_HISTORY, GuildHistoryProc, nullptr, u"History"),
                   UiCtlFrameArtProc, 0);
    // The form is applied once both panels exist, as it is in the panels for their own children.
    FrameApplyForm(frame, u"GuildStatus");
}

}  // namespace

void GuildStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Creation adds the panels and then still goes on to the default procedure, like every other
    // message.
    if (hdr->msgId == FRAME_MSG_CREATE) GuildStatusCreate(hdr->frameId);
    FrameDefProc(hdr, p1, p2);
}

void GuildMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GUILD_MSG_MOTD || hdr->msgId == GUILD_MSG_OWN_RANK) {
        // The object is fetched only when the frame's parameter slot is present and nonzero;
        // otherwise the message is dropped. Either way it does not reach the control base.
        if (hdr->param && *hdr->param) static_cast<GuildMotd*>(UiCtlInstanceGet(hdr))->OnGuildMsg(hdr->msgId, p1);
        return;
    }
    UiCtlInstance<GuildMotd>(hdr, p1, p2);
}

void GuildHistoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GUILD_MSG_HISTORY_EVENT) {
        // Add asserts on a null event, so this message must always carry one.
        if (hdr->param && *hdr->param) static_cast<GuildHistory*>(UiCtlInstanceGet(hdr))->Add((const GuildCliEvent*)p1);
        return;
    }
    UiCtlInstance<GuildHistory>(hdr, p1, p2);
}

// A history line: a static text with a little room above and below.
void GuildHistoryLineProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The text control answers first, so the room is added to its own insets: 2 above and below
    // would become 6 and 6.
    CtlTextProc(hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_GET_INSETS && p2) {
        MathRect* insets = (MathRect*)p2;
        insets->y0 += HISTORY_LINE_INSET;
        insets->y1 += HISTORY_LINE_INSET;
    }
}
