// A link-time fake of the event loop for the file client's tests (FileCliTestEvent.cpp).
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Engine/Event/Event.h"
#include "support/Loopback.h"

// Waits for the completion marker of a task; for `count` markers of any tasks.
bool FileCliTestWaitMarker(uint32_t marker);
bool FileCliTestWaitMarkerCount(size_t count);
std::vector<uint32_t> FileCliTestMarkers();
// Waits for the application event a task posts once complete; the client posts it just
// after the marker, so a marker seen does not mean the event is there yet.
bool FileCliTestWaitPosted(uint32_t sequence);
std::vector<uint32_t> FileCliTestPosted();  // sequences posted as application events
// Delivers the game context's quit event (the store flushes what waits for the game thread).
void FileCliTestQuit();
bool FileCliTestQuitRequested();
