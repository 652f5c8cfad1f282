/*
 * Carries the program from process start through the data check into the running game, and back
 * down again. MainCliStart prepares the process and opens the data archive, then creates an event
 * context whose start callback registers the handlers and checks the data, with or without a
 * window. Success on either route leads to MainCliGameStart; the windowless one gets there through
 * a poll that re-arms its own timer. Teardown is split: the quit handler stops the game's modules,
 * MainCliShutdown gives up the archive and the log. Static flags record how far the start got, so
 * both can follow one that ended early.
 */
#include "Game/Main/MainCli.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/HashData.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Url.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Img/ImgRegistry.h"
#include "Engine/Model/Model.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Main/MainCliWindows.h"
#include "Game/Modules/GameModules.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Net/DiagLib/DiagLib.h"
#include "Net/FileCli/FileCli.h"

// Archive files of the sound settings.
static const uint32_t MAINCLI_SOUND_CATEGORIES_FILE = 175192;
static const uint32_t MAINCLI_REVERB_PRESETS_FILE = 175191;

// State of the shell; each piece is touched by one thread at a time.
static LogQueue* s_logQueue;
// 0 while no log file is open, which is how it stays without the log switch.
static uint32_t s_logFile;
static bool s_downloadOpen;
// Set on entry to MainCliGameStart, before the modules start, so it means the game's start was
// entered, not that it finished.
static bool s_gameStarted;
// Starts false, so the first gain of focus takes effect while a loss reported before it changes
// nothing.
static bool s_foreground;
static uint32_t s_lastDownloadPhase;

// exe folder + "Tv" + extension
static void MainCliExeFilePath(char16_t* dst, uint32_t dstChars, const char16_t* extension) {
    // No separator is put between folder and name, so the folder has to come back ending in one.
    PathGetExeDir(dst, dstChars);
    StrCat(dst, ProductGetShortName(), dstChars);
    StrCat(dst, extension, dstChars);
}

// Without a display every window of the program would be invisible and nobody could answer
// them: the start ends with the reason on the terminal, where the user looks for it.
static bool MainCliCheckDisplay() {
    char why[256] = "";
    if (OsWindowHasDisplay(why, sizeof(why))) return true;
    LogMsgA(LOG_ERROR, "Start: %s", why);
    fprintf(stderr, "Torvane cannot start: %s. Start it from a desktop session.\n", why);
    // The exit code tells a launching script that the start failed; the false result makes
    // MainCliStart leave through EventQuit.
    ExeSetExitCode(1);
    return false;
}

void MainCliRequestQuit() {
    // The windows first: their side takes no lock, and a window may be up (the crash
    // dialog) while another thread holds one that the event loop's quit needs.
    OsWindowRequestQuit();
    EventQuit();
}

void MainCliStart() {
    // The image library's converter and processing registries, before anything draws.
    ImgStartup();
    // The game modules' context slots, before the game's context exists, and their protocol
    // tables, before any game-server connection holds the channel.
    GameModulesRegisterSlots();
    GameModulesRegisterTables();
    PathSetCurrentToExeDir();
    UrlSetLanguage(OsGetUserLanguage());
    // Dialog text i comes from embedded text TEXTEMB_CRASH_DIALOG + i, so the embedded ids must
    // stay consecutive and in the dialog's order.
    for (uint32_t i = 0; i < TEXTEMB_CRASH_DIALOG_TEXTS; ++i)
        ErrSetDialogText(i, ConstTxtEmbGet(TEXTEMB_CRASH_DIALOG + i));
    ExeThreadSetWatchFlags(1, 0);
    // Every switch and string read below depends on this call; the steps above it cannot be
    // steered from the command line.
    ParamParse();
    // Written after the parse, so the local address replaces any server given on the command line.
    // The authentication address takes effect further down, where a non-empty string is handed to
    // the network client.
    if (ParamGetFlag(PARAM_FLAG_LOCAL_SERVERS)) {
        ParamSetString(PARAM_STRING_AUTHSRV, u"127.0.0.1");
        ParamSetString(PARAM_STRING_PORTAL, u"127.0.0.1");
    }
    // Blocks here without a time limit, looking every 100 ms, so that the rest of the start can be
    // debugged.
    if (ParamGetFlag(PARAM_FLAG_WAIT_DEBUGGER)) {
        while (!OsIsDebuggerPresent()) usleep(100 * 1000);
    }
    // Created with or without the log switch, because the user interface is later handed the
    // address of this pointer.
    s_logQueue = LogQueueCreate(0);
    if (ParamGetFlag(PARAM_FLAG_LOG)) {
        char16_t path[PATH_MAX_CHARS];
        MainCliExeFilePath(path, arrsize(path), u".log");
        s_logFile = LogFileOpen(path);
        LogMsg(LOG_DEBUG, u"Start: build %u, log file %s", BuildGetId(), path);
    }

    // A block that runs once: break means the program is to end and falls through to EventQuit
    // below, return means the start succeeded and must not queue a quit.
    do {
        if (ParamGetFlag(PARAM_FLAG_EXIT)) {
            LogMsg(LOG_DEBUG, u"Start: switch \"exit\": shutting down before anything else starts");
            break;
        }
        if (!MainCliCheckDisplay()) break;

        MainInstSetTexts();
        char16_t userData[PATH_MAX_CHARS];
        InGetUserDataPath(userData, arrsize(userData));
        OsSetUserDataDir(userData);
        ErrSetLogDir(userData);
        LogMsg(LOG_DEBUG, u"Start: user-data folder %s", userData);

        // Diagnostics need only the user-data folder: they run before the installation check and
        // the archive, then end the program.
        if (ParamGetFlag(PARAM_FLAG_DIAG)) {
            char16_t logPath[PATH_MAX_CHARS];
            PathCombine(logPath, userData, u"NetworkDiag.log", arrsize(logPath));
            LogMsg(LOG_DEBUG, u"Start: network diagnostics, report %s", logPath);
            DiagRun(logPath);
            LogMsg(LOG_DEBUG, u"Start: network diagnostics ended");
            break;
        }
        if (!MainInstCheck(0)) {
            LogMsg(LOG_DEBUG, u"Start: the installation check ended the start");
            break;
        }

        if (ParamGetString(PARAM_STRING_AUTHSRV)[0]) NetGameClientSetAuthServer(ParamGetString(PARAM_STRING_AUTHSRV));
        // Set before the instance check, so MainCliShutdown calls DownloadDestroy even when that
        // check ends the start.
        s_downloadOpen = true;
        DownloadEnable(!ParamGetFlag(PARAM_FLAG_NO_DOWNLOAD));
        if (!DownloadCheckInstance()) {
            LogMsg(LOG_DEBUG, u"Start: the instance check or the data archive ended the start");
            break;
        }
        LogMsg(LOG_DEBUG, u"Start: data archive open");

        // Playback starts through the same callback as a live context; the callback and the quit
        // handler ask EventIsPlayback where the two differ.
        if (ParamGetString(PARAM_STRING_PLAYBACK_FILE)[0]) {
            EventCreatePlayback(MainCliOnContextStart, ParamGetString(PARAM_STRING_PLAYBACK_FILE));
            IoQuit();
            return;
        }
        if (ParamGetString(PARAM_STRING_NO_CONTEXT)[0]) return;
        const char16_t* recordFile = ParamGetString(PARAM_STRING_RECORD_FILE);
        // An absent record parameter is an empty string and is passed as null rather than as an
        // empty path.
        EventCreate(MainCliOnContextStart, 0, nullptr, recordFile[0] ? recordFile : nullptr);
        return;
    } while (false);

    EventQuit();
}

void MainCliOnContextStart(const EventRecord*, const void*) {
    // Handlers go in before the data check begins. Frames that arrive before the game's start are
    // dropped by MainCliOnFrame.
    EventAddHandler(EVENT_QUIT, MainCliOnQuit, 0);
    EventAddHandler(EVENT_ACTIVATE, MainCliOnActivate, 0);
    EventAddHandler(EVENT_FOCUS_GAINED, MainCliOnFocusGained, 0);
    EventAddHandler(EVENT_FOCUS_LOST, MainCliOnFocusLost, 0);
    EventAddHandler(EVENT_FRAME, MainCliOnFrame, 1);
    EventSetFrameRate(60);

    // Mixes the 64-bit file time into two seeds. The shifted part of a is the low 32 bits of now
    // >> 10. For now = 0x100000400, lo is 0x400 and hi is 1, so a = 0x00400001 ^ 0xFFFFFBFF =
    // 0xFFBFFBFE and b = 0xFFFFFFFE ^ 0x400 = 0xFFFFFBFE.
    uint64_t now = TimeGetFileTime();
    uint32_t lo = (uint32_t)now, hi = (uint32_t)(now >> 32);
    uint32_t a = (lo >> 10 | hi << 22) ^ ~lo;
    uint32_t b = ~hi ^ lo;
    // Fixed little-endian bytes make the hashes independent of the machine's byte order.
    uint8_t aBytes[4], bBytes[4];
    ByteStoreLe32(aBytes, a);
    ByteStoreLe32(bBytes, b);
    RandSeed(HashData(aBytes, 4), HashData(bBytes, 4));

    TextSetStringCount(CONST_TEXT_STRING_COUNT, ConstTextGetStringBits());
    ModelSetKeepUnused(1);
    if (EventIsPlayback()) ModelForceAnimate(1);

    bool image = ParamGetFlag(PARAM_FLAG_IMAGE);
    bool update = ParamGetFlag(PARAM_FLAG_UPDATE) || ParamGetFlag(PARAM_FLAG_REPAIR);
    bool fqdn = ParamGetFlag(PARAM_FLAG_FQDN);
    if (ParamGetFlag(PARAM_FLAG_NOPATCHUI)) {
        LogMsg(LOG_DEBUG, u"Start: checking the data with the file servers, without a window");
        DownloadStartHeadless(image, false);
        DownloadTrackBegin(false, false);
        LogMsg(LOG_DEBUG, u"Download progress: connecting");
        // The first poll is called directly, with null arguments it ignores; later ones come from
        // the timer it arms itself.
        MainCliDownloadPoll(nullptr, nullptr);
        return;
    }
    LogMsg(LOG_DEBUG, u"Start: checking the data with the file servers");
    // The result is final: true starts the game within this same callback, false ends the program.
    if (DownloadStart(!MainInstIsInstalled(), image, update, false, fqdn)) {
        MainCliGameStart();
    } else {
        LogMsg(LOG_DEBUG, u"Start: the data check ended the start; quitting");
        EventQuit();
    }
}

// One step of the windowless check. Failed, patched and done are final and return without a new
// timer; any other state polls again after 0.01 seconds.
void MainCliDownloadPoll(const EventRecord*, const void*) {
    uint32_t state = DownloadUpdateHeadless();
    switch (state) {
        case DOWNLOAD_HEADLESS_FAILED:
            LogMsg(LOG_ERROR, u"Download failed, shutting down.");
            EventQuit();
            return;
        case DOWNLOAD_HEADLESS_PATCHED:
            LogMsg(LOG_ERROR, u"A newer client build is required, shutting down.");
            EventQuit();
            return;
        case DOWNLOAD_HEADLESS_DONE: MainCliGameStart(); return;
        default: break;
    }
    if (state != DOWNLOAD_HEADLESS_RUNNING) {
        uint32_t phase = 0, percent = 0, filesRemaining = 0;
        DownloadPollInfo(&phase, &percent, &filesRemaining);
        // Keeps the log short at a hundred polls a second: with 1 as the last phase, phase 2 at 0%
        // is logged, at 40% it is silent, and at 100% it is logged again.
        if (phase != s_lastDownloadPhase || percent == 100) {
            s_lastDownloadPhase = phase;
            if (state == DOWNLOAD_HEADLESS_EXECUTABLE)
                LogMsg(LOG_DEBUG, u"Download executable progress: %u%%", percent);
            else LogMsg(LOG_DEBUG, u"Download manifest progress: %u files remaining (%u%%)", filesRemaining, percent);
        }
    }
    EventTimerAdd(0.01f, MainCliDownloadPoll, 0);
}

void MainCliGameStart() {
    LogMsg(LOG_DEBUG, u"Start: starting the game");
    s_gameStarted = true;
    CpsInit();
    AvInit();
    if (!NetGameClientInit(FileCliGetClientPort())) {
        LogMsg(LOG_ERROR, u"Start: the network client did not start; quitting");
        EventQuit();
        return;
    }
    // The preferences' defaults read the user interface's mapping tables.
    PrSetMappingProc(UiPrefGetValueTable);
    // Must come before MainCliGetLoginParams, which reads its defaults and sound and graphics
    // settings from the preferences.
    PrInitialize();

    UiStartRecord params;
    MainCliGetLoginParams(&params);
    bool started = UiStart(&s_logQueue, &params);
    // The UI root keeps its own copy; this one must not linger on the stack.
    MemZero(params.password, sizeof(params.password));
    if (!started) {
        LogMsg(LOG_ERROR, u"Start: the user interface did not start; quitting");
        return;
    }

    // The first switch that matches wins, so nosound together with mute gives the null device.
    // With none of them no device is set here. The choice has to be made before SndInitialize
    // below.
    if (ParamGetFlag(PARAM_FLAG_NOSOUND)) {
        SndSetDevice(SND_DEVICE_NULL);
    } else if (ParamGetFlag(PARAM_FLAG_MUTE)) {
        SndSetDevice(SND_DEVICE_MUTE);
    } else if (ParamGetFlag(PARAM_FLAG_DSOUND)) {
        SndSetDevice(SND_DEVICE_DSOUND);
    } else if (ParamGetFlag(PARAM_FLAG_SNDASIO)) {
        SndSetValue(SND_KEY_OUTPUT_ASIO, 1);
        SndSetDevice(SND_DEVICE_MIXER);
    } else if (ParamGetFlag(PARAM_FLAG_SNDWINMM)) {
        SndSetValue(SND_KEY_OUTPUT_WINMM, 1);
        SndSetDevice(SND_DEVICE_MIXER);
    } else if (ParamGetFlag(PARAM_FLAG_SNDFASTBUF)) {
        // Changes only the buffer setting and leaves the device as it was, unlike the branches
        // around it.
        SndSetValue(SND_KEY_FAST_BUFFERS, 1);
    } else if (ParamGetFlag(PARAM_FLAG_QMIX)) {
        SndSetDevice(SND_DEVICE_MIXER);
    }
    char16_t path[3];
    MakeArchiveFilePath(MAINCLI_SOUND_CATEGORIES_FILE, path);
    SndLoadCategories(path);
    MakeArchiveFilePath(MAINCLI_REVERB_PRESETS_FILE, path);
    SndLoadReverbPresets(path);
    SndInitialize(0);
    LogMsgA(LOG_DEBUG, "Start: sound on the %s device", SndGetDeviceLabel());

    MainCliGiveGameWindows();
    UiCreateRoot();
    if (ParamGetFlag(PARAM_FLAG_LODFULL)) {
        ModelForceFullDetail(1);
        ModelForceAnimate(1);
    }
    // The splash goes last, so it stays up until the UI root has been created.
    DownloadCloseSplash();
    LogMsg(LOG_DEBUG, u"Start: game started");
}

// Fills the record from the command line and the preferences. For the email and the character name
// the command line wins and an empty string falls back to the preference.
void MainCliGetLoginParams(UiStartRecord* params) {
    MemZero(params, sizeof(*params));
    params->flags = (ParamGetFlag(PARAM_FLAG_LOGIN_BIT0) ? UI_START_FLAG_BIT0 : 0u) |
                    (ParamGetFlag(PARAM_FLAG_LOGIN_BIT1) ? UI_START_FLAG_BIT1 : 0u);
    params->soundEax = PrGetFlag(PREF_FLAG_SOUND_EAX);
    params->soundOptimizeStereo = PrGetFlag(PREF_FLAG_SOUND_OPTIMIZE_STEREO);

    const char16_t* email = ParamGetString(PARAM_STRING_EMAIL);
    if (!email[0]) email = PrGetString(PREF_STRING_EMAIL);
    // Guards against a null preference only; an empty email passes and reaches the record as
    // empty.
    ASSERT(email);
    StrCopy(params->email, email, arrsize(params->email));

    // Sampled once, here: true only if all three keys are down at this moment.
    params->modifiersHeld = OsInputIsKeyDownAsync(OS_INPUT_KEY_ALT) && OsInputIsKeyDownAsync(OS_INPUT_KEY_CTRL) &&
                            OsInputIsKeyDownAsync(OS_INPUT_KEY_SHIFT);
    params->postProcess = PrGetFlag(PREF_FLAG_POST_PROCESS);
    params->soundGlobalFocus = PrGetFlag(PREF_FLAG_SOUND_GLOBAL_FOCUS);
    params->soundHardware3d = PrGetFlag(PREF_FLAG_SOUND_HARDWARE_3D);
    // The qmix switch forces this off whatever the preference says.
    params->soundSoftware3d = !ParamGetFlag(PARAM_FLAG_QMIX) && PrGetFlag(PREF_FLAG_SOUND_SOFTWARE_3D);
    // The password has no preference to fall back on: without the parameter it stays empty.
    StrCopy(params->password, ParamGetString(PARAM_STRING_PASSWORD), arrsize(params->password));

    const char16_t* securityCharacterName = ParamGetString(PARAM_STRING_CHARACTER);
    if (!securityCharacterName[0]) securityCharacterName = PrGetString(PREF_STRING_SECURITY_CHARACTER_NAME);
    ASSERT(securityCharacterName);
    StrCopy(params->characterName, securityCharacterName, arrsize(params->characterName));

    params->reflections = PrGetEnum(PREF_ENUM_REFLECTIONS);
    params->shadowQuality = PrGetEnum(PREF_ENUM_SHADOW_QUALITY);
    params->terrainQuality = PrGetEnum(PREF_ENUM_TERRAIN_QUALITY);
    params->textureLod = PrGetValue(PREF_VALUE_TEXTURE_LOD);
    params->noLod = PrGetFlag(PREF_FLAG_NO_LOD);
    params->volMaster = PrGetValue(PREF_VALUE_VOL_MASTER);
    params->volMusic = PrGetValue(PREF_VALUE_VOL_MUSIC);
    params->volBackground = PrGetValue(PREF_VALUE_VOL_BACKGROUND);
    params->volDialog = PrGetValue(PREF_VALUE_VOL_DIALOG);
    params->volEffect = PrGetValue(PREF_VALUE_VOL_EFFECT);
    params->volUi = PrGetValue(PREF_VALUE_VOL_UI);
    params->soundQuality = PrGetValue(PREF_VALUE_SOUND_QUALITY);
}

void MainCliOnFrame(const EventRecord*, const void* payload) {
    if (!s_gameStarted) return;
    // The same pair of values as in MainCliSetForeground, applied again on each frame so the limit
    // follows the focus state even if it was changed in between.
    UiApplyFpsLimit(s_foreground ? 0 : 60);
    AgentAdvanceTime(*(const uint32_t*)payload);
}

void MainCliOnActivate(const EventRecord*, const void* payload) {
    // Activation counts only while the device mode is 0; in other modes the focus events alone
    // decide.
    if (GrDeviceGetMode(nullptr) == 0) MainCliSetForeground(*(const uint32_t*)payload != 0);
}

void MainCliOnFocusGained(const EventRecord*, const void*) { MainCliSetForeground(true); }

void MainCliOnFocusLost(const EventRecord*, const void*) { MainCliSetForeground(false); }

void MainCliSetForeground(bool active) {
    // Activation and focus events can both report one switch; the second stops here, so sound and
    // frame limit change once.
    if (active == s_foreground) return;
    s_foreground = active;
    SndSetAppActive(active ? 1 : 0);
    UiApplyFpsLimit(active ? 0 : 60);
}

void MainCliOnQuit(const EventRecord*, const void*) {
    LogMsg(LOG_DEBUG, u"Quit: ending the game's modules");
    // Preferences exist only once the game started; an update that ended the start has none.
    if (s_gameStarted && !EventIsPlayback()) PrFlushPending();
    // The user interface stops first, while the agents, network client and composites it may use
    // still exist.
    UiStop();
    // The agent views go down with the agents they show: their stop clears the agents first.
    if (s_gameStarted) AvShutdown();
    else AgentClearAll(1);
    // From here on the calls do not depend on s_gameStarted, so each must accept a quit that came
    // before its module was started.
    NetGameClientShutdown();
    CpsShutdown();
    // Unused models are kept since ModelSetKeepUnused(1), so they are let go explicitly, once the
    // views and composites are down.
    ModelReleaseUnused();
    SndShutdown();
}

// Each of the three resources is guarded by its own state, which is cleared, so a second call does
// not release it twice. The log goes after the archive, so it is still open while DownloadDestroy
// runs.
void MainCliShutdown() {
    LogMsg(LOG_DEBUG, u"Shutdown");
    if (s_downloadOpen) {
        s_downloadOpen = false;
        DownloadDestroy();
    }
    if (s_logQueue) {
        LogQueueDestroy(s_logQueue);
        s_logQueue = nullptr;
    }
    if (s_logFile) {
        LogFileClose(s_logFile);
        s_logFile = 0;
    }
    // Launching comes last: the archive and the log file are already given up when another process
    // may start.
    if (ParamGetFlag(PARAM_FLAG_MCE)) OsLaunchMediaCenter();
    InRelaunchElevated();
}
