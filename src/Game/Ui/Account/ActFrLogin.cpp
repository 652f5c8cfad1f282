/*
 * Drives the login screen as a state machine: m_step says whose answer counts, while OnNotify
 * takes answers from child dialogs and OnAppEvent takes results from the network. A plain login
 * runs from OnLoginDone through the credential request and OnCredResult to CheckEula and Finish,
 * which hands the login record to the parent. E-mail validation leads to the agreement without the
 * credential request, and BackToLogin is the way back from a step that was declined or failed. The
 * record is copied into m_login when the login completes, serves the later steps and is wiped with
 * the frame. The procedures at the end also draw the bottom bar and the rating notice's reason.
 */
#include "Game/Ui/Account/ActFrLogin.h"

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActAccount.h"
#include "Game/Ui/Account/ActEula.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Account/ActMotd.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlHideUiButton.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"

// The login frame runs one step of the login at a time: the login dialog (kept, hidden while
// another step is up), then the account's e-mail validation, the saved login stored or
// deleted, and the agreement, before it tells the pre-game. Every step's answer is taken
// only while that step runs; a late or repeated one is logged and changes nothing.

namespace {

constexpr uint32_t PREF_FLAG_AUTO_HIDE_UI = 20;
constexpr uint32_t PREF_FLAG_SAVE_PASSWORD = 95;
constexpr uint32_t PREF_FLAG_HIDE_ACCOUNT_NAME = 107;
// OpenDialog gives a title to rows whose text number is below this one; a row with this number or
// a higher one would stay untitled.
constexpr uint32_t TEXT_NONE = 100298;
constexpr uint32_t TEXT_OPTIONS = 1345, TEXT_CHANGED_EMAIL = 315, TEXT_VALIDATION_SENT = 338;
constexpr uint32_t OPTIONS_STYLE = UI_CTL_BTN_STYLE_ART;
constexpr uint32_t UI_MSG_OPEN_OPTIONS = 0x10000172;
constexpr uint32_t BOTTOM_BAR_ART = 164426;
constexpr uint32_t LOGO_ART_TRADITIONAL = 164309, LOGO_ART_SIMPLIFIED = 199311, LOGO_ART = 382140;
constexpr uint32_t LANGUAGE_TRADITIONAL = 6, LANGUAGE_SIMPLIFIED = 7;
constexpr uint32_t MAIL_VALIDATION_REJECTED = 2, MAIL_VALIDATION_RETURNED = 3;
// The Korean game-rating notice: one art file holds the reason picture (its first 167 x 128)
// and three 85 x 128 rating images, of which the notice shows the third.
constexpr int32_t REGION_KOREA = 1;
constexpr uint32_t RATING_ART = 106033, RATING_IMAGE = 2, RATING_TEXT = 73187;
constexpr uint32_t RATING_TEXT_STYLE = 0x4000, RATING_TEXT_FONT = 7, RATING_TEXT_FLAGS = 8;
constexpr uint32_t RATING_BORDER_ART = 134710;  // the dialog border, nine-part 128 x 128
// Shared by all login frames and counted by s_ratingLoads. Null until a class loads, which
// UpdateRatingNotice allows for.
HFrameImageList s_ratingImages = nullptr;
uint32_t s_ratingLoads = 0;

enum : uint32_t {
    CHILD_BOTTOM_BAR = 0,
    CHILD_HIDE_UI = 1,
    CHILD_RATING = 2,
    CHILD_RATING_REASON = 3,
    CHILD_MOTD = 4,
    CHILD_OPTIONS = 5,
    CHILD_SENT_BOX = 6,
    CHILD_MATRIX_END = 7,
    CHILD_RATING_TEXT = 9,
};
// Dialog n is child 10 + n: DLG_LOGIN (1) is 11 and DLG_PLATFORM_ACCOUNT_LINK (7) is 17. The fixed
// children must stay below 10, or OnNotify would take them for dialogs.
constexpr uint32_t CHILD_DIALOGS = 10;

enum : uint32_t {
    DLG_EULA,
    DLG_LOGIN,
    DLG_MATRIX_CARD,
    DLG_RENAME,
    DLG_VALIDATION_ERROR,
    DLG_CHOOSE_ACCOUNT,
    DLG_VERIFY,
    DLG_PLATFORM_ACCOUNT_LINK,
    DIALOGS
};

// The dialogs of the flow. The matrix-card challenge is ready for a login that asks for one;
// the web login of this client never does.
struct ActDialog {
    const char16_t* name;
    FrameProc proc;
    uint32_t titleText;
};
// Indexed by the DLG_ values, so the rows must keep that enum's order. A value added without a row
// leaves a null procedure at the end, which OpenDialog asserts against.
const ActDialog DIALOG_ROWS[DIALOGS] = {
    {u"Eula", ActDlgEulaProc, 292},
    {u"Login", ActDlgLoginProc, 173},
    {u"MatrixCard", ActMatrixCardProc, 58760},
    {u"Rename", ActCtlChangeEmailProc, 311},
    {u"ValidationError", ActDlgValidationErrorProc, 333},
    {u"ChooseAccount", ActDlgChooseAcctProc, 1},
    {nullptr, ActDlgVerifyCodeProc, 1},
    {u"PlatformAccountLink", ActDlgPlatformAccountLinkProc, 292},
};

// The step whose answer the frame waits for.
enum ActStep : uint32_t {
    // Stays the step while the verification dialog covers the login dialog, because the same login
    // is still pending.
    STEP_LOGIN,         // the login dialog is up
    STEP_DIALOG,        // one of the other dialogs is up
    STEP_CRED_STORE,    // result 211 due
    STEP_CRED_DELETE,   // result 212 due
    STEP_DONE,          // the pre-game has the login
};

class CActFrLogin : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    // The record holds the account's address, so it is zeroed before its memory is given up.
    void OnDestroy() override { MemClearBytes(&m_login, sizeof(m_login)); }
    void OnContentBuild(void* p1) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;
    // A non-null p1 means the frame is being shown. m_step is left alone.
    void OnShow(void* p1) override {
        if (p1) ShowLogin();
    }
    void OnUiScale(void*) override { FrameInvalidate(m_frameId); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // OnCreate opens the login dialog and no step destroys it, only hides it, so its absence is a
    // programming error and not a case for callers to handle.
    uint32_t Login() const {
        const uint32_t login = Child(CHILD_DIALOGS + DLG_LOGIN);
        ASSERT_TEXT(login, "GetDialog(frame, DLG_LOGIN)");
        return login;
    }
    uint32_t OpenDialog(uint32_t dialog, uint32_t style, void* createParam);
    // Called without checking that the dialog is open, so FrameDestroy gets 0 when it is not.
    void DestroyDialog(uint32_t dialog) { FrameDestroy(Child(CHILD_DIALOGS + dialog)); }
    void ShowLogin();
    void HideLogin();
    void CreateMotd();
    void UpdateRatingNotice();
    void OnLoginDone(const ActLoginDone* done);
    void OnLoginNotify(uint32_t id, void* p1);
    void OnCredResult(uint32_t code, const FrameAppEventMsg* m);
    void CheckEula();
    void Finish();
    void BackToLogin(bool disconnect);
    void DialogNotify(uint32_t dialog, uint32_t id, void* p1);

    // -1 until the server's region is known; m_countryGroup stands in for it until then.
    int32_t m_region = -1;
    int32_t m_countryGroup = 0;
    NetLoginRecord m_login = {};
    // Finish passes the address of this pointer, so the parent receives a pointer to a pointer. It
    // refers to this object's own m_login, so a copied object would still point at the first one's
    // record.
    const NetLoginRecord* m_loginPtr = &m_login;
    uint32_t m_emailStatus = 0;
    uint32_t m_platformLinked = 0;
    ActStep m_step = STEP_LOGIN;
};

void CActFrLogin::OnCreate(void* p1, uint32_t) {
    const uint32_t frame = m_frameId;
    uint32_t hide = FrameCreate(frame, 0, CHILD_HIDE_UI, UiCtlHideUiProc, nullptr, u"HideUi");
    FrameSetDepthLayer(hide, 1);
    if (PrGetFlag(PREF_FLAG_AUTO_HIDE_UI)) FrameSendMsg(hide, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    // The frame's own create parameter is passed through to the login dialog. This has to come
    // before ShowLogin, which asserts that the dialog exists.
    OpenDialog(DLG_LOGIN, 0, p1 ? *(void**)p1 : nullptr);
    uint32_t options =
        FrameCreate(frame, OPTIONS_STYLE, CHILD_OPTIONS, UiCtlBtnProc, (void*)TextCode(TEXT_OPTIONS), u"OptionsBtn");
    FrameSetDepthLayer(options, 1);
    uint32_t bar = FrameCreate(frame, 0, CHILD_BOTTOM_BAR, ActFrLoginBottomBarProc, nullptr, u"BottomBar");
    FrameSetDepthLayer(bar, -1);
    m_region = -1;
    const int32_t group = OsGetCountryGroup();
    m_countryGroup = group == -1 ? 0 : group;
    FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
    int32_t region = -1;
    // Asked after subscribing: a region already known is picked up here, and a later one arrives
    // as NET_RESULT_SERVER_HELLO, so neither is missed.
    if (NetGameClientGetRegion(&region) != -1) m_region = region;
    UpdateRatingNotice();
    m_emailStatus = 0;
    m_platformLinked = 0;
    m_step = STEP_LOGIN;
    ShowLogin();
    FrameApplyForm(frame, u"ActFrLogin");
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
    FrameGamepadEnable(frame);
}

// Creates a dialog as a child under its fixed code. A dialog can be open once at a time, so
// callers destroy the old one or check for it first. Hiding the login dialog and setting m_step
// are left to the caller.
uint32_t CActFrLogin::OpenDialog(uint32_t dialog, uint32_t style, void* createParam) {
    ASSERT_TEXT(dialog < DIALOGS, "dialog < DIALOGS");
    const uint32_t code = CHILD_DIALOGS + dialog;
    ASSERT_TEXT(!FrameGetChild(m_frameId, code), "!FrameGetChild(frame, code)");
    const ActDialog& row = DIALOG_ROWS[dialog];
    ASSERT_TEXT(row.proc, "the dialog is offered");
    // The platform's variant replaces the login procedure but keeps the child code, so Login() and
    // the notifications work the same for both. It needs the feature enabled as well as the
    // platform active.
    FrameProc proc = row.proc;
    if (dialog == DLG_LOGIN && FeatureIsEnabled(FEATURE_PLATFORM_NATIVE_LOGIN) && GcPlatformIsActive())
        proc = ActDlgLoginPlatformNativeProc;
    const uint32_t id = FrameCreate(m_frameId, style, code, proc, createParam, row.name);
    FramePushClass(id, UiCtlDlgProc, 0);
    if (row.titleText < TEXT_NONE) FrameSetTitle(id, TextCode(row.titleText));
    FrameApplyForm(m_frameId, u"ActFrLogin");
    return id;
}

// The notice belongs to the account's region (the user's country while the server has not
// told it): made again only when that region changes.
void CActFrLogin::UpdateRatingNotice() {
    // The notice frame carries the region it was made for in its user data. If the country gave 1
    // and the server then also says 1, nothing is rebuilt; if the server says another region, the
    // three frames are removed.
    const int32_t region = m_region == -1 ? m_countryGroup : m_region;
    const uint32_t notice = Child(CHILD_RATING);
    if (notice && (int32_t)FrameGetUserData(notice) == region) return;
    FrameDestroy(notice);
    FrameDestroy(Child(CHILD_RATING_REASON));
    FrameDestroy(Child(CHILD_RATING_TEXT));
    if (region == REGION_KOREA) {
        FrameCreate(m_frameId, 0, CHILD_RATING_REASON, ActFrLoginRatingReasonProc, nullptr, u"RatingKoreaReason");
        // The index counts from 0, so 2 is the third image. Without an image list the control gets
        // no create parameter in place of a null list.
        CtlImageListImage image = {s_ratingImages, RATING_IMAGE};
        const uint32_t made =
            FrameCreate(m_frameId, 0, CHILD_RATING, CtlImageListProc, s_ratingImages ? &image : nullptr, u"RatingKorea");
        // The early return above compares against this value.
        FrameSetUserData(made, (uintptr_t)region);
        const uint32_t text = FrameCreate(m_frameId, RATING_TEXT_STYLE, CHILD_RATING_TEXT, CtlTextProc,
                                          (void*)TextCode(RATING_TEXT), u"RatingKoreaTxt");
        FrameSetTextStyle(text, RATING_TEXT_FONT);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)RATING_TEXT_FLAGS, nullptr);
    }
    FrameApplyForm(m_frameId, u"ActFrLogin");
}

// Both ShowLogin and the account file's arrival call this, in either order, so the second call
// finds the frame and does nothing.
void CActFrLogin::CreateMotd() {
    if (Child(CHILD_MOTD)) return;
    const uint32_t motd = FrameCreate(m_frameId, 0, CHILD_MOTD, ActMotdProc, nullptr, u"Motd");
    // The file can arrive while the code dialog covers the screen. The frame is then made hidden,
    // and the next ShowLogin reveals it.
    if (Child(CHILD_DIALOGS + DLG_VERIFY)) FrameShow(motd, false);
    FrameApplyForm(m_frameId, u"ActFrLogin");
}

// Shows, enables and focuses the login dialog but does not touch m_step. Callers set the step
// themselves, since the notice of a sent mail appears over a visible login dialog while
// STEP_DIALOG still runs.
void CActFrLogin::ShowLogin() {
    const uint32_t login = Login();
    FrameShow(login, true);
    FrameEnable(login, true);
    FrameSendMsg(login, ACT_DLG_LOGIN_MSG_FOCUS, nullptr, nullptr);
    if (uint32_t motd = Child(CHILD_MOTD)) FrameShow(motd, true);
    else CreateMotd();
}

// The dialog is hidden and not destroyed: later steps still send it messages, for instance to read
// the credentials, clear it or make it wait.
void CActFrLogin::HideLogin() {
    FrameShow(Login(), false);
    if (uint32_t motd = Child(CHILD_MOTD)) FrameShow(motd, false);
}

void CActFrLogin::OnContentBuild(void* p1) {
    const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
    uint32_t art = LOGO_ART;
    float offset = 33.0f;
    const uint32_t text = TextGetLanguage(), user = OsGetUserLanguage();
    // Either the game's text language or the system's is enough. Traditional is tested first and
    // wins a disagreement: text 7 with system 6 gives the traditional logo.
    if (text == LANGUAGE_TRADITIONAL || user == LANGUAGE_TRADITIONAL) {
        art = LOGO_ART_TRADITIONAL;
        offset = 0.0f;
    } else if (text == LANGUAGE_SIMPLIFIED || user == LANGUAGE_SIMPLIFIED) {
        art = LOGO_ART_SIMPLIFIED;
        offset = 26.0f;
    }
    char16_t path[3];
    MakeArchiveFilePath(art, path);
    const float w = m->clientW, h = m->clientH;
    // Centres a 512 x 256 picture at the upper edge, with y counting up from the bottom. For a
    // 1024 x 768 client and an offset of 33 it spans x 256 to 768 and y 545 to 801, so 33 units
    // reach past the top.
    const MathRect rect = {w * 0.5f - 256.0f, h - 256.0f + offset, w * 0.5f + 256.0f, h + offset};
    FrameContentAddArt(m_frameId, &rect, path, {512, 256}, {0, 0}, {512, 256}, 7, 18, 5, nullptr);
}

// The login dialog's completion: the e-mail validation when the account's address needs it,
// else the saved login kept or forgotten as the player asked, then the agreement.
void CActFrLogin::OnLoginDone(const ActLoginDone* done) {
    // A completion without a record is turned away by the same test as one that comes in the wrong
    // step.
    if (m_step != STEP_LOGIN || !done || !done->record) {
        LogMsg(LOG_ERROR, u"ActFrLogin: a login completed while step %u runs", (uint32_t)m_step);
        return;
    }
    // Copied by value, because the credential, agreement and final steps read it after this
    // notification has returned.
    m_login = *done->record;
    m_emailStatus = done->emailStatus;
    m_platformLinked = done->platformLinked;
    // The login may have completed behind the code dialog, which is then still open.
    DestroyDialog(DLG_VERIFY);
    if (m_emailStatus == MAIL_VALIDATION_REJECTED || m_emailStatus == MAIL_VALIDATION_RETURNED) {
        HideLogin();
        // A local is enough: the validation dialog reads the parameter while it is being created
        // and keeps no pointer to it.
        ActValidationParam param = {&m_login, m_emailStatus};
        m_step = STEP_DIALOG;
        OpenDialog(DLG_VALIDATION_ERROR, 0, &param);
        return;
    }
    // With saving off, the stored login is deleted after each login that gets here. The step is
    // set before the request so that its result is accepted however soon it comes.
    if (!PrGetFlag(PREF_FLAG_SAVE_PASSWORD)) {
        m_step = STEP_CRED_DELETE;
        NetGameClientCredDelete();
        return;
    }
    ActCredentials credentials;
    // Cleared before the message, so an empty password afterwards reliably means that the dialog
    // supplied none.
    MemClearBytes(&credentials, sizeof(credentials));
    FrameSendMsg(Login(), ACT_DLG_LOGIN_MSG_GET_CREDENTIALS, &credentials, nullptr);
    // Without a password there is nothing to store. The flow goes straight to the agreement and
    // whatever login is already saved stays.
    if (credentials.password[0]) {
        HideLogin();
        m_step = STEP_CRED_STORE;
        NetGameClientCredWrite(credentials.account, credentials.password);
        // The password's copy on the stack is wiped on both ways out, here only after the write
        // has read it.
        MemClearBytes(&credentials, sizeof(credentials));
        return;
    }
    MemClearBytes(&credentials, sizeof(credentials));
    CheckEula();
}

// Serves both credential requests. The result must match the request that is running: a delete
// result during STEP_CRED_STORE is logged and dropped, or the agreement step could start twice.
void CActFrLogin::OnCredResult(uint32_t code, const FrameAppEventMsg* m) {
    const bool store = code == NET_RESULT_SAVED_LOGIN_WRITTEN;
    if (m_step != (store ? STEP_CRED_STORE : STEP_CRED_DELETE)) {
        LogMsg(LOG_ERROR, u"ActFrLogin: credential result %u while step %u runs", code, (uint32_t)m_step);
        return;
    }
    const uint32_t error = m->payload && m->bytes >= sizeof(uint32_t) ? *(const uint32_t*)m->payload : 0;
    // A failure does not stop the login. A failed store also turns saving off, so the next login
    // takes the delete path; a failed delete is just logged.
    if (error) {
        LogMsg(LOG_ERROR, u"Failed to store credentials, resetting save password flag");
        if (store) PrSetFlag(PREF_FLAG_SAVE_PASSWORD, 0);
    }
    CheckEula();
}

// The agreement of the account's territory when the account accepted another version. The
// territory is the server's: one without an agreement ends the login.
void CActFrLogin::CheckEula() {
    const uint32_t territory = NetGameClientGetAccountTerritory();
    // ACT_EULA_ACCEPTED has no case and falls through to Finish.
    switch (ActEulaCheckAccount(territory, m_login.eulaVersion)) {
        case ACT_EULA_ASK:
            HideLogin();
            m_step = STEP_DIALOG;
            // The territory number is carried in the pointer itself.
            OpenDialog(DLG_EULA, 0, (void*)(uintptr_t)territory);
            return;
        case ACT_EULA_BAD_TERRITORY: BackToLogin(true); return;
    }
    Finish();
}

// The link of the platform's account is offered once, after a login that did not come with
// it, where the platform runs the game.
void CActFrLogin::Finish() {
    // The offer is asked about after the cheaper conditions hold. A login that already brought the
    // link, or a client without the platform, never gets that far.
    if (!m_platformLinked && FeatureIsEnabled(FEATURE_PLATFORM_NATIVE_LOGIN) && GcPlatformIsActive() &&
        NetGameClientPlatformLinkOffered() && !Child(CHILD_DIALOGS + DLG_PLATFORM_ACCOUNT_LINK)) {
        HideLogin();
        m_step = STEP_DIALOG;
        OpenDialog(DLG_PLATFORM_ACCOUNT_LINK, 0, nullptr);
        return;
    }
    // Ends the flow: with STEP_DONE set, a late login completion or credential result fails its
    // step check. The parent is told last, when the frame is already disabled.
    m_step = STEP_DONE;
    FrameEnable(m_frameId, false);
    FrameNotifyParent(m_frameId, ACT_FR_LOGIN_NOTIFY_CHARACTERS, (void*)&m_loginPtr, nullptr);
}

// Pass true when the session that was opened must be dropped, as after a declined agreement. False
// is for callers that have disconnected already or whose web login is still going on or has just
// been cancelled.
void CActFrLogin::BackToLogin(bool disconnect) {
    if (disconnect) NetGameClientDisconnect();
    m_step = STEP_LOGIN;
    ShowLogin();
}

void CActFrLogin::OnLoginNotify(uint32_t id, void* p1) {
    switch (id) {
        case ACT_DLG_LOGIN_NOTIFY_DONE: OnLoginDone((const ActLoginDone*)p1); break;
        case ACT_DLG_LOGIN_NOTIFY_CREATE: {
            // The same fallback as in UpdateRatingNotice. The parent gets the address of a local,
            // so the value is good just for the length of the notification.
            int32_t region = m_region == -1 ? m_countryGroup : m_region;
            FrameNotifyParent(m_frameId, ACT_FR_LOGIN_NOTIFY_NEW_ACCOUNT, &region, nullptr);
            break;
        }
        case ACT_DLG_LOGIN_NOTIFY_EDIT: FrameNotifyParent(m_frameId, ACT_FR_LOGIN_NOTIFY_EDIT_ACCOUNT, nullptr, nullptr); break;
        case ACT_DLG_LOGIN_NOTIFY_CHOOSE:
            // Unlike the code dialog, the account choice is a step of its own: m_step leaves
            // STEP_LOGIN until the player has chosen or cancelled.
            if (m_step != STEP_LOGIN) {
                LogMsg(LOG_ERROR, u"ActFrLogin: an account choice asked while step %u runs", (uint32_t)m_step);
                break;
            }
            HideLogin();
            DestroyDialog(DLG_VERIFY);
            m_step = STEP_DIALOG;
            OpenDialog(DLG_CHOOSE_ACCOUNT, 0, nullptr);
            break;
        case ACT_DLG_LOGIN_NOTIFY_VERIFY:
            // The login dialog's login goes on behind the code: its result completes it.
            if (m_step != STEP_LOGIN || Child(CHILD_DIALOGS + DLG_VERIFY)) {
                LogMsg(LOG_ERROR, u"ActFrLogin: verification code asked while step %u runs", (uint32_t)m_step);
                break;
            }
            HideLogin();
            // p1 is the kind of code asked for, passed on as it came. m_step is not changed, or
            // OnLoginDone would refuse the completion that follows the code.
            OpenDialog(DLG_VERIFY, 0, p1);
            break;
    }
}

// Handles the answers of the dialogs other than the login dialog. A dialog is destroyed before the
// next step starts, since that step may open another one or show the login dialog again.
void CActFrLogin::DialogNotify(uint32_t dialog, uint32_t id, void* p1) {
    switch (dialog) {
        case DLG_EULA:
            if (id == ACT_DLG_EULA_NOTIFY_ACCEPTED) {
                // The version is carried in the pointer value and sent as a single byte, so it has
                // to lie between 0 and 255.
                NetGameClientAcceptEula((uint8_t)(uintptr_t)p1);
                DestroyDialog(DLG_EULA);
                Finish();
            } else if (id == ACT_DLG_EULA_NOTIFY_DECLINED) {
                DestroyDialog(DLG_EULA);
                BackToLogin(true);
            }
            break;
        case DLG_RENAME:
            if (id == ACT_CHANGE_EMAIL_NOTIFY_CHANGED) {
                // The account now logs in under its new address: the player logs in again.
                const NetAccountNameResult* changed = (const NetAccountNameResult*)p1;
                // The names belong to the sender, so they are copied before its dialog is
                // destroyed. Without a result both stay empty strings.
                char16_t oldName[NET_LOGIN_NAME_CHARS + 1] = {}, newName[NET_LOGIN_NAME_CHARS + 1] = {};
                if (changed) {
                    StrCopy(oldName, changed->currentName, NET_LOGIN_NAME_CHARS + 1);
                    StrCopy(newName, changed->newName, NET_LOGIN_NAME_CHARS + 1);
                }
                DestroyDialog(DLG_RENAME);
                NetGameClientDisconnect();
                // The dialog still holds the old address, which no longer logs in. The connection
                // was dropped above, so BackToLogin is told not to do it again.
                FrameSendMsg(Login(), ACT_DLG_LOGIN_MSG_CLEAR, nullptr, nullptr);
                BackToLogin(false);
                UiErrorBoxCreate(m_frameId, 0,
                                 TextCodeFormat(TEXT_CHANGED_EMAIL, TEXT_PARAM_STR1, oldName, TEXT_PARAM_STR2, newName,
                                                TEXT_PARAM_END),
                                 false, true);
            } else if (id == ACT_CHANGE_EMAIL_NOTIFY_CANCEL) {
                DestroyDialog(DLG_RENAME);
                BackToLogin(true);
            }
            break;
        case DLG_VALIDATION_ERROR:
            switch (id) {
                case ACT_VALIDATION_NOTIFY_CHANGE:
                    // The step remains STEP_DIALOG: one dialog takes the other's place while the
                    // session stays open.
                    DestroyDialog(DLG_VALIDATION_ERROR);
                    HideLogin();
                    OpenDialog(DLG_RENAME, 0, nullptr);
                    break;
                case ACT_VALIDATION_NOTIFY_BACK:
                    DestroyDialog(DLG_VALIDATION_ERROR);
                    BackToLogin(true);
                    break;
                case ACT_VALIDATION_NOTIFY_CONTINUE:
                    // The dialog goes first, since CheckEula may open the agreement or end in
                    // Finish.
                    DestroyDialog(DLG_VALIDATION_ERROR);
                    CheckEula();
                    break;
                case ACT_VALIDATION_NOTIFY_SENT: {
                    DestroyDialog(DLG_VALIDATION_ERROR);
                    ShowLogin();
                    m_step = STEP_DIALOG;  // the box's close goes on to the agreement
                    char16_t email[NET_LOGIN_NAME_CHARS + 1] = {};
                    StrCopy(email, PrGetFlag(PREF_FLAG_HIDE_ACCOUNT_NAME) ? u"********" : m_login.email,
                            NET_LOGIN_NAME_CHARS + 1);
                    UiErrorBoxCreate(m_frameId, CHILD_SENT_BOX,
                                     TextCodeFormat(TEXT_VALIDATION_SENT, TEXT_PARAM_STR1, email, TEXT_PARAM_END), false,
                                     true);
                    break;
                }
            }
            break;
        case DLG_PLATFORM_ACCOUNT_LINK:
            if (id == ACT_PLATFORM_LINK_NOTIFY_DONE && m_step == STEP_DIALOG) {
                // p1 is used as a yes or no, whether the account was linked. The step test above
                // lets the first answer through, and STEP_DONE then shuts out a repeated one.
                m_platformLinked = p1 != nullptr;
                m_step = STEP_DONE;
                FrameEnable(m_frameId, false);
                FrameNotifyParent(m_frameId, ACT_FR_LOGIN_NOTIFY_CHARACTERS, (void*)&m_loginPtr, nullptr);
            }
            break;
        case DLG_VERIFY:
            if (id == ACT_VERIFY_NOTIFY_DONE) {
                DestroyDialog(DLG_VERIFY);
                NetGameClientCancel(1);
                // ShowLogin is enough here, without BackToLogin, because the step was STEP_LOGIN
                // all along.
                ShowLogin();
            }
            break;
        case DLG_CHOOSE_ACCOUNT:
            if (id == ACT_CHOOSE_ACCT_NOTIFY_CHOSEN && p1) {
                // The web login goes on with the chosen account; the login dialog waits for
                // its result as for its own.
                NetGameClientPortalChooseAccount((const char16_t*)p1);
                // Has to follow the call above, since the account name in p1 comes from this
                // dialog.
                DestroyDialog(DLG_CHOOSE_ACCOUNT);
                BackToLogin(false);
                // Sent after BackToLogin, whose ShowLogin enables the dialog and gives it the
                // focus; the waiting state has to be the last one set.
                FrameSendMsg(Login(), ACT_DLG_LOGIN_MSG_WAIT, nullptr, nullptr);
            } else if (id == ACT_CHOOSE_ACCT_NOTIFY_CANCEL) {
                DestroyDialog(DLG_CHOOSE_ACCOUNT);
                NetGameClientCancel(1);
                BackToLogin(false);
            }
            break;
    }
}

void CActFrLogin::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    const uint32_t code = m->childCode, id = m->notifyId;
    // The login dialog lies inside the dialog range, so it is tested first. The range then turns a
    // code back into an index: child 16 is dialog 6, DLG_VERIFY.
    if (code == CHILD_DIALOGS + DLG_LOGIN) {
        OnLoginNotify(id, m->p1);
    } else if (code >= CHILD_DIALOGS && code < CHILD_DIALOGS + DIALOGS) {
        DialogNotify(code - CHILD_DIALOGS, id, m->p1);
    } else if (code == CHILD_HIDE_UI) {
        if (id == CTL_BTN_NOTIFY_CHECKED) PrSetFlag(PREF_FLAG_AUTO_HIDE_UI, 1);
        else if (id == CTL_BTN_NOTIFY_UNCHECKED) PrSetFlag(PREF_FLAG_AUTO_HIDE_UI, 0);
    } else if (code == CHILD_OPTIONS && id == CTL_BTN_NOTIFY_CLICK) {
        uint32_t words[2] = {0, 0};
        FrameBroadcastMsg(UI_MSG_OPEN_OPTIONS, words, nullptr);
    } else if (code == CHILD_SENT_BOX && id == 7) {
        // The step is tested so that closing the box starts the agreement check only while the
        // flow still waits for it.
        if (m_step == STEP_DIALOG) CheckEula();
    }
}

// The login's own result is not handled here: it arrives through the login dialog's
// ACT_DLG_LOGIN_NOTIFY_DONE.
void CActFrLogin::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    if (!m) return;
    switch (m->code) {
        case NET_RESULT_SERVER_HELLO:
            // A hello without a full number leaves the region as it was, and with it the country
            // fallback.
            if (m->payload && m->bytes >= sizeof(int32_t)) {
                m_region = *(const int32_t*)m->payload;
                UpdateRatingNotice();
            }
            break;
        case NET_RESULT_ACCOUNT_FILE: CreateMotd(); break;
        case NET_RESULT_SAVED_LOGIN_WRITTEN:
        case NET_RESULT_SAVED_LOGIN_DELETED: OnCredResult(m->code, m); break;
    }
}

}  // namespace

void ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        // Two classes reach this procedure (it and UiLoginForward): the list is shared.
        case FRAME_MSG_CLASS_LOAD:
            // The first load, counting from 0 to 1, makes the list; a second class just raises the
            // count to 2.
            if (!s_ratingLoads++) s_ratingImages = UiArtCreateImageList(0, 7, RATING_ART, {85, 128}, {256, 128}, 3);
            return;
        case FRAME_MSG_CLASS_UNLOAD:
            // Releases the list when the count falls from 1 to 0. The first test keeps an unload
            // without a load from wrapping the unsigned count.
            if (s_ratingLoads && !--s_ratingLoads) UiArtReleaseImageList(&s_ratingImages);
            return;
        case ACT_FR_LOGIN_MSG_AUTO: {
            const UiPregameLogin* words = (const UiPregameLogin*)p1;
            // Needs a password to submit; without one the message ends here with no effect.
            if (words && words->password) ActFrLoginSubmit(hdr->frameId, words->password);
            return;
        }
    }
    UiCtlInstance<CActFrLogin>(hdr, p1, p2);
}

void UiLoginForward(const FrameMsgHdr* hdr, void* p1, void* p2) { ActFrLoginProc(hdr, p1, p2); }

// Looks the dialog up itself and does not use Login(), so a frame without a login dialog is passed
// over silently where Login() would assert. The password is handed on by pointer and not copied
// here.
void ActFrLoginSubmit(uint32_t frame, const char16_t* password) {
    if (uint32_t login = FrameGetChild(frame, CHILD_DIALOGS + DLG_LOGIN))
        FrameSendMsg(login, ACT_DLG_LOGIN_MSG_SUBMIT, (void*)password, nullptr);
}

// The strip along the bottom of the login screen; it lets the pointer through.
void ActFrLoginBottomBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) FrameSetMouseFlags(hdr->frameId, 0, (uint32_t)-1);
    else if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        char16_t path[3];
        MakeArchiveFilePath(BOTTOM_BAR_ART, path);
        // Y counts up from the lower edge, so 0 to 64 is the lowest strip, as wide as the client
        // area.
        const MathRect rect = {0.0f, 0.0f, m->clientW, 64.0f};
        FrameContentAddArt(hdr->frameId, &rect, path, {256, 64}, {0, 0}, {256, 64}, 0, 0, 1, nullptr);
    }
    // Both messages handled above still go on to the default procedure.
    FrameDefProc(hdr, p1, p2);
}

// The rating notice's reason: the first 167 x 128 of the notice's art inside the dialog
// border, which reaches a little past the picture (most below, where the notice's text is).
void ActFrLoginRatingReasonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: FrameSetMouseFlags(hdr->frameId, 0, (uint32_t)-1); break;
        case FRAME_MSG_CONTENT_BUILD: {
            const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
            // Draws for the layer in bit 0; a build of other layers alone adds nothing.
            if (!(m->layers & 0x1)) break;
            const MathRect& r = m->client;
            const UiArtPath picture(RATING_ART), border(RATING_BORDER_ART);
            FrameContentAddArt(hdr->frameId, &r, picture.path, {256, 128}, {0, 0}, {167, 128}, 7, 18, 5, nullptr);
            // For a client of 0 to 167 by 0 to 128 the border spans -3 to 170 by -12 to 133. It
            // therefore depends on the insets below, which keep 9 units at the sides, 10 below and
            // 3 above outside the client area.
            const MathRect around = {r.x0 - 3, r.y0 - 12, r.x1 + 3, r.y1 + 5};
            FrameContentAddArtGrid(hdr->frameId, &around, border.path, {128, 128}, 7, 0, 1, nullptr);
            break;
        }
        case FRAME_MSG_GET_INSETS: {
            float* insets = (float*)p2;  // {left, bottom, right, top}
            insets[0] = 9;
            insets[1] = 10;
            insets[2] = 9;
            insets[3] = 3;
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            // The picture's own size, so it is drawn at its natural scale. The return keeps the
            // default procedure from replacing the answer.
            if (m && m->result) *m->result = {167.0f, 128.0f};
            return;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
