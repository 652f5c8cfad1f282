/*
 * Keeps the logins in a fixed table of static slots behind one mutex. Read, write and delete each
 * take the lock for their whole run, find the slot by exact target match, then copy it out, refill
 * it or wipe it. Slot pointers from FakeFind are used only while that lock is held.
 */
#include <cstring>
#include <mutex>

#include "Platform/Secret/SecretSys.h"

// Back end "fake": logins in process memory, for tests. It stores exactly what it is
// given, odd sizes included, so tests can plant records the real store could hold.

namespace {

constexpr uint32_t FAKE_SLOTS = 8;

struct FakeSlot {
    bool used;
    char target[SECRET_USER_BYTES];
    SecretLogin login;
};

std::mutex s_lock;
FakeSlot s_slots[FAKE_SLOTS];

// Zeroing the whole slot also clears `used`, so erasing a login and freeing its slot are one step.
void FakeWipe(FakeSlot* slot) { explicit_bzero(slot, sizeof(*slot)); }

FakeSlot* FakeFind(const char* target) {
    for (FakeSlot& s : s_slots)
        if (s.used && !strcmp(s.target, target)) return &s;
    return nullptr;
}

uint32_t FakeRead(const char* target, SecretLogin* out) {
    std::lock_guard<std::mutex> lock(s_lock);
    FakeSlot* slot = FakeFind(target);
    if (!slot) return SECRET_NOT_FOUND;
    *out = slot->login;
    return SECRET_OK;
}

uint32_t FakeWrite(const char* target, const char* user, const void* secret, uint32_t bytes) {
    std::lock_guard<std::mutex> lock(s_lock);
    FakeSlot* slot = FakeFind(target);
    // A target already saved keeps its slot, so no target occupies two; a ninth distinct target
    // gets SECRET_FAILED.
    for (uint32_t i = 0; !slot && i < FAKE_SLOTS; ++i)
        if (!s_slots[i].used) slot = &s_slots[i];
    if (!slot) return SECRET_FAILED;
    // Without this, replacing a 20-byte secret with a 5-byte one would leave 15 old bytes behind.
    FakeWipe(slot);
    slot->used = true;
    strcpy(slot->target, target);
    strcpy(slot->login.user, user);
    if (bytes) memcpy(slot->login.secret, secret, bytes);
    slot->login.secretBytes = bytes;
    return SECRET_OK;
}

uint32_t FakeDelete(const char* target) {
    std::lock_guard<std::mutex> lock(s_lock);
    FakeSlot* slot = FakeFind(target);
    if (!slot) return SECRET_NOT_FOUND;
    FakeWipe(slot);
    return SECRET_OK;
}

}  // namespace

const SecretBackend SECRET_BACKEND_FAKE = {"fake", true, FakeRead, FakeWrite, FakeDelete};
