#include <atomic>

#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsSingleInstance.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Event/Event.h"
#include "Engine/Gr/Gr.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/Window.h"

// The UI root before the graphics device and the screens: the game window, cleared once,
// whose messages go to the OS input layer, and the frame-rate cap. Closing the window is
// the user's way out: the window goes when its close request is read, and its end posts
// the quit message that the event loop turns into the quit event.

namespace {

const char UI_WINDOW_TITLE[] = "Torvane Corvald";  // the name the single-instance guard looks for
const char16_t UI_WINDOW_TITLE16[] = u"Torvane Corvald";
constexpr int32_t UI_WINDOW_WIDTH = 1024;
constexpr int32_t UI_WINDOW_HEIGHT = 768;

constexpr uint32_t UI_FPS_MIN = 15;
constexpr uint32_t UI_FPS_MAX = 400;
constexpr uint32_t UI_DEFAULT_REFRESH_RATE = 60;  // when the display does not tell
constexpr uint32_t UI_METRIC_VERTICAL_SYNC = 15;  // device metrics of the current display mode
constexpr uint32_t UI_METRIC_REFRESH_RATE = 22;

// The stored codes of the mapped value preferences, as the game screens and the login
// screen define them: party sort, skill rarity filter, skill sort method, skill view mode,
// last login method, pregame scene.
constexpr PrMapping UI_MAP_PARTY_SORT[] = {{1, 0}, {0, 1}};
constexpr PrMapping UI_MAP_SKILL_RARITY[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping UI_MAP_SKILL_SORT[] = {{0, 0}, {1, 1}, {2, 2}, {3, 7}, {4, 3}, {5, 4}, {6, 5}, {7, 6}};
constexpr PrMapping UI_MAP_SKILL_VIEW[] = {{2, 2}, {0, 0}, {1, 1}};
constexpr PrMapping UI_MAP_LOGIN_METHOD[] = {{0, 0}, {1, 1}, {2, 2}};
constexpr PrMapping UI_MAP_PREGAME_SCENE[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};

struct UiPrefMappingTable {
    uint32_t pref;
    const PrMapping* rows;
    uint32_t count;
};
#define UI_PREF_MAPPING(pref, table) \
    { pref, table, (uint32_t)arrsize(table) }
constexpr UiPrefMappingTable UI_PREF_MAPPINGS[] = {
    UI_PREF_MAPPING(0, UI_MAP_PARTY_SORT),    UI_PREF_MAPPING(16, UI_MAP_SKILL_RARITY),
    UI_PREF_MAPPING(17, UI_MAP_SKILL_SORT),   UI_PREF_MAPPING(18, UI_MAP_SKILL_VIEW),
    UI_PREF_MAPPING(42, UI_MAP_LOGIN_METHOD), UI_PREF_MAPPING(43, UI_MAP_PREGAME_SCENE),
};
#undef UI_PREF_MAPPING

// Written on the game thread; the single-instance guard's thread only sets s_raise.
std::atomic<HWindow> s_window;
std::atomic<bool> s_raise;
void (*s_testWindowCreated)(HWindow window);

intptr_t UiWindowProc(void*, const WindowMsg* msg) {
    if (msg->message != WM_DESTROY) return OsInputHandleMessage(msg->window, msg->message, msg->wParam, msg->lParam);
    // Destroyed while still the game window: its close request was honoured, so the
    // program ends. UiStop lets go of the window before it destroys it.
    HWindow window = msg->window;
    if (s_window.compare_exchange_strong(window, nullptr)) {
        OsSingleInstanceSetWindow(nullptr, nullptr, nullptr);
        WindowPostQuitMessage(0);
    }
    return 0;
}

// A later start asked for this instance's window; the guard's thread hands it over.
void UiRaiseRequested(void*) { s_raise.store(true); }

void UiOnFrame(const EventRecord*, const void*) {
    if (s_raise.exchange(false)) WindowRaise(s_window.load());
    // The only flush of partly filled send buffers: nothing else sends them on a timer.
    NetGameClientSetMsgFlushMs(MissionCliGetFeatureValue("MsgQueueFlushMs", 16));
}

}  // namespace

void UiTestSetWindowCreated(void (*proc)(HWindow window)) { s_testWindowCreated = proc; }

bool UiStart(LogQueue**, const MainCliLoginParams*) {
    HWindow window = WindowCreate(UI_WINDOW_TITLE, UI_WINDOW_WIDTH, UI_WINDOW_HEIGHT, true, UiWindowProc, nullptr);
    if (!window) {
        LogMsg(LOG_ERROR, u"Unable to create the game window.");
        EventContextQuit();
        return false;
    }
    s_window.store(window);
    LogMsg(LOG_DEBUG, u"Window shown: the game window");
    OsInputRegisterRawMouse();
    // A window learns its size as it is shown; the input state takes the client area
    // from that message.
    WindowMsg size = {window, WM_SIZE, SIZE_RESTORED, (intptr_t)((uint32_t)UI_WINDOW_HEIGHT << 16 | UI_WINDOW_WIDTH)};
    WindowDispatchMessage(&size);
    // Nothing draws yet; drivers without a pixel surface keep whatever they show.
    WindowClear(window);
    OsSingleInstanceSetWindow(UI_WINDOW_TITLE16, UiRaiseRequested, nullptr);
    EventAddHandler(EVENT_FRAME, UiOnFrame, 0);
    if (s_testWindowCreated) s_testWindowCreated(window);
    return true;
}

void UiStartScreens() {}

void UiStop() {
    EventRemoveHandler(EVENT_FRAME, UiOnFrame);
    OsSingleInstanceSetWindow(nullptr, nullptr, nullptr);
    if (HWindow window = s_window.exchange(nullptr)) WindowDestroy(window);
}

void UiApplyFpsLimit(uint32_t fps) {
    uint32_t rate = fps ? fps : UI_FPS_MAX;
    bool device = GrDeviceGetMode(nullptr) < GR_MODES;
    uint32_t refresh = device ? GrDeviceGetMetric(nullptr, UI_METRIC_REFRESH_RATE) : 0;
    if (!refresh) refresh = UI_DEFAULT_REFRESH_RATE;
    uint32_t cap = 0;
    switch (PrGetEnum(PREF_ENUM_FPS_LIMIT)) {
        case 1: cap = 30; break;
        case 2: cap = 60; break;
        case 3: cap = refresh; break;
        default: break;
    }
    if (cap && rate > cap) rate = cap;
    if (!rate || rate > UI_FPS_MAX) rate = UI_FPS_MAX;
    if (rate < UI_FPS_MIN) rate = UI_FPS_MIN;
    // The display paces the frames by itself.
    if (device && rate >= refresh && GrDeviceGetMetric(nullptr, UI_METRIC_VERTICAL_SYNC)) rate = 0;
    if (uint32_t forced = ParamGetValue(PARAM_VALUE_FPS)) rate = forced;
    EventSetFrameRate(rate);
}

void UiGetPrefMapping(uint32_t pref, const PrMapping** table, uint32_t* rows) {
    *table = nullptr;
    *rows = 0;
    for (const UiPrefMappingTable& t : UI_PREF_MAPPINGS) {
        if (t.pref != pref) continue;
        *table = t.rows;
        *rows = t.count;
        return;
    }
}
