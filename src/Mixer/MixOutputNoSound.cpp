// The outputs that need no device: no sound in real time (a ring nobody plays, paced by the
// clock and fed by the core's mixer thread) and no sound out of real time (one block per
// update, dropped).
#include <cstring>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {
// State of the output without real time, kept in the memory behind m_pluginData whose size the
// description gives in m_instanceSize. m_buffer holds exactly one block and is overwritten by each
// update.
struct NoSoundNrt {
    uint32_t m_blockLength;
    void* m_buffer;
};
// State of the real-time output. The ring's size is kept in both units because NoSoundPosition
// answers in frames while NoSoundLock works in bytes.
struct NoSound {
    uint32_t m_ringBytes;
    uint32_t m_ringFrames;
    uint8_t* m_ring;
    int32_t m_rate;
};

MIX_RESULT NoSoundDriverCount(MixOut, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = 1;
    return MIX_OK;
}

MIX_RESULT NoSoundDriverName(MixOut, int32_t, char* name, int32_t capacity) {
    if (name && capacity > 0) MixStrCopyN(name, "NoSound Driver", (uint32_t)capacity);
    return MIX_OK;
}

// The bits are ORed in, so whatever the caller already had in caps stays set.
MIX_RESULT NoSoundDriverCaps(MixOut, int32_t, uint32_t* caps) {
    if (caps) *caps |= 0xFC;  // multichannel, 8, 16, 24, 32-bit and float
    return MIX_OK;
}

// Bytes of one frame in the system's software format: 16 bits and 2 channels give 16 / 8 * 2 = 4.
uint32_t NoSoundFrameBytes(SystemI* sys) {
    int32_t bits = 0, channels = 0;
    sys->GetSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, &bits);
    return (uint32_t)(bits / 8 * channels);
}

// Allocates the one block that NoSoundNrtUpdate fills. blockLength counts frames, so 1024 frames
// of 4 bytes take 4096 bytes.
MIX_RESULT NoSoundNrtInit(MixOut out, int32_t, uint32_t, int32_t*, int32_t, uint32_t*, uint32_t blockLength, int32_t,
                          void*) {
    NoSoundNrt* self = (NoSoundNrt*)out->m_pluginData;
    self->m_blockLength = blockLength;
    self->m_buffer = MIX_CALLOC(blockLength * NoSoundFrameBytes(out->m_output->m_system));
    return self->m_buffer ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT NoSoundNrtClose(MixOut out) {
    NoSoundNrt* self = (NoSoundNrt*)out->m_pluginData;
    MIX_FREE(self->m_buffer);
    self->m_buffer = nullptr;
    return MIX_OK;
}

// Pulls one block through the core's read callback on each call. No clock is asked, so the mix
// advances exactly as fast as the caller updates.
MIX_RESULT NoSoundNrtUpdate(MixOut out) {
    NoSoundNrt* self = (NoSoundNrt*)out->m_pluginData;
    out->m_readFromMixer(out, self->m_buffer, self->m_blockLength);
    return MIX_OK;
}

// Builds a ring of blockCount blocks: 4 blocks of 1024 frames make 4096 frames, or 16384 bytes at
// 4 bytes a frame. The requested rate is accepted unchanged and later drives the clock position.
MIX_RESULT NoSoundInit(MixOut out, int32_t, uint32_t, int32_t* rate, int32_t, uint32_t*, uint32_t blockLength,
                       int32_t blockCount, void*) {
    NoSound* self = (NoSound*)out->m_pluginData;
    self->m_ringFrames = blockLength * (uint32_t)blockCount;
    self->m_ringBytes = self->m_ringFrames * NoSoundFrameBytes(out->m_output->m_system);
    self->m_rate = *rate;
    self->m_ring = (uint8_t*)MIX_CALLOC(self->m_ringBytes);
    return self->m_ring ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT NoSoundClose(MixOut out) {
    NoSound* self = (NoSound*)out->m_pluginData;
    MIX_FREE(self->m_ring);
    // With the pointer cleared, NoSoundLock refuses instead of handing out freed memory.
    self->m_ring = nullptr;
    return MIX_OK;
}

// The clock's position in 64 bits, reduced modulo the ring here: a 32-bit product of rate
// and milliseconds would jump back every 89 s at 48 kHz.
MIX_RESULT NoSoundPosition(MixOut out, uint32_t* frames) {
    NoSound* self = (NoSound*)out->m_pluginData;
    if (!frames) return MIX_ERR_BAD_PARAM;
    // Multiplying before dividing keeps the part below a second: 48000 * 1500 ms / 1000 is 72000
    // frames, which in a ring of 4096 lands on frame 2368.
    uint64_t position = (uint64_t)self->m_rate * OsClockMs64() / 1000u;
    *frames = self->m_ringFrames ? (uint32_t)(position % self->m_ringFrames) : 0;
    return MIX_OK;
}

MIX_RESULT NoSoundLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    NoSound* self = (NoSound*)out->m_pluginData;
    // An empty ring must be refused here, since the modulo below would divide by zero.
    if (!self->m_ring || !self->m_ringBytes) return MIX_ERR_BAD_PARAM;
    OutputRingRegions(self->m_ring, self->m_ringBytes, offset % self->m_ringBytes, length, p1, p2, l1, l2);
    return MIX_OK;
}
}  // namespace

MixOutputDescription* MixOutputDescNoSound() {
    static MixOutputDescription s_desc;
    // The one static description is reset and refilled on each call, so hooks not named below stay
    // null and every caller gets the same pointer.
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix NoSound Output";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 1;
    s_desc.m_type = MIX_OUTPUT_NOSOUND;
    s_desc.m_instanceSize = sizeof(NoSound);
    s_desc.m_getNumDrivers = NoSoundDriverCount;
    s_desc.m_getDriverName = NoSoundDriverName;
    s_desc.m_getDriverCaps = NoSoundDriverCaps;
    s_desc.m_init = NoSoundInit;
    s_desc.m_close = NoSoundClose;
    s_desc.m_getPosition = NoSoundPosition;
    s_desc.m_lock = NoSoundLock;
    return &s_desc;
}

MixOutputDescription* MixOutputDescNoSoundNrt() {
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix NoSound Output - Non real-time";
    s_desc.m_version = 0x10100;
    // This output supplies an update hook in place of the position and lock hooks of the real-time
    // one, hence the different polling flag.
    s_desc.m_polling = 0;
    s_desc.m_type = MIX_OUTPUT_NOSOUND_NRT;
    s_desc.m_instanceSize = sizeof(NoSoundNrt);
    s_desc.m_getNumDrivers = NoSoundDriverCount;
    s_desc.m_getDriverName = NoSoundDriverName;
    s_desc.m_getDriverCaps = NoSoundDriverCaps;
    s_desc.m_init = NoSoundNrtInit;
    s_desc.m_close = NoSoundNrtClose;
    s_desc.m_update = NoSoundNrtUpdate;
    return &s_desc;
}

}  // namespace IMixer
