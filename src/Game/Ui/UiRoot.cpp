#include <atomic>

#include "Base/Os/Win32/OsSingleInstance.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Map.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/Snd.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Alert/Box/AlertBox.h"
#include "Game/Const/Const.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Param/Param.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiDevice.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiRootInternal.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiTestHooks.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSurface.h"

// The UI start and stop: the graphics device and its game window, the frame system on that
// device (which draws the frames and ends every device frame), the languages and sizes of
// the interface, the settings the modules below take from the preferences, and the root
// frame. The device window gives its messages to the OS input layer; closing it is the
// user's way out: the window goes when its close request is read, and the last device
// window's end posts the quit message that the event loop turns into the quit event.

namespace {

const char16_t UI_WINDOW_TITLE[] = u"Torvane Corvald";  // the name the single-instance guard looks for

// Links of the URL table the alerts offer.
constexpr uint32_t UI_URL_NO_3D = 1;
constexpr uint32_t UI_URL_VIDEO_CARD = 2;
constexpr uint32_t UI_URL_DRIVER_ERROR = 6;

// Capabilities the "noshaders" switch takes from the device.
constexpr uint32_t UI_NO_SHADER_CAPS = 0x3008000;
// The gamepad's modifier keys: none, and the two shoulder buttons.
constexpr uint32_t UI_GAMEPAD_MODIFIERS[] = {0, 307, 308};
// The form file of the interface's own layouts.
constexpr uint32_t UI_FORM_FILE = 96337;
constexpr uint32_t UI_GAMEPAD_SETTINGS_FILE = 382125;
// The round gamepad cursor; its side and the hovered frame's cursor beside it come from
// the gamepad settings file.
constexpr uint32_t UI_GAMEPAD_CURSOR_ART = 382127;
// The list bullet of every marked-up text: a 16 x 16 picture, set a little below the line's top.
constexpr uint32_t UI_TEXT_BULLET_FILE = 192402;
constexpr MathVec2 UI_TEXT_BULLET_SIZE = {16.0f, 16.0f};
constexpr MathVec2 UI_TEXT_BULLET_OFFSET = {0.0f, 3.0f};
constexpr uint32_t UI_SMALL_SCREEN = 800;  // a side of this or less gets the smallest interface
constexpr uint32_t UI_SMALL_SCREEN_Y = 600;
constexpr int32_t UI_SIZE_SMALLEST = -1;
constexpr uint32_t UI_PREF_VALUE_CAMERA_ROTATION_SPEED = 36;  // percent of the normal speed

// Written on the game thread; the single-instance guard's thread only sets s_raise.
HGrDevice s_device;
HWindow s_window;
std::atomic<bool> s_raise;
bool s_rootCreated;
bool s_driverHandler;

void (*s_testWindowCreated)(HWindow window);

// A later start asked for this instance's window; the guard's thread hands it over.
void UiRaiseRequested(void*) { s_raise.store(true); }

void UiOnFrame(const EventRecord*, const void*) {
    if (s_raise.exchange(false)) WindowRaise(s_window);
}

void UiOnDriverError(const EventRecord*, const void*) {
    AlertShowMessage(ConstTxtEmbGet(TEXTEMB_VIDEO_DRIVER_ERROR), UI_URL_DRIVER_ERROR);
    LogMsg(LOG_ERROR, u"Driver internal error encountered.");
    EventQuit();
}

// While windowed, the window's place is remembered for the next start.
void UiOnWindowMove(const EventRecord*, const void* payload) {
    if (!s_device || GrDeviceGetMode(s_device) != GR_MODE_WINDOWED) return;
    const int32_t* pos = (const int32_t*)payload;
    PrSetValue(UI_PREF_VALUE_WINDOW_POS_X, (uint32_t)pos[0]);
    PrSetValue(UI_PREF_VALUE_WINDOW_POS_Y, (uint32_t)pos[1]);
}

void UiCloseDevice() {
    AlertSetGameMinimizer(nullptr);
    if (s_device) HandleClose(HandleOf(s_device));
    s_device = nullptr;
    s_window = nullptr;
}

void UiStartFailed() {
    UiCloseDevice();
    UiContextDestroy();
    UiStartWipePassword();
    EventContextQuit();
}

// A refused card is asked about on every start, a warned one once: the player may go on.
bool UiVideoCardAccepted() {
    const uint32_t verdict =
        UiCheckVideoCard(GrDeviceGetMetric(s_device, UI_METRIC_VENDOR_ID), GrDeviceGetMetric(s_device, UI_METRIC_DEVICE_ID));
    if (verdict == UI_VIDEO_CARD_OK) return true;
    HWindow window = GrDeviceGetWindow(s_device);
    if (window) WindowMinimize(window);
    if (!AlertAskYesNo(ConstTxtEmbGet(TEXTEMB_VIDEO_CARD), ConstTxtEmbGet(TEXTEMB_CONTINUE), UI_URL_VIDEO_CARD))
        return false;
    if (window) WindowRaise(window);
    return GrDeviceValidate(s_device);
}

int32_t UiStoredUiSize() {
    return UiIsSteamDeck() ? (int32_t)PrGetValue(PREF_VALUE_MOBILE_UI_SCALE) : (int32_t)PrGetEnum(PREF_ENUM_UI_SCALE);
}

void UiApplyStoredSettings(const UiStartRecord* record) {
    FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, ConstKeyGetDefaultBindings());
    if (MissionCliGetFeatureValue("Gamepad", 0)) {
        FrameGamepadEnableSupport();
        UiInputSetDefaultGamepadBindings();
        FrameGamepadSetModifierKeys(OS_GAMEPAD_MODIFIER_COUNT, UI_GAMEPAD_MODIFIERS);
        FrameSetGamepadActive(PrGetFlag(UI_PREF_FLAG_ENABLE_GAMEPAD) != 0, -1);
    }
    if (record->postProcess) PostProcSetQuality(PrGetPostProcessMask());
    MapSetPref(MAP_PREF_REFLECTIONS, record->reflections);
    MapSetPref(MAP_PREF_TEX_QUALITY, record->terrainQuality);
    MapSetPref(MAP_PREF_DETAIL, record->noLod != 0);
    // The camera is the game view's, which keeps these settings from the start on.
    GmApiSetCameraFov((float)PrGetValue(PREF_VALUE_CAMERA_FOV));
    GmApiSetCameraRotationSpeed((float)PrGetValue(UI_PREF_VALUE_CAMERA_ROTATION_SPEED) / 100.0f);
    AvShadowSetQuality(record->shadowQuality);
    SndSetMasterVolume((float)record->volMaster / 100.0f);
    const struct {
        uint32_t category, volume;
    } volumes[] = {{3, record->volMusic}, {0, record->volBackground}, {1, record->volEffect},
                   {4, record->volDialog}, {2, record->volUi}};
    for (const auto& v : volumes) {
        float volume = (float)v.volume / 100.0f;
        SndSetTypeVolume(v.category, volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume);
    }
    SndSetQuality((int)record->soundQuality);
    SndSetForceStereo((int)record->soundOptimizeStereo);
    SndSetHardware3d((int)record->soundHardware3d);
    SndSetEaxEnabled((int)record->soundEax);
    // Software 3-D (the OpenAL device) stays the start's choice of device: handing it over
    // here would move every run onto OpenAL before the sound switches are read.
    SndSetBackgroundSound((int)record->soundGlobalFocus);
    GrDeviceSetModeMetric(s_device, GR_MODE_FULLSCREEN, GR_METRIC_TEXTURE_DROP, record->textureLod);
    GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_DROP, record->textureLod);
}

}  // namespace

void UiTestSetWindowCreated(void (*proc)(HWindow window)) { s_testWindowCreated = proc; }

bool UiStart(LogQueue**, const UiStartRecord* loginParams) {
    UiContextCreate();
    UiStartKeepRecord(loginParams);
    const UiMockDevice* mock = UiGetMockDevice();
    if (!UiCreateDevice(&s_device, loginParams->modifiersHeld != 0, mock) || !(s_window = GrDeviceGetWindow(s_device))) {
        LogMsg(LOG_ERROR, u"Unable to create the graphics device and its window.");
        AlertShowMessage(ConstTxtEmbGet(TEXTEMB_VIDEO_NO_3D), UI_URL_NO_3D);
        UiStartFailed();
        return false;
    }
    if (!UiVideoCardAccepted()) {
        LogMsg(LOG_ERROR, u"The video card was not accepted; quitting.");
        UiStartFailed();
        return false;
    }
    EventAddHandler(EVENT_APP_MSG, UiOnDriverError, 0);
    s_driverHandler = true;
    LogMsg(LOG_DEBUG, u"Window shown: the game window");
    // A window learns its size as it is shown; the input state takes the client area
    // from that message.
    int32_t width, height;
    WindowGetClientSize(s_window, &width, &height);
    WindowMsg size = {s_window, WM_SIZE, SIZE_RESTORED, (intptr_t)((uint32_t)height << 16 | (uint32_t)width)};
    WindowDispatchMessage(&size);

    GrDeviceSetCurrent(s_device);
    if (ParamGetFlag(PARAM_FLAG_NOSHADERS)) GrDeviceDisableCaps(s_device, UI_NO_SHADER_CAPS);
    FrameSystemStart(s_device);
    OsSingleInstanceSetWindow(UI_WINDOW_TITLE, UiRaiseRequested, nullptr);
    if (mock) FrameSetDpi(1, mock->dpi);
    else FrameSetDpi(PrGetFlag(UI_PREF_FLAG_DPI_SCALING), 0);
    UiLanguageStart();
    UiLanguageRegisterTextFiles();
    FrameSetUiSize(mock ? mock->uiSize : UiStoredUiSize());
    // The sound devices attach to the game window (the mixing-library device needs one).
    SndSetWindow(s_window);
    AlertSetGameMinimizer(UiRootMinimize);
    if (ParamGetFlag(PARAM_FLAG_NOUI)) {
        FrameShowHideable(false);
        AvSuspendAll();
    }
    UiApplyStoredSettings(loginParams);
    ImpostorStartup();
    ModelEffectsLoad(MODEL_EFFECTS_FILE_ID, nullptr);
    UiRegisterFonts();

    char16_t path[3];
    MakeArchiveFilePath(UI_TEXT_BULLET_FILE, path);
    CtlTextMlSetBullet(path, UI_TEXT_BULLET_SIZE, {0.0f, 0.0f}, UI_TEXT_BULLET_SIZE, UI_TEXT_BULLET_OFFSET);
    MakeArchiveFilePath(UI_GAMEPAD_SETTINGS_FILE, path);
    UiGamepadLoadSettings(path);
    MakeArchiveFilePath(UI_FORM_FILE, path);
    FrameLoadFormFile(path);
    EventAddHandler(EVENT_FRAME, UiOnFrame, 0);
    if (s_testWindowCreated) s_testWindowCreated(s_window);
    return true;
}

void UiCreateRoot() {
    s_rootCreated = true;
    // A round cursor points with its centre. The sides were bounded when the file was read,
    // and nothing happens here without gamepad support.
    const UiGamepadSettings* pad = UiGamepadGetSettings();
    char16_t cursorArt[3];
    MakeArchiveFilePath(UI_GAMEPAD_CURSOR_ART, cursorArt);
    const MathVec2 cursorDims = {(float)pad->cursorDiameter, (float)pad->cursorDiameter};
    const MathVec2 hotspot = {cursorDims.x / 2, cursorDims.y / 2};
    FrameGamepadSetCursorArt(cursorArt, &cursorDims, &hotspot, (float)pad->cursorOverlaySize);
    // Edits ask the system for its on-screen keyboard where the servers allow it.
    if (FeatureIsEnabled(FEATURE_ON_SCREEN_KEYBOARD)) CtlEditEnableOnScreenKeyboard(true);
    // The root covers the screen: a frame without a size is never visible, and the keys of
    // every screen need a visible claimant.
    uint32_t root = FrameCreate(0, FRAME_STYLE_FILL, 0, UiRootProc, (void*)UiGetMockDevice(), u"Root");
    FrameApplyForm(root, u"SCREEN");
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
    // The bullet's material is the device's: it goes while the device is still there.
    CtlTextMlSetBullet(nullptr, UI_TEXT_BULLET_SIZE, {0.0f, 0.0f}, UI_TEXT_BULLET_SIZE, UI_TEXT_BULLET_OFFSET);
    UiInputFreeGlyphs();
    CtlEditEnableOnScreenKeyboard(false);
    if (s_driverHandler) EventRemoveHandler(EVENT_APP_MSG, UiOnDriverError);
    s_driverHandler = false;
    SndSetWindow(nullptr);
    if (s_device) {
        PostProcRelease();
        ImpostorShutdown();
    }
    FrameSystemStop();
    UiLanguageReset();
    UiContextDestroy();
    // The device takes its window with it.
    UiCloseDevice();
}

void UiRootRegisterWindowMove() { EventAddHandler(EVENT_WINDOW_MOVE, UiOnWindowMove, 0); }

void UiRootUnregisterWindowMove() { EventRemoveHandler(EVENT_WINDOW_MOVE, UiOnWindowMove); }

void UiRootMinimize() {
    if (s_window) WindowMinimize(s_window);
}

void UiRootApplyUiSize() {
    if (UiGetMockDevice() || !s_device) return;
    const uint32_t width = GrDeviceGetMetric(s_device, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(s_device, GR_METRIC_HEIGHT);
    const int32_t wanted =
        (width <= UI_SMALL_SCREEN || height <= UI_SMALL_SCREEN_Y) ? UI_SIZE_SMALLEST : UiStoredUiSize();
    if (wanted != FrameGetUiSize()) FrameSetUiSize(wanted);
}
