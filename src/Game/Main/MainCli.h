// The client's spine: the program start on the first thread, the first run of the game's
// event context that brings the data up to date and starts the game, the handlers the
// shell keeps while the context lives, and the shutdown after the quit event. The first
// thread runs MainCliStart and MainCliShutdown; everything else runs on the thread that
// runs the interactive context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Event/Event.h"

// MainCliLoginParams::flags: the two parameter flags without a switch, handed to the login
// screen as they are; nothing gives either a meaning yet.
constexpr uint32_t MAIN_CLI_LOGIN_FLAG_BIT0 = 0x1;  // PARAM_FLAG_LOGIN_BIT0
constexpr uint32_t MAIN_CLI_LOGIN_FLAG_BIT1 = 0x2;  // PARAM_FLAG_LOGIN_BIT1

// What the UI root needs to log in and to set up sound and graphics; it copies it whole.
struct MainCliLoginParams {
    uint32_t flags;  // MAIN_CLI_LOGIN_FLAG_*
    uint32_t soundEax;
    uint32_t soundOptimizeStereo;
    char16_t email[256];
    uint32_t modifiersHeld;  // Alt, Ctrl and Shift were all held when the record was filled
    uint32_t postProcess;
    uint32_t soundGlobalFocus;
    uint32_t soundHardware3d;
    uint32_t soundSoftware3d;
    char16_t password[256];
    char16_t characterName[20];
    uint32_t reflections;
    uint32_t shadowQuality;
    uint32_t terrainQuality;
    uint32_t textureLod;
    uint32_t noLod;
    uint32_t volMaster;
    uint32_t volMusic;
    uint32_t volBackground;
    uint32_t volDialog;
    uint32_t volEffect;
    uint32_t volUi;
    uint32_t soundQuality;
};

void MainCliStart();
void MainCliShutdown();
// The system asks the program to quit (SIGINT, SIGTERM; the executive's signal thread):
// the native windows' modal loops end as if closed, then the event loop quits as usual.
// Any thread; waits for no lock when windows are up.
void MainCliRequestQuit();

// The start handler of the event context and the game start it leads to.
void MainCliOnContextStart(const EventRecord* event, const void* payload);
void MainCliGameStart();
void MainCliGetLoginParams(MainCliLoginParams* params);
void MainCliDownloadPoll(const EventRecord* event, const void* payload);

// Handlers kept while the context lives.
void MainCliOnQuit(const EventRecord* event, const void* payload);
void MainCliOnActivate(const EventRecord* event, const void* payload);
void MainCliOnFocusGained(const EventRecord* event, const void* payload);
void MainCliOnFocusLost(const EventRecord* event, const void* payload);
void MainCliOnFrame(const EventRecord* event, const void* payload);
void MainCliSetForeground(bool active);

// The installation check: true lets the start go on. patch is handed to the installation
// dialog and to the start of the installed executable.
bool MainInstCheck(uint32_t patch);
bool MainInstIsInstalled();
void MainInstSetTexts();
