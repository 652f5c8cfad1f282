// What the game's message handlers may reach beyond their own clients, set up once for a
// fuzz target: the executive's I/O engine and an empty default archive (closed at exit),
// an event context that never runs, the preferences, and the download kept off.
#pragma once

// Opens the archive in the default context: call it before the target makes its own.
void FuzzGameWorldOpenArchive(const char* name);
// In the target's context: the event slot, the preferences and the download switch.
void FuzzGameWorldSetUp();
