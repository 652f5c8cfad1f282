// The profiling server, its clients and its two modules.
#include "Mixer/MixProfiler.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Base/Rtl/Byte.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixNet.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
std::mutex s_profileStartLock;  // start and stop, which systems on any thread may run
// Atomic because ticks and queries read it without the start lock; it is written only under that
// lock.
std::atomic<ProfileServer*> s_server{nullptr};
// Successful starts not yet matched by a stop, guarded by the start lock.
int32_t s_users = 0;

uint32_t ProfileClockDefault() { return OsClockMs(); }

// Fills the 12 header bytes: the size of the whole packet at 0, the time stamp at 4, the type at
// 8, the subtype at 9 and two zero bytes. The stamp stays 0 here because Send writes it.
void ProfileHeader(uint8_t* packet, uint32_t size, uint8_t type) {
    ByteStoreLe32(packet, size);
    ByteStoreLe32(packet + 4, 0);
    packet[8] = type;
    packet[9] = 0;
    packet[10] = packet[11] = 0;
}

// Sends the usage of the DSP, stream and update meters, in that order, as three floats behind the
// header. It keeps no state between updates.
class ProfileCpuModule : public ProfileModule {
public:
    MIX_RESULT Update(SystemI* system, uint32_t) override {
        uint8_t packet[PROFILE_CPU_PACKET_BYTES];
        ProfileHeader(packet, sizeof packet, PROFILE_TYPE_CPU);
        float meters[3] = {system->m_dspMeter.Usage(), system->m_streamMeter.Usage(), system->m_updateMeter.Usage()};
        for (int i = 0; i < 3; ++i) {
            uint32_t bits;
            // The float's bits are copied into an integer so that they can be stored in
            // little-endian order whatever the machine's own order is.
            memcpy(&bits, &meters[i], 4);
            ByteStoreLe32(packet + PROFILE_HEADER_BYTES + 4 * i, bits);
        }
        return ProfileGetServer()->Send(packet);
    }
};

// Walks the graph from the sound card depth first, inputs in order; a unit that feeds two
// outputs is listed under each, its inputs only the first time.
class ProfileDspModule : public ProfileModule {
public:
    ~ProfileDspModule() override {
        MIX_FREE(m_stack);
        MIX_FREE(m_packet);
        MIX_FREE(m_ids);
    }

    // Allocates the starting sizes of the three work arrays, which grow by doubling when full. If
    // one allocation fails, the others are left to the destructor.
    MIX_RESULT Start() override {
        m_stackCapacity = 32;
        m_stack = (DSPI**)MIX_ALLOC(sizeof(DSPI*) * m_stackCapacity);
        m_recordCapacity = 300;
        m_packet = (uint8_t*)MIX_ALLOC(PROFILE_HEADER_BYTES + PROFILE_DSP_RECORD_BYTES * m_recordCapacity);
        m_idCapacity = 64;
        m_ids = (IdEntry*)MIX_ALLOC(sizeof(IdEntry) * m_idCapacity);
        return m_stack && m_packet && m_ids ? MIX_OK : MIX_ERR_NO_MEMORY;
    }

    MIX_RESULT Update(SystemI* system, uint32_t) override {
        DSPI* root = system->m_soundCard;
        if (!root) return MIX_OK;
        m_records = 0;
        int32_t depth = 0;
        m_stack[depth++] = root;
        while (depth > 0) {
            // The stack holds units still to be listed. Each one popped gets a record, and its
            // inputs are pushed only if it had no record in this packet before.
            DSPI* unit = m_stack[--depth];
            bool seen = false;
            // This has to run before Append: the unit's own new record would otherwise match, and
            // no inputs would ever be followed.
            for (uint32_t i = 0; i < m_records && !seen; ++i) seen = ByteLoadLe32(Record(i)) == Identity(unit);
            int32_t inputs = 0;
            unit->InputCount(&inputs, true);
            MIX_RESULT r = Append(unit, inputs);
            if (r != MIX_OK) return r;
            if (seen) continue;
            // Pushed last to first so that they come off first to last. For inputs A, B and C the
            // order is C, B, A; A is then popped next, and all that it leads to is listed before
            // B.
            for (int32_t i = inputs - 1; i >= 0; --i) {
                DSPI* input = nullptr;
                if (unit->InputAt(i, &input, nullptr, true) != MIX_OK || !input) continue;
                if (depth == m_stackCapacity) {
                    DSPI** grown = (DSPI**)MIX_ALLOC(sizeof(DSPI*) * (size_t)m_stackCapacity * 2);
                    if (!grown) return MIX_ERR_NO_MEMORY;
                    // The old stack is freed only after its contents are copied, and a failed
                    // allocation leaves it in place for the next update.
                    memcpy(grown, m_stack, sizeof(DSPI*) * (size_t)m_stackCapacity);
                    MIX_FREE(m_stack);
                    m_stack = grown;
                    m_stackCapacity *= 2;
                }
                m_stack[depth++] = input;
            }
        }
        // The header comes last because the packet size depends on how many records the walk made.
        // Append may also have moved the packet, so its address is read from the member again.
        ProfileHeader(m_packet, PROFILE_HEADER_BYTES + PROFILE_DSP_RECORD_BYTES * m_records, PROFILE_TYPE_DSP);
        MIX_RESULT r = ProfileGetServer()->Send(m_packet);
        m_records = 0;
        return r == MIX_ERR_NET_WOULD_BLOCK ? MIX_OK : r;
    }

private:
    // Pairs a unit's address with its number. The address is only compared, never followed, so an
    // entry may outlive its unit.
    struct IdEntry {
        const DSPI* m_unit;
        uint32_t m_id;
    };

    // The address holds only until Append next grows the packet.
    uint8_t* Record(uint32_t i) { return m_packet + PROFILE_HEADER_BYTES + PROFILE_DSP_RECORD_BYTES * i; }

    // A unit's number for the tool: the same for the same unit in every packet. Addresses
    // do not fit the field, so units are numbered as they are first seen.
    uint32_t Identity(const DSPI* unit) {
        for (int32_t i = 0; i < m_idCount; ++i)
            if (m_ids[i].m_unit == unit) return m_ids[i].m_id;
        if (m_idCount == m_idCapacity) {
            IdEntry* grown = (IdEntry*)MIX_ALLOC(sizeof(IdEntry) * (size_t)m_idCapacity * 2);
            if (!grown) return 0;
            memcpy(grown, m_ids, sizeof(IdEntry) * (size_t)m_idCapacity);
            MIX_FREE(m_ids);
            m_ids = grown;
            m_idCapacity *= 2;
        }
        // The counter is raised before use, so the first unit gets 1. The value 0 is left for the
        // case where the table could not grow.
        m_ids[m_idCount] = {unit, ++m_nextId};
        return m_ids[m_idCount++].m_id;
    }

    // Writes one record: the unit's number at 0, its name at 4, the input count at 36, the active
    // flag at 40 and the level at 41. When the packet is full it is first moved to one twice as
    // large, from 300 records to 600, then 1200.
    MIX_RESULT Append(DSPI* unit, int32_t inputs) {
        if (m_records == m_recordCapacity) {
            uint32_t capacity = m_recordCapacity * 2;
            uint8_t* grown = (uint8_t*)MIX_ALLOC(PROFILE_HEADER_BYTES + PROFILE_DSP_RECORD_BYTES * capacity);
            if (!grown) return MIX_ERR_NO_MEMORY;
            memcpy(grown, m_packet, PROFILE_HEADER_BYTES + PROFILE_DSP_RECORD_BYTES * m_records);
            MIX_FREE(m_packet);
            m_packet = grown;
            m_recordCapacity = capacity;
        }
        uint8_t* r = Record(m_records++);
        // Clears what an earlier packet left here, so the bytes after a short name are zero.
        memset(r, 0, PROFILE_DSP_RECORD_BYTES);
        ByteStoreLe32(r, Identity(unit));
        char name[32] = {};
        unit->Describe(name, nullptr, nullptr, nullptr, nullptr);
        // Limits the name to 31 characters, so the 32-byte field always ends in a zero.
        name[31] = 0;
        memcpy(r + 4, name, strnlen(name, 32));
        ByteStoreLe32(r + 36, (uint32_t)inputs);
        r[40] = (unit->m_flags & DSPI_ACTIVE) ? 1 : 0;
        // Offset 41 is not aligned for a 32-bit value, so it goes through the byte store rather
        // than a cast pointer.
        ByteStoreLe32(r + 41, (uint32_t)unit->m_level);
        return MIX_OK;
    }

    DSPI** m_stack = nullptr;
    int32_t m_stackCapacity = 0;
    uint8_t* m_packet = nullptr;
    uint32_t m_recordCapacity = 0, m_records = 0;
    IdEntry* m_ids = nullptr;
    int32_t m_idCount = 0, m_idCapacity = 0;
    uint32_t m_nextId = 0;
};
}  // namespace

// --- Sending -----------------------------------------------------------------------------

MIX_RESULT ProfileServer::Flush(ProfileClient* c) {
    // Sends the bytes between m_read and m_write until none are left or the socket gives an error.
    // MIX_ERR_NET_WOULD_BLOCK only means that the rest stays queued; callers treat other errors as
    // the end of the client.
    MIX_RESULT r = MIX_OK;
    while (c->m_read < c->m_write) {
        uint32_t piece = c->m_write - c->m_read;
        // A buffer that Send has enlarged can hold more than this, so it goes out in several
        // pieces.
        if (piece > PROFILE_BUFFER_BYTES) piece = PROFILE_BUFFER_BYTES;
        uint32_t sent = 0;
        r = NetSend(c->m_socket, c->m_buffer + c->m_read, piece, &sent);
        // Counted before the result is looked at, so bytes sent by a call that also reports an
        // error are not sent twice.
        c->m_read += sent;
        if (r != MIX_OK) break;
    }
    if (c->m_read == c->m_write) {
        c->m_read = c->m_write = 0;
    } else if (c->m_read) {
        // What is left moves to the front, so the room behind it is all usable.
        memmove(c->m_buffer, c->m_buffer + c->m_read, c->m_write - c->m_read);
        // With m_read at 300 and m_write at 1000, the 700 unsent bytes are now at the front and
        // m_write becomes 700.
        c->m_write -= c->m_read;
        c->m_read = 0;
    }
    return r;
}

// Queues a finished packet for each client whose subscription to its type and subtype is due. The
// size and type come from the packet's own header, so ProfileHeader must have filled it. Sockets
// are written here only to make room; otherwise the bytes wait for Flush in Tick.
MIX_RESULT ProfileServer::Send(uint8_t* packet) {
    uint32_t size = ByteLoadLe32(packet);
    uint8_t type = packet[8], subtype = packet[9];
    // The modules call this from inside Tick, which already holds the lock, so the lock must allow
    // the same thread to enter it again.
    OsCritEnter(m_lock);
    // Milliseconds since the server started. Unsigned subtraction keeps the difference right when
    // the clock wraps past zero.
    uint32_t stamp = m_clock() - m_start;
    ByteStoreLe32(packet + 4, stamp);
    MIX_RESULT result = MIX_OK;
    for (MixLink* l = m_clients.m_next; l != &m_clients; l = l->m_next) {
        ProfileClient* c = l->Owner<ProfileClient>();
        if (c->m_dead) continue;
        ProfileSubscription* sub = nullptr;
        for (ProfileSubscription& s : c->m_subscriptions)
            if (s.m_type == type && s.m_subtype == subtype) sub = &s;
        // More than the interval must have passed: with an interval of 100 and the last packet at
        // 1000, a stamp of 1100 is too early and 1101 is due.
        if (!sub || !(sub->m_interval < stamp - sub->m_lastSent)) continue;
        if (size > c->m_capacity) {
            // Rounds up to whole buffer units, always above the packet size. The unsent bytes fit
            // too, since they were at most the old capacity, which was smaller than the packet.
            uint32_t capacity = (size / PROFILE_BUFFER_BYTES + 1) * PROFILE_BUFFER_BYTES;
            uint8_t* grown = (uint8_t*)MIX_ALLOC(capacity);
            if (!grown) {
                result = MIX_ERR_NO_MEMORY;
                continue;
            }
            memcpy(grown, c->m_buffer + c->m_read, c->m_write - c->m_read);
            c->m_write -= c->m_read;
            c->m_read = 0;
            MIX_FREE(c->m_buffer);
            c->m_buffer = grown;
            c->m_capacity = capacity;
        }
        if (size > c->m_capacity - c->m_write) {
            MIX_RESULT r = Flush(c);
            if (r != MIX_OK && r != MIX_ERR_NET_WOULD_BLOCK) {
                // The client is only marked here, because the list is being walked; the end of
                // Tick frees it.
                c->m_dead = true;
                continue;
            }
            // A client that does not read misses this packet; the others still get it.
            if (size > c->m_capacity - c->m_write) continue;
        }
        // Set only when the packet is really queued, so a client that missed one is still due at
        // the next.
        sub->m_lastSent = stamp;
        memcpy(c->m_buffer + c->m_write, packet, size);
        c->m_write += size;
    }
    OsCritLeave(m_lock);
    return result;
}

// --- Requests ------------------------------------------------------------------------------

void ProfileServer::Subscribe(ProfileClient* c, uint8_t type, uint8_t subtype, uint32_t interval) {
    // A type and subtype pair has one slot at most, so a repeated request changes the interval of
    // the slot it has. An interval of 0 there gives the slot back.
    for (ProfileSubscription& s : c->m_subscriptions) {
        if (s.m_type != type || s.m_subtype != subtype) continue;
        if (interval == 0) s = ProfileSubscription();
        else s.m_interval = interval;
        return;
    }
    for (ProfileSubscription& s : c->m_subscriptions) {
        // When no slot is free the request is dropped and the client stays connected.
        if (s.m_type != PROFILE_TYPE_FREE) continue;
        s.m_type = type;
        s.m_subtype = subtype;
        s.m_interval = interval;
        s.m_lastSent = 0;
        return;
    }
}

// Reads requests until the socket has no more to give. Each is taken in two steps, the header and
// then the rest by the size it states. m_requestBytes keeps the progress between ticks, so a
// request that arrives in parts is put together over several calls.
void ProfileServer::ReadRequests(ProfileClient* c) {
    for (;;) {
        uint32_t want = PROFILE_HEADER_BYTES;
        if (c->m_requestBytes >= PROFILE_HEADER_BYTES) {
            // This size was checked when the header was completed, so the read cannot run past
            // PROFILE_MAX_REQUEST.
            want = ByteLoadLe32(c->m_request);
        }
        if (c->m_requestBytes < want) {
            uint32_t got = 0;
            MIX_RESULT r = NetReceive(c->m_socket, c->m_request + c->m_requestBytes, want - c->m_requestBytes, &got);
            c->m_requestBytes += got;
            if (r == MIX_ERR_NET_WOULD_BLOCK) return;  // the rest comes later
            if (r != MIX_OK) {
                c->m_dead = true;  // closed or failed
                return;
            }
        }
        if (c->m_requestBytes == PROFILE_HEADER_BYTES && want == PROFILE_HEADER_BYTES) {
            uint32_t size = ByteLoadLe32(c->m_request);
            if (size < PROFILE_HEADER_BYTES || size > PROFILE_MAX_REQUEST) {
                c->m_dead = true;
                return;
            }
            // A request that is only a header has no body to wait for and is handled at once.
            if (size > PROFILE_HEADER_BYTES) continue;  // now the body
        }
        uint32_t size = ByteLoadLe32(c->m_request);
        if (c->m_request[8] == PROFILE_TYPE_SUBSCRIBE && c->m_request[9] == 0) {
            // The body is six bytes: type at 12, subtype at 13 and a 32-bit interval at 14, which
            // makes 18 with the header. Requests of other types are read and dropped, which keeps
            // the stream in step.
            if (size != PROFILE_HEADER_BYTES + 6) {
                c->m_dead = true;
                return;
            }
            Subscribe(c, c->m_request[12], c->m_request[13], ByteLoadLe32(c->m_request + 14));
        }
        c->m_requestBytes = 0;
    }
}

// --- The tick ------------------------------------------------------------------------------

void ProfileServer::FreeClient(ProfileClient* c) {
    // Takes the client off the list before its memory goes. Nothing is flushed, so bytes still
    // queued are lost.
    c->m_link.Unlink();
    NetClose(c->m_socket);
    MIX_FREE(c->m_buffer);
    MIX_DELETE(c);
}

MIX_RESULT ProfileServer::Tick(SystemI* system, uint32_t elapsedMs) {
    OsCritEnter(m_lock);  // two profiled systems on two threads tick one at a time
    // Time adds up over calls, and nothing else happens until PROFILE_TICK_MS is reached.
    m_sinceTick += elapsedMs;
    if (m_sinceTick < PROFILE_TICK_MS) {
        OsCritLeave(m_lock);
        return MIX_OK;
    }
    m_sinceTick = 0;
    int32_t fd = NET_NO_SOCKET;
    // One waiting connection at most is taken in each tick.
    if (NetAccept(m_listener, &fd) == MIX_OK) {
        ProfileClient* c = MIX_NEW(ProfileClient);
        uint8_t* buffer = c ? (uint8_t*)MIX_ALLOC(PROFILE_BUFFER_BYTES) : nullptr;
        // Covers a failure of either allocation: the connection is closed and the tick goes on
        // without it.
        if (!buffer) {
            if (c) MIX_DELETE(c);
            NetClose(fd);
        } else {
            c->m_link.m_owner = c;
            c->m_socket = fd;
            c->m_buffer = buffer;
            c->m_capacity = PROFILE_BUFFER_BYTES;
            m_clients.PushBack(&c->m_link);
        }
    }
    MIX_RESULT result = MIX_OK;
    // Modules run before the clients are served, so what they queue can go out in the same tick,
    // while a subscription read below takes effect from a later one. A failing module stops the
    // ones after it, but the clients are still served.
    for (MixLink* l = m_modules.m_next; l != &m_modules && result == MIX_OK; l = l->m_next) {
        ProfileModule* m = l->Owner<ProfileModule>();
        // A module with interval 0 runs on each tick that does work; others wait until their own
        // elapsed time is above the interval.
        if (m->m_interval) {
            m->m_elapsed += elapsedMs;
            if (!(m->m_elapsed > m->m_interval)) continue;
        }
        result = m->Update(system, m->m_elapsed);
        m->m_elapsed = 0;
    }
    // A client's failure cuts that client off; it is no failure of the game's update.
    for (MixLink* l = m_clients.m_next; l != &m_clients; l = l->m_next) {
        ProfileClient* c = l->Owner<ProfileClient>();
        if (c->m_dead) continue;
        ReadRequests(c);
        if (c->m_dead) continue;
        MIX_RESULT r = Flush(c);
        if (r != MIX_OK && r != MIX_ERR_NET_WOULD_BLOCK) c->m_dead = true;
    }
    for (MixLink* l = m_clients.m_next; l != &m_clients;) {
        ProfileClient* c = l->Owner<ProfileClient>();
        // The next link is read first because FreeClient destroys the current one.
        l = l->m_next;
        if (c->m_dead) FreeClient(c);
    }
    OsCritLeave(m_lock);
    return result;
}

// --- Start and stop ------------------------------------------------------------------------

// Frees a server and all it holds; the caller holds the start lock.
static void ProfileFree(ProfileServer* s) {
    while (!s->m_modules.IsEmpty()) {
        ProfileModule* m = s->m_modules.m_next->Owner<ProfileModule>();
        m->m_link.Unlink();
        MIX_DELETE(m);
    }
    NetClose(s->m_listener);
    while (!s->m_clients.IsEmpty()) s->FreeClient(s->m_clients.m_next->Owner<ProfileClient>());
    // A start that failed early comes here without a lock, hence the test.
    if (s->m_lock) OsCritDelete(s->m_lock);
    MIX_DELETE(s);
}

// The first caller builds the server. Later callers only raise the user count, so their port is
// ignored and the first one stays in use.
MIX_RESULT ProfileStart(uint16_t port) {
    std::lock_guard<std::mutex> guard(s_profileStartLock);
    if (!s_server.load()) {
        ProfileServer* s = MIX_NEW(ProfileServer);
        if (!s) return MIX_ERR_NO_MEMORY;
        s->m_clock = ProfileClockDefault;
        MIX_RESULT r = NetInit();
        if (r == MIX_OK) r = NetListen(port, &s->m_listener);
        if (r == MIX_OK) r = OsCritCreate(&s->m_lock);
        if (r == MIX_OK) s->m_start = s->m_clock();
        for (int32_t kind = 0; kind < 2 && r == MIX_OK; ++kind) {
            ProfileModule* m = kind == 0 ? (ProfileModule*)MIX_NEW(ProfileCpuModule) : MIX_NEW(ProfileDspModule);
            if (!m) {
                r = MIX_ERR_NO_MEMORY;
                break;
            }
            m->m_link.m_owner = m;
            // Linked before Start is called, so that if Start fails, ProfileFree finds the module
            // and deletes it.
            s->m_modules.PushBack(&m->m_link);
            r = m->Start();
        }
        if (r != MIX_OK) {
            ProfileFree(s);
            return r;
        }
        // Stored only when fully set up, so a thread that reads the pointer sees either null or a
        // server ready to tick.
        s_server.store(s);
    }
    // Reached only on success, so a failed start must not be matched by a stop.
    ++s_users;
    return MIX_OK;
}

// Port 0 selects the default port.
MIX_RESULT ProfileStartForSystem(uint16_t port) { return ProfileStart(port ? port : PROFILE_DEFAULT_PORT); }

MIX_RESULT ProfileTick(SystemI* system, uint32_t elapsedMs) {
    // Read without the start lock, so the server has to outlive this call: a system that ticks
    // must not yet have given up its own start.
    ProfileServer* s = s_server.load();
    return s ? s->Tick(system, elapsedMs) : MIX_OK;
}

MIX_RESULT ProfileStop() {
    std::lock_guard<std::mutex> guard(s_profileStartLock);
    ProfileServer* s = s_server.load();
    // After two starts the first stop leaves the count at 1 and the server running. With no server
    // the count is not touched, so a surplus stop does not upset it.
    if (!s || --s_users > 0) return MIX_OK;
    // Cleared before the server is freed, so later ticks find null and do nothing.
    s_server.store(nullptr);
    ProfileFree(s);
    s_users = 0;
    return MIX_OK;
}

ProfileServer* ProfileGetServer() { return s_server.load(); }

uint16_t ProfilePort() {
    ProfileServer* s = s_server.load();
    // Asks the listening socket for its port instead of repeating the requested number; 0 means
    // that no server runs.
    return s ? NetLocalPort(s->m_listener) : 0;
}

}  // namespace IMixer
