// The event loop as the file client sees it: one game context, the quit handler the store
// adds, completion markers and posted events recorded for the tests to wait on.
#include "Net/FileCli/FileCliTestEvent.h"

#include <chrono>

namespace {

// The value is an address to compare, never read through here: what EventContextGetActive hands
// out must come back in EventSignalMarker and EventPost.
EventContext* const GAME_CONTEXT = (EventContext*)0x1000;
// Guards both lists and the quit flag. Writers change them under it before notifying, so a waiter
// cannot miss a change between its check and its sleep.
std::mutex s_lock;
std::condition_variable s_changed;
// Both lists only grow, so a wait for a value recorded earlier returns at once and counts cover
// the whole process run.
std::vector<uint32_t> s_markers;
std::vector<uint32_t> s_posted;
EventHandler s_quitHandler;
bool s_quitRequested;

}  // namespace

EventContext* EventContextGetActive() { return GAME_CONTEXT; }
// No recorded events are played back: the map's loader logs its failures.
bool EventIsPlayback() { return false; }

void EventAddHandler(uint32_t id, EventHandler handler, int32_t) {
    // There is one slot: a later quit handler replaces the earlier one, and handlers for other ids
    // are dropped.
    if (id == EVENT_QUIT) s_quitHandler = handler;
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
    if (id == EVENT_QUIT && s_quitHandler == handler) s_quitHandler = nullptr;
}

void EventSignalMarker(EventContext* context, uint32_t marker) {
    EXPECT_EQ(context, GAME_CONTEXT);
    std::lock_guard<std::mutex> hold(s_lock);
    s_markers.push_back(marker);
    s_changed.notify_all();
}

bool EventPost(EventContext* context, uint32_t target, uint32_t code, const void* data, uint32_t bytes) {
    EXPECT_EQ(context, GAME_CONTEXT);
    EXPECT_EQ(target, 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(bytes, 4u);
    std::lock_guard<std::mutex> hold(s_lock);
    // The value is read out during the call, so the caller's buffer need not outlive it.
    s_posted.push_back(*(const uint32_t*)data);
    s_changed.notify_all();
    return true;
}

void EventQuit() {
    std::lock_guard<std::mutex> hold(s_lock);
    s_quitRequested = true;
    s_changed.notify_all();
}

bool FileCliTestWaitMarker(uint32_t marker) {
    std::unique_lock<std::mutex> hold(s_lock);
    // The condition is tested before sleeping, so a marker signalled earlier is found. The lock is
    // released during the sleep to let signallers in; false means LOOPBACK_WAIT_MS ran out.
    return s_changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [&] {
        for (uint32_t m : s_markers)
            if (m == marker) return true;
        return false;
    });
}

bool FileCliTestWaitMarkerCount(size_t count) {
    std::unique_lock<std::mutex> hold(s_lock);
    // Repeated markers count separately.
    return s_changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS),
                              [&] { return s_markers.size() >= count; });
}

bool FileCliTestWaitPosted(uint32_t sequence) {
    std::unique_lock<std::mutex> hold(s_lock);
    return s_changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [&] {
        for (uint32_t posted : s_posted)
            if (posted == sequence) return true;
        return false;
    });
}

std::vector<uint32_t> FileCliTestMarkers() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_markers;
}

std::vector<uint32_t> FileCliTestPosted() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_posted;
}

void FileCliTestQuit() {
    if (s_quitHandler) {
        // The record points at this local, so it is valid only until the handler returns. The
        // handler runs on the calling thread.
        uint32_t stop = 0;
        EventRecord record{0, EVENT_QUIT, 0, &stop, nullptr};
        s_quitHandler(&record, nullptr);
    }
}

bool FileCliTestQuitRequested() {
    std::lock_guard<std::mutex> hold(s_lock);
    return s_quitRequested;
}
