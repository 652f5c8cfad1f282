// The device object and the steps the device files share. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/GrPerf.h"

constexpr uint32_t GR_QUEUES = 3;  // 0 releases, 1 uploads and texture operations, 2 the rest
constexpr uint32_t GR_QUEUE_CHUNK = 65536;
constexpr uint32_t GR_DEVICE_KEY = HandleKey('g', 'r', 'd', 'v');
// Every change bit but the borderless one, which only comes with a metric 16 change.
constexpr uint32_t GR_CHANGE_ALL = 0xFFF7FFFF;
constexpr uint32_t GR_CHANGE_CLIP_PLANES = 0x2;
constexpr uint32_t GR_CHANGE_FOG = 0x40;
constexpr uint32_t GR_CHANGE_TITLE = 0x10000;
constexpr uint32_t GR_CHANGE_VIEWPORT = 0x40000;

struct GrFog {
    uint32_t color;  // ARGB
    float start;
    float end;
    float hazeEnd;
    float hazeStart;
};

struct GrVector4 {
    float v[4];
};

class GrDevice : public GrIdObject {
public:
    GrDevice();
    ~GrDevice() override;

    bool InFrame() const { return m_inFrame != 0; }
    bool InSubFrame() const { return m_inSubFrame != 0; }

    CRefObj* m_debug = nullptr;
    uint32_t m_debugMode = 0;
    uint32_t m_resetFlag = 0;  // set by the back end, carried by the next present
    Array<GrFog> m_fog{12};
    uint32_t m_inFrame = 0;
    uint32_t m_inSubFrame = 0;
    uint32_t m_interfaceId = 0xFFFFFFFF;
    Array<GrVector4> m_shaderConstants{16};
    uint32_t m_metrics[GR_MODES][GR_METRICS] = {};
    uint32_t m_metricMasks[GR_MODES] = {};
    uint32_t m_mode = GR_MODES;
    WindowHandle* m_parentWindow = nullptr;  // no setter: the device window is top-level
    Array<uint8_t> m_queues[GR_QUEUES];      // grow by GR_QUEUE_CHUNK bytes, never shrink
    uint32_t m_queueFlushing = GR_QUEUES;
    uint32_t m_resetCount = 0;
    char* m_title = nullptr;  // UTF-8, owned
    uint32_t m_changeMask = GR_CHANGE_ALL;
    uint64_t m_lastFrameStamp = 0;  // file time of the last present
    GrPerfGraph* m_frameGraph = nullptr;  // "Frame Time (ms)": the time and the smoothed time
    CIGrTexture* m_colorTarget = nullptr;  // the open pass's targets (null: the back buffer, none)
    CIGrTexture* m_depthTarget = nullptr;
    CIGrTexture* m_cursor = nullptr;  // the hardware cursor's image, held
    float m_layerTriangles[9] = {};  // triangles queued per model layer (layers 0 to 8)
};

// The device behind a handle (null: the current one); no device is fatal ("ptr").
GrDevice* GrDeviceResolve(HGrDevice device);
// The device of a DDI id; fatal for an id that names none.
GrDevice* GrDeviceFromId(uint32_t deviceId);
// The texture detail level of the device's mode (metric 9), 3 when never set.
uint32_t GrDeviceGetDetailLevel(const GrDevice* device);

// A new record of `size` bytes at the end of a queue, its size word written; the caller
// writes the rest at once. A record aimed at the queue being flushed goes to the next one.
// Valid until the next write to that queue.
uint8_t* GrDeviceQueueWrite(GrDevice* device, uint32_t queue, uint32_t size);
uint8_t* GrDeviceQueueWriteById(uint32_t deviceId, uint32_t queue, uint32_t size);
template <typename T>
inline void GrDeviceQueuePut(GrDevice* device, uint32_t queue, const T& record) {
    DdiRecordStore(GrDeviceQueueWrite(device, queue, sizeof(T)), record);
}
// Hands each non-empty queue to the back end: 1 when the last of them was accepted (or all
// were empty), 0 when refused. The records are dropped either way.
uint32_t GrDeviceFlush(GrDevice* device);
// One buffer of records straight to a back end's entry.
uint32_t GrDdiSend(uint32_t interfaceId, uint32_t deviceIndex, uint32_t bytes, const uint8_t* records);
// Writes the pending change mask (command 17) and flushes when any change is pending; a
// taken flush clears the mask. False when the back end refused.
bool GrDeviceApplyChanges(GrDevice* device);
// Stores a metric and, with mark and mode = the current mode, ORs its change bits.
void GrDeviceStoreMetric(GrDevice* device, uint32_t mode, uint32_t metric, uint32_t value, bool mark);

// The device's query table (one for every device; it takes device ids).
const DdiQueryTable* GrDeviceGetQueryTable();

// The debug module's object for a mode (below GR_DEBUGS); it turns the back end's
// performance display on for mode 1.
CRefObj* GrDebugCreate(uint32_t debugMode);
