// The profiling server: a small TCP server on this machine (127.0.0.1 only) to which a
// monitoring tool connects. Every 50 ms of update time it accepts a waiting connection,
// runs its modules (the mixer's CPU meters, the shape of the DSP graph), reads each
// client's subscriptions and sends each client the packets it subscribed to, at most as
// often as it asked. One server serves the process: the first system with the profile flag
// starts it, the last one's close stops it.
//
// Nothing a client does can hold up the game: every socket is non-blocking, a request
// that arrives in pieces waits in the client's own buffer until it is whole, a client that
// does not read has packets for it dropped (others still get theirs), and a client that
// sends a packet size below 12 or above PROFILE_MAX_REQUEST is cut off.
//
// Packets, both ways, little-endian: u32 total size (header included), u32 milliseconds
// since the server started (0 from clients), u8 type, u8 subtype, u16 zero, body.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPI;
class SystemI;
struct OsCrit;

constexpr uint16_t PROFILE_DEFAULT_PORT = 9264;  // what port 0 means to a system
constexpr uint32_t PROFILE_TICK_MS = 50;
constexpr uint32_t PROFILE_HEADER_BYTES = 12;
constexpr uint32_t PROFILE_BUFFER_BYTES = 16384;  // a client's send buffer, and its growth step
constexpr uint32_t PROFILE_MAX_REQUEST = 1024;    // the largest packet a client may send
constexpr int32_t PROFILE_SUBSCRIPTIONS = 32;
constexpr uint32_t PROFILE_DSP_RECORD_BYTES = 45;
constexpr uint32_t PROFILE_CPU_PACKET_BYTES = 24;

enum : uint8_t {
    PROFILE_TYPE_SUBSCRIBE = 0,  // client to server: {u8 type, u8 subtype, u32 interval ms}
    PROFILE_TYPE_DSP = 1,        // records of {u32 id, char name[32], i32 inputs, u8 active, i32 level}
    PROFILE_TYPE_CPU = 3,        // three floats: DSP, stream and update CPU use in percent
    PROFILE_TYPE_FREE = 255,     // an unused subscription
};

struct ProfileSubscription {
    uint8_t m_type = PROFILE_TYPE_FREE, m_subtype = 0;
    uint32_t m_interval = 0, m_lastSent = 0;
};

struct ProfileClient {
    MixLink m_link;
    bool m_dead = false;
    int32_t m_socket = -1;
    uint8_t* m_buffer = nullptr;  // unsent packets
    uint32_t m_capacity = 0, m_write = 0, m_read = 0;
    uint8_t m_request[PROFILE_MAX_REQUEST];  // a request still arriving
    uint32_t m_requestBytes = 0;
    ProfileSubscription m_subscriptions[PROFILE_SUBSCRIPTIONS];
};

class ProfileModule {
public:
    virtual ~ProfileModule() = default;
    virtual MIX_RESULT Start() { return MIX_OK; }
    virtual MIX_RESULT Update(SystemI* system, uint32_t elapsedMs) = 0;

    MixLink m_link;
    uint32_t m_interval = 0;  // 0: every tick
    uint32_t m_elapsed = 0;
};

class ProfileServer {
public:
    // Sends the packet (its size and type already in place) to every live client
    // subscribed to its type and subtype whose interval has passed; stamps it.
    MIX_RESULT Send(uint8_t* packet);
    MIX_RESULT Tick(SystemI* system, uint32_t elapsedMs);

    int32_t m_listener = -1;
    MixLink m_clients, m_modules;
    OsCrit* m_lock = nullptr;
    uint32_t m_sinceTick = PROFILE_TICK_MS;  // the first update ticks
    uint32_t m_start = 0;
    uint32_t (*m_clock)() = nullptr;  // milliseconds; tests set their own

private:
    void ReadRequests(ProfileClient* client);
    void Subscribe(ProfileClient* client, uint8_t type, uint8_t subtype, uint32_t interval);
    MIX_RESULT Flush(ProfileClient* client);

public:
    void FreeClient(ProfileClient* client);
};

// For systems: start on init with the profile flag (port 0 listens on PROFILE_DEFAULT_PORT),
// tick on each update with the elapsed milliseconds, stop when the last profiled system
// closes. Start counts its callers; Stop frees the server when the count reaches 0.
MIX_RESULT ProfileStartForSystem(uint16_t port);
// Starts the server on exactly `port` (0: any free port; tests ask ProfilePort()).
MIX_RESULT ProfileStart(uint16_t port);
MIX_RESULT ProfileTick(SystemI* system, uint32_t elapsedMs);
MIX_RESULT ProfileStop();
ProfileServer* ProfileGetServer();
uint16_t ProfilePort();

}  // namespace IMixer
