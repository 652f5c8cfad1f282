// The executable's self-update hand-over. The patch mutex (a lock file in the user's
// runtime folder, released by the system when its holder ends) makes the hand-over between
// processes strictly sequential: a process that hands over quits holding it, and the
// started one waits for it. Names come from the executable's path: the real executable
// has no extension here, a temporary copy ".tmp", numbered copies ".000" to ".999".
// Downloaded executable images are never written or started here: applying one is logged
// and refused. Programs are started with an argument vector, never through a shell, and
// the "password" switch is never passed on. First thread or game thread.
#pragma once

#include <cstdint>

// Starts the program at exePath (null or empty: this program) with this process's
// arguments, adding "-image" when asked; the caller then quits without releasing the
// patch mutex. An image (bytes > 0) is not applied: logged, 0. A failed start stops the
// process ("Unable to execute patch file '%S'"). Non-zero when started.
int OsPatchApply(const void* image, uint32_t bytes, const char16_t* exePath, uint32_t withImageSwitch);

// Called early at start: waits for a process that handed over to end. A temporary copy
// (a running file with an extension) hands over to the real executable beside it and
// returns 0: this process must quit. The real executable clears the leftovers (the ".tmp"
// copy deleted, numbered copies 000 to 099 deleted up to the first that cannot be) and
// returns 1.
uint32_t OsPatchCompleteStartup();

// Starts the running executable again with the same arguments. True when it started.
bool OsPatchRestart();

// Writes a whole file: an existing file that cannot be opened is moved aside to the first
// free numbered copy (".000" to ".099"); a file in use is retried every 50 ms for
// retryMs. Short writes and a failed close are logged ("OsPatch: write failed [%u]",
// "OsPatch: close failed [%u]"). True when every byte was written.
bool OsPatch(const char16_t* path, const void* data, uint32_t bytes, uint32_t retryMs);
