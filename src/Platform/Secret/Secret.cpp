#include "Platform/Secret/Secret.h"

#include <atomic>
#include <cstring>

#include "Platform/Secret/SecretSys.h"
#include "Platform/Secret/SecretTestHooks.h"

// Tried in order for the default; test back ends are on demand and come last.
static const SecretBackend* const SECRET_BACKENDS[] = {&SECRET_BACKEND_LIBSECRET, &SECRET_BACKEND_FAKE};

static uint32_t SecretNoRead(const char*, SecretLogin*) { return SECRET_UNAVAILABLE; }
static uint32_t SecretNoWrite(const char*, const char*, const void*, uint32_t) { return SECRET_UNAVAILABLE; }
static uint32_t SecretNoDelete(const char*) { return SECRET_UNAVAILABLE; }

// Long enough for a Secret Service that starts on demand, short enough that a login
// screen never hangs on a session bus that accepts and then says nothing.
static std::atomic<uint32_t> s_timeoutMs{5000};

uint32_t ISecret::TimeoutMs() { return s_timeoutMs.load(); }
void SecretTestSetTimeoutMs(uint32_t ms) { s_timeoutMs.store(ms); }

// The chosen back end with its gaps filled, so no call below tests for null.
static SecretBackend s_active;
static std::atomic<bool> s_chosen{false};

static void SecretUse(const SecretBackend* backend) {
    SecretBackend b = *backend;
    if (!b.Read) b.Read = SecretNoRead;
    if (!b.Write) b.Write = SecretNoWrite;
    if (!b.Delete) b.Delete = SecretNoDelete;
    s_active = b;
    s_chosen.store(true);
}

static const SecretBackend& SecretActive() {
    if (!s_chosen.load()) SecretSelect(nullptr);
    return s_active;
}

bool SecretSelect(const char* name) {
    for (const SecretBackend* b : SECRET_BACKENDS) {
        if (name ? !strcmp(b->name, name) : !b->onDemand) {
            SecretUse(b);
            return true;
        }
    }
    return false;
}

const char* SecretGetBackendName() { return SecretActive().name; }

static bool SecretTextFits(const char* text, uint32_t bytes) { return text && memchr(text, 0, bytes) != nullptr; }

uint32_t SecretRead(const char* target, SecretLogin* out) {
    memset(out, 0, sizeof(*out));
    if (!SecretTextFits(target, SECRET_USER_BYTES)) return SECRET_FAILED;
    uint32_t result = SecretActive().Read(target, out);
    if (result != SECRET_OK) {
        // Whatever a failing back end left behind is no login of the caller's.
        explicit_bzero(out->secret, sizeof(out->secret));
        out->secretBytes = 0;
    }
    out->user[SECRET_USER_BYTES - 1] = 0;
    return result;
}

uint32_t SecretWrite(const char* target, const char* user, const void* secret, uint32_t bytes) {
    if (!SecretTextFits(target, SECRET_USER_BYTES) || !SecretTextFits(user, SECRET_USER_BYTES)) return SECRET_FAILED;
    if (bytes > SECRET_MAX_BYTES || (bytes && !secret)) return SECRET_FAILED;
    return SecretActive().Write(target, user, secret, bytes);
}

uint32_t SecretDelete(const char* target) {
    if (!SecretTextFits(target, SECRET_USER_BYTES)) return SECRET_FAILED;
    return SecretActive().Delete(target);
}

const char* SecretResultName(uint32_t result) {
    static const char* const NAMES[SECRET_RESULTS] = {"ok", "not found", "unavailable", "failed"};
    return result < SECRET_RESULTS ? NAMES[result] : "?";
}
