// The entry points: handle validation and forwarding to the objects behind the handles.
#include <mutex>

#include "Mixer/Mixer.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

namespace {
// Guards the library's system list: two systems driven from two threads would otherwise
// race on it. Held only while the list is read or changed.
std::mutex s_listLock;
}  // namespace

// Compares the handle with the owners in the list and does not dereference it, so a pointer that
// is not in the list gives an error instead of a bad read. The list is circular with its head as
// the end mark, so an empty one ends the loop at once.
MIX_RESULT IMixer::MixValidateSystem(HMixSystem system) {
    if (!system) return MIX_ERR_BAD_HANDLE;
    std::lock_guard<std::mutex> lock(s_listLock);
    MixLink& list = MixLibrary().m_systems;
    for (MixLink* l = list.m_next; l != &list; l = l->m_next)
        if (l->Owner<SystemI>() == system) return MIX_OK;
    return MIX_ERR_BAD_HANDLE;
}

// The handle's bits from 28 up name the system: 0x30000005 belongs to the system with index 3. The
// whole handle then goes to that system, which finds the channel. *out is null whenever the system
// lookup fails.
MIX_RESULT IMixer::MixValidateChannel(HMixChannel handle, ChannelI** out) {
    *out = nullptr;
    int32_t systemIndex = (int32_t)(handle >> 28);
    SystemI* system = nullptr;
    {
        // The braces end the lock before ValidateChannel, so the list is not held during the
        // system's own work.
        std::lock_guard<std::mutex> lock(s_listLock);
        MixLink& list = MixLibrary().m_systems;
        for (MixLink* l = list.m_next; l != &list; l = l->m_next)
            if (l->Owner<SystemI>()->m_index == systemIndex) system = l->Owner<SystemI>();
    }
    // MixSystemCreate hands out indices from 1, so a handle of 0 belongs to no system.
    if (!system || systemIndex == 0) return MIX_ERR_BAD_HANDLE;
    return system->ValidateChannel(handle, out);
}

// Returns from the function that uses it, so it has to stand before the first access through
// system. The do-while makes it a single statement that takes a semicolon.
#define MIX_SYSTEM_CHECK(system)                      \
    do {                                              \
        MIX_RESULT check_ = MixValidateSystem(system); \
        if (check_ != MIX_OK) return check_;          \
    } while (0)

// Declares channel outside the do-while so that the code after it can use the pointer. It
// therefore expands to two statements: use it once per scope, and not as the body of an if without
// braces.
#define MIX_CHANNEL_CHECK(handle, channel)                         \
    ChannelI* channel = nullptr;                                   \
    do {                                                           \
        MIX_RESULT check_ = MixValidateChannel((handle), &channel); \
        if (check_ != MIX_OK) return check_;                       \
    } while (0)

// Gives the new system the lowest free index. With systems 1 and 3 in the list, used[1] and
// used[3] are set and the new one gets 2. That index is what MixValidateChannel later looks for in
// channel handles, so two listed systems must not share one.
MIX_RESULT MixSystemCreate(HMixSystem* out) {
    if (!out) return MIX_ERR_BAD_PARAM;
    *out = nullptr;
    SystemI* system = MIX_NEW(SystemI);
    if (!system) return MIX_ERR_NO_MEMORY;
    // Held to the end of the function, so that choosing the index and entering the list are one
    // step. With a gap between them, two threads could pick the same index.
    std::lock_guard<std::mutex> lock(s_listLock);
    MixLink& list = MixLibrary().m_systems;
    // One element more than the limit, because indices start at 1 and element 0 stands for no
    // index.
    bool used[MIX_MAX_SYSTEMS + 1] = {};
    for (MixLink* l = list.m_next; l != &list; l = l->m_next) used[l->Owner<SystemI>()->m_index] = true;
    // The second condition ends the loop at the first free index. It relies on a new SystemI
    // having an index of 0.
    for (int32_t i = 1; i <= MIX_MAX_SYSTEMS && !system->m_index; ++i)
        if (!used[i]) system->m_index = i;
    // With every index taken, the caller gets the same code as for a failed allocation, and *out
    // stays null.
    if (!system->m_index) {
        MIX_DELETE(system);
        return MIX_ERR_NO_MEMORY;
    }
    // Linked only once the index is set, so a walk over the list does not meet a system with index
    // 0.
    list.PushFront(&system->m_link);
    *out = system;
    return MIX_OK;
}

// Works in a fixed order: close, unlink, delete. A system that was not initialised skips the
// close.
MIX_RESULT MixSystemRelease(HMixSystem system) {
    MIX_SYSTEM_CHECK(system);
    if (system->m_initialised) {
        MIX_RESULT r = system->Close(true);
        // After a failed close the system is still in the list, so its handle stays valid and the
        // release can be tried again.
        if (r != MIX_OK) return r;
    }
    {
        // Unlinking under the lock comes before the delete, or another thread's walk could step
        // into freed memory. The braces drop the lock before the destructor runs.
        std::lock_guard<std::mutex> lock(s_listLock);
        system->m_link.Unlink();
    }
    MIX_DELETE(system);
    return MIX_OK;
}

MIX_RESULT MixSystemSetOutput(HMixSystem system, int32_t type) {
    MIX_SYSTEM_CHECK(system);
    return system->SetOutput(type);
}

// Like the other plain forwarders, this checks only the system; judging the output pointer is left
// to the SystemI method.
MIX_RESULT MixSystemGetDriverCount(HMixSystem system, int32_t* count) {
    MIX_SYSTEM_CHECK(system);
    return system->GetDriverCount(count);
}

MIX_RESULT MixSystemGetDriverInfo(HMixSystem system, int32_t driver, char* name, int32_t capacity, uint8_t* id) {
    MIX_SYSTEM_CHECK(system);
    return system->GetDriverInfo(driver, name, capacity, id);
}

MIX_RESULT MixSystemSetProfilerPort(HMixSystem system, uint16_t port) {
    MIX_SYSTEM_CHECK(system);
    return system->SetProfilerPort(port);
}

MIX_RESULT MixSystemGetDriverCaps(HMixSystem system, int32_t driver, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                                  int32_t* speakerMode) {
    MIX_SYSTEM_CHECK(system);
    return system->GetDriverCaps(driver, caps, minHz, maxHz, speakerMode);
}

MIX_RESULT MixSystemGetDriver(HMixSystem system, int32_t* driver) {
    MIX_SYSTEM_CHECK(system);
    // Checked here because the value is read straight from the system, with no SystemI method in
    // between to look at the pointer.
    if (!driver) return MIX_ERR_BAD_PARAM;
    *driver = system->m_selectedDriver;
    return MIX_OK;
}

MIX_RESULT MixSystemSetSoftwareChannels(HMixSystem system, int32_t count) {
    MIX_SYSTEM_CHECK(system);
    return system->SetSoftwareChannels(count);
}

MIX_RESULT MixSystemSetDspBufferSize(HMixSystem system, uint32_t blockLength, int32_t blockCount) {
    MIX_SYSTEM_CHECK(system);
    return system->SetDspBufferSize(blockLength, blockCount);
}

MIX_RESULT MixSystemSetStreamBufferSize(HMixSystem system, uint32_t size, uint32_t unit) {
    MIX_SYSTEM_CHECK(system);
    return system->SetStreamBufferSize(size, unit);
}

MIX_RESULT MixSystemGetStreamBufferSize(HMixSystem system, uint32_t* size, uint32_t* unit) {
    MIX_SYSTEM_CHECK(system);
    return system->GetStreamBufferSize(size, unit);
}

MIX_RESULT MixSystemSetSpeakerMode(HMixSystem system, int32_t speakerMode) {
    MIX_SYSTEM_CHECK(system);
    return system->SetSpeakerMode(speakerMode);
}

MIX_RESULT MixSystemInit(HMixSystem system, int32_t maxChannels, uint32_t flags, void* extraDriverData) {
    MIX_SYSTEM_CHECK(system);
    return system->Init(maxChannels, flags, extraDriverData);
}

MIX_RESULT MixSystemUpdate(HMixSystem system) {
    MIX_SYSTEM_CHECK(system);
    return system->Update();
}

MIX_RESULT MixSystemGetHardwareChannels(HMixSystem system, int32_t* count2d, int32_t* count3d, int32_t* total) {
    MIX_SYSTEM_CHECK(system);
    return system->GetHardwareChannels(count2d, count3d, total);
}

MIX_RESULT MixSystemSet3dSettings(HMixSystem system, float dopplerScale, float distanceFactor, float rolloffScale) {
    MIX_SYSTEM_CHECK(system);
    return system->Set3dSettings(dopplerScale, distanceFactor, rolloffScale);
}

MIX_RESULT MixSystemSet3dListener(HMixSystem system, int32_t listener, const MixVector* position,
                                  const MixVector* velocity, const MixVector* forward, const MixVector* up) {
    MIX_SYSTEM_CHECK(system);
    return system->SetListener(listener, position, velocity, forward, up);
}

MIX_RESULT MixSystemCreateSound(HMixSystem system, const char* nameOrData, uint32_t mode, MixCreateSoundInfo* info,
                                HMixSound* sound) {
    MIX_SYSTEM_CHECK(system);
    return system->CreateSound(nameOrData, mode, info, sound);
}

MIX_RESULT MixSystemPlaySound(HMixSystem system, int32_t channelIndex, HMixSound sound, bool paused,
                              HMixChannel* channel) {
    MIX_SYSTEM_CHECK(system);
    if (!channel) return MIX_ERR_BAD_PARAM;
    // The caller's handle is set to 0, which MixValidateChannel refuses, so a handle left from an
    // earlier sound is not mistaken for this one.
    if (!sound) {
        *channel = 0;
        return MIX_ERR_BAD_PARAM;
    }
    return system->PlaySound(channelIndex, sound, paused, channel);
}

MIX_RESULT MixSystemGetChannel(HMixSystem system, int32_t index, HMixChannel* channel) {
    MIX_SYSTEM_CHECK(system);
    return system->GetChannel(index, channel);
}

MIX_RESULT MixSoundRelease(HMixSound sound) {
    // Sounds are not looked up in a list as systems are: only null is caught, so the caller must
    // not pass a sound it has already released.
    if (!sound) return MIX_ERR_BAD_HANDLE;
    return sound->Release(true);
}

MIX_RESULT MixSoundLock(HMixSound sound, uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                        uint32_t* len2) {
    // All four outputs are required, even if the caller expects a single piece. They are tested
    // before the sound, so a call with both wrong gets MIX_ERR_BAD_PARAM.
    if (!ptr1 || !ptr2 || !len1 || !len2) return MIX_ERR_BAD_PARAM;
    if (!sound) return MIX_ERR_BAD_HANDLE;
    // The state is read through the handle, so this test has to follow the null test. A sound in
    // any other open state is not locked.
    if (sound->m_openState != MIX_OPENSTATE_READY) return MIX_ERR_NOT_READY;
    return sound->Lock(offset, length, ptr1, ptr2, len1, len2);
}

MIX_RESULT MixSoundUnlock(HMixSound sound, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) {
    if (!sound) return MIX_ERR_BAD_HANDLE;
    // The same condition as for the lock. The pointers and lengths are passed on without a check
    // here.
    if (sound->m_openState != MIX_OPENSTATE_READY) return MIX_ERR_NOT_READY;
    return sound->Unlock(ptr1, ptr2, len1, len2);
}

// Channel operations: a slot without a real voice (nothing ever played on it, or stopped)
// answers MIX_ERR_BAD_HANDLE after the handle check, as every channel operation does.
MIX_RESULT MixChannelStop(HMixChannel handle) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->Stop(CHANNEL_STOP_CALLER);
}

MIX_RESULT MixChannelSetPaused(HMixChannel handle, bool paused) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->SetPaused(paused);
}

MIX_RESULT MixChannelSetVolume(HMixChannel handle, float volume) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->SetVolume(volume, false);
}

MIX_RESULT MixChannelSetFrequency(HMixChannel handle, float frequency) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->SetFrequency(frequency);
}

MIX_RESULT MixChannelSetPan(HMixChannel handle, float pan) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->SetPan(pan, true);
}

MIX_RESULT MixChannelGetPosition(HMixChannel handle, uint32_t* position, uint32_t unit) {
    // Has to come before the handle check, because the position is cleared first. With a bad
    // handle the caller then reads 0 beside the error, not an old value.
    if (!position) return MIX_ERR_BAD_PARAM;
    *position = 0;
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->GetPosition(position, unit);
}

MIX_RESULT MixChannelSet3dAttributes(HMixChannel handle, const MixVector* position, const MixVector* velocity) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->Set3DAttributes(position, velocity);
}

MIX_RESULT MixChannelSet3dMinMaxDistance(HMixChannel handle, float minimum, float maximum) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->Set3DMinMaxDistance(minimum, maximum);
}

MIX_RESULT MixChannelIsPlaying(HMixChannel handle, bool* playing) {
    // The answer is set to false before the handle is checked, so a caller that looks only at
    // *playing sees a dead handle as not playing.
    if (!playing) return MIX_ERR_BAD_PARAM;
    *playing = false;
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->IsPlaying(playing);
}

MIX_RESULT MixChannelSetLoopCount(HMixChannel handle, int32_t count) {
    MIX_CHANNEL_CHECK(handle, channel);
    return channel->SetLoopCount(count);
}

const char* MixResultName(MIX_RESULT result) {
    // Indexed by the result's value, with nullptr holding the place of values without a name:
    // MIX_ERR_NO_FREE_CHANNEL is entry 10. Adding or dropping an entry in the middle shifts every
    // name after it, so a new name has to replace the nullptr at its own value.
    static const char* const s_names[MIX_RESULT_LIMIT] = {
        "MIX_OK", nullptr, "MIX_ERR_BAD_COMMAND", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        "MIX_ERR_NO_FREE_CHANNEL", "MIX_ERR_CHANNEL_STOLEN", "MIX_ERR_COM", nullptr, "MIX_ERR_DSP_CONNECTION",
        "MIX_ERR_DSP_FORMAT", "MIX_ERR_DSP_NOT_FOUND", nullptr, "MIX_ERR_DSP_TOO_MANY_CONNECTIONS", "MIX_ERR_FILE_BAD",
        "MIX_ERR_FILE_SEEK", nullptr, "MIX_ERR_FILE_END", "MIX_ERR_FILE_NOT_FOUND", nullptr, "MIX_ERR_FORMAT",
        "MIX_ERR_HTTP", "MIX_ERR_HTTP_ACCESS", "MIX_ERR_HTTP_PROXY_AUTH", "MIX_ERR_HTTP_SERVER", "MIX_ERR_HTTP_TIMEOUT",
        "MIX_ERR_NOT_SET_UP", "MIX_ERR_ALREADY_INITIALISED", "MIX_ERR_INTERNAL", nullptr, nullptr, "MIX_ERR_BAD_HANDLE",
        "MIX_ERR_BAD_PARAM", "MIX_ERR_SPEAKER_MISSING", "MIX_ERR_BAD_VECTOR", nullptr, "MIX_ERR_MAX_AUDIBLE",
        "MIX_ERR_NO_MEMORY", "MIX_ERR_CANT_POINT", nullptr, nullptr, nullptr, "MIX_ERR_NEEDS_3D", nullptr,
        "MIX_ERR_NEEDS_SOFTWARE", "MIX_ERR_NET_CONNECT", "MIX_ERR_NET_SOCKET", "MIX_ERR_NET_URL",
        "MIX_ERR_NET_WOULD_BLOCK", "MIX_ERR_NOT_READY", "MIX_ERR_OUTPUT_BUSY", "MIX_ERR_OUTPUT_BUFFER",
        "MIX_ERR_OUTPUT_DRIVER", nullptr, "MIX_ERR_OUTPUT_FORMAT", "MIX_ERR_OUTPUT_INIT", "MIX_ERR_NO_HARDWARE", nullptr,
        "MIX_ERR_LEVELS_NOT_IDENTITY", nullptr, nullptr, "MIX_ERR_PLUGIN_MISSING", "MIX_ERR_NO_DRIVERS", "MIX_ERR_RECORD",
        "MIX_ERR_REVERB_INSTANCE", "MIX_ERR_SUBSOUND_TAKEN", "MIX_ERR_SUBSOUND_CANT_MOVE", "MIX_ERR_SUBSOUND_MODE",
        "MIX_ERR_HAS_SUBSOUNDS", "MIX_ERR_TAG_NOT_FOUND", "MIX_ERR_TOO_MANY_CHANNELS", nullptr,
        "MIX_ERR_NOT_INITIALISED", "MIX_ERR_UNSUPPORTED",
    };
    // The range is tested before the table is read. Unnamed values also give "?", so the result is
    // never null and can go straight into a log line; it is static text and must not be freed.
    if (result < 0 || result >= MIX_RESULT_LIMIT || !s_names[result]) return "?";
    return s_names[result];
}
