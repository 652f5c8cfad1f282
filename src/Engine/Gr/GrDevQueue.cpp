#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrDevInternal.h"

// The three queues of a device and their flush, the back-end entries, and the commands
// sent straight to an entry because they must be answered at once or before any device
// exists (adapter and mode enumeration). One flush is at most three calls into the back
// end, whatever the number of records.

namespace {

uint32_t s_chosenInterface;  // 0 until chosen; then for the process

// An address of a stack record as the bytes an entry reads.
template <typename T>
const uint8_t* Bytes(const T& record) {
    return reinterpret_cast<const uint8_t*>(&record);
}

}  // namespace

uint8_t* GrDeviceQueueWrite(GrDevice* device, uint32_t queue, uint32_t size) {
    ASSERT_TEXT(queue < GR_QUEUES, "type < GR_QUEUES");
    ASSERT(size >= sizeof(DdiCommand) && size % 4 == 0);
    // A record written from inside the flush of its own queue (the back end calling back
    // into the front end) goes to the next queue: this one is being read.
    if (queue == device->m_queueFlushing) queue = (queue + 1) % GR_QUEUES;
    Array<uint8_t>& bytes = device->m_queues[queue];
    uint32_t at = bytes.Count();
    ASSERT(at + size > at);
    bytes.SetCount(at + size);
    uint8_t* record = bytes.Ptr() + at;
    memcpy(record, &size, sizeof(size));
    return record;
}

uint8_t* GrDeviceQueueWriteById(uint32_t deviceId, uint32_t queue, uint32_t size) {
    ASSERT_TEXT(queue < GR_QUEUES, "type < GR_QUEUES");
    return GrDeviceQueueWrite(GrDeviceFromId(deviceId), queue, size);
}

uint32_t GrDdiSend(uint32_t interfaceId, uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    switch (interfaceId) {
        case GR_INTERFACE_DX9: return Dx9DdiEntry(deviceIndex, bytes, records);
        case GR_INTERFACE_GLES3: return GlDdiEntry(deviceIndex, bytes, records);
        case GR_INTERFACE_STUB: return DdiStubEntry(deviceIndex, bytes, records);
        default: FATAL_SWITCH(interfaceId);
    }
}

uint32_t GrDeviceFlush(GrDevice* device) {
    ASSERT_TEXT(device->m_queueFlushing == GR_QUEUES, "m_queueFlushing == GR_QUEUES");
    GrIdFlushUsedTextures(device->m_id);
    GrTextureFlushDirtyRects();
    uint32_t result = 1;
    device->m_queueFlushing = 0;
    for (uint32_t i = 0; i < GR_QUEUES; ++i) {
        Array<uint8_t>& queue = device->m_queues[i];
        if (queue.Count()) {
            result = GrDdiSend(device->m_interfaceId, device->m_id, queue.Count(), queue.Ptr()) == DDI_RESULT_OK;
            queue.SetCount(0);
        }
        device->m_queueFlushing = i + 1;
    }
    GrIdClearUsedTextures(device->m_id);
    return result;
}

uint32_t GrDeviceChooseInterface() {
    if (s_chosenInterface) return s_chosenInterface;
    for (uint32_t id : {GR_INTERFACE_STUB, GR_INTERFACE_DX9, GR_INTERFACE_GLES3}) {
        uint32_t flags = 0;
        DdiCmdEnumAdapters probe = {
            {sizeof(DdiCmdEnumAdapters), DDI_CMD_ENUM_ADAPTERS}, 0, 0, nullptr, &flags, nullptr};
        // Bit 0x80000 marks an adapter that only emulates the hardware.
        if (GrDdiSend(id, 0, sizeof(probe), Bytes(probe)) == DDI_RESULT_OK && !(flags & 0x80000)) {
            s_chosenInterface = id;
            return id;
        }
    }
    s_chosenInterface = GR_INTERFACE_DX9;
    return s_chosenInterface;
}

bool GrEnumAdapter(uint32_t interfaceId, uint32_t adapter, uint32_t nameChars, char16_t* name, uint32_t* flags,
                   const GrAdapterData** data) {
    static GrAdapterData s_adapter;
    if (nameChars && name) name[0] = 0;
    if (flags) *flags = 0;
    if (data) *data = nullptr;
    uint32_t caps = 0, videoMemory = 0;
    DdiCmdEnumAdapters record = {
        {sizeof(DdiCmdEnumAdapters), DDI_CMD_ENUM_ADAPTERS}, adapter, nameChars, name, &caps, &videoMemory};
    uint32_t id = interfaceId ? interfaceId : GrDeviceChooseInterface();
    bool answered = GrDdiSend(id, 0, sizeof(record), Bytes(record)) == DDI_RESULT_OK;
    if (flags) *flags = caps;
    if (answered && data) {
        s_adapter = {caps, videoMemory};
        *data = &s_adapter;
    }
    return answered;
}

bool GrEnumModes(uint32_t interfaceId, uint32_t adapter, uint32_t mode, uint32_t* width, uint32_t* height,
                 uint32_t* colorBits, uint32_t* refreshRate) {
    ASSERT(width);
    ASSERT(height);
    ASSERT(colorBits);
    ASSERT(refreshRate);
    *width = *height = *colorBits = *refreshRate = 0;
    DdiCmdEnumModes record = {
        {sizeof(DdiCmdEnumModes), DDI_CMD_ENUM_MODES}, adapter, mode, width, height, colorBits, refreshRate};
    uint32_t id = interfaceId ? interfaceId : GrDeviceChooseInterface();
    return GrDdiSend(id, 0, sizeof(record), Bytes(record)) == DDI_RESULT_OK;
}
