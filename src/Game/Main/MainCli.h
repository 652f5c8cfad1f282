// The client's spine: the program start on the first thread, the first run of the game's
// event context that brings the data up to date and starts the game, the handlers the
// shell keeps while the context lives, and the shutdown after the quit event. The first
// thread runs MainCliStart and MainCliShutdown; everything else runs on the thread that
// runs the interactive context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Engine/Event/Event.h"
#include "Game/Ui/UiStartRecord.h"

void MainCliStart();
void MainCliShutdown();
// The system asks the program to quit (SIGINT, SIGTERM; the executive's signal thread):
// the native windows' modal loops end as if closed, then the event loop quits as usual.
// Any thread; waits for no lock when windows are up.
void MainCliRequestQuit();

// The start handler of the event context and the game start it leads to.
void MainCliOnContextStart(const EventRecord* event, const void* payload);
void MainCliGameStart();
void MainCliGetLoginParams(UiStartRecord* params);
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
