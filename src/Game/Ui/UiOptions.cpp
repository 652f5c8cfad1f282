/*
 * Opens and closes the exit menu and the options window as children of the root frame, from
 * registered keys or broadcast messages. UiOptionsProc receives both and hands them to helpers
 * that test the UI state before opening anything. A click in the exit menu travels from the button
 * to CExitMenu::OnNotify, which notifies the root, and OptOnExitMenu then carries out the choice.
 * Whether a window is open is read from the root's children, so there is no separate flag to keep
 * in step. Keys and subscriptions taken at creation are given back at destruction.
 */
#include "Game/Ui/UiOptions.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlLayout.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstKey.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGame.h"

// The keys answer only where their windows make sense: nothing opens over the loading
// screen or while the game is being left, and the exit menu not on the login screens.

namespace {

constexpr uint32_t OPT_KEY_FLAGS = FRAME_KEY_ANY_MODIFIERS;
constexpr uint32_t OPT_MSGS[] = {UI_MSG_MAP_LOAD_BEGIN, UI_MSG_OPEN_EXIT_MENU, UI_MSG_TOGGLE_OPTIONS};
constexpr uint32_t OPT_EXIT_MENU_STYLE = 48;
// Window styles of the options window: in the game, its customisation variant, and the
// reduced window before the game.
constexpr uint32_t OPT_STYLE_GAME = 0x20, OPT_STYLE_GAME_CUSTOMIZE = 0x2020, OPT_STYLE_PREGAME = 0x1020;
constexpr uint32_t OPT_DLG_FLAGS = 0x59, OPT_DLG_FLAGS_MOBILE = 0x259;
constexpr uint32_t OPT_TEXT_TITLE = 1345;
// The preferences a log-out resets, so the next start does not log straight back in.
constexpr uint32_t OPT_PREF_LAST_LOGIN_METHOD = 42, OPT_PREF_PLATFORM_AUTO_LOGIN = 104;

// code is both the button's child code and, with UI_EXIT_MENU_NOTIFY_BASE added, the notification
// the root gets.
struct MenuButton {
    uint32_t code;
    uint32_t style;
    uint32_t text;
    const char16_t* name;
};
constexpr MenuButton MENU_BUTTONS[] = {
    {UI_EXIT_MENU_CLOSE, 0x642000, 79596, u"BtnClose"},
    {UI_EXIT_MENU_CHAR_SELECT, 0x640000, 58772, u"BtnCharSelect"},
    {UI_EXIT_MENU_LOG_OUT, 0x644000, 79595, u"BtnLogOut"},
    {UI_EXIT_MENU_QUIT, 0x648000, 79594, u"BtnQuit"},
};
constexpr uint32_t MENU_TEXT_TITLE = 1145;
constexpr float MENU_TITLE_MARGIN = 10.0f, MENU_BUTTON_WIDTH = 150.0f;

// A missing child is no error, so callers need not know whether the window is open.
void OptDestroyChild(uint32_t root, uint32_t code) {
    if (uint32_t child = FrameGetChild(root, code)) FrameDestroy(child);
}

void OptOpenExitMenu(uint32_t root) {
    const uint32_t state = UiGetState();
    if (state == UI_STATE_ACCOUNT_EDIT || state == UI_STATE_LOGIN || state == UI_STATE_LOADING ||
        state == UI_STATE_GAME_LEAVING)
        return;
    // A second request leaves the open menu alone; unlike the options window it does not toggle.
    if (FrameGetChild(root, UI_ROOT_CHILD_EXIT_MENU)) return;
    // The state travels by value in the pointer-sized create parameter and settles the menu's
    // buttons once, at creation.
    const uint32_t menu = FrameCreate(root, OPT_EXIT_MENU_STYLE, UI_ROOT_CHILD_EXIT_MENU, UiExitMenuProc,
                                      (void*)(uintptr_t)state, u"ExitMenu");
    FrameGamepadEnable(menu);
}

void OptToggleOptions(uint32_t root, uint32_t key) {
    const uint32_t state = UiGetState();
    if (state == UI_STATE_LOADING || state == UI_STATE_NONE) return;
    uint32_t style;
    // In the game key 141 gives 0x20 and key 193 gives 0x2020; elsewhere 193 does nothing and 141
    // gives the reduced 0x1020.
    if (state == UI_STATE_GAME) style = key == UI_KEY_OPTIONS ? OPT_STYLE_GAME : OPT_STYLE_GAME_CUSTOMIZE;
    else if (key == UI_KEY_OPTIONS_GAME) return;
    else style = OPT_STYLE_PREGAME;
    // Either key closes a window the other opened, since only the child code is looked at. The
    // state tests above still come first, so key 193 closes nothing outside the game.
    if (uint32_t open = FrameGetChild(root, UI_ROOT_CHILD_OPTIONS)) {
        FrameDestroy(open);
        return;
    }
    const uint32_t dialog = FrameCreate(root, style, UI_ROOT_CHILD_OPTIONS, DlgOptionsProc, nullptr, u"Options");
    FramePushClass(dialog, UiCtlDlgProc, FeatureIsEnabled(FEATURE_MOBILE_HUD) ? OPT_DLG_FLAGS_MOBILE : OPT_DLG_FLAGS);
    FrameSetTitle(dialog, TextCode(OPT_TEXT_TITLE));
    // The title names the first key that opens the window, whatever the player rebound.
    uint32_t enumIndex = 0, osKey;
    if (FrameKeyFindRemap(UI_KEY_OPTIONS, &enumIndex, &osKey)) FrameSetHotkeyText(dialog, ConstKeyGetName(osKey));
    FrameApplyForm(root, u"UiOptions");
    FrameGamepadEnable(dialog);
}

// toSelect is 1 for character selection and 0 for a log-out, and goes out as the second word of
// the broadcast. The array is on the stack, so a receiver must not keep the pointer.
void OptLeave(uint32_t root, uint32_t toSelect) {
    uint32_t leave[2] = {1, toSelect};
    FrameBroadcastMsg(UI_MSG_GAME_LEAVE, leave, nullptr);
    OptDestroyChild(root, UI_ROOT_CHILD_OPTIONS);
}

void OptOnExitMenu(uint32_t root, uint32_t notifyId) {
    // The state is read afresh, as it can have changed since the menu opened.
    const uint32_t state = UiGetState();
    if (state == UI_STATE_LOGIN || state == UI_STATE_LOADING || state == UI_STATE_GAME_LEAVING) return;
    // Undoes the base the menu added: 9 gives 3, log out. A value below 6 wraps to a large
    // unsigned number and falls to the default.
    switch (notifyId - UI_EXIT_MENU_NOTIFY_BASE) {
        case UI_EXIT_MENU_CLOSE: OptDestroyChild(root, UI_ROOT_CHILD_EXIT_MENU); break;
        case UI_EXIT_MENU_CHAR_SELECT:
            OptDestroyChild(root, UI_ROOT_CHILD_EXIT_MENU);
            OptLeave(root, 1);
            break;
        case UI_EXIT_MENU_LOG_OUT:
            OptDestroyChild(root, UI_ROOT_CHILD_EXIT_MENU);
            // Both preferences are reset before the leave broadcast goes out, so its receivers
            // already find them cleared.
            PrSetValue(OPT_PREF_LAST_LOGIN_METHOD, 0);
            PrSetFlag(OPT_PREF_PLATFORM_AUTO_LOGIN, 0);
            OptLeave(root, 0);
            break;
        case UI_EXIT_MENU_QUIT: EventQuit(); break;
        default: break;
    }
}

// A title above a column of buttons. The menu carries out no choice itself: it turns clicks into
// notifications to its parent.
class CExitMenu : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the stored parameter. Without it the state is NONE, and the character
        // selection button is left out.
        const uint32_t state = p1 ? (uint32_t) * (const uintptr_t*)p1 : UI_STATE_NONE;
        const uint32_t frame = m_frameId;
        FrameCreate(frame, 0, UI_EXIT_MENU_TITLE, CtlTextProc, (void*)TextCode(MENU_TEXT_TITLE), u"Title");
        for (const MenuButton& b : MENU_BUTTONS)
            if (b.code != UI_EXIT_MENU_CHAR_SELECT || state == UI_STATE_GAME)
                FrameCreate(frame, b.style, b.code, UiCtlBtnProc, (void*)TextCode(b.text), b.name);
        FramePushClass(frame, UiCtlDlgProc, 0);
        m_layout.SetFrame(frame);
        m_layout.BeginColumn(1, 1, 0);
        const MathRect margins = {MENU_TITLE_MARGIN, MENU_TITLE_MARGIN, MENU_TITLE_MARGIN, MENU_TITLE_MARGIN};
        m_layout.AddFrame(UI_EXIT_MENU_TITLE, 1, 0, 1)->SetMargins(&margins);
        const MathVec2 width = {MENU_BUTTON_WIDTH, 0.0f};
        for (const MenuButton& b : MENU_BUTTONS)
            m_layout.AddFrame(b.code, 1, 0, 1)->SetDims(&width, Ui::CLayout::DIMS_FIXED);
        m_layout.End();
        FrameRequestLayout(frame);
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The range test keeps out the title, code 0, and any child code past the last button.
        if (n && n->notifyId == CTL_BTN_NOTIFY_CLICK && n->childCode >= UI_EXIT_MENU_CLOSE &&
            n->childCode <= UI_EXIT_MENU_QUIT)
            FrameNotifyParent(m_frameId, UI_EXIT_MENU_NOTIFY_BASE + n->childCode, nullptr, nullptr);
    }
    void OnSized(void* p1) override {
        m_layout.ArrangeSized((const FrameSizedMsg*)p1);
    }
    void OnMeasure(void* p1) override {
        m_layout.MeasureInto((const FrameMeasureMsg*)p1);
    }

private:
    Ui::CLayout m_layout;
};

}  // namespace

void UiOptionsOnKey(uint32_t root, const FrameKeyMsg* key) {
    if (!key) return;
    if (key->key == UI_KEY_EXIT_MENU) OptOpenExitMenu(root);
    else if (key->key == UI_KEY_OPTIONS || key->key == UI_KEY_OPTIONS_GAME) OptToggleOptions(root, key->key);
}

void UiOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t root = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            for (uint32_t key : {UI_KEY_EXIT_MENU, UI_KEY_OPTIONS, UI_KEY_OPTIONS_GAME})
                FrameRegisterKey(root, key, OPT_KEY_FLAGS);
            for (uint32_t msg : OPT_MSGS) FrameSubscribeMsg(root, msg);
            break;
        case FRAME_MSG_DESTROY:
            for (uint32_t key : {UI_KEY_EXIT_MENU, UI_KEY_OPTIONS, UI_KEY_OPTIONS_GAME})
                FrameUnregisterKey(root, key, OPT_KEY_FLAGS);
            for (uint32_t msg : OPT_MSGS) FrameUnsubscribeMsg(root, msg);
            break;
        case FRAME_MSG_KEY_DOWN: UiOptionsOnKey(root, (const FrameKeyMsg*)p1); break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The menu's notifications stop here; those of other children go on to FrameDefProc.
            if (n && n->childCode == UI_ROOT_CHILD_EXIT_MENU) {
                OptOnExitMenu(root, n->notifyId);
                return;
            }
            break;
        }
        case UI_MSG_OPEN_EXIT_MENU: OptOpenExitMenu(root); break;
        case UI_MSG_TOGGLE_OPTIONS: OptToggleOptions(root, UI_KEY_OPTIONS); break;
        // An open window would otherwise stay over the loading screen, as the state tests only
        // stop new ones from opening.
        case UI_MSG_MAP_LOAD_BEGIN:
            OptDestroyChild(root, UI_ROOT_CHILD_EXIT_MENU);
            OptDestroyChild(root, UI_ROOT_CHILD_OPTIONS);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiExitMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Measuring bypasses UiCtlInstance: the default handling runs first and the layout's
    // measurement after it, so the layout has the last word. Without an instance only the default
    // runs.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        FrameDefProc(hdr, p1, p2);
        if (UiCtl* ctl = hdr->param && *hdr->param ? UiCtlInstanceGet(hdr) : nullptr) ctl->OnMeasure(p1);
        return;
    }
    UiCtlInstance<CExitMenu>(hdr, p1, p2);
}
