// The recording machine behind the stand-in: a scripted sound card that keeps buffers in
// memory, moves their cursors with a clock the test drives, keeps deferred 3-D settings
// until a commit, answers property sets from its script, and writes every call to its
// record. Without an installed machine no library loads, which is how the platform
// answers for a DirectSound that is not there.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "Platform/DSound/DSound.h"
#include "Platform/DSound/DSoundTestHooks.h"

// Keeps one Machine behind one lock and gives callers small counted objects that act on it.
// DsLibraryLoad and DsLibraryEntry lead to the create functions, those to devices, and devices to
// buffers with their 3-D and property interfaces. A typical call takes the lock, writes itself to
// the record, asks Failing for a scripted refusal, checks its arguments and only then changes
// state. The machine holds buffer state alongside the interfaces, so the DsTest functions can
// still read it after the last Release. DsTestInstall has to come first; play cursors then move
// only through SetCurrentPosition and DsTestAdvance.
struct DsLibrary {
    // Decides what DsLibraryEntry finds: only a library named "dsound.dll" has entry points,
    // although "dsound3d.dll" loads too.
    std::string name;
};

namespace {

// What a sound buffer is, apart from the interface a caller holds. The MachineBuffer, its 3-D and
// property interfaces and Machine::buffers share it, so it lives until the last of them lets go.
struct BufferState {
    int32_t number = 0;
    DsTestBufferInfo info = {};
    bool primary = false;
    // Shared because a duplicate uses the same bytes as its original: what is written through one
    // is read through the other. It stays null for a primary buffer, which is why Lock and Unlock
    // test it.
    std::shared_ptr<std::vector<uint8_t>> data;
    // Neither this pointer nor the next one holds a reference. The interfaces own this state
    // through a shared_ptr, so an owning pointer back would keep both alive for ever. Each
    // interface's destructor clears its pointer here, and the next query then makes a new one.
    class Machine3DBuffer* buffer3d = nullptr;  // the buffer's one 3-D interface while it lives
    class MachinePropertySet* properties = nullptr;
};

// `applied` is what a test sees as in force, and `pending` is what the next commit will put there.
// `pending` counts only while hasPending is set; the first deferred change starts it afresh from
// `applied`.
struct Buffer3DState {
    int32_t number = 0;
    Ds3DBufferParams applied = {}, pending = {};
    bool hasPending = false;
};

// One capture ring: `data` holds info.bytes bytes, and info.cursor is the index DsTestCaptureFeed
// writes next.
struct CaptureState {
    DsTestCaptureInfo info = {};
    std::vector<uint8_t> data;
};

// Everything one installed machine knows. DsTestInstall builds a fresh one, so the record, the
// numbers and the scripted failures all start over.
struct Machine {
    // A copy of the test's script, and not a constant one: SetSpeakerConfig writes into it, so a
    // later GetSpeakerConfig gives the new value.
    DsTestMachine script;
    std::vector<std::string> calls;
    // Scripted failures by call name, such as "Buffer.Lock". The key names the call and not one
    // object, so a failure hits every buffer until DsTestFail clears it.
    std::map<std::string, DS_RESULT> failing;
    std::map<std::string, int32_t> counters;
    // Nothing is taken out when a buffer is released, so a test can look at a buffer the caller
    // has already let go.
    std::vector<std::shared_ptr<BufferState>> buffers;
    std::vector<std::shared_ptr<Buffer3DState>> buffers3d;
    // The listener's settings belong to the machine, so two listener interfaces change the same
    // values. They begin as all zeros, unlike a 3-D buffer, which begins with usable defaults.
    Ds3DListenerParams listener = {}, listenerPending = {};
    bool listenerHasPending = false;
    // The capture ring made last. A second CreateCaptureBuffer replaces it here, and from then on
    // the feed no longer reaches the earlier ring, which lives on only in its own interface.
    std::shared_ptr<CaptureState> capture;
};

// Recursive because some methods call locking methods while they hold it:
// MachineBuffer::QueryInterface calls AddRef on the 3-D interface, and with a plain mutex the
// thread would wait for itself.
std::recursive_mutex s_lock;
// Null means no machine is installed. Read and replace it only under s_lock. Objects handed out
// earlier can outlive it, so their methods have to cope with null.
Machine* s_machine = nullptr;
// Only its address is used, as the window DsDesktopWindow returns.
char s_desktop;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds one line to the record, or does nothing without a machine. The caller holds s_lock. Text
// beyond 511 characters is cut, which a PropertySet.Set with a long value can reach, as each byte
// takes two characters there.
void Log(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (s_machine) s_machine->calls.emplace_back(line);
}

// Gives the result a test has set for this call, or DS_OK. Without a machine it gives
// DS_ERR_NO_DRIVER, and many methods lean on that: once Failing has returned DS_OK under the lock,
// s_machine is not null and they use it without another test. Moving such a use above the Failing
// call would break this.
DS_RESULT Failing(const char* call) {
    if (!s_machine) return DS_ERR_NO_DRIVER;
    auto it = s_machine->failing.find(call);
    return it == s_machine->failing.end() ? DS_OK : it->second;
}

// Counts each kind separately from 1: the map creates a missing counter as 0 and it is raised
// before use. So the first device is Device1 and the first buffer Buffer1, whatever else was made
// before.
int32_t NextNumber(const char* kind) { return s_machine ? ++s_machine->counters[kind] : 0; }

const char* ApplyText(uint32_t apply) { return apply == DS_3D_DEFERRED ? "deferred" : "immediate"; }

// The reference counting every machine object shares. The last Release logs
// "<kind><number>.Release()", lets the object do its last work (Released) and deletes it; an
// object answers no interface query unless it says otherwise.
template <class Interface, class Self> class Counted : public Interface {
public:
    uint32_t AddRef() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        return ++m_refs;
    }
    // The count is copied to `left` because m_refs is gone once the object is deleted. Holding
    // s_lock through the delete is allowed, as the lock is a global and not part of the object.
    uint32_t Release() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        uint32_t left = --m_refs;
        if (left == 0) {
            // The concrete type is needed here: s_kind, Number and Released are not virtual and
            // are found through Self. The line is logged first, while the number can still be
            // read, and Released runs before the destructor.
            Self* self = static_cast<Self*>(this);
            Log("%s%d.Release()", Self::s_kind, self->Number());
            self->Released();
            delete self;
        }
        return left;
    }
    // The answer for objects that have no second interface, such as devices and capture buffers.
    // `out` is cleared so that a caller who ignores the result does not use an old pointer.
    DS_RESULT QueryInterface(const DsGuid&, void** out) override {
        if (out) *out = nullptr;
        return DS_ERR_UNSUPPORTED;
    }

protected:
    // Does nothing by default. A class that declares its own Released hides this one, and Release
    // then calls that, with s_lock held.
    void Released() {}

    // Starts at 1, so a new object already carries its creator's reference and can be handed out
    // without AddRef.
    uint32_t m_refs = 1;
};

// Answers properties from the script's list and remembers what was set. Values set here live in
// this object: after the last Release a new query starts again from the script's values.
class MachinePropertySet : public Counted<DsPropertySet, MachinePropertySet> {
public:
    MachinePropertySet(std::shared_ptr<BufferState> owner) : m_owner(std::move(owner)) {
        m_number = NextNumber("PropertySet");
    }
    ~MachinePropertySet() override {
        // The comparison makes sure that only the object the buffer points to clears the pointer.
        if (m_owner->properties == this) m_owner->properties = nullptr;
    }
    static constexpr const char* s_kind = "PropertySet";
    int32_t Number() const { return m_number; }
    DS_RESULT QueryInterface(const DsGuid& iid, void** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        if (!DsGuidEqual(iid, DS_IID_PROPERTY_SET)) return DS_ERR_UNSUPPORTED;
        // The count is raised directly because the lock is already held. The cast below matters:
        // the caller gets a void pointer and turns it back into a DsPropertySet, so exactly that
        // pointer has to go in.
        ++m_refs;
        *out = static_cast<DsPropertySet*>(this);
        return DS_OK;
    }
    // Finds the script's entry by set and id together, the first match winning. The pointer goes
    // into the script's own list and is good only while s_lock is held and the machine stays.
    const DsTestProperty* Find(const DsGuid& set, uint32_t id) {
        if (!s_machine) return nullptr;
        for (const DsTestProperty& p : s_machine->script.properties)
            if (DsGuidEqual(p.set, set) && p.id == id) return &p;
        return nullptr;
    }
    DS_RESULT Get(const DsGuid& set, uint32_t id, void*, uint32_t, void* data, uint32_t dataBytes,
                  uint32_t* returned) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("PropertySet%d.Get(%s, 0x%x, %u)", m_number, DsTestGuidText(set).c_str(), id, dataBytes);
        // Asked after the log line, so a scripted failure still shows up in the record. The
        // argument checks come later still, so a scripted failure wins over a bad argument.
        if (DS_RESULT f = Failing("PropertySet.Get")) return f;
        const DsTestProperty* p = Find(set, id);
        if (!p || !(p->support & DS_PROPERTY_GET)) return DS_ERR_UNSUPPORTED;
        if (!data) return DS_ERR_INVALID_PARAM;
        // A value stored by Set goes before the script's value. If Set stored 4 bytes over a
        // scripted 8, Get copies 4 and reports 4.
        auto stored = m_values.find(Key(set, id));
        const std::vector<uint8_t>& value = stored != m_values.end() ? stored->second : p->value;
        // A value that does not fit is refused whole: neither `data` nor `returned` is touched. A
        // larger buffer is accepted, and the bytes past the value stay as they were.
        if (value.size() > dataBytes) return DS_ERR_INVALID_PARAM;
        std::copy(value.begin(), value.end(), (uint8_t*)data);
        if (returned) *returned = (uint32_t)value.size();
        return DS_OK;
    }
    DS_RESULT Set(const DsGuid& set, uint32_t id, void*, uint32_t, const void* data, uint32_t dataBytes) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        std::string bytes;
        // Writes the value as hex for the record, so the bytes 01 and FF become "01FF". Null data
        // gives an empty text whatever dataBytes says, because it is not refused until after the
        // log line.
        for (uint32_t i = 0; data && i < dataBytes; ++i) {
            char hex[4];
            snprintf(hex, sizeof hex, "%02X", ((const uint8_t*)data)[i]);
            bytes += hex;
        }
        Log("PropertySet%d.Set(%s, 0x%x, %s)", m_number, DsTestGuidText(set).c_str(), id, bytes.c_str());
        if (DS_RESULT f = Failing("PropertySet.Set")) return f;
        const DsTestProperty* p = Find(set, id);
        if (!p || !(p->support & DS_PROPERTY_SET)) return DS_ERR_UNSUPPORTED;
        // Lets the script offer a property as settable and still refuse the value. Nothing is
        // stored then, so Get goes on giving the earlier value.
        if (p->setResult != DS_OK) return p->setResult;
        if (!data && dataBytes) return DS_ERR_INVALID_PARAM;
        m_values[Key(set, id)].assign((const uint8_t*)data, (const uint8_t*)data + dataBytes);
        return DS_OK;
    }
    DS_RESULT QuerySupport(const DsGuid& set, uint32_t id, uint32_t* support) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("PropertySet%d.QuerySupport(%s, 0x%x)", m_number, DsTestGuidText(set).c_str(), id);
        if (DS_RESULT f = Failing("PropertySet.QuerySupport")) return f;
        if (!support) return DS_ERR_INVALID_PARAM;
        const DsTestProperty* p = Find(set, id);
        if (!p) return DS_ERR_UNSUPPORTED;
        *support = p->support;
        return DS_OK;
    }

private:
    // The id text ends in a closing brace, so the decimal number after it cannot run into it and
    // two different pairs never share a key.
    static std::string Key(const DsGuid& set, uint32_t id) { return DsTestGuidText(set) + std::to_string(id); }
    int32_t m_number;
    std::shared_ptr<BufferState> m_owner;
    std::map<std::string, std::vector<uint8_t>> m_values;
};

// The 3-D side of one secondary buffer. Its settings sit in a Buffer3DState that the machine also
// keeps, so that a commit on the listener can reach them. A buffer queried again after the last
// Release gets a new object with a new number and default settings.
class Machine3DBuffer : public Counted<Ds3DBuffer, Machine3DBuffer> {
public:
    Machine3DBuffer(std::shared_ptr<BufferState> owner) : m_owner(std::move(owner)) {
        m_state = std::make_shared<Buffer3DState>();
        m_state->number = NextNumber("3DBuffer");
        // The first member is the record's size, 64, so parameters read with GetAllParameters can
        // be passed straight back to SetAllParameters, which checks it. Both cone angles are a
        // full 360 degrees, so the sound has no direction.
        m_state->applied = {64, {0, 0, 0}, {0, 0, 0}, 360, 360, {0, 0, 1}, 0, 1.0f, 1.0e9f, DS_3D_MODE_NORMAL};
        m_state->pending = m_state->applied;
        // From here CommitDeferredSettings and DsTest3DBuffer can find this state. The entry stays
        // after the interface is freed.
        if (s_machine) s_machine->buffers3d.push_back(m_state);
    }
    ~Machine3DBuffer() override {
        if (m_owner->buffer3d == this) m_owner->buffer3d = nullptr;
    }
    static constexpr const char* s_kind = "3DBuffer";
    int32_t Number() const { return m_state->number; }
    DS_RESULT QueryInterface(const DsGuid& iid, void** out) override;
    DS_RESULT GetAllParameters(Ds3DBufferParams* params) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("3DBuffer%d.GetAllParameters()", m_state->number);
        if (DS_RESULT f = Failing("3DBuffer.GetAllParameters")) return f;
        // The caller fills in `size` before the call. Pending settings are given in preference to
        // applied ones, so reading, changing one field and writing back keeps earlier deferred
        // changes. DsTest3DBuffer reads the applied set instead.
        if (!params || params->size != 64) return DS_ERR_INVALID_PARAM;
        *params = m_state->hasPending ? m_state->pending : m_state->applied;
        return DS_OK;
    }
    DS_RESULT SetAllParameters(const Ds3DBufferParams* p, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        // Has to come before the log line, which reads the fields through the pointer. A null call
        // therefore leaves no trace in the record, while a wrong size is logged and refused
        // afterwards.
        if (!p) return DS_ERR_INVALID_PARAM;
        Log("3DBuffer%d.SetAllParameters(pos %g %g %g, vel %g %g %g, cone %u %u %g %g %g %d, dist %g %g, mode %u, %s)",
            m_state->number, p->position.x, p->position.y, p->position.z, p->velocity.x, p->velocity.y, p->velocity.z,
            p->insideConeAngle, p->outsideConeAngle, p->coneOrientation.x, p->coneOrientation.y,
            p->coneOrientation.z, p->coneOutsideVolume, p->minDistance, p->maxDistance, p->mode, ApplyText(apply));
        if (DS_RESULT f = Failing("3DBuffer.SetAllParameters")) return f;
        if (p->size != 64) return DS_ERR_INVALID_PARAM;
        Apply(apply, [&](Ds3DBufferParams& target) { target = *p; });
        return DS_OK;
    }
    DS_RESULT SetMinDistance(float distance, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("3DBuffer%d.SetMinDistance(%g, %s)", m_state->number, distance, ApplyText(apply));
        if (DS_RESULT f = Failing("3DBuffer.SetMinDistance")) return f;
        Apply(apply, [&](Ds3DBufferParams& target) { target.minDistance = distance; });
        return DS_OK;
    }
    DS_RESULT SetMaxDistance(float distance, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("3DBuffer%d.SetMaxDistance(%g, %s)", m_state->number, distance, ApplyText(apply));
        if (DS_RESULT f = Failing("3DBuffer.SetMaxDistance")) return f;
        Apply(apply, [&](Ds3DBufferParams& target) { target.maxDistance = distance; });
        return DS_OK;
    }
    DS_RESULT SetMode(uint32_t mode, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("3DBuffer%d.SetMode(%u, %s)", m_state->number, mode, ApplyText(apply));
        if (DS_RESULT f = Failing("3DBuffer.SetMode")) return f;
        Apply(apply, [&](Ds3DBufferParams& target) { target.mode = mode; });
        return DS_OK;
    }
    DS_RESULT SetPosition(const DsVector& v, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("3DBuffer%d.SetPosition(%g %g %g, %s)", m_state->number, v.x, v.y, v.z, ApplyText(apply));
        if (DS_RESULT f = Failing("3DBuffer.SetPosition")) return f;
        Apply(apply, [&](Ds3DBufferParams& target) { target.position = v; });
        return DS_OK;
    }

private:
    // Puts one change where `apply` asks for it. Deferred changes gather in `pending`. An
    // immediate change goes into `applied` and also into a waiting `pending`; otherwise the next
    // commit would undo it. With a minimum distance of 2 deferred and a position then set at once,
    // the commit brings the distance in and keeps the position. Any value other than
    // DS_3D_DEFERRED counts as immediate.
    template <class F> void Apply(uint32_t apply, F change) {
        if (apply == DS_3D_DEFERRED) {
            // Only the first deferred change copies. Copying again would throw away the deferred
            // changes made since the last commit.
            if (!m_state->hasPending) m_state->pending = m_state->applied;
            change(m_state->pending);
            m_state->hasPending = true;
        } else {
            change(m_state->applied);
            if (m_state->hasPending) change(m_state->pending);
        }
    }
    std::shared_ptr<BufferState> m_owner;
    std::shared_ptr<Buffer3DState> m_state;
};

// Holds nothing but its number; the settings it changes are in the Machine. Each query on the
// primary buffer makes a new one, and all of them act on the same listener.
class MachineListener : public Counted<Ds3DListener, MachineListener> {
public:
    MachineListener() : m_number(NextNumber("Listener")) {}
    static constexpr const char* s_kind = "Listener";
    int32_t Number() const { return m_number; }
    DS_RESULT QueryInterface(const DsGuid& iid, void** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        if (!DsGuidEqual(iid, DS_IID_3D_LISTENER)) return DS_ERR_UNSUPPORTED;
        ++m_refs;
        *out = static_cast<Ds3DListener*>(this);
        return DS_OK;
    }
    DS_RESULT SetAllParameters(const Ds3DListenerParams* p, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!p) return DS_ERR_INVALID_PARAM;
        Log("Listener%d.SetAllParameters(pos %g %g %g, vel %g %g %g, fwd %g %g %g, up %g %g %g, %g %g %g, %s)",
            m_number, p->position.x, p->position.y, p->position.z, p->velocity.x, p->velocity.y, p->velocity.z,
            p->forward.x, p->forward.y, p->forward.z, p->up.x, p->up.y, p->up.z, p->distanceFactor,
            p->rolloffFactor, p->dopplerFactor, ApplyText(apply));
        if (DS_RESULT f = Failing("Listener.SetAllParameters")) return f;
        if (p->size != 64) return DS_ERR_INVALID_PARAM;
        if (!s_machine) return DS_ERR_GENERIC;
        if (apply == DS_3D_DEFERRED) {
            s_machine->listenerPending = *p;
            s_machine->listenerHasPending = true;
        } else {
            s_machine->listener = *p;
        }
        return DS_OK;
    }
    DS_RESULT SetPosition(const DsVector& v, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Listener%d.SetPosition(%g %g %g, %s)", m_number, v.x, v.y, v.z, ApplyText(apply));
        if (DS_RESULT f = Failing("Listener.SetPosition")) return f;
        return Apply(apply, [&](Ds3DListenerParams& target) { target.position = v; });
    }
    DS_RESULT SetOrientation(const DsVector& front, const DsVector& top, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Listener%d.SetOrientation(%g %g %g, %g %g %g, %s)", m_number, front.x, front.y, front.z, top.x, top.y,
            top.z, ApplyText(apply));
        if (DS_RESULT f = Failing("Listener.SetOrientation")) return f;
        return Apply(apply, [&](Ds3DListenerParams& target) {
            target.forward = front;
            target.up = top;
        });
    }
    DS_RESULT SetDistanceFactor(float metresPerUnit, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Listener%d.SetDistanceFactor(%g, %s)", m_number, metresPerUnit, ApplyText(apply));
        if (DS_RESULT f = Failing("Listener.SetDistanceFactor")) return f;
        return Apply(apply, [&](Ds3DListenerParams& target) { target.distanceFactor = metresPerUnit; });
    }
    DS_RESULT SetRolloffFactor(float rolloff, uint32_t apply) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Listener%d.SetRolloffFactor(%g, %s)", m_number, rolloff, ApplyText(apply));
        if (DS_RESULT f = Failing("Listener.SetRolloffFactor")) return f;
        return Apply(apply, [&](Ds3DListenerParams& target) { target.rolloffFactor = rolloff; });
    }
    DS_RESULT CommitDeferredSettings() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Listener%d.CommitDeferredSettings()", m_number);
        if (DS_RESULT f = Failing("Listener.CommitDeferredSettings")) return f;
        if (!s_machine) return DS_ERR_GENERIC;
        // Listener and buffers change under one hold of the lock, so no other thread sees half a
        // commit. Without pending settings nothing is copied, which keeps an old `listenerPending`
        // from coming back.
        if (s_machine->listenerHasPending) s_machine->listener = s_machine->listenerPending;
        s_machine->listenerHasPending = false;
        // Goes through all 3-D states the machine has made, including those whose interface is
        // already freed.
        for (auto& b : s_machine->buffers3d) {
            if (b->hasPending) b->applied = b->pending;
            b->hasPending = false;
        }
        return DS_OK;
    }

private:
    // The same rule as for the 3-D buffers, on the machine's listener: deferred changes gather in
    // a copy, and an immediate one also goes into a waiting copy so that the commit does not take
    // it back.
    template <class F> DS_RESULT Apply(uint32_t apply, F change) {
        if (!s_machine) return DS_ERR_GENERIC;
        if (apply == DS_3D_DEFERRED) {
            if (!s_machine->listenerHasPending) s_machine->listenerPending = s_machine->listener;
            change(s_machine->listenerPending);
            s_machine->listenerHasPending = true;
        } else {
            change(s_machine->listener);
            if (s_machine->listenerHasPending) change(s_machine->listenerPending);
        }
        return DS_OK;
    }
    int32_t m_number;
};

// Bytes in one frame. Gives 1 where there is no format or its alignment is zero, so that frame
// counts can always be turned into bytes.
uint32_t BlockAlign(const BufferState& b) {
    return b.info.hasFormat && b.info.format.blockAlign ? b.info.format.blockAlign : 1;
}

// The rate the cursor moves at: the one from SetFrequency, or the format's own while that is 0.
// Without a format it is 0 and the buffer stands still.
uint32_t FrequencyOf(const BufferState& b) {
    if (b.info.frequency) return b.info.frequency;
    return b.info.hasFormat ? b.info.format.samplesPerSec : 0;
}

// Gives one or two regions of a ring of `size` bytes.
DS_RESULT RingLock(uint8_t* data, uint32_t size, uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes,
                   void** second, uint32_t* secondBytes) {
    // Sorting out offsets at or past the end first keeps `size - offset` below from wrapping. An
    // empty lock is refused, as is one longer than the ring.
    if (!first || !firstBytes || offset >= size || bytes > size || bytes == 0) return DS_ERR_INVALID_PARAM;
    // The first region ends at the ring's end at the latest. In a ring of 1000 bytes, 300 bytes
    // from 800 give 200 at offset 800 and 100 at the start; 100 bytes from 800 fit whole, and the
    // second region is null with 0 bytes.
    uint32_t head = size - offset < bytes ? size - offset : bytes;
    *first = data + offset;
    *firstBytes = head;
    if (second) *second = bytes > head ? data : nullptr;
    if (secondBytes) *secondBytes = bytes - head;
    // A caller who passes no place for the second region may only lock ranges that do not wrap.
    // The first region's outputs are already filled in when this fails, so the result has to be
    // looked at before they are used.
    if (bytes > head && (!second || !secondBytes)) return DS_ERR_INVALID_PARAM;
    return DS_OK;
}

// The interface to one BufferState. Calls that a mixer repeats all the time (cursor, status, lock,
// unlock) are left out of the record; those that change playback or settings are in it.
class MachineBuffer : public Counted<DsBuffer, MachineBuffer> {
public:
    explicit MachineBuffer(std::shared_ptr<BufferState> state) : m_state(std::move(state)) {}
    static constexpr const char* s_kind = "Buffer";
    int32_t Number() const { return m_state->number; }
    // The state stays in Machine::buffers after the release, so it has to be stopped here, or
    // DsTestAdvance would go on moving its cursor.
    void Released() {
        m_state->info.playing = false;
    }
    DS_RESULT QueryInterface(const DsGuid& iid, void** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        const bool is3d = (m_state->info.flags & DS_BUFFER_CTRL_3D) != 0;
        if (DsGuidEqual(iid, DS_IID_BUFFER8)) {
            ++m_refs;
            *out = static_cast<DsBuffer*>(this);
            return DS_OK;
        }
        if (DsGuidEqual(iid, DS_IID_3D_LISTENER)) {
            Log("Buffer%d.QueryInterface(3DListener)", m_state->number);
            // The failure is scripted as "Buffer.QueryListener", not under the text in the log
            // line; the 3-D buffer query below likewise uses "Buffer.Query3DBuffer".
            if (DS_RESULT f = Failing("Buffer.QueryListener")) return f;
            // The primary buffer offers the listener and a secondary one the 3-D buffer, and both
            // need DS_BUFFER_CTRL_3D among the flags they were created with.
            if (!m_state->primary || !is3d) return DS_ERR_UNSUPPORTED;
            *out = static_cast<Ds3DListener*>(new MachineListener());
            return DS_OK;
        }
        if (DsGuidEqual(iid, DS_IID_3D_BUFFER)) {
            Log("Buffer%d.QueryInterface(3DBuffer)", m_state->number);
            if (DS_RESULT f = Failing("Buffer.Query3DBuffer")) return f;
            if (m_state->primary || !is3d) return DS_ERR_UNSUPPORTED;
            // One 3-D interface serves all queries while it lives, so callers see the same
            // settings. A query that finds it adds a reference, and a new object already has its
            // first.
            if (m_state->buffer3d) m_state->buffer3d->AddRef();
            else m_state->buffer3d = new Machine3DBuffer(m_state);
            *out = static_cast<Ds3DBuffer*>(m_state->buffer3d);
            return DS_OK;
        }
        return DS_ERR_UNSUPPORTED;
    }
    DS_RESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.GetCurrentPosition")) return f;
        // Never 0, because the write cursor below is taken modulo this; a primary buffer has 0
        // bytes.
        uint32_t size = m_state->info.bytes ? m_state->info.bytes : 1;
        uint32_t lead = 0;
        if (m_state->info.playing) {
            // The device reads ahead of the play cursor by about 10 ms.
            lead = FrequencyOf(*m_state) / 100 * BlockAlign(*m_state);
            // In a ring shorter than the lead the write cursor is put on the play cursor instead
            // of running round past it.
            if (lead >= size) lead = 0;
        }
        if (play) *play = m_state->info.play;
        if (write) *write = (m_state->info.play + lead) % size;
        return DS_OK;
    }
    DS_RESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                   uint32_t* secondBytes, uint32_t) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.Lock")) return f;
        if (m_state->primary || !m_state->data) return DS_ERR_INVALID_PARAM;
        return RingLock(m_state->data->data(), m_state->info.bytes, offset, bytes, first, firstBytes, second,
                        secondBytes);
    }
    DS_RESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.Unlock")) return f;
        if (!m_state->data) return DS_ERR_INVALID_PARAM;
        uint8_t* begin = m_state->data->data();
        uint8_t* end = begin + m_state->info.bytes;
        // A region of 0 bytes passes with any pointer, even null, because that is what Lock gives
        // as the second region when the range does not wrap. Other regions have to lie inside the
        // ring; whether they match an earlier Lock is not checked.
        auto inside = [&](void* p, uint32_t n) { return !n || ((uint8_t*)p >= begin && (uint8_t*)p + n <= end); };
        return inside(first, firstBytes) && inside(second, secondBytes) ? DS_OK : DS_ERR_INVALID_PARAM;
    }
    DS_RESULT Play(uint32_t, uint32_t priority, uint32_t flags) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.Play(%u, 0x%x)", m_state->number, priority, flags);
        if (DS_RESULT f = Failing("Buffer.Play")) return f;
        // The cursor is left where it is, so Play after Stop goes on from there. To start at the
        // beginning, call SetCurrentPosition(0).
        m_state->info.playing = true;
        m_state->info.looping = (flags & DS_PLAY_LOOPING) != 0;
        return DS_OK;
    }
    DS_RESULT Stop() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.Stop()", m_state->number);
        if (DS_RESULT f = Failing("Buffer.Stop")) return f;
        m_state->info.playing = false;
        return DS_OK;
    }
    DS_RESULT SetCurrentPosition(uint32_t play) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.SetCurrentPosition(%u)", m_state->number, play);
        if (DS_RESULT f = Failing("Buffer.SetCurrentPosition")) return f;
        if (m_state->primary || play >= (m_state->info.bytes ? m_state->info.bytes : 1)) return DS_ERR_INVALID_PARAM;
        m_state->info.play = play;
        return DS_OK;
    }
    DS_RESULT GetStatus(uint32_t* status) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.GetStatus")) return f;
        // Stop leaves `looping` as it was, so the looping bit is given only together with the
        // playing bit.
        if (!status) return DS_ERR_INVALID_PARAM;
        *status = (m_state->info.playing ? DS_STATUS_PLAYING : 0) |
                  (m_state->info.playing && m_state->info.looping ? DS_STATUS_LOOPING : 0);
        return DS_OK;
    }
    DS_RESULT SetFormat(const DsWaveFormat* format) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!format) return DS_ERR_INVALID_PARAM;
        // Logged before the primary test, so a format tried on a secondary buffer appears in the
        // record although it is refused.
        Log("Buffer%d.SetFormat(tag %u, %u ch, %u Hz, %u bits, align %u, %u B/s)", m_state->number,
            format->formatTag, format->channels, format->samplesPerSec, format->bitsPerSample, format->blockAlign,
            format->avgBytesPerSec);
        if (DS_RESULT f = Failing("Buffer.SetFormat")) return f;
        if (!m_state->primary) return DS_ERR_INVALID_PARAM;
        m_state->info.format = *format;
        m_state->info.hasFormat = true;
        return DS_OK;
    }
    DS_RESULT SetVolume(int32_t millibels) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.SetVolume(%d)", m_state->number, millibels);
        if (DS_RESULT f = Failing("Buffer.SetVolume")) return f;
        if (millibels < -10000 || millibels > 0) return DS_ERR_INVALID_PARAM;
        m_state->info.volume = millibels;
        return DS_OK;
    }
    DS_RESULT SetPan(int32_t millibels) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.SetPan(%d)", m_state->number, millibels);
        if (DS_RESULT f = Failing("Buffer.SetPan")) return f;
        // A secondary 3-D buffer always ends here, since CreateSoundBuffer refuses 3-D together
        // with pan.
        if (!(m_state->info.flags & DS_BUFFER_CTRL_PAN)) return DS_ERR_UNSUPPORTED;
        if (millibels < -10000 || millibels > 10000) return DS_ERR_INVALID_PARAM;
        m_state->info.pan = millibels;
        return DS_OK;
    }
    DS_RESULT SetFrequency(uint32_t hz) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.SetFrequency(%u)", m_state->number, hz);
        if (DS_RESULT f = Failing("Buffer.SetFrequency")) return f;
        // 0 is let through as a special value: FrequencyOf then falls back to the format's own
        // rate. Other rates must lie from 100 to 200000.
        if (hz != 0 && (hz < 100 || hz > 200000)) return DS_ERR_INVALID_PARAM;
        m_state->info.frequency = hz;
        return DS_OK;
    }
    DS_RESULT GetCaps(DsBufferCaps* caps) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.GetCaps")) return f;
        if (!caps || caps->size != 20) return DS_ERR_INVALID_PARAM;
        caps->flags = m_state->info.flags;
        caps->bufferBytes = m_state->info.bytes;
        return DS_OK;
    }
    DS_RESULT GetFormat(DsWaveFormat* format) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("Buffer.GetFormat")) return f;
        if (!format || !m_state->info.hasFormat) return DS_ERR_INVALID_PARAM;
        *format = m_state->info.format;
        return DS_OK;
    }
    // A lost buffer's memory comes back: a lock that failed for that succeeds again.
    DS_RESULT Restore() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.Restore()", m_state->number);
        if (DS_RESULT f = Failing("Buffer.Restore")) return f;
        // Only a lock failure scripted as DS_ERR_BUFFER_LOST is lifted; one with another result
        // stays. The entry is shared, so restoring one buffer lets all of them lock again. The
        // buffer's bytes are not changed.
        auto lost = s_machine->failing.find("Buffer.Lock");
        if (lost != s_machine->failing.end() && lost->second == DS_ERR_BUFFER_LOST) s_machine->failing.erase(lost);
        return DS_OK;
    }
    // No voice is really taken: apart from the record the answer is just what the script says, and
    // the third argument is never written.
    DS_RESULT AcquireResources(uint32_t flags, uint32_t effects, uint32_t*) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Buffer%d.AcquireResources(0x%x, %u)", m_state->number, flags, effects);
        return Failing("Buffer.AcquireResources");
    }
    std::shared_ptr<BufferState> State() { return m_state; }

private:
    std::shared_ptr<BufferState> m_state;
};

DS_RESULT Machine3DBuffer::QueryInterface(const DsGuid& iid, void** out) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!out) return DS_ERR_INVALID_PARAM;
    *out = nullptr;
    if (DsGuidEqual(iid, DS_IID_3D_BUFFER)) {
        ++m_refs;
        *out = static_cast<Ds3DBuffer*>(this);
        return DS_OK;
    }
    if (!DsGuidEqual(iid, DS_IID_PROPERTY_SET)) return DS_ERR_UNSUPPORTED;
    Log("3DBuffer%d.QueryInterface(PropertySet)", m_state->number);
    if (DS_RESULT f = Failing("3DBuffer.QueryPropertySet")) return f;
    // The script can switch property sets off altogether. The caller then gets the same
    // DS_ERR_UNSUPPORTED as for an unknown interface.
    if (!s_machine || !s_machine->script.propertySets) return DS_ERR_UNSUPPORTED;
    // The property set is kept by the buffer and not by this object, so it survives when the 3-D
    // interface is freed and a later one finds it again with its stored values.
    if (m_owner->properties) m_owner->properties->AddRef();
    else m_owner->properties = new MachinePropertySet(m_owner);
    *out = static_cast<DsPropertySet*>(m_owner->properties);
    return DS_OK;
}

// Describes a format for the record. Null is allowed because primary buffers have none. The extra
// fields are printed only for the extensible tag, since they carry no meaning for others.
std::string FormatText(const DsWaveFormat* f) {
    if (!f) return "no format";
    char text[160];
    snprintf(text, sizeof text, "tag 0x%x, %u ch, %u Hz, %u bits, align %u, %u B/s", f->formatTag, f->channels,
             f->samplesPerSec, f->bitsPerSample, f->blockAlign, f->avgBytesPerSec);
    std::string s = text;
    if (f->formatTag == DS_WAVE_EXTENSIBLE) {
        snprintf(text, sizeof text, ", extra %u, valid %u, mask 0x%x, %s", f->extraBytes, f->validBits,
                 f->channelMask, DsTestGuidText(f->subFormat).c_str());
        s += text;
    }
    return s;
}

// A playback device. It keeps only its number; capabilities, speaker setup and buffers are in the
// Machine, so several devices share them.
class MachineDevice : public Counted<DsDevice, MachineDevice> {
public:
    MachineDevice() : m_number(NextNumber("Device")) {}
    static constexpr const char* s_kind = "Device";
    int32_t Number() const { return m_number; }
    DS_RESULT GetCaps(DsCaps* caps) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Device%d.GetCaps()", m_number);
        if (DS_RESULT f = Failing("Device.GetCaps")) return f;
        if (!caps || caps->size != 96) return DS_ERR_INVALID_PARAM;
        *caps = s_machine->script.caps;
        // Copying the script's record also overwrites the size the caller gave, so it is put back.
        // A test can leave it out of its script.
        caps->size = 96;
        return DS_OK;
    }
    DS_RESULT SetCooperativeLevel(void* window, uint32_t level) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        // Logs what kind of window it was instead of its address, which would differ from run to
        // run. The level is recorded but neither checked nor kept.
        Log("Device%d.SetCooperativeLevel(%s, %u)", m_number,
            !window ? "none" : window == DsDesktopWindow() ? "desktop" : "window", level);
        if (DS_RESULT f = Failing("Device.SetCooperativeLevel")) return f;
        return window ? DS_OK : DS_ERR_INVALID_PARAM;
    }
    DS_RESULT CreateSoundBuffer(const DsBufferDesc* desc, DsBuffer** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!desc || !out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        auto state = std::make_shared<BufferState>();
        state->number = NextNumber("Buffer");
        // The 20-byte description ends before algorithm3d, so that field may be read only from
        // size 36 on; otherwise this would read past the caller's record.
        std::string algorithm = desc->size >= 36 && !DsGuidIsNull(desc->algorithm3d)
                                    ? ", 3-D " + DsTestGuidText(desc->algorithm3d)
                                    : "";
        Log("Device%d.CreateSoundBuffer(size %u, flags 0x%x, %u bytes, %s%s) -> Buffer%d", m_number, desc->size,
            desc->flags, desc->bufferBytes, FormatText(desc->format).c_str(), algorithm.c_str(), state->number);
        if (DS_RESULT f = Failing("Device.CreateSoundBuffer")) return f;
        if (desc->size != 36 && desc->size != 20) return DS_ERR_INVALID_PARAM;
        state->primary = (desc->flags & DS_BUFFER_PRIMARY) != 0;
        state->info.flags = desc->flags;
        if (desc->size >= 36) state->info.algorithm3d = desc->algorithm3d;
        if (state->primary) {
            // A primary buffer is described without format and length. It gets its format later
            // through SetFormat and never has bytes to lock.
            if (desc->format || desc->bufferBytes) return DS_ERR_INVALID_PARAM;
        } else {
            const DsWaveFormat* f = desc->format;
            // Zero alignment or zero channels would leave no usable frame, so both are refused
            // along with a missing format or length.
            if (!f || !desc->bufferBytes || !f->blockAlign || !f->channels) return DS_ERR_INVALID_PARAM;
            // A 3-D buffer may be mono or stereo but not wider, and it cannot have pan, since its
            // place in space decides where it is heard.
            if ((desc->flags & DS_BUFFER_CTRL_3D) && f->channels > 2) return DS_ERR_INVALID_PARAM;
            if ((desc->flags & DS_BUFFER_CTRL_3D) && (desc->flags & DS_BUFFER_CTRL_PAN)) return DS_ERR_INVALID_PARAM;
            state->info.format = *f;
            state->info.hasFormat = true;
            state->info.bytes = desc->bufferBytes;
            // The bytes start as 0xCD and not as zeros, so in DsTestBufferData memory that was
            // never written can be told from written silence.
            state->data = std::make_shared<std::vector<uint8_t>>(desc->bufferBytes, (uint8_t)0xCD);
        }
        s_machine->buffers.push_back(state);
        *out = new MachineBuffer(state);
        return DS_OK;
    }
    DS_RESULT DuplicateSoundBuffer(DsBuffer* original, DsBuffer** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!original || !out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        // The cast trusts the caller: `original` has to be a buffer made by this machine, since
        // every interface pointer here stands for a MachineBuffer.
        std::shared_ptr<BufferState> from = static_cast<MachineBuffer*>(original)->State();
        auto state = std::make_shared<BufferState>();
        state->number = NextNumber("Buffer");
        Log("Device%d.DuplicateSoundBuffer(Buffer%d) -> Buffer%d", m_number, from->number, state->number);
        if (DS_RESULT f = Failing("Device.DuplicateSoundBuffer")) return f;
        if (from->primary) return DS_ERR_INVALID_PARAM;
        // Volume, pan, frequency, flags and format come over with the copy. Playback does not: the
        // duplicate starts stopped at 0, and from then on each has its own cursor and settings.
        state->info = from->info;
        state->info.duplicateOf = from->number;
        state->info.playing = false;
        state->info.play = 0;
        // Copies the pointer and not the bytes, so both buffers play the same sound memory.
        state->data = from->data;
        s_machine->buffers.push_back(state);
        *out = new MachineBuffer(state);
        return DS_OK;
    }
    DS_RESULT GetSpeakerConfig(uint32_t* config) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Device%d.GetSpeakerConfig()", m_number);
        if (DS_RESULT f = Failing("Device.GetSpeakerConfig")) return f;
        if (!config) return DS_ERR_INVALID_PARAM;
        *config = s_machine->script.speakerConfig;
        return DS_OK;
    }
    DS_RESULT SetSpeakerConfig(uint32_t config) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("Device%d.SetSpeakerConfig(%u)", m_number, config);
        if (DS_RESULT f = Failing("Device.SetSpeakerConfig")) return f;
        s_machine->script.speakerConfig = config;
        return DS_OK;
    }

private:
    int32_t m_number;
};

// The interface to one capture ring. It is filled only by DsTestCaptureFeed, and only while
// started.
class MachineCaptureBuffer : public Counted<DsCaptureBuffer, MachineCaptureBuffer> {
public:
    explicit MachineCaptureBuffer(std::shared_ptr<CaptureState> state)
        : m_state(std::move(state)), m_number(NextNumber("CaptureBuffer")) {}
    static constexpr const char* s_kind = "CaptureBuffer";
    int32_t Number() const { return m_number; }
    // Stops the ring on the last Release, because the machine still holds its state and the feed
    // would otherwise go on filling it.
    void Released() {
        m_state->info.started = false;
    }
    DS_RESULT Start(uint32_t flags) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("CaptureBuffer%d.Start(0x%x)", m_number, flags);
        if (DS_RESULT f = Failing("CaptureBuffer.Start")) return f;
        // The cursor stays where it was, so a stopped capture goes on from there and not from the
        // start of the ring.
        m_state->info.started = true;
        m_state->info.looping = (flags & DS_CAPTURE_LOOPING) != 0;
        return DS_OK;
    }
    DS_RESULT Stop() override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("CaptureBuffer%d.Stop()", m_number);
        if (DS_RESULT f = Failing("CaptureBuffer.Stop")) return f;
        m_state->info.started = false;
        return DS_OK;
    }
    DS_RESULT GetCurrentPosition(uint32_t* capture, uint32_t* read) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (DS_RESULT f = Failing("CaptureBuffer.GetCurrentPosition")) return f;
        // Both cursors are the same here: the feed stores a byte before it moves the cursor, so
        // everything behind it can be read at once.
        if (capture) *capture = m_state->info.cursor;
        if (read) *read = m_state->info.cursor;
        return DS_OK;
    }
    DS_RESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                   uint32_t* secondBytes, uint32_t) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("CaptureBuffer%d.Lock(%u, %u)", m_number, offset, bytes);
        if (DS_RESULT f = Failing("CaptureBuffer.Lock")) return f;
        return RingLock(m_state->data.data(), m_state->info.bytes, offset, bytes, first, firstBytes, second,
                        secondBytes);
    }
    // The pointers are ignored and only the lengths are recorded, unlike MachineBuffer::Unlock,
    // which checks the regions.
    DS_RESULT Unlock(void*, uint32_t firstBytes, void*, uint32_t secondBytes) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        Log("CaptureBuffer%d.Unlock(%u, %u)", m_number, firstBytes, secondBytes);
        return Failing("CaptureBuffer.Unlock");
    }

private:
    std::shared_ptr<CaptureState> m_state;
    int32_t m_number;
};

class MachineCaptureDevice : public Counted<DsCaptureDevice, MachineCaptureDevice> {
public:
    MachineCaptureDevice() : m_number(NextNumber("CaptureDevice")) {}
    static constexpr const char* s_kind = "CaptureDevice";
    int32_t Number() const { return m_number; }
    DS_RESULT CreateCaptureBuffer(const DsCaptureBufferDesc* desc, DsCaptureBuffer** out) override {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!desc || !out) return DS_ERR_INVALID_PARAM;
        *out = nullptr;
        Log("CaptureDevice%d.CreateCaptureBuffer(size %u, flags 0x%x, %u bytes, %s)", m_number, desc->size,
            desc->flags, desc->bufferBytes, FormatText(desc->format).c_str());
        if (DS_RESULT f = Failing("CaptureDevice.CreateCaptureBuffer")) return f;
        const DsWaveFormat* f = desc->format;
        // The order matters: the alignment is tested for zero before the remainder is taken. The
        // ring has to hold whole frames, so 4096 bytes with 4-byte frames pass and 4098 do not.
        if (desc->size != 28 || !f || !f->blockAlign || !desc->bufferBytes || desc->bufferBytes % f->blockAlign)
            return DS_ERR_INVALID_PARAM;
        auto state = std::make_shared<CaptureState>();
        state->info.bytes = desc->bufferBytes;
        state->info.format = *f;
        state->data.assign(desc->bufferBytes, 0);
        s_machine->capture = state;
        *out = new MachineCaptureBuffer(state);
        return DS_OK;
    }

private:
    int32_t m_number;
};

// A null id asks for the default device, which exists as soon as the list has any entry. Entries
// without an id are skipped in the search, so they can be reached only through null.
bool FindDevice(const std::vector<DsTestDevice>& list, const DsGuid* id) {
    if (!id) return !list.empty();
    for (const DsTestDevice& d : list)
        if (d.hasId && DsGuidEqual(d.id, *id)) return true;
    return false;
}

// `entry` is both the name in the record and the key for a scripted failure, so DirectSoundCreate8
// can be made to fail while DirectSoundCreate still works.
DS_RESULT MachineCreate(const char* entry, const DsGuid* id, DsDevice** out) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!out) return DS_ERR_INVALID_PARAM;
    *out = nullptr;
    // A caller may have kept the function's address after the machine was removed, so this is
    // tested although DsLibraryEntry gave it out only with a machine.
    if (!s_machine) return DS_ERR_NO_DRIVER;
    Log("%s(%s)", entry, id ? DsTestGuidText(*id).c_str() : "default");
    if (DS_RESULT f = Failing(entry)) return f;
    if (!FindDevice(s_machine->script.devices, id)) return DS_ERR_NO_DRIVER;
    *out = new MachineDevice();
    return DS_OK;
}
// A DsCreateFunc has no room for the entry's name, so each exported name needs a function of its
// own that adds it. The capture pair below works the same way.
DS_RESULT MachineCreate8(const DsGuid* id, DsDevice** out) { return MachineCreate("DirectSoundCreate8", id, out); }
DS_RESULT MachineCreatePlain(const DsGuid* id, DsDevice** out) { return MachineCreate("DirectSoundCreate", id, out); }

DS_RESULT MachineEnumerate(bool capture, DsEnumerateCallback callback, void* context) {
    // The list is copied and the lock given up before the callbacks run. Other threads can go on
    // meanwhile, and a callback that installs another machine does not pull the list away. The id
    // pointer a callback gets points into this copy, so it must copy the id to keep it.
    std::vector<DsTestDevice> list;
    {
        std::lock_guard<std::recursive_mutex> hold(s_lock);
        if (!s_machine) return DS_ERR_NO_DRIVER;
        Log("%s()", capture ? "DirectSoundCaptureEnumerateA" : "DirectSoundEnumerateA");
        list = capture ? s_machine->script.captureDevices : s_machine->script.devices;
    }
    if (!callback) return DS_ERR_INVALID_PARAM;
    for (const DsTestDevice& d : list)
        if (!callback(d.hasId ? &d.id : nullptr, d.description, context)) break;
    return DS_OK;
}
DS_RESULT MachineEnumeratePlayback(DsEnumerateCallback callback, void* context) {
    return MachineEnumerate(false, callback, context);
}
DS_RESULT MachineEnumerateCapture(DsEnumerateCallback callback, void* context) {
    return MachineEnumerate(true, callback, context);
}

DS_RESULT MachineCaptureCreate(const char* entry, const DsGuid* id, DsCaptureDevice** out) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!out) return DS_ERR_INVALID_PARAM;
    *out = nullptr;
    if (!s_machine) return DS_ERR_NO_DRIVER;
    Log("%s(%s)", entry, id ? DsTestGuidText(*id).c_str() : "default");
    if (DS_RESULT f = Failing(entry)) return f;
    if (!FindDevice(s_machine->script.captureDevices, id)) return DS_ERR_NO_DRIVER;
    *out = new MachineCaptureDevice();
    return DS_OK;
}
DS_RESULT MachineCaptureCreate8(const DsGuid* id, DsCaptureDevice** out) {
    return MachineCaptureCreate("DirectSoundCaptureCreate8", id, out);
}
DS_RESULT MachineCaptureCreatePlain(const DsGuid* id, DsCaptureDevice** out) {
    return MachineCaptureCreate("DirectSoundCaptureCreate", id, out);
}

}  // namespace

DS_RESULT DsLibraryLoad(const char* name, DsLibrary** library) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!library) return DS_ERR_INVALID_PARAM;
    *library = nullptr;
    if (!s_machine || !name) return DS_ERR_NO_DRIVER;
    std::string file = name;
    // Compared letter by letter, so "DSOUND.DLL" is not found. Unknown names are turned away
    // before the log line and leave no trace in the record.
    if (file != "dsound.dll" && file != "dsound3d.dll") return DS_ERR_NO_DRIVER;
    Log("Load(%s)", name);
    // The key contains the file name, so "Load.dsound.dll" fails one library and leaves the other
    // alone.
    if (DS_RESULT f = Failing(("Load." + file).c_str())) return f;
    *library = new DsLibrary{file};
    return DS_OK;
}

// Works without a machine too, so a library can be freed after DsTestUninstall. Devices and
// buffers do not hang on the library and are not touched.
void DsLibraryFree(DsLibrary* library) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!library) return;
    Log("Free(%s)", library->name.c_str());
    delete library;
}

void* DsLibraryEntry(DsLibrary* library, const char* name) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    // "dsound3d.dll" can be loaded but has no entries, so a caller looking there gets null for
    // each name.
    if (!library || !name || !s_machine || library->name != "dsound.dll") return nullptr;
    const DsTestMachine& m = s_machine->script;
    std::string entry = name;
    if (entry == "DirectSoundCreate8" && m.exportsCreate8) return (void*)&MachineCreate8;
    if (entry == "DirectSoundCreate") return (void*)&MachineCreatePlain;
    if (entry == "DirectSoundEnumerateA") return (void*)&MachineEnumeratePlayback;
    // From here on only capture names are left, so one switch hides them all.
    // DirectSoundCaptureCreate8 needs exportsCapture as well as exportsCapture8. The plain
    // playback create and its enumeration have no switch.
    if (!m.exportsCapture) return nullptr;
    if (entry == "DirectSoundCaptureEnumerateA") return (void*)&MachineEnumerateCapture;
    if (entry == "DirectSoundCaptureCreate8" && m.exportsCapture8) return (void*)&MachineCaptureCreate8;
    if (entry == "DirectSoundCaptureCreate") return (void*)&MachineCaptureCreatePlain;
    return nullptr;
}

// A fixed address to compare and pass on, with nothing behind it to read. It needs no lock because
// it never changes.
void* DsDesktopWindow() { return &s_desktop; }

const char* DsSystemDirectory() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    return s_machine ? s_machine->script.systemDirectory : nullptr;
}

// Replaces a machine that is already there, with its record and buffers. Interfaces from before
// still hold their own state, but from now on they write to the new record and follow the new
// script.
void DsTestInstall(const DsTestMachine& machine) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    delete s_machine;
    s_machine = new Machine();
    s_machine->script = machine;
}

// Interfaces still held stay valid objects, because they share ownership of their state. Calls
// that ask Failing then give DS_ERR_NO_DRIVER, and AddRef and Release work as before.
void DsTestUninstall() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    delete s_machine;
    s_machine = nullptr;
}

bool DsTestInstalled() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    return s_machine != nullptr;
}

// The swap leaves the record empty, so each call gives only what was logged since the one before.
std::vector<std::string> DsTestTakeCalls() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    std::vector<std::string> calls;
    if (s_machine) calls.swap(s_machine->calls);
    return calls;
}

std::string DsTestGuidText(const DsGuid& id) {
    const uint8_t* b = id.bytes;
    char text[40];
    // The first three groups are put together from their low byte up: 84 FA 9A 27 prints as
    // 279AFA84. The remaining bytes are printed in order. The text is 38 characters long, so 40
    // are enough with the closing zero.
    snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
             (unsigned)(b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24), (unsigned)(b[4] | b[5] << 8),
             (unsigned)(b[6] | b[7] << 8), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// The failure stays in force for every later call of that name, not just the next. DS_OK removes
// it again.
void DsTestFail(const char* call, DS_RESULT result) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !call) return;
    if (result == DS_OK) s_machine->failing.erase(call);
    else s_machine->failing[call] = result;
}

void DsTestAdvance(uint32_t ms) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine) return;
    for (auto& b : s_machine->buffers) {
        DsTestBufferInfo& info = b->info;
        // Primary buffers have no bytes, and a length of 0 would also divide by zero in the loop
        // case below.
        if (b->primary || !info.playing || !info.bytes) continue;
        // Worked out in 64 bits, because 60000 ms at 100000 Hz already passes 32. Parts of a frame
        // are dropped and not carried over: at 44100 Hz, 10 ms in one step move 441 frames, but
        // ten steps of 1 ms move 440.
        uint64_t frames = (uint64_t)ms * FrequencyOf(*b) / 1000;
        uint64_t at = info.play + frames * BlockAlign(*b);
        // In a ring of 4096 bytes at 44100 Hz with 4-byte frames, 20 ms from 1000 move 882 frames
        // or 3528 bytes, to 4528. A looping buffer comes out at 432; any other has played to its
        // end and stops at 0. Reaching the end exactly counts as past it.
        if (at < info.bytes) {
            info.play = (uint32_t)at;
        } else if (info.looping) {
            info.play = (uint32_t)(at % info.bytes);
        } else {
            info.play = 0;
            info.playing = false;
        }
    }
}

// Fills in a copy of the buffer's state as it is now, which later calls do not update. False
// leaves `info` as it was.
bool DsTestBuffer(int32_t number, DsTestBufferInfo* info) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !info || number < 1 || number > (int32_t)s_machine->buffers.size()) return false;
    *info = s_machine->buffers[(size_t)number - 1]->info;
    return true;
}

std::vector<uint8_t> DsTestBufferData(int32_t number) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || number < 1 || number > (int32_t)s_machine->buffers.size()) return {};
    const auto& data = s_machine->buffers[(size_t)number - 1]->data;
    // A primary buffer has no memory, so it gives an empty list. The bytes are a copy and can be
    // kept.
    return data ? *data : std::vector<uint8_t>{};
}

int32_t DsTestBufferCount() {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    return s_machine ? (int32_t)s_machine->buffers.size() : 0;
}

// Gives the applied settings and never the pending ones, so a test can see that a deferred change
// waits for the commit. The numbers count 3-D interfaces, not buffers: 3DBuffer1 may belong to
// Buffer2.
bool DsTest3DBuffer(int32_t number, Ds3DBufferParams* params) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !params) return false;
    for (auto& b : s_machine->buffers3d) {
        if (b->number != number) continue;
        *params = b->applied;
        return true;
    }
    return false;
}

bool DsTestListener(Ds3DListenerParams* params) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !params) return false;
    *params = s_machine->listener;
    return true;
}

bool DsTestCapture(DsTestCaptureInfo* info) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !s_machine->capture || !info) return false;
    *info = s_machine->capture->info;
    return true;
}

// Plays the microphone: stores bytes at the cursor and goes round the ring. With 8 bytes and the
// cursor at 6, four bytes go to 6, 7, 0 and 1. If the capture does not loop, it stops after 7 and
// the other two are dropped. While stopped, nothing is stored.
void DsTestCaptureFeed(const void* data, uint32_t bytes) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (!s_machine || !s_machine->capture || !data) return;
    CaptureState& c = *s_machine->capture;
    for (uint32_t i = 0; i < bytes && c.info.started && c.info.bytes; ++i) {
        // DsTestCaptureSetCursor can leave the cursor outside the ring; this keeps the write below
        // within `data`.
        if (c.info.cursor >= c.info.bytes) break;
        c.data[c.info.cursor] = ((const uint8_t*)data)[i];
        if (++c.info.cursor == c.info.bytes) {
            c.info.cursor = 0;
            if (!c.info.looping) {
                c.info.started = false;
                break;
            }
        }
    }
}

// The value is taken as it is, so a test can also make the device report a position outside the
// ring. GetCurrentPosition passes it on unchanged.
void DsTestCaptureSetCursor(uint32_t cursor) {
    std::lock_guard<std::recursive_mutex> hold(s_lock);
    if (s_machine && s_machine->capture) s_machine->capture->info.cursor = cursor;
}
