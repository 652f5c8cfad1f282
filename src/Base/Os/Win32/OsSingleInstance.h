// The single-instance guard. The running instance holds a lock file
// "QZ-Mutex-Window-<name>.lock" in the user's runtime folder ($XDG_RUNTIME_DIR, else a
// private folder in /tmp) for its lifetime, and listens on a socket beside it through
// which a later start asks it to raise its window. The system releases the lock when
// the instance ends, however it ends. Not here: instances of other users (each user's
// runtime folder is their own).
#pragma once

#include <cstdint>

// Runs once at start-up, on the first thread. 0: this process is the only instance (it
// keeps the guard, and may be waiting for one that has ended). 1 with failed 0: another
// instance runs and its window titled name was raised. 1 with failed 1: another instance
// runs but showed no such window within 60 s, or the guard could not be made. A name
// longer than 239 characters is cut.
uint32_t OsSingleInstanceWait(const char16_t* name, uint32_t* failed);

// Brings the window forward; runs on the guard's own thread, so it hands the work to
// the thread that owns the window.
typedef void (*OsSingleInstanceRaiseProc)(void* param);

// The instance that holds the guard tells it about its window: a later start whose name
// equals title gets the window raised. A null title: no window (the later start keeps
// waiting). Any thread; the proc is not called after this returns with another one.
void OsSingleInstanceSetWindow(const char16_t* title, OsSingleInstanceRaiseProc raise, void* param);
