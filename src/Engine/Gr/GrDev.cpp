/*
 * Keeps the front end's state for each graphics device and passes changes to the back end as
 * command records written to the device's queue 2. Some settings, such as the mode, metrics and
 * title, just raise bits in m_changeMask; GrDeviceApplyChanges later sends that mask as one
 * command and clears it once the flush succeeds. Flushing is also how a method learns whether its
 * command worked. A null handle generally stands for the shared current device, which a newly
 * created device becomes when there is none.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrGlyphPage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"

// The device record: creation and destruction, modes and metrics, the fog stack and the
// settings that travel as single commands.

namespace {

// The device that null handles resolve to. No reference is held: the destructor clears it when
// that device goes, and no surviving device takes its place by itself.
GrDevice* s_current;
uint32_t s_deviceCount;

// The change bits a metric of the current mode sets when it is written with marking.
constexpr uint32_t METRIC_CHANGE_BITS[GR_METRICS] = {
    0x1,    0x4,     0x8,   0x10,    0x20, 0x100, 0x400, 0x400, 0x800, 0x1000, 0x2000, 0x2000, 0x4000,
    0x8000, 0x20000, 0x800, 0x82400, 0,    0,     0,     0,     0,     0,      0,      0,      0,
};

// Getters hand pending changes over first, unless a frame is being built: the frame's
// commands must not be split by an update of the device.
void ApplyOutsideFrame(GrDevice* device) {
    if (!device->InFrame()) GrDeviceApplyChanges(device);
}

// Settings written outside a frame are only stored by the back end; the change bit makes
// the next update apply them.
uint32_t InFrameWord(GrDevice* device, uint32_t changeBit) {
    if (device->InFrame()) return 1;
    device->m_changeMask |= changeBit;
    return 0;
}

void WriteFog(GrDevice* device, uint32_t color, float start, float end) {
    uint32_t inFrame = InFrameWord(device, GR_CHANGE_FOG);
    GrDeviceQueuePut(device, 2, DdiCmdSetFog{{sizeof(DdiCmdSetFog), DDI_CMD_SET_FOG}, color, start, end, inFrame});
}

void WriteHaze(GrDevice* device, float start, float end) {
    uint32_t inFrame = InFrameWord(device, GR_CHANGE_FOG);
    GrDeviceQueuePut(device, 2, DdiCmdSetHaze{{sizeof(DdiCmdSetHaze), DDI_CMD_SET_HAZE}, start, end, inFrame});
}

}  // namespace

GrDevice::GrDevice() {
    for (Array<uint8_t>& queue : m_queues) queue.SetChunk(GR_QUEUE_CHUNK);
    // The bottom fog record, all zero, exists from the start because the fog setters write to
    // Top() without checking for one.
    MemZero(m_fog.New(), sizeof(GrFog));
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        // Detail counts as set to 3 in each mode from the start, the same value
        // GrDeviceGetDetailLevel falls back on when no mode is chosen.
        m_metrics[mode][GR_METRIC_DETAIL] = 3;
        m_metricMasks[mode] = 1u << GR_METRIC_DETAIL;
    }
    GrIdObjectRegister(this, DDI_ID_DEVICE);
    ++s_deviceCount;
    static const char16_t* const SERIES[] = {u"Time", u"Smooth time"};
    static const uint32_t COLORS[] = {0xFF4040FF, 0xFFFFFF00};
    static const float RANGE[] = {0.0f, 100.0f};
    m_frameGraph = IGrPerfGraphCreate(u"Frame Time (ms)", 2, SERIES, COLORS, RANGE, 0, nullptr);
}

GrDevice::~GrDevice() {
    GrModelRenderQueueRelease(m_id);
    GrFontUpdate();
    // The destroy command has to be flushed while the id is still registered, so freeing the id
    // comes after. This also runs for a device whose creation failed, as GrDeviceCreate deletes
    // it.
    GrDeviceQueuePut(this, 2, DdiCommand{sizeof(DdiCommand), DDI_CMD_DESTROY_DEVICE});
    GrDeviceFlush(this);
    GrIdDeviceFree(m_id);
    if (m_debug) m_debug->Release();
    if (m_colorTarget) m_colorTarget->Release();
    if (m_depthTarget) m_depthTarget->Release();
    if (m_cursor) m_cursor->Release();
    MemFree(m_title);
    IGrPerfGraphRelease(m_frameGraph);
    if (s_current == this) s_current = nullptr;
    // The cached frustum and its spares go with the last device.
    if (!--s_deviceCount) {
        GrTransformShutdown();
        FntColorAge(true);  // the glyph colour tables go with the last device
    }
}

// Null means the current device, which must exist. Any other handle is looked up by key and object
// type, which is what makes the cast hold.
GrDevice* GrDeviceResolve(HGrDevice device) {
    if (!device) {
        GrDevice* ptr = s_current;
        ASSERT(ptr);
        return ptr;
    }
    return static_cast<GrDevice*>(GrIdResolveHandle(HandleOf(device), GR_DEVICE_KEY, DDI_ID_DEVICE));
}

GrDevice* GrDeviceFromId(uint32_t deviceId) { return static_cast<GrDevice*>(GrIdResolve(DDI_ID_DEVICE, deviceId)); }

HGrDevice GrDeviceCreate(uint32_t interfaceId, uint32_t creationWord, HGrDevice source) {
    // Resolved only when given, as a null source means a device with defaults rather than a copy
    // of the current one.
    GrDevice* from = source ? GrDeviceResolve(source) : nullptr;
    GrDevice* device = new GrDevice;
    device->m_interfaceId = interfaceId ? interfaceId : GrDeviceChooseInterface();
    if (from) {
        // Metrics travel with their masks, since a value without its bit reads as unset. Fog,
        // shader constants and the debug mode are not copied.
        MemCopy(device->m_metrics, from->m_metrics, sizeof(device->m_metrics));
        MemCopy(device->m_metricMasks, from->m_metricMasks, sizeof(device->m_metricMasks));
        device->m_mode = from->m_mode;
        ASSERT(!device->m_title);
        // A copy of its own, because each destructor frees its m_title.
        if (from->m_title) device->m_title = StrDupA(from->m_title);
    }
    GrDeviceQueuePut(
        device, 2,
        DdiCmdCreateDevice{
            {sizeof(DdiCmdCreateDevice), DDI_CMD_CREATE_DEVICE}, creationWord, 0, GrDeviceGetQueryTable()});
    // Creation can fail in the back end, and the flush is where this shows. The device is not
    // current yet at this point, so deleting it leaves s_current alone.
    if (!GrDeviceFlush(device)) {
        delete device;
        return nullptr;
    }
    if (!s_current) s_current = device;
    ASSERT(PropIsInteractive());
    return (HGrDevice)HandleCreate(device, "HGrDevice", GR_DEVICE_KEY, nullptr, nullptr);
}

void GrDeviceSetCurrent(HGrDevice device) {
    // Null is refused here, as it would resolve to the current device and change nothing.
    ASSERT(device);
    s_current = GrDeviceResolve(device);
}

// False after the current device is destroyed, even while others remain, until one is made
// current.
bool GrDeviceIsCreated() { return s_current != nullptr; }
uint32_t GrDeviceGetCurrentId() { return s_current ? s_current->m_id : DDI_INVALID_ID; }
uint32_t IGrDeviceGetCount() { return s_deviceCount; }

uint32_t GrDeviceGetInterface(HGrDevice device) { return GrDeviceResolve(device)->m_interfaceId; }
uint32_t GrDeviceGetResetCount(HGrDevice device) { return GrDeviceResolve(device)->m_resetCount; }
uint32_t GrDeviceGetDebugMode(HGrDevice device) { return GrDeviceResolve(device)->m_debugMode; }

// Writes to a mode other than the current one raise no bits; GrDeviceSetMode marks everything when
// that mode is chosen. The mask holds one bit per metric, so GR_METRICS cannot pass 32.
void GrDeviceStoreMetric(GrDevice* device, uint32_t mode, uint32_t metric, uint32_t value, bool mark) {
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    device->m_metrics[mode][metric] = value;
    device->m_metricMasks[mode] |= 1u << metric;
    if (mark && mode == device->m_mode) device->m_changeMask |= METRIC_CHANGE_BITS[metric];
}

uint32_t GrDeviceGetMode(HGrDevice device) {
    // Callers ask before the first device exists (and after the last is gone).
    if (!device && !s_current) return GR_MODES;
    GrDevice* ptr = GrDeviceResolve(device);
    ApplyOutsideFrame(ptr);
    return ptr->m_mode;
}

uint32_t GrDeviceGetMetric(HGrDevice device, uint32_t metric) {
    ASSERT(metric < GR_METRICS);
    if (!device && !s_current) return 0;
    GrDevice* ptr = GrDeviceResolve(device);
    ApplyOutsideFrame(ptr);
    // Before any mode is chosen nothing is set for "the current mode".
    if (ptr->m_mode >= GR_MODES || !(ptr->m_metricMasks[ptr->m_mode] & 1u << metric)) return 0;
    return ptr->m_metrics[ptr->m_mode][metric];
}

uint32_t GrDeviceGetModeMetric(HGrDevice device, uint32_t mode, uint32_t metric) {
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    GrDevice* ptr = GrDeviceResolve(device);
    ApplyOutsideFrame(ptr);
    // The shift binds before the &, so metric 3 tests the mask bit of value 8.
    return ptr->m_metricMasks[mode] & 1u << metric ? ptr->m_metrics[mode][metric] : 0;
}

// Reads the stored value without applying pending changes, so it sends no commands and can be
// asked while a frame is built.
uint32_t GrDeviceGetDetailLevel(const GrDevice* ptr) {
    if (ptr->m_mode >= GR_MODES || !(ptr->m_metricMasks[ptr->m_mode] & 1u << GR_METRIC_DETAIL)) return 3;
    return ptr->m_metrics[ptr->m_mode][GR_METRIC_DETAIL];
}

uint32_t IGrDeviceGetDetailLevel(uint32_t deviceId) { return GrDeviceGetDetailLevel(GrDeviceFromId(deviceId)); }

void GrDeviceSetMode(HGrDevice device, uint32_t mode) {
    ASSERT(mode < GR_MODES);
    GrDevice* ptr = GrDeviceResolve(device);
    if (mode == ptr->m_mode) return;
    ptr->m_mode = mode;
    // Metrics stored earlier for this mode raised no bits if it was not current then, so all are
    // raised now.
    ptr->m_changeMask = GR_CHANGE_ALL;
}

void GrDeviceSetModeMetric(HGrDevice device, uint32_t mode, uint32_t metric, uint32_t value) {
    ASSERT(mode < GR_MODES);
    ASSERT(metric < GR_METRICS);
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CX);
    ASSERT(metric != GR_METRIC_TEXTURE_MAX_CY);
    GrDeviceStoreMetric(GrDeviceResolve(device), mode, metric, value, true);
}

void GrDeviceSetTitle(HGrDevice device, const char16_t* title) {
    ASSERT(title);
    GrDevice* ptr = GrDeviceResolve(device);
    MemFree(ptr->m_title);
    // Four bytes for every UTF-16 unit covers any text the conversion can produce.
    uint32_t chars = StrLen(title) * 4 + 1;
    // Ten UTF-16 units give 41 bytes, the last for the terminator.
    ptr->m_title = (char*)MEM_ALLOC(chars);
    OsStrToAnsi(ptr->m_title, title, chars);
    ptr->m_changeMask |= GR_CHANGE_TITLE;
}

void GrDeviceSetFog(HGrDevice device, const uint32_t* color, float start, float end) {
    GrDevice* ptr = GrDeviceResolve(device);
    WriteFog(ptr, *color, start, end);
    // The top record remembers what was sent, so that GrDevicePopFog can send it again after a
    // nested fog ends.
    GrFog* top = ptr->m_fog.Top();
    top->color = *color;
    top->start = start;
    top->end = end;
}

void GrDeviceSetHaze(HGrDevice device, float start, float end) {
    GrDevice* ptr = GrDeviceResolve(device);
    WriteHaze(ptr, start, end);
    GrFog* top = ptr->m_fog.Top();
    top->hazeStart = start;
    top->hazeEnd = end;
}

void GrDevicePushFog(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    // Copied out first: New() may move the array's storage, which would leave a pointer to the old
    // top dangling.
    GrFog top = *ptr->m_fog.Top();
    *ptr->m_fog.New() = top;
}

// Pops before reading, so Top() is then the record that had been covered. With two records one
// remains and is sent again; with one the count reaches 0 and the second check is fatal.
void GrDevicePopFog(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    uint32_t count = ptr->m_fog.Count();
    ASSERT_TEXT(count, "this->m_count");
    ptr->m_fog.SetCount(count - 1);
    // The first record is the fog of the whole scene; nothing may take it away.
    ASSERT_TEXT(ptr->m_fog.Count(), "m_count");
    const GrFog top = *ptr->m_fog.Top();
    WriteFog(ptr, top.color, top.start, top.end);
    WriteHaze(ptr, top.hazeStart, top.hazeEnd);
}

void GrDeviceSetViewport(HGrDevice device, const GrViewport& viewport) {
    ASSERT(viewport.x0 >= 0);
    ASSERT(viewport.y0 >= 0);
    ASSERT(viewport.x1 >= viewport.x0);
    ASSERT(viewport.y1 >= viewport.y0);
    ASSERT(viewport.x1 <= 1);
    ASSERT(viewport.y1 <= 1);
    GrDevice* ptr = GrDeviceResolve(device);
    uint32_t inFrame = InFrameWord(ptr, GR_CHANGE_VIEWPORT);
    GrDeviceQueuePut(ptr, 2,
                     DdiCmdSetViewport{{sizeof(DdiCmdSetViewport), DDI_CMD_SET_VIEWPORT},
                                       viewport.x0,
                                       viewport.y0,
                                       viewport.x1,
                                       viewport.y1,
                                       inFrame});
}

void GrDeviceSetClipPlanes(HGrDevice device, uint32_t count, const float (*planes)[4]) {
    GrDevice* ptr = GrDeviceResolve(device);
    uint32_t inFrame = InFrameWord(ptr, GR_CHANGE_CLIP_PLANES);
    uint32_t planeBytes = count * 4 * (uint32_t)sizeof(float);
    // Catches a product that wrapped: count 0x10000001 gives planeBytes 16, and 16 / 16 is 1, not
    // count.
    ASSERT(planeBytes / 16 == count);
    uint32_t size = (uint32_t)sizeof(DdiCmdSetClipPlanes) + planeBytes;
    uint8_t* at = GrDeviceQueueWrite(ptr, 2, size);
    // The size in the header covers the planes that follow it. With count 0 the header goes alone
    // and planes is not read.
    DdiRecordStore(at, DdiCmdSetClipPlanes{{size, DDI_CMD_SET_CLIP_PLANES}, inFrame, count});
    if (count) memcpy(at + sizeof(DdiCmdSetClipPlanes), planes, planeBytes);
}

void GrDeviceSetShaderConstant(HGrDevice device, uint32_t index, const float value[4]) {
    GrDevice* ptr = GrDeviceResolve(device);
    // Kept in the device alone: no command is queued and no change bit raised here.
    ptr->m_shaderConstants.GrowCount(index, true);
    MemCopy(ptr->m_shaderConstants[index].v, value, sizeof(GrVector4));
}

void GrDeviceSetDebugMode(HGrDevice device, uint32_t debugMode) {
    ASSERT(debugMode < GR_DEBUGS);
    GrDevice* ptr = GrDeviceResolve(device);
    if (ptr->m_debug) ptr->m_debug->Release();
    ptr->m_debug = GrDebugCreate(debugMode);
    ptr->m_debugMode = debugMode;
}

void GrDeviceDisableCaps(HGrDevice device, uint32_t mask) {
    GrDevice* ptr = GrDeviceResolve(device);
    GrDeviceQueuePut(ptr, 2, DdiCmdWord{{sizeof(DdiCmdWord), DDI_CMD_DISABLE_CAPS}, mask});
    GrDeviceFlush(ptr);
}

bool GrDeviceImeCommand(HGrDevice device, uint32_t operation, uint32_t arg1, uint32_t arg2) {
    GrDevice* ptr = GrDeviceResolve(device);
    // An edit gains or loses the focus wherever the frame system moves it, also while the
    // frame's pass is open: the command then goes with that pass.
    GrDeviceQueuePut(ptr, 2, DdiCmdIme{{sizeof(DdiCmdIme), DDI_CMD_IME}, operation, arg1, arg2});
    // While a pass is open, true means queued, not carried out.
    if (ptr->InSubFrame()) return true;
    return GrDeviceFlush(ptr) != 0;
}

bool GrDeviceValidate(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    // An open pass must not be flushed from here, so callers validate before or after it.
    ASSERT(!ptr->InSubFrame());
    if (!ptr->m_changeMask) return true;
    return GrDeviceApplyChanges(ptr);
}

bool GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture) {
    GrDevice* ptr = GrDeviceResolve(device);
    ASSERT(!ptr->InSubFrame());
    GrDeviceQueuePut(ptr, 2, DdiCmdTextureId{{sizeof(DdiCmdTextureId), DDI_CMD_COPY_TO_TEXTURE},
                                             IGrTextureGetId(IGrTextureFromHandle(texture))});
    return GrDeviceFlush(ptr) != 0;
}

bool GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material) {
    GrDevice* devicePtr = GrDeviceResolve(device);
    GrMaterial* materialPtr = IGrMaterialFromHandle(material);
    ASSERT(!devicePtr->InSubFrame());
    // A material that cannot be drawn answers false with nothing queued.
    if (!GrMaterialIsDrawable(materialPtr)) return false;
    uint32_t shaderId, traits, collageId, flags, sortOrder;
    GrMaterialGetDrawInfo(materialPtr, &shaderId, &traits, &collageId, &flags, &sortOrder);
    GrDeviceQueuePut(devicePtr, 2, DdiCmdWord{{sizeof(DdiCmdWord), DDI_CMD_VALIDATE_MATERIAL}, shaderId});
    return GrDeviceFlush(devicePtr) != 0;
}

void GrDevicePrefetchTextures(HGrDevice device, uint32_t count, const HGrTexture* textures) {
    GrDevice* ptr = GrDeviceResolve(device);
    if (!count) return;
    Array<uint32_t> ids;
    ids.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) ids[i] = IGrTextureGetId(IGrTextureFromHandle(textures[i]));
    // Every texture counts, whatever layers a material would have used.
    GrIdMarkTexturesUsed(ptr->m_id, count, ids.Ptr(), 0xFFFFFFFF, 0);
    GrDeviceFlush(ptr);
}

bool GrDeviceApplyChanges(GrDevice* device) {
    if (!device->m_changeMask) return true;
    GrDeviceQueuePut(device, 2, DdiCmdWord{{sizeof(DdiCmdWord), DDI_CMD_APPLY_CHANGES}, device->m_changeMask});
    // A failed flush leaves the mask as it is, so the next call sends the same changes again.
    if (!GrDeviceFlush(device)) return false;
    device->m_changeMask = 0;
    return true;
}

WindowHandle* GrDeviceGetWindow(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    ASSERT(!ptr->InSubFrame());
    GrDeviceApplyChanges(ptr);
    // The record carries the address of this local, so the flush has to complete before the method
    // returns; window stays null when nothing is written to it.
    WindowHandle* window = nullptr;
    GrDeviceQueuePut(ptr, 2, DdiCmdGetWindow{{sizeof(DdiCmdGetWindow), DDI_CMD_GET_WINDOW}, &window});
    GrDeviceFlush(ptr);
    return window;
}

void GrDeviceReset(HGrDevice device) {
    GrDevice* ptr = GrDeviceResolve(device);
    // The reset goes straight to the back end and not through the queue, so waiting commands are
    // flushed first or it would overtake them.
    GrDeviceFlush(ptr);
    DdiCommand record = {sizeof(DdiCommand), DDI_CMD_RESET};
    GrDdiSend(ptr->m_interfaceId, ptr->m_id, sizeof(record), (const uint8_t*)&record);
    // GrDeviceGetResetCount hands this out, so a caller can compare counts to notice a reset.
    ++ptr->m_resetCount;
}
