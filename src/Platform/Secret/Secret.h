// The credential store stand-in: at most one saved login (a user name and a secret blob)
// per target name, kept by a back end picked by name. "libsecret" (the default) keeps it
// in a Secret Service over D-Bus; "fake" keeps it in process memory for tests and is
// never picked by default. Any thread; a call may block up to the back end's bound.
// Not here: a clear-text file store (there is none), prompts, or several logins per target.
#pragma once

#include <cstdint>

// Result classes of every call.
enum SecretResult : uint32_t {
    SECRET_OK = 0,
    SECRET_NOT_FOUND = 1,    // no login saved under the target
    SECRET_UNAVAILABLE = 2,  // no store answered (no Secret Service, or not within the bound)
    SECRET_FAILED = 3,       // the store answered with an error, or an argument is too large
    SECRET_RESULTS
};

// UTF-8 user name with its terminator (513 16-bit characters at three bytes each), and
// the largest secret; both are the limits of the saved-login record.
constexpr uint32_t SECRET_USER_BYTES = 1540;
constexpr uint32_t SECRET_MAX_BYTES = 2560;

// A login read back. The caller wipes `secret` when done with it.
struct SecretLogin {
    char user[SECRET_USER_BYTES];
    uint8_t secret[SECRET_MAX_BYTES];
    uint32_t secretBytes;
};

// Picks the back end by name for the whole process; null picks the default. False, with
// the choice unchanged, for an unknown name. Call it before any other thread uses the store.
bool SecretSelect(const char* name);
const char* SecretGetBackendName();

// Target and user are UTF-8. Write replaces any login saved under the target. Delete of a
// target without a login gives SECRET_NOT_FOUND.
uint32_t SecretRead(const char* target, SecretLogin* out);
uint32_t SecretWrite(const char* target, const char* user, const void* secret, uint32_t bytes);
uint32_t SecretDelete(const char* target);

// "ok", "not found", "unavailable", "failed": for logs.
const char* SecretResultName(uint32_t result);
