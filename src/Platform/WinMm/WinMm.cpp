// The wave devices' stand-in: one process-wide table of scripted devices under one mutex.
// Callbacks run outside the mutex, as a device's callback thread runs outside the caller's
// locks.
#include "Platform/WinMm/WinMm.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/WinMm/WinMmTestHooks.h"

// Runs scripted wave devices with no sound hardware behind them. One State, guarded by its mutex,
// holds the device lists, the scripted failures, the call log and the most recently opened output
// and input handles. A handle goes through open, prepare, write or add, reset, unprepare and
// close, and header flags record how far each buffer has come. The test hooks work on the same
// State: they move the play position, fill queued input headers and wait on its condition variable
// for input to be queued.
struct WinMmOut {
    uint32_t device = 0;
    uint64_t position = 0;
    WinMmHeader* looping = nullptr;  // the written header that loops, if any
    uint32_t loopOffset = 0;
};

// An open input handle. The callback and user value are kept from the open so that the record hook
// can report each filled header.
struct WinMmIn {
    uint32_t device = 0;
    WinMmInCallback callback = nullptr;
    uintptr_t user = 0;
    bool started = false;
    // Oldest header first. These are the caller's own headers, not copies, so each must stay alive
    // until it is filled or the handle is reset.
    std::deque<WinMmHeader*> queue;
};

namespace {
struct Device {
    std::string name;
    // Null accepts every format that passes FormatSane; input devices are added without one.
    bool (*accepts)(const WinMmWaveFormat&) = nullptr;
    bool open = false;
};

struct State {
    std::mutex mutex;
    // Signalled when a header is added and when input starts or resets, the changes the waiting
    // hooks look for.
    std::condition_variable changed;
    std::vector<Device> outs, ins;
    // Keyed by the bare call name, without the detail that the log line carries.
    std::map<std::string, uint32_t> failures;
    std::vector<std::string> calls;
    // The last handle opened, which is the one the play hook moves; a second device opened later
    // takes its place.
    WinMmOut* openOut = nullptr;
    WinMmIn* openIn = nullptr;
};

State& S() {
    // Built on first use, so a call made during another file's static initialisation still finds
    // it ready.
    static State s_state;
    return s_state;
}

// Logs the call and answers its scripted failure, if any (WINMM_OK otherwise). Mutex held.
uint32_t Note(State& s, const char* call, const std::string& detail = std::string()) {
    // The call is logged before its failure is looked up, so a call told to fail still appears in
    // the log.
    s.calls.push_back(detail.empty() ? std::string(call) : std::string(call) + " " + detail);
    auto it = s.failures.find(call);
    return it == s.failures.end() ? WINMM_OK : it->second;
}

std::string FormatText(uint32_t device, const WinMmWaveFormat* f) {
    char text[96];
    snprintf(text, sizeof text, "%u %u %u %u tag %u", device, f->rate, f->channels, f->bits, f->tag);
    return text;
}

uint32_t ProductName(const std::vector<Device>& list, uint32_t device, char name[32]) {
    // The index is checked before the buffer, so a bad device with a null name answers BAD_DEVICE.
    if (device >= list.size()) return WINMM_ERR_BAD_DEVICE;
    if (!name) return WINMM_ERR_BAD_PARAM;
    // Names longer than 31 characters are cut to leave room for the terminator.
    snprintf(name, 32, "%s", list[device].name.c_str());
    return WINMM_OK;
}

// Checks what the interface itself checks of a format before the device sees it.
bool FormatSane(const WinMmWaveFormat* f) {
    if (!f || f->channels == 0 || f->bits == 0 || f->rate == 0) return false;
    // For 2 channels of 16 bits at 44100 the block must be 2 * 16 / 8 = 4 bytes and the rate 44100
    // * 4 = 176400 bytes per second.
    if (f->blockAlign != f->channels * f->bits / 8 || f->bytesPerSecond != f->rate * f->blockAlign) return false;
    // Plain PCM stops at stereo and 16 bits; anything wider has to come as the extensible format.
    if (f->tag == WINMM_TAG_PCM) return f->channels <= 2 && f->bits <= 16;
    return f->tag == WINMM_TAG_EXTENSIBLE && f->extraSize == 22;
}
}  // namespace

uint32_t WinMmOutCount() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return (uint32_t)S().outs.size();
}

uint32_t WinMmOutProductName(uint32_t device, char name[32]) {
    std::lock_guard<std::mutex> lock(S().mutex);
    return ProductName(S().outs, device, name);
}

uint32_t WinMmOutOpen(WinMmOut** out, uint32_t device, const WinMmWaveFormat* format) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out || !format) return WINMM_ERR_BAD_PARAM;
    *out = nullptr;
    // A scripted failure is answered before the device and format are looked at, so it wins even
    // for an index that does not exist.
    uint32_t r = Note(s, "OutOpen", FormatText(device, format));
    if (r != WINMM_OK) return r;
    if (device >= s.outs.size()) return WINMM_ERR_BAD_DEVICE;
    Device& d = s.outs[device];
    // The device's own filter runs only on a format that is consistent in itself, and a refused
    // format is reported even when the device is already open.
    if (!FormatSane(format) || (d.accepts && !d.accepts(*format))) return WINMM_ERR_BAD_FORMAT;
    if (d.open) return WINMM_ERR_ALLOCATED;
    d.open = true;
    *out = new WinMmOut();
    (*out)->device = device;
    s.openOut = *out;
    return WINMM_OK;
}

uint32_t WinMmOutPrepare(WinMmOut* out, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out || !header || !header->data) return WINMM_ERR_BAD_PARAM;
    char detail[64];
    snprintf(detail, sizeof detail, "%u flags 0x%x loops %u", header->length, header->flags, header->loops);
    uint32_t r = Note(s, "OutPrepare", detail);
    if (r != WINMM_OK) return r;
    header->flags |= WINMM_HDR_PREPARED;
    return WINMM_OK;
}

uint32_t WinMmOutUnprepare(WinMmOut* out, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out || !header) return WINMM_ERR_BAD_PARAM;
    // The answer is dropped: unprepare, reset and close are logged but cannot be scripted to fail.
    Note(s, "OutUnprepare");
    if (header->flags & WINMM_HDR_IN_QUEUE) return WINMM_ERR_STILL_PLAYING;
    header->flags &= ~WINMM_HDR_PREPARED;
    return WINMM_OK;
}

uint32_t WinMmOutWrite(WinMmOut* out, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out || !header) return WINMM_ERR_BAD_PARAM;
    uint32_t r = Note(s, "OutWrite");
    if (r != WINMM_OK) return r;
    if (!(header->flags & WINMM_HDR_PREPARED)) return WINMM_ERR_UNPREPARED;
    header->flags = (header->flags & ~WINMM_HDR_DONE) | WINMM_HDR_IN_QUEUE;
    // Only a header that begins and ends a loop forever keeps playing; that is all the
    // output writes.
    if ((header->flags & (WINMM_HDR_BEGIN_LOOP | WINMM_HDR_END_LOOP)) == (WINMM_HDR_BEGIN_LOOP | WINMM_HDR_END_LOOP)) {
        out->looping = header;
        out->loopOffset = 0;
    }
    return WINMM_OK;
}

uint32_t WinMmOutReset(WinMmOut* out) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out) return WINMM_ERR_BAD_HANDLE;
    Note(s, "OutReset");
    // Clearing the queued flag is what lets the header be unprepared afterwards, and dropping the
    // loop lets the handle close.
    if (out->looping) out->looping->flags = (out->looping->flags & ~WINMM_HDR_IN_QUEUE) | WINMM_HDR_DONE;
    out->looping = nullptr;
    out->position = 0;
    return WINMM_OK;
}

uint32_t WinMmOutPositionBytes(WinMmOut* out, uint32_t* bytes) {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (!out || !bytes) return WINMM_ERR_BAD_PARAM;
    *bytes = (uint32_t)out->position;
    return WINMM_OK;
}

uint32_t WinMmOutClose(WinMmOut* out) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!out) return WINMM_ERR_BAD_HANDLE;
    Note(s, "OutClose");
    // A looping header keeps the handle open until a reset, so the order is reset, then close.
    if (out->looping) return WINMM_ERR_STILL_PLAYING;
    // The device list may have been cleared since the open, so the index is checked again.
    if (out->device < s.outs.size()) s.outs[out->device].open = false;
    if (s.openOut == out) s.openOut = nullptr;
    delete out;
    return WINMM_OK;
}

uint32_t WinMmInCount() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return (uint32_t)S().ins.size();
}

uint32_t WinMmInProductName(uint32_t device, char name[32]) {
    std::lock_guard<std::mutex> lock(S().mutex);
    return ProductName(S().ins, device, name);
}

uint32_t WinMmInOpen(WinMmIn** in, uint32_t device, const WinMmWaveFormat* format, WinMmInCallback callback,
                     uintptr_t user, uint32_t flags) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in || !format) return WINMM_ERR_BAD_PARAM;
    *in = nullptr;
    uint32_t r = Note(s, "InOpen", FormatText(device, format));
    if (r != WINMM_OK) return r;
    if (device >= s.ins.size()) return WINMM_ERR_BAD_DEVICE;
    // Only function callbacks are supported, and the record hook calls the function without
    // testing it for null.
    if (flags != WINMM_CALLBACK_FUNCTION || !callback) return WINMM_ERR_BAD_PARAM;
    if (!FormatSane(format)) return WINMM_ERR_BAD_FORMAT;
    if (s.ins[device].open) return WINMM_ERR_ALLOCATED;
    s.ins[device].open = true;
    *in = new WinMmIn();
    (*in)->device = device;
    (*in)->callback = callback;
    (*in)->user = user;
    s.openIn = *in;
    return WINMM_OK;
}

uint32_t WinMmInPrepare(WinMmIn* in, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in || !header || !header->data) return WINMM_ERR_BAD_PARAM;
    // The log names an input header by its user value, which lets a test tell buffers apart.
    uint32_t r = Note(s, "InPrepare", std::to_string(header->user));
    if (r != WINMM_OK) return r;
    header->flags |= WINMM_HDR_PREPARED;
    return WINMM_OK;
}

uint32_t WinMmInUnprepare(WinMmIn* in, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in || !header) return WINMM_ERR_BAD_PARAM;
    Note(s, "InUnprepare", std::to_string(header->user));
    if (header->flags & WINMM_HDR_IN_QUEUE) return WINMM_ERR_STILL_PLAYING;
    header->flags &= ~WINMM_HDR_PREPARED;
    return WINMM_OK;
}

uint32_t WinMmInAdd(WinMmIn* in, WinMmHeader* header) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in || !header) return WINMM_ERR_BAD_PARAM;
    uint32_t r = Note(s, "InAdd", std::to_string(header->user));
    if (r != WINMM_OK) return r;
    if (!(header->flags & WINMM_HDR_PREPARED)) return WINMM_ERR_UNPREPARED;
    header->flags = (header->flags & ~WINMM_HDR_DONE) | WINMM_HDR_IN_QUEUE;
    in->queue.push_back(header);
    // Wakes a record hook waiting for a header and a test waiting for a queue length.
    s.changed.notify_all();
    return WINMM_OK;
}

uint32_t WinMmInStart(WinMmIn* in) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in) return WINMM_ERR_BAD_HANDLE;
    uint32_t r = Note(s, "InStart");
    if (r != WINMM_OK) return r;
    in->started = true;
    s.changed.notify_all();
    return WINMM_OK;
}

uint32_t WinMmInReset(WinMmIn* in) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in) return WINMM_ERR_BAD_HANDLE;
    Note(s, "InReset");
    // Queued headers come back done with nothing recorded; no callback here, as the output
    // stops listening before it resets.
    for (WinMmHeader* h : in->queue) {
        h->flags = (h->flags & ~WINMM_HDR_IN_QUEUE) | WINMM_HDR_DONE;
        h->recorded = 0;
    }
    in->queue.clear();
    in->started = false;
    // Wakes a record hook still waiting for a header; it sees the input stopped with an empty
    // queue and returns without a callback.
    s.changed.notify_all();
    return WINMM_OK;
}

uint32_t WinMmInClose(WinMmIn* in) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!in) return WINMM_ERR_BAD_HANDLE;
    Note(s, "InClose");
    // Headers still queued block the close; a reset hands them back first.
    if (!in->queue.empty()) return WINMM_ERR_STILL_PLAYING;
    if (in->device < s.ins.size()) s.ins[in->device].open = false;
    if (s.openIn == in) s.openIn = nullptr;
    delete in;
    return WINMM_OK;
}

void WinMmTestReset() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Open handles keep an index into these lists, so clearing them under a live handle would
    // leave it pointing at no device or at a newly added one.
    s.outs.clear();
    s.ins.clear();
    s.failures.clear();
    s.calls.clear();
}

void WinMmTestAddOut(const char* name, bool (*accepts)(const WinMmWaveFormat&)) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().outs.push_back(Device{name, accepts});
}

void WinMmTestAddIn(const char* name) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().ins.push_back(Device{name});
}

void WinMmTestFail(const char* call, uint32_t result) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().failures[call] = result;
}

std::vector<uint8_t> WinMmTestPlay(uint32_t bytes) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<uint8_t> played;
    WinMmOut* out = s.openOut;
    if (!out) return played;
    // The clock moves before the loop is looked at, so the position grows even when there is
    // nothing to play.
    out->position += bytes;
    WinMmHeader* h = out->looping;
    // The length test also protects the modulo below from dividing by zero.
    if (!h || !h->length) return played;
    played.reserve(bytes);
    for (uint32_t i = 0; i < bytes; ++i) {
        played.push_back(h->data[out->loopOffset]);
        // With a length of 4 and an offset of 3, playing 3 bytes returns bytes 3, 0 and 1 and
        // leaves the offset at 2 for the next call.
        out->loopOffset = (out->loopOffset + 1) % h->length;
    }
    return played;
}

void WinMmTestRecordBlock(uint8_t fill) {
    State& s = S();
    std::unique_lock<std::mutex> lock(s.mutex);
    WinMmIn* in = s.openIn;
    if (!in || !in->started) return;
    // The wait releases the mutex, so another thread can add a header or reset the device
    // meanwhile.
    s.changed.wait(lock, [&] { return !in->started || !in->queue.empty(); });
    if (in->queue.empty()) return;
    WinMmHeader* h = in->queue.front();
    in->queue.pop_front();
    memset(h->data, fill, h->length);
    h->recorded = h->length;
    // Flags and recorded length are settled before the callback, so the opener sees a finished
    // header that it may unprepare or add again.
    h->flags = (h->flags & ~WINMM_HDR_IN_QUEUE) | WINMM_HDR_DONE;
    WinMmInCallback callback = in->callback;
    uintptr_t user = in->user;
    // The callback may call back into this interface, for instance to add the header again; the
    // mutex is not recursive, so holding it here would deadlock.
    lock.unlock();
    callback(in, WINMM_MSG_IN_DATA, user, (uintptr_t)h, 0);
}

void WinMmTestWaitQueued(uint32_t count) {
    State& s = S();
    std::unique_lock<std::mutex> lock(s.mutex);
    // Returns at once when no input device is open, as there is no queue to wait for.
    s.changed.wait(lock, [&] { return !s.openIn || s.openIn->queue.size() >= count; });
}

std::vector<std::string> WinMmTestCalls() {
    std::lock_guard<std::mutex> lock(S().mutex);
    // Returns a copy made under the mutex, so later calls do not change what the test holds.
    return S().calls;
}
