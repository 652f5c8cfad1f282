#include "Net/GameLib/GmRandom.h"

#include <sys/random.h>

#include <mutex>

#include "Base/Crypt/Crypt.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Time.h"

namespace {

const uint32_t GM_RANDOM_POOL_BYTES = 20;
const uint32_t GM_RANDOM_SYSTEM_BYTES = 32;

std::mutex s_lock;
uint8_t s_pool[GM_RANDOM_POOL_BYTES];

// What one draw hashes: the pool, the clocks and counters of the original design, and
// bytes from the system's random source so the result stays unpredictable even to a peer
// that can guess the clocks.
struct GmRandomState {
    uint8_t pool[GM_RANDOM_POOL_BYTES];
    uint32_t ms;
    uint64_t fileTime;
    int32_t socketsAccepted;
    int32_t connectsStarted;
    uint8_t system[GM_RANDOM_SYSTEM_BYTES];
};

void GmRandomSystemBytes(uint8_t* out, uint32_t bytes) {
    while (bytes) {
        ssize_t n = getrandom(out, bytes, 0);
        if (n <= 0) {
            if (errno == EINTR) continue;
            ErrAssertFailed("getrandom", __FILE__, __LINE__);
        }
        out += n;
        bytes -= (uint32_t)n;
    }
}

}  // namespace

void GmRandomBytes(uint32_t bytes, void* buffer) {
    ASSERT(buffer || !bytes);
    uint8_t* out = (uint8_t*)buffer;
    std::lock_guard<std::mutex> lock(s_lock);
    if (bytes) {
        uint32_t steps = bytes > GM_RANDOM_POOL_BYTES ? bytes : GM_RANDOM_POOL_BYTES;
        for (uint32_t i = 0; i < steps; ++i) s_pool[i % GM_RANDOM_POOL_BYTES] ^= out[i % bytes];
    }
    GmRandomState state;
    MemClearBytes(&state, sizeof(state));  // no padding bytes of the stack reach the hash
    for (uint32_t i = 0; i < GM_RANDOM_POOL_BYTES; ++i) state.pool[i] = s_pool[i];
    state.ms = TimeGetMsRaw();
    state.fileTime = TimeGetFileTime();
    state.socketsAccepted = IoPerfCounterGet(5);
    state.connectsStarted = IoPerfCounterGet(4);
    GmRandomSystemBytes(state.system, GM_RANDOM_SYSTEM_BYTES);
    uint8_t digest[GM_RANDOM_POOL_BYTES];
    CryptHash(CRYPT_SHA1, digest, sizeof(state), &state);
    for (uint32_t i = 0; i < bytes; ++i) out[i] ^= digest[i % GM_RANDOM_POOL_BYTES];
    for (uint32_t i = 0; i < GM_RANDOM_POOL_BYTES; ++i) s_pool[i] ^= digest[i];
    MemClearBytes(&state, sizeof(state));
    MemClearBytes(digest, sizeof(digest));
}

void GmRandomU32(uint32_t* out) { GmRandomBytes(sizeof(*out), out); }
