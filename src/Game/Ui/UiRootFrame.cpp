#include "Game/Ui/UiRootInternal.h"

#include <cmath>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Comm/CommCli.h"
#include "Game/Download/Download.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDevice.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiOptions.h"
#include "Game/Ui/UiScreen.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"

// The root frame: the window buttons, the game root, the keys that work on every screen,
// the chat's life with the game sessions, and the interface's per-frame duties until the
// game view takes them over. It exists once, from the game's start to its end.

namespace {

// Child codes of the root.
constexpr uint32_t UI_ROOT_CHILD_GAME = 2;
constexpr uint32_t UI_ROOT_CHILD_MOCK_DEVICE = 3;
constexpr uint32_t UI_ROOT_CHILD_EXIT = 4;
constexpr uint32_t UI_ROOT_CHILD_RESTORE = 5;
constexpr uint32_t UI_ROOT_CHILD_MIN = 6;

// The message boxes' art: three 64 x 64 images in a 256 x 64 strip.
constexpr uint32_t UI_ROOT_MSG_BOX_ART = 144535;
constexpr uint32_t UI_ROOT_MSG_BOX_IMAGES = 3;
constexpr uint32_t UI_ROOT_MSG_BOX_TEX_OP = 7;

// Keys the root claims on every screen, and the modifiers each acts on.
constexpr uint32_t UI_KEY_NET_GRAPH = 41;
constexpr uint32_t UI_KEY_HIDE_UI = 72;
constexpr uint32_t UI_KEY_SCREENSHOT = 174;
constexpr uint32_t UI_KEY_ALT_LANGUAGE = 187;
constexpr uint32_t UI_NET_GRAPH_MODIFIERS = EVENT_MOD_SHIFT;
constexpr uint32_t UI_HIDE_UI_MODIFIERS = EVENT_MOD_CTRL | EVENT_MOD_SHIFT;
constexpr uint32_t UI_SCREENSHOT_HIDE_UI_MODIFIER = EVENT_MOD_SHIFT;

// Timers of the root.
constexpr uint32_t UI_TIMER_REMINDER = 1;
constexpr float UI_REMINDER_PERIOD = 300.0f;
// The played-time reminder: at most once an hour, in minutes up to two hours, then in hours.
constexpr uint32_t UI_REMINDER_MINUTES = 60;
constexpr uint32_t UI_REMINDER_LONG_PLAY = 120;
constexpr uint32_t UI_TEXT_PLAYED_MINUTES = 31476;
constexpr uint32_t UI_TEXT_PLAYED_HOURS = 31477;
constexpr uint32_t UI_CHAT_SYSTEM = 10;  // the chat's system lines

// Codes of the UI bus the root listens to besides the game root's.
constexpr uint32_t UI_MSG_RATING_START = 0x10000147;
constexpr uint32_t UI_MSG_RATING_STOP = 0x10000148;

// What a frame shows until the screens draw: a dark slate blue, not black, so that a frame
// that reached the window is told from one that did not.
constexpr uint32_t UI_CLEAR_COLOR = 0xFF284060;
constexpr uint32_t UI_DEFAULT_FLUSH_MS = 16;

uint32_t s_count;
bool s_hideUi;
bool s_netGraph;
bool s_chatStarted;

void UiRootChatStart() {
    ChatStart();
    s_chatStarted = true;
}

void UiRootChatClear() {
    ChatClear();
    s_chatStarted = false;
}

void UiRootSubscribeDuties(uint32_t root, bool on) {
    for (uint32_t msg : {(uint32_t)FRAME_MSG_AFTER_TICK, UI_MSG_VIEW_READY, UI_MSG_VIEW_READY_AGAIN}) {
        if (on) FrameSubscribeMsg(root, msg);
        else FrameUnsubscribeMsg(root, msg);
    }
}

uint32_t UiRootCreateButton(uint32_t root, uint32_t style, uint32_t code, const char16_t* name) {
    uint32_t button = FrameCreate(root, style, code, CtlBtnProc, nullptr, name);
    FramePushClass(button, UiWindowButtonProc, 0);
    return button;
}

// Each layout pass: the buttons show where the window has no frame of its own, and the
// display mode in use is remembered for the next start.
void UiRootOnArrange(uint32_t root) {
    HGrDevice device = FrameGetDevice();
    if (!device) return;
    const uint32_t mode = GrDeviceGetMode(device);
    if (mode >= GR_MODES) return;
    const uint32_t borderless = GrDeviceGetMetric(device, GR_METRIC_BORDERLESS);
    const bool show = !UiIsSteamDeck() && (mode == GR_MODE_FULLSCREEN || (mode == GR_MODE_WINDOWED && borderless));
    for (uint32_t code : {UI_ROOT_CHILD_EXIT, UI_ROOT_CHILD_RESTORE, UI_ROOT_CHILD_MIN})
        if (uint32_t button = FrameGetChild(root, code)) FrameShow(button, show);
    PrSetFlag(PREF_FLAG_WINDOWED, mode == GR_MODE_WINDOWED);
    PrSetValue(UI_PREF_VALUE_SCREEN_BORDERLESS, borderless);
    const uint32_t width = GrDeviceGetMetric(device, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(device, GR_METRIC_HEIGHT);
    if (!width || !height) return;
    if (mode == GR_MODE_WINDOWED) {
        PrSetValue(UI_PREF_VALUE_WINDOW_SIZE_X, width);
        PrSetValue(UI_PREF_VALUE_WINDOW_SIZE_Y, height);
    } else if (mode == GR_MODE_FULLSCREEN) {
        PrSetValue(PREF_VALUE_SCREEN_SIZE_X, width);
        PrSetValue(UI_PREF_VALUE_SCREEN_SIZE_Y, height);
    }
}

namespace {

// The message boxes' images, cut from one strip of art; the box module keeps the list for
// every box from here on. Without the art the boxes show none.
void SetMessageBoxArt() {
    HFrameImageList images = UiArtCreateImageList(0, UI_ROOT_MSG_BOX_TEX_OP, UI_ROOT_MSG_BOX_ART, {64, 64}, {256, 64},
                                                  UI_ROOT_MSG_BOX_IMAGES);
    if (!images) return;
    DlgMsgSetImageList(images);
    UiArtReleaseImageList(&images);
}

// The six shared cursors, by archive file, with their hot spots. A file missing from the
// archive is logged and that cursor keeps the frame system's arrow.
void SetSharedCursors() {
    static const struct {
        uint32_t fileId;
        FrameCursorHotspot hotspot;
    } cursors[FRAME_CURSORS] = {
        {8957, {0, 0}}, {134682, {8, 0}}, {134688, {16, 16}}, {134690, {16, 16}}, {134692, {16, 16}}, {134694, {16, 16}},
    };
    for (uint32_t i = 0; i < FRAME_CURSORS; ++i) {
        char16_t path[3];
        MakeArchiveFilePath(cursors[i].fileId, path);
        FrameSetSystemCursor(i, path, &cursors[i].hotspot);
    }
}

}  // namespace

void UiRootOnCreate(uint32_t root) {
    ASSERT_TEXT(!s_count++, "!s_count++");
    UiRootRegisterWindowMove();
    SetMessageBoxArt();
    SetSharedCursors();
    FrameRegisterKey(root, UI_KEY_SCREENSHOT, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterKey(root, UI_KEY_ALT_LANGUAGE, FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterKey(root, UI_KEY_HIDE_UI, FRAME_KEY_PRIORITY | FRAME_KEY_CTRL | FRAME_KEY_SHIFT);
    FrameRegisterKey(root, UI_KEY_NET_GRAPH, FRAME_KEY_PRIORITY | FRAME_KEY_SHIFT);
    UiRootSubscribeDuties(root, true);
    DnStatSetEnabled(true);
    for (uint32_t msg : {UI_MSG_GAME_STATUS, UI_MSG_GAME_LEAVE, UI_MSG_RATING_START, UI_MSG_RATING_STOP,
                         (uint32_t)FRAME_MSG_PREPARE})
        FrameSubscribeMsg(root, msg);
    UiRootCreateButton(root, UI_WINDOW_BUTTON_EXIT, UI_ROOT_CHILD_EXIT, u"BtnExit");
    UiRootCreateButton(root, UI_WINDOW_BUTTON_RESTORE, UI_ROOT_CHILD_RESTORE, u"BtnRestore");
    UiRootCreateButton(root, UI_WINDOW_BUTTON_MIN, UI_ROOT_CHILD_MIN, u"BtnMin");
    if (UiGetMockDevice()) FrameCreate(root, FRAME_STYLE_OVERLAY, UI_ROOT_CHILD_MOCK_DEVICE, FrameDefProc, nullptr,
                                       u"MockDevice");
    uint32_t game = FrameCreate(root, FRAME_STYLE_FILL, UI_ROOT_CHILD_GAME, UiGameProc, nullptr, u"Game");
    FrameSetDepthLayer(game, -1);
    FramePushClass(root, UiOptionsProc, 0);
    FrameApplyForm(root, u"UiRoot");
    UiRootOnArrange(root);
    FrameSubscribeMsg(root, UI_MSG_OPEN_URL);
    FrameSubscribeMsg(root, FRAME_MSG_SCREEN_METRICS);
    UiRootChatStart();
}

void UiRootOnDestroy() {
    UiRootChatClear();
    // The images are the device's, which ends with the frame system right after the root.
    DlgMsgDropImageList();
    UiRootReleaseNetGraph();
    UiRootUnregisterWindowMove();
    ASSERT_TEXT(s_count, "!--s_count");
    --s_count;
    s_hideUi = false;
    s_netGraph = false;
}

// Hidden with the interface: the views' labels and bars over the world.
void UiRootToggleHideUi() {
    s_hideUi = !s_hideUi;
    FrameShowHideable(!s_hideUi);
    if (s_hideUi) AvSuspendAll();
    else AvResumeAll();
}

void UiRootToggleNetGraph(uint32_t root) {
    s_netGraph = !s_netGraph;
    if (HGrDevice device = FrameGetDevice()) GrDeviceSetDebugMode(device, s_netGraph ? 1 : 0);
    if (s_netGraph) UiRootShowNetGraph(root);
    else FrameKillTimer(root, UI_TIMER_NET_GRAPH);
}

void UiRootOnKeyDown(uint32_t root, const FrameKeyMsg* key) {
    switch (key->key) {
        case UI_KEY_NET_GRAPH:
            if (key->modifiers == UI_NET_GRAPH_MODIFIERS) UiRootToggleNetGraph(root);
            break;
        case UI_KEY_HIDE_UI:
            if (key->modifiers == UI_HIDE_UI_MODIFIERS) UiRootToggleHideUi();
            break;
        case UI_KEY_ALT_LANGUAGE: UiLanguageShowAlternate(); break;
        // The shot is taken from the next frame drawn; shift hides the interface for it.
        case UI_KEY_SCREENSHOT:
            UiScreenPrepare(!(key->modifiers & UI_SCREENSHOT_HIDE_UI_MODIFIER));
            FrameSubscribeMsg(root, FRAME_MSG_DRAWN);
            break;
        default: break;
    }
}

// The window buttons: exit quits, restore leaves full screen (and the borderless style) for
// the window, minimise minimises.
void UiRootOnButton(uint32_t code) {
    HGrDevice device = FrameGetDevice();
    switch (code) {
        case UI_ROOT_CHILD_EXIT: EventQuit(); break;
        case UI_ROOT_CHILD_RESTORE:
            if (!device) break;
            if (GrDeviceGetMode(device) == GR_MODE_WINDOWED)
                GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 0);
            GrDeviceSetMode(device, GR_MODE_WINDOWED);
            GrDeviceValidate(device);
            break;
        case UI_ROOT_CHILD_MIN: UiRootMinimize(); break;
        default: break;
    }
}

// A new session (or none): the chat starts over with it.
void UiRootOnGameStatus(uint32_t root, const uint32_t* status) {
    CommCliFreeTexts();
    FrameKillTimer(root, UI_TIMER_REMINDER);
    UiRootChatClear();
    if (!status || (!status[0] && !status[1])) return;
    UiRootChatStart();
    FrameSetTimer(root, UI_TIMER_REMINDER, UI_REMINDER_PERIOD);
}

void UiRootRemind(uint32_t root) {
    FrameSetTimer(root, UI_TIMER_REMINDER, UI_REMINDER_PERIOD);
    UiContext* context = UiContextGet();
    const uint32_t now = TimeGetMinutes();
    if (now - context->m_lastReminderMinute < UI_REMINDER_MINUTES) return;
    context->m_lastReminderMinute = now;
    const uint32_t played = now - context->m_startMinute;
    const char16_t* text = played <= UI_REMINDER_LONG_PLAY
                               ? TextCodeFormat(UI_TEXT_PLAYED_MINUTES, TEXT_PARAM_NUM1, played, TEXT_PARAM_END)
                               : TextCodeFormat(UI_TEXT_PLAYED_HOURS, TEXT_PARAM_NUM1, played / 60, TEXT_PARAM_END);
    CommCliShowCodedMessage(UI_CHAT_SYSTEM, text);
}

void UiRootOnViewReady(uint32_t root) {
    UiRootSubscribeDuties(root, false);
    // The game view reports in only within a session; one that comes without is the
    // servers' order, not the program's, and is dropped.
    if (!s_chatStarted) {
        LogMsg(LOG_ERROR, u"UI: the game view reported in outside a game session; the chat log stays closed.");
        return;
    }
    ChatLogOpenDelivery();
}

void UiRootOnGameLeave(uint32_t root) {
    ChatLogCloseDelivery();
    MissionCliCancelConnect();
    UiRootSubscribeDuties(root, true);
}

// Until the game view takes them over: the downloads (whose batched requests of the pre-game
// modes go out only here), the coded texts' clock and scratch, the network flush and the
// sound. With the "stress" switch every frame also runs a step of the hardware self-test.
void UiRootDuties(const FrameAfterTickMsg* tick) {
    DownloadUpdate();
    TextUpdate(tick ? (uint32_t)std::lround(tick->smoothed * 1000.0f) : 0);
    TextReleaseScratch();
    // The only flush of partly filled send buffers: nothing else sends them on a timer.
    NetGameClientSetMsgFlushMs(MissionCliGetFeatureValue("MsgQueueFlushMs", UI_DEFAULT_FLUSH_MS));
    SndUpdate();
    if (const uint32_t stress = ParamGetValue(PARAM_VALUE_STRESS)) {
        if (OsHardwareSelfTest(stress)) return;
        // The machine computed wrongly: the player is told in a window, not over a full screen.
        if (HGrDevice device = FrameGetDevice()) {
            GrDeviceSetMode(device, GR_MODE_WINDOWED);
            GrDeviceValidate(device);
        }
        OsFatalHardwareError();
    }
}

}  // namespace

void UiRootProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t root = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: UiRootOnCreate(root); break;
        case FRAME_MSG_DESTROY: UiRootOnDestroy(); break;
        case FRAME_MSG_KEY_DOWN: UiRootOnKeyDown(root, (const FrameKeyMsg*)p1); break;
        case FRAME_MSG_KEY_UP:
            if (((const FrameKeyMsg*)p1)->key == UI_KEY_ALT_LANGUAGE) UiLanguageReleaseOverrides();
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == UI_URL_DIALOG_CODE) UiUrlOnDialogNotify(n->frameId, n->notifyId);
            else if (n->notifyId == CTL_BTN_NOTIFY_CLICK) UiRootOnButton(n->childCode);
            break;
        }
        case FRAME_MSG_SIZED: UiRootOnArrange(root); break;
        case FRAME_MSG_TIMER:
            if (((const FrameTimerMsg*)p1)->timerId == UI_TIMER_REMINDER) UiRootRemind(root);
            else if (((const FrameTimerMsg*)p1)->timerId == UI_ROOT_TIMER_RATING) UiRootShowRating(root);
            else if (((const FrameTimerMsg*)p1)->timerId == UI_TIMER_NET_GRAPH) UiRootSampleNetGraph(root);
            break;
        case FRAME_MSG_AFTER_TICK: UiRootDuties((const FrameAfterTickMsg*)p1); break;
        case FRAME_MSG_DRAWN:
            FrameUnsubscribeMsg(root, FRAME_MSG_DRAWN);
            if (UiScreenIsWaiting()) UiScreenCapture();
            break;
        // As the frames are prepared the device is validated, and the frames are drawn over it.
        case FRAME_MSG_PREPARE:
            if (HGrDevice device = FrameGetDevice())
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL, &UI_CLEAR_COLOR);
            break;
        // A display change: the root's layout follows it, and so do the buttons and sizes.
        case FRAME_MSG_SCREEN_METRICS:
            UiRootApplyUiSize();
            UiRootOnArrange(root);
            break;
        case UI_MSG_VIEW_READY:
        case UI_MSG_VIEW_READY_AGAIN: UiRootOnViewReady(root); break;
        case UI_MSG_GAME_LEAVE: UiRootOnGameLeave(root); break;
        case UI_MSG_GAME_STATUS: UiRootOnGameStatus(root, (const uint32_t*)p1); break;
        case UI_MSG_RATING_START: FrameSetTimer(root, UI_ROOT_TIMER_RATING, 1.0f); break;
        case UI_MSG_RATING_STOP: FrameKillTimer(root, UI_ROOT_TIMER_RATING); break;
        case UI_MSG_OPEN_URL: UiUrlOnOpenMsg(root, (const char*)p1, (uint32_t)(uintptr_t)p2); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
