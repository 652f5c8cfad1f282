// The ASIO stand-in: one process-wide table of installed drivers and the one driver object
// that has buffers, under one mutex that no driver callback runs under.
#include "Platform/Asio/Asio.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Asio/AsioTestHooks.h"

namespace {
// Declared ahead because State points at the driver object while that object's methods lock and
// log through State. A scripted driver is found through the registry calls, turned into an object
// by AsioComCreate, becomes the target of the test calls once CreateBuffers succeeds, and ends
// with Release.
class CStandInDriver;

struct State {
    std::mutex mutex;
    std::vector<AsioTestDriver> drivers;
    std::vector<std::string> names;  // copies of the drivers' texts
    std::vector<std::string> calls;
    // The driver whose CreateBuffers succeeded last. Release and DisposeBuffers clear it only when
    // it still names them, so one driver going away can't detach another.
    CStandInDriver* withBuffers = nullptr;
    // Raised by AsioComCreate, lowered by Release; AsioTestReset leaves it alone, so a driver that
    // was never released still shows.
    int32_t live = 0;
};

State& S() {
    static State s_state;
    return s_state;
}

// Takes the mutex itself, and std::mutex is not recursive: call it before locking, never while
// holding the lock.
void Note(const std::string& call) {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().calls.push_back(call);
}

// The default covers the 32-bit types, including those with fewer significant bits, and also any
// unknown number.
int32_t TypeBytes(int32_t type) {
    switch (type) {
    case ASIO_INT16_MSB: case ASIO_INT16_LSB: return 2;
    case ASIO_INT24_MSB: case ASIO_INT24_LSB: return 3;
    case ASIO_FLOAT64_MSB: case ASIO_FLOAT64_LSB: return 8;
    default: return 4;
    }
}

std::string ClassKey(const char* classId) {
    std::string key = classId;
    for (char& c : key) c = (char)toupper((unsigned char)c);  // the registry keeps its own case
    return key;
}

// Text that is too long is cut to capacity - 1 characters and still answers ASIO_REG_OK.
int32_t CopyOut(const std::string& text, char* out, uint32_t capacity) {
    if (!out || capacity == 0) return ASIO_REG_NOT_FOUND;
    snprintf(out, capacity, "%s", text.c_str());
    return ASIO_REG_OK;
}

class CStandInDriver : public CAsioDriver {
public:
    explicit CStandInDriver(const AsioTestDriver& script) : m_script(script) {
        // The name is copied before the script's text pointers are cleared, so the object doesn't
        // depend on the test's strings after creation.
        m_name = script.name ? script.name : script.key;
        m_script.name = nullptr;
        m_script.key = m_script.classId = m_script.description = nullptr;
    }
    ~CStandInDriver() override { FreeBuffers(); }

    void Release() override {
        Note("Release");
        std::lock_guard<std::mutex> lock(S().mutex);
        --S().live;
        if (S().withBuffers == this) S().withBuffers = nullptr;
        // Runs with the mutex held; this works because the destructor only frees the buffers and
        // never locks.
        delete this;
    }
    bool Init(void*) override {
        Note("Init");
        return !m_script.initFails;
    }
    void GetDriverName(char name[32]) override { snprintf(name, 32, "%s", m_name.c_str()); }
    int32_t GetDriverVersion() override { return 2; }
    void GetErrorMessage(char text[124]) override {
        snprintf(text, 124, "%s", m_script.initFails ? "stand-in refused" : "");
    }
    int32_t Start() override {
        Note("Start");
        return ASIO_OK;
    }
    int32_t Stop() override {
        Note("Stop");
        return ASIO_OK;
    }
    int32_t GetChannels(int32_t* inputs, int32_t* outputs) override {
        *inputs = (int32_t)m_script.inputTypes.size();
        *outputs = (int32_t)m_script.outputTypes.size();
        return ASIO_OK;
    }
    int32_t GetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) override {
        *minimum = *maximum = *preferred = m_script.bufferSize;
        *granularity = 0;
        return ASIO_OK;
    }
    int32_t GetSampleRate(double* rate) override {
        *rate = m_script.rate;
        return ASIO_OK;
    }
    int32_t GetSamplePosition(int64_t* position, int64_t* systemTime) override {
        *position = m_position;
        *systemTime = 0;
        return ASIO_OK;
    }
    // The caller fills in channel and isInput, and the rest is answered from them. Channels count
    // from 0 but names from 1: input channel 0 is "In 1".
    int32_t GetChannelInfo(AsioChannelInfo* info) override {
        const std::vector<int32_t>& list = info->isInput ? m_script.inputTypes : m_script.outputTypes;
        if (info->channel < 0 || info->channel >= (int32_t)list.size()) return ASIO_ERR_INVALID_PARAMETER;
        info->type = list[(size_t)info->channel];
        info->isActive = 0;
        info->group = 0;
        snprintf(info->name, sizeof info->name, "%s %d", info->isInput ? "In" : "Out", info->channel + 1);
        return ASIO_OK;
    }
    int32_t CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, const AsioCallbacks* callbacks) override {
        Note("CreateBuffers " + std::to_string(count) + " " + std::to_string(size));
        // A repeated call replaces the earlier buffers, so pointers handed out before are dead
        // from here on.
        FreeBuffers();
        for (int32_t i = 0; i < count; ++i) {
            AsioBufferInfo& b = infos[i];
            const std::vector<int32_t>& list = b.isInput ? m_script.inputTypes : m_script.outputTypes;
            if (b.channel < 0 || b.channel >= (int32_t)list.size()) {
                FreeBuffers();
                return ASIO_ERR_INVALID_PARAMETER;
            }
            // For example, 256 frames of a 24-bit type take 256 * 3 = 768 bytes per half.
            size_t bytes = (size_t)size * (size_t)TypeBytes(list[(size_t)b.channel]);
            for (void*& half : b.buffers) {
                // The trailing () zeroes the memory, so a half reads as silence until somebody
                // writes to it.
                half = new uint8_t[bytes]();
                // Both halves of a channel are stored side by side in the order of infos; Half
                // computes its position from that.
                m_halves.push_back((uint8_t*)half);
            }
        }
        m_callbacks = *callbacks;
        m_size = size;
        std::lock_guard<std::mutex> lock(S().mutex);
        // Set last, once buffers, callbacks and size are in place, because from here the test
        // calls can reach this driver.
        S().withBuffers = this;
        return ASIO_OK;
    }
    int32_t DisposeBuffers() override {
        Note("DisposeBuffers");
        FreeBuffers();
        std::lock_guard<std::mutex> lock(S().mutex);
        if (S().withBuffers == this) S().withBuffers = nullptr;
        return ASIO_OK;
    }
    int32_t OutputReady() override {
        Note("OutputReady");
        return m_script.outputReadyRefused ? ASIO_ERR_INVALID_MODE : ASIO_OK;
    }

    // The position moves on only after the callback returns, so a callback that asks for it gets
    // the start of its own block: with 256 frames, 0 in the first switch and 256 in the second.
    void Switch(int32_t index) {
        m_callbacks.bufferSwitch(index, 0);
        m_position += m_size;
    }
    uint8_t* Half(int32_t n, int32_t index) {
        // Two entries per channel: n = 3, index = 1 gives entry 7. A position past the end, as
        // when no buffers exist, answers null.
        size_t at = (size_t)n * 2 + (size_t)index;
        return at < m_halves.size() ? m_halves[at] : nullptr;
    }
    int32_t Message(int32_t selector, int32_t value) { return m_callbacks.message(selector, value, nullptr, nullptr); }

private:
    // Clearing the list makes a second call harmless, which matters as CreateBuffers,
    // DisposeBuffers and the destructor all come here.
    void FreeBuffers() {
        for (uint8_t* half : m_halves) delete[] half;
        m_halves.clear();
    }

    AsioTestDriver m_script;
    std::string m_name;
    std::vector<uint8_t*> m_halves;
    AsioCallbacks m_callbacks = {};
    int32_t m_size = 0;
    int64_t m_position = 0;
};

// A class id string "{01234567-89ab-cdef-0123-456789abcdef}" as the standard lays out its
// bytes (the first three fields little-endian).
bool ParseClassId(const char* text, uint8_t out[16]) {
    unsigned a, b, c, d[8];
    // All eleven fields must convert, or out is left untouched. "{01234567-89ab-cdef-..." starts
    // with the bytes 67 45 23 01 ab 89 ef cd; the last eight bytes keep the order of the text.
    if (sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &a, &b, &c, &d[0], &d[1], &d[2], &d[3], &d[4], &d[5],
               &d[6], &d[7]) != 11)
        return false;
    const uint8_t head[8] = {(uint8_t)a, (uint8_t)(a >> 8), (uint8_t)(a >> 16), (uint8_t)(a >> 24),
                             (uint8_t)b, (uint8_t)(b >> 8), (uint8_t)c,         (uint8_t)(c >> 8)};
    memcpy(out, head, 8);
    for (int i = 0; i < 8; ++i) out[8 + i] = (uint8_t)d[i];
    return true;
}
}  // namespace

int32_t AsioRegEnumDriver(uint32_t index, char* name, uint32_t capacity) {
    std::lock_guard<std::mutex> lock(S().mutex);
    if (index >= S().drivers.size()) return ASIO_REG_NO_MORE;
    return CopyOut(S().drivers[index].key, name, capacity);
}

int32_t AsioRegDriverValue(const char* key, const char* value, char* out, uint32_t capacity) {
    std::lock_guard<std::mutex> lock(S().mutex);
    for (const AsioTestDriver& d : S().drivers) {
        if (strcmp(d.key, key) != 0) continue;
        if (!strcmp(value, "clsid")) return CopyOut(d.classId, out, capacity);
        if (!strcmp(value, "description") && d.description) return CopyOut(d.description, out, capacity);
        // A missing description ends up here too, the same answer as for an unknown value name.
        return ASIO_REG_NOT_FOUND;
    }
    return ASIO_REG_NOT_FOUND;
}

int32_t AsioRegEnumClass(uint32_t index, char* name, uint32_t capacity) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // One unrelated class first, so a lookup has to search.
    if (index == 0) return CopyOut("{00000000-0000-0000-C000-000000000046}", name, capacity);
    // Index 0 has returned already, so the subtraction can't wrap; class index 1 is driver 0.
    if (index - 1 >= S().drivers.size()) return ASIO_REG_NO_MORE;
    return CopyOut(ClassKey(S().drivers[index - 1].classId), name, capacity);
}

// The key must be in upper case, as AsioRegEnumClass lists it, while the "clsid" value keeps the
// script's case. The path built here must match the one AsioFileExists builds: key "abc" gives
// "/asio/abc.dll".
int32_t AsioRegClassServer(const char* key, char* path, uint32_t capacity) {
    std::lock_guard<std::mutex> lock(S().mutex);
    for (const AsioTestDriver& d : S().drivers)
        if (ClassKey(d.classId) == key) return CopyOut(std::string("/asio/") + d.key + ".dll", path, capacity);
    return ASIO_REG_NOT_FOUND;
}

bool AsioFileExists(const char* path) {
    std::lock_guard<std::mutex> lock(S().mutex);
    for (const AsioTestDriver& d : S().drivers)
        if (std::string("/asio/") + d.key + ".dll" == path) return d.serverExists;
    return false;
}

int32_t AsioComInitialize() {
    Note("ComInitialize");
    return 0;
}

void AsioComUninitialize() { Note("ComUninitialize"); }

int32_t AsioComCreate(const uint8_t classId[16], CAsioDriver** driver) {
    *driver = nullptr;
    State& s = S();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Logged directly because the mutex is already held; Note would lock it again.
    s.calls.push_back("ComCreate");
    for (const AsioTestDriver& d : s.drivers) {
        uint8_t id[16];
        // An entry whose class id doesn't parse is skipped, and the first match decides.
        if (!ParseClassId(d.classId, id) || memcmp(id, classId, 16) != 0) continue;
        if (d.createFails) return (int32_t)0x80040154;  // class not registered
        *driver = new CStandInDriver(d);
        ++s.live;
        return 0;
    }
    return (int32_t)0x80040154;
}

void AsioTestReset() {
    std::lock_guard<std::mutex> lock(S().mutex);
    S().drivers.clear();
    S().names.clear();
    S().calls.clear();
}

void AsioTestAdd(const AsioTestDriver& driver) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // Copies the record but not the characters its text pointers refer to, so those must stay
    // valid until AsioTestReset.
    S().drivers.push_back(driver);
}

bool AsioTestBufferSwitch(int32_t index) {
    CStandInDriver* d;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Only the pointer is read under the lock. The host's callback may call back into the
        // driver, and OutputReady, for one, locks the mutex to log. The driver must therefore not
        // be released by another thread during the switch.
        d = S().withBuffers;
    }
    if (!d) return false;
    d->Switch(index);
    return true;
}

uint8_t* AsioTestBuffer(int32_t n, int32_t index) {
    std::lock_guard<std::mutex> lock(S().mutex);
    // The pointer is good only until the driver's buffers are disposed, replaced or released.
    return S().withBuffers ? S().withBuffers->Half(n, index) : nullptr;
}

int32_t AsioTestMessage(int32_t selector, int32_t value) {
    CStandInDriver* d;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        d = S().withBuffers;
    }
    // Called without the lock for the same reason as the buffer switch; 0 can mean no driver has
    // buffers or be the host's own answer.
    return d ? d->Message(selector, value) : 0;
}

std::vector<std::string> AsioTestCalls() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().calls;
}

int32_t AsioTestLiveDrivers() {
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().live;
}
