#include <atomic>

#include "Base/Os/Win32/OsSingleInstance.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Sound/Snd.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Ui/UiStartRecord.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiTestHooks.h"
#include "Game/Ui/UiUrl.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSurface.h"

// The UI root before the screens: the graphics device and its window, the frame system on
// that device, which draws the frames and ends every device frame, and the root frame,
// which does the game's per-frame duties and, until the screens draw, clears the window to
// its colour before the frames are drawn. The device window gives its messages to the OS
// input layer;
// closing it is the user's way out: the window goes when its close request is read, and
// the last device window's end posts the quit message that the event loop turns into the
// quit event.

namespace {

const char16_t UI_WINDOW_TITLE[] = u"Torvane Corvald";  // the name the single-instance guard looks for
constexpr uint32_t UI_WINDOW_WIDTH = 1024;
constexpr uint32_t UI_WINDOW_HEIGHT = 768;
constexpr uint32_t UI_ROOT_CHILD_GAME = 2;
// What a frame shows until the screens draw: a dark slate blue, not black, so that a frame
// that reached the window is told from one that did not.
constexpr uint32_t UI_CLEAR_COLOR = 0xFF284060;

// Written on the game thread; the single-instance guard's thread only sets s_raise.
HGrDevice s_device;
HWindow s_window;
std::atomic<bool> s_raise;
bool s_rootCreated;

void (*s_testWindowCreated)(HWindow window);

// A later start asked for this instance's window; the guard's thread hands it over.
void UiRaiseRequested(void*) { s_raise.store(true); }

void UiOnFrame(const EventRecord*, const void*) {
    if (s_raise.exchange(false)) WindowRaise(s_window);
}

// The root frame: each frame run, first the per-frame duties (after the tick), then the
// clear (as the frames are prepared: the device is validated by then, and the frames are
// drawn over it).
void UiRootProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_AFTER_TICK:
            // The only flush of partly filled send buffers: nothing else sends them on a timer.
            NetGameClientSetMsgFlushMs(MissionCliGetFeatureValue("MsgQueueFlushMs", 16));
            SndUpdate();
            break;
        case FRAME_MSG_PREPARE:
            GrDeviceClear(s_device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH | GR_CLEAR_STENCIL, &UI_CLEAR_COLOR);
            break;
        case UI_MSG_OPEN_URL: UiUrlOnOpenMsg(hdr->frameId, (const char*)p1); break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->childCode == UI_URL_DIALOG_CODE) UiUrlOnDialogNotify(n->frameId, n->notifyId);
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}

void UiCloseDevice() {
    if (s_device) HandleClose(HandleOf(s_device));
    s_device = nullptr;
    s_window = nullptr;
}

}  // namespace

void UiTestSetWindowCreated(void (*proc)(HWindow window)) { s_testWindowCreated = proc; }

bool UiStart(LogQueue**, const UiStartRecord* loginParams) {
    UiStartKeepRecord(loginParams);
    UiContextCreate();
    // OpenGL ES 3 when asked for; else the back end the device front end chooses.
    s_device = GrDeviceCreate(ParamGetFlag(PARAM_FLAG_GLES) ? (uint32_t)GR_INTERFACE_GLES3 : 0, 0, nullptr);
    if (s_device) {
        GrDeviceSetTitle(s_device, UI_WINDOW_TITLE);
        GrDeviceSetMode(s_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, UI_WINDOW_WIDTH);
        GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, UI_WINDOW_HEIGHT);
        if (GrDeviceValidate(s_device)) s_window = GrDeviceGetWindow(s_device);
    }
    if (!s_window) {
        LogMsg(LOG_ERROR, u"Unable to create the graphics device and its window.");
        UiCloseDevice();
        UiContextDestroy();
        UiStartWipePassword();
        EventContextQuit();
        return false;
    }
    LogMsg(LOG_DEBUG, u"Window shown: the game window");
    // A window learns its size as it is shown; the input state takes the client area
    // from that message.
    int32_t width, height;
    WindowGetClientSize(s_window, &width, &height);
    WindowMsg size = {s_window, WM_SIZE, SIZE_RESTORED, (intptr_t)((uint32_t)height << 16 | (uint32_t)width)};
    WindowDispatchMessage(&size);
    FrameSystemStart(s_device);
    OsSingleInstanceSetWindow(UI_WINDOW_TITLE, UiRaiseRequested, nullptr);
    // The string files are known before any text is asked for (an error box's among them).
    UiLanguageRegisterTextFiles();
    // The sound devices attach to the game window (the mixing-library device needs one).
    UiLanguageStart();
    SndSetWindow(s_window);
    EventAddHandler(EVENT_FRAME, UiOnFrame, 0);
    if (s_testWindowCreated) s_testWindowCreated(s_window);
    return true;
}

void UiCreateRoot() {
    s_rootCreated = true;
    uint32_t root = FrameCreate(0, 0, 0, UiRootProc, nullptr, u"Root");
    FrameSubscribeMsg(root, FRAME_MSG_AFTER_TICK);
    FrameSubscribeMsg(root, FRAME_MSG_PREPARE);
    FrameSubscribeMsg(root, UI_MSG_OPEN_URL);
    FrameCreate(root, FRAME_STYLE_FILL, UI_ROOT_CHILD_GAME, UiGameProc, nullptr, u"Game");
    // The mission client hears the network client's results from the game's start on: without
    // its handler a mission request's answer never became a game connection.
    MissionCliStartup();
}

void UiStop() {
    // Before the network client ends: a connected player's play ends with a message to it.
    if (s_rootCreated) MissionCliShutdown();
    s_rootCreated = false;
    UiStartWipePassword();
    EventRemoveHandler(EVENT_FRAME, UiOnFrame);
    OsSingleInstanceSetWindow(nullptr, nullptr, nullptr);
    UiInputFreeGlyphs();
    FrameSystemStop();
    UiLanguageReset();
    UiContextDestroy();
    // The device takes its window with it.
    UiCloseDevice();
    SndSetWindow(nullptr);
}
