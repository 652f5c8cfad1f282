/*
 * Drives the delete, forced rename and paid rename dialogs one at a time and checks their buttons,
 * texts, server requests and reports. Each test builds a Dialog, which fills the fake account,
 * creates a recording parent and puts the dialog under it. Typed text and clicks go in as frame
 * messages, and server answers as broadcast application events. What comes out is read in two
 * places: the parent's handler appends to told, while requests land in the call log that Asked
 * empties. Because the fakes and the log are global, set-up has to come before the dialog is
 * created.
 */
#include "Game/Ui/Pregame/UiChDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The delete and rename dialogs under a recording screen, over the real name rules and the
// network client's fake: what enables their buttons, what they ask of the server and what
// they tell the screen of its results.

namespace {

// The notify handler keeps this pointer, so a Dialog has to stay where it was built. The
// destructor destroys the parent, and the dialog with it, before told and the harness go.
struct Dialog {
    CFrameDriverHarness h;
    uint32_t parent = 0, dialog = 0;
    std::vector<std::string> told;
    Dialog(uint32_t code, FrameProc proc, const char16_t* name, uint32_t paidRenames = 0) {
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.accountTerritory = 0;
        // Feature 89 grants the paid renames and paidRenamesUsed counts against it, so with 0 used
        // the dialog sees paidRenames left.
        g_fakeUi.features = {{89, paidRenames}};
        g_fakeUi.paidRenamesUsed = 0;
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m->notifyId == UI_CH_DIALOG_NOTIFY_CANCEL) told.push_back("cancel");
            if (m->notifyId != UI_CH_DIALOG_NOTIFY_DONE) return;
            // The payload depends on the dialog: child 15 passes a bare name in p1, while the
            // rename dialogs pass a UiChRenamed.
            if (m->childCode == 15) {
                told.push_back("delete " + CallLogUtf8((const char16_t*)m->p1));
                return;
            }
            const UiChRenamed* r = (const UiChRenamed*)m->p1;
            char16_t o[21] = {}, n[21] = {};
            StrCopy(o, r->oldName, 21);
            StrCopy(n, r->newName, 21);
            told.push_back("renamed " + CallLogUtf8(o) + " " + CallLogUtf8(n));
        });
        // Drops what set-up logged, so that Asked starts with the dialog's own creation.
        CallLogTake();
        dialog = FrameCreate(parent, UI_CH_DIALOG_STYLE, code, proc, (void*)name, nullptr);
        FramePushClass(dialog, UiCtlDlgProc, 0);
    }
    ~Dialog() { FrameDestroy(parent); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(dialog, code); }
    // The text is set first and the notification then sent by hand, so whoever hears it reads the
    // new text.
    void Type(uint32_t edit, const char16_t* text) {
        CtlEditSetText(edit, text);
        FrameNotifyParent(edit, 7, nullptr, nullptr);
    }
    // The edit sits inside the name creator, so its notification goes to the creator and not
    // straight to the dialog.
    void TypeNew(uint32_t creatorCode, const char16_t* text) {
        Type(FrameGetChild(Child(creatorCode), UI_NAME_CREATOR_EDIT), text);
    }
    bool Enabled(uint32_t code) const { return FrameIsEnabled(Child(code)); }
    // Gives the text id followed by its arguments in braces, or an empty string when the control
    // holds no coded text.
    std::string Text(uint32_t code) const {
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(code), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    // Empties the whole call log and drops the lines that are not requests, so each call covers
    // just the time since the last one.
    std::vector<std::string> Asked() {
        std::vector<std::string> asked;
        for (const std::string& line : CallLogTake())
            if (line.rfind("Character", 0) == 0 || line == "PaidRenameCounted") asked.push_back(line);
        return asked;
    }
    // The payload lives on this stack frame, so it is valid only during the broadcast.
    void Result(uint32_t code, uint32_t error, const char16_t* newName, const char16_t* oldName) {
        NetCharacterRenameResult r = {};
        r.error = error;
        StrCopy(r.newName, newName, NET_CHARACTER_NAME_CHARS);
        StrCopy(r.oldName, oldName, NET_CHARACTER_NAME_CHARS);
        FrameAppEventMsg result = {code, 0, sizeof(r), &r};
        IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &result, nullptr);
    }
};

}  // namespace

// The typed text is normalised; the stored name is compared as it stands.
TEST(UiChDialog, TypedNamesAreNormalisedAgainstTheStoredOne) {
    struct Case {
        const char16_t* typed;
        const char16_t* stored;
        bool matches;
    };
    // The second case matches because the typed text becomes "Ann Lee". The third fails because
    // the stored "Ann lee" is not normalised to meet it. Two empty names do not match either, so
    // an empty edit confirms nothing.
    const Case cases[] = {
        {u"Ann Lee", u"Ann Lee", true},    {u"  ann   LEE ", u"Ann Lee", true}, {u"Ann Lee", u"Ann lee", false},
        {u"Ann", u"Ann Lee", false},       {u"", u"", false},                  {u"Ann Leeds", u"Ann Lee", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiChDialogTypedMatches(c.typed, c.stored), c.matches) << CallLogUtf8(c.typed);
}

// A part of the name is not enough, but case and spacing are forgiven: " ann  lee" enables the
// button. The dialog then reports the name in its stored spelling and closes itself.
TEST(UiChDialog, DeleteWaitsForTheTypedNameAndTellsTheScreen) {
    Dialog d(15, UiChDeleteProc, u"Ann Lee");
    EXPECT_FALSE(d.Enabled(UI_CH_DELETE_OK));
    EXPECT_EQ(d.Text(UI_CH_DELETE_TEXT), "469{\"Ann Lee\"}");
    d.Type(d.Child(UI_CH_DELETE_EDIT), u"ann");
    EXPECT_FALSE(d.Enabled(UI_CH_DELETE_OK));
    d.Type(d.Child(UI_CH_DELETE_EDIT), u" ann  lee");
    EXPECT_TRUE(d.Enabled(UI_CH_DELETE_OK));
    FrameSendMsg(d.Child(UI_CH_DELETE_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(d.told, (std::vector<std::string>{"delete Ann Lee"}));
    EXPECT_TRUE(d.Asked().empty());  // the screen deletes
    EXPECT_FALSE(FrameGetChild(d.parent, 15));
}

TEST(UiChDialog, ForcedRenameNeedsADifferentNameAndAsksTheServer) {
    CLogCapture log;
    Dialog d(20, UiChRenameProc, u"Ann Lee");
    EXPECT_FALSE(d.Enabled(UI_CH_RENAME_OK));
    d.TypeNew(UI_CH_RENAME_CREATOR, u"Ann Lee");  // acceptable, but the same
    EXPECT_FALSE(d.Enabled(UI_CH_RENAME_OK));
    d.TypeNew(UI_CH_RENAME_CREATOR, u"Ann");  // not acceptable
    EXPECT_FALSE(d.Enabled(UI_CH_RENAME_OK));
    d.TypeNew(UI_CH_RENAME_CREATOR, u"Ann Leeb");
    EXPECT_TRUE(d.Enabled(UI_CH_RENAME_OK));
    FrameSendMsg(d.Child(UI_CH_RENAME_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(d.Asked(), (std::vector<std::string>{"CharacterRename(Ann Lee,Ann Leeb)"}));
    // While the request is out the dialog is disabled and shows its wait child. Both must outlast
    // the results that belong to others.
    EXPECT_FALSE(FrameIsEnabled(d.dialog));
    EXPECT_NE(d.Child(UI_CH_RENAME_WAIT), 0u);
    // Results for another character or another new name are logged and ignored.
    d.Result(37, 0, u"Ann Leeb", u"Bob");
    d.Result(37, 0, u"Bob", u"Ann Lee");
    d.Result(203, 0, u"Ann Leeb", u"Ann Lee");  // the paid rename's: not this dialog's
    EXPECT_TRUE(d.told.empty());
    EXPECT_NE(d.Child(UI_CH_RENAME_WAIT), 0u);
    EXPECT_TRUE(log.Contains("a rename result for 'Bob'"));
    // Result 1 (cancelled): the dialog is usable again; an error opens the error box.
    d.Result(37, 1, u"Ann Leeb", u"Ann Lee");
    EXPECT_TRUE(FrameIsEnabled(d.dialog));
    EXPECT_EQ(d.Child(UI_CH_RENAME_WAIT), 0u);
    EXPECT_EQ(d.Child(UI_CH_RENAME_ERROR), 0u);
    // Nothing is typed again before this click: the new name has to survive a cancelled result,
    // and below it also survives an error.
    FrameSendMsg(d.Child(UI_CH_RENAME_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    d.Result(37, 54, u"Ann Leeb", u"Ann Lee");
    EXPECT_NE(d.Child(UI_CH_RENAME_ERROR), 0u);
    EXPECT_TRUE(d.told.empty());
    FrameSendMsg(d.Child(UI_CH_RENAME_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    d.Result(37, 0, u"Ann Leeb", u"Ann Lee");
    EXPECT_EQ(d.told, (std::vector<std::string>{"renamed Ann Lee Ann Leeb"}));
    EXPECT_FALSE(FrameGetChild(d.parent, 20));
}

// Both names typed here are good ones, so the lack of paid renames is what keeps the button
// disabled.
TEST(UiChDialog, PaidRenameWithNoneLeftStaysDisabled) {
    Dialog d(19, UiChPaidRenameProc, u"Ann Lee", 0);
    EXPECT_EQ(d.Text(UI_CH_PAID_LEFT_TEXT), "87733{}");
    EXPECT_EQ(CtlImageListGetIndex(d.Child(UI_CH_PAID_LEFT_IMAGE)), UI_CH_MARK_BROKEN);
    d.Type(d.Child(UI_CH_PAID_OLD_EDIT), u"ann  lee");
    d.TypeNew(UI_CH_PAID_CREATOR, u"Ann Moss");
    EXPECT_EQ(d.Text(UI_CH_PAID_CONFIRM_TEXT), "87736{}");
    EXPECT_FALSE(d.Enabled(UI_CH_RENAME_OK));
}

// The button needs the old name typed as well as an acceptable new one. Its click just opens a
// confirmation box, and the request goes out on that box's yes.
TEST(UiChDialog, PaidRenameConfirmsTwiceAndCountsTheRename) {
    Dialog d(19, UiChPaidRenameProc, u"Ann Lee", 2);
    EXPECT_EQ(d.Text(UI_CH_PAID_LEFT_TEXT), "87734{}");
    EXPECT_EQ(CtlImageListGetIndex(d.Child(UI_CH_PAID_LEFT_IMAGE)), UI_CH_MARK_KEPT);
    d.TypeNew(UI_CH_PAID_CREATOR, u"Ann Moss");
    EXPECT_EQ(d.Text(UI_CH_PAID_CONFIRM_TEXT), "87735{}");
    EXPECT_FALSE(d.Enabled(UI_CH_RENAME_OK));  // the old name not typed yet
    d.Type(d.Child(UI_CH_PAID_OLD_EDIT), u"Ann Lee");
    EXPECT_EQ(CtlImageListGetIndex(d.Child(UI_CH_PAID_CONFIRM_IMAGE)), UI_CH_MARK_KEPT);
    EXPECT_TRUE(d.Enabled(UI_CH_RENAME_OK));
    FrameSendMsg(d.Child(UI_CH_RENAME_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // An assertion that stops the test, since the yes notification below needs a real frame to
    // come from.
    const uint32_t box = d.Child(UI_CH_PAID_CONFIRM_BOX);
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(d.Asked().empty());
    FrameNotifyParent(box, DLG_MSG_NOTIFY_YES, nullptr, nullptr);
    EXPECT_EQ(d.Asked(), (std::vector<std::string>{"CharacterPaidRename(Ann Lee,Ann Moss)"}));
    d.Result(203, 0, u"Ann Moss", u"Ann Lee");
    EXPECT_EQ(d.told, (std::vector<std::string>{"renamed Ann Lee Ann Moss"}));
    // The request line was already taken above, so this shows that the rename is counted after the
    // successful result and not when it is asked for.
    EXPECT_EQ(d.Asked(), (std::vector<std::string>{"PaidRenameCounted"}));
    EXPECT_FALSE(FrameGetChild(d.parent, 19));
}

// The old name goes into the marked-up summary line quoted, so a name that looks like markup
// shows as it stands.
TEST(UiChDialog, PaidRenameShowsTheOldNameInPlainForm) {
    Dialog d(19, UiChPaidRenameProc, u"<b>Ann", 1);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(d.Child(UI_CH_PAID_SUMMARY), &coded);
    const std::string text = coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    // The 6 in the quote tag is the length of the name: three characters that look like a tag,
    // then Ann.
    EXPECT_NE(text.find("<quote=6><b>Ann"), std::string::npos) << text;
}
