/*
 * Gives the back ends one constant table of functions through which they read and change front-end
 * objects by id. The device functions turn the id into the object with GrDeviceFromId and then
 * work on its fields directly. A setter sends no command: at most it raises change bits, which the
 * next GrDeviceApplyChanges turns into one, and a reset notice leaves a flag for the next present
 * to carry.
 */
#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatShader.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTransform.h"

// The device query table: what the back ends may ask of the front end, by id.

namespace {

const float* DdiDeviceGetShaderConstants(uint32_t deviceId, uint32_t* count) {
    GrDevice* device = GrDeviceFromId(deviceId);
    *count = device->m_shaderConstants.Count();
    // Points into the device's own array, so it holds only until that array is resized; an empty
    // array gives null instead of indexing element 0.
    return device->m_shaderConstants.Count() ? device->m_shaderConstants[0].v : nullptr;
}

uint32_t DdiDeviceGetMetric(uint32_t deviceId, uint32_t metric, uint32_t* value) {
    GrDevice* device = GrDeviceFromId(deviceId);
    // A new device has m_mode equal to GR_MODES, one past the last row, so a mode must be set
    // before any metric is asked for.
    ASSERT_TEXT(device->m_mode < GR_MODES, "mode < GR_MODES");
    ASSERT(metric < GR_METRICS);
    // Each mode has one mask bit per metric, so metric 9 tests 0x200. When the bit is clear,
    // *value is left untouched.
    if (!(device->m_metricMasks[device->m_mode] & 1u << metric)) return 0;
    *value = device->m_metrics[device->m_mode][metric];
    return 1;
}

uint32_t DdiDeviceGetMode(uint32_t deviceId, uint32_t* mode) {
    GrDevice* device = GrDeviceFromId(deviceId);
    // Having no mode yet is an ordinary answer here, unlike in DdiDeviceGetMetric.
    if (device->m_mode >= GR_MODES) return 0;
    *mode = device->m_mode;
    return 1;
}

WindowHandle* DdiDeviceGetParentWindow(uint32_t deviceId) { return GrDeviceFromId(deviceId)->m_parentWindow; }

const char* DdiDeviceGetTitle(uint32_t deviceId) {
    GrDevice* device = GrDeviceFromId(deviceId);
    return device->m_title ? device->m_title : "Untitled";
}

void DdiDeviceSetMetric(uint32_t deviceId, uint32_t mode, uint32_t metric, uint32_t value, uint32_t mark) {
    GrDeviceStoreMetric(GrDeviceFromId(deviceId), mode, metric, value, mark != 0);
}

void DdiDeviceSetMode(uint32_t deviceId, uint32_t mode, uint32_t mark) {
    ASSERT(mode < GR_MODES);
    GrDevice* device = GrDeviceFromId(deviceId);
    // Returns before mark is looked at, so repeating the current mode raises no changes.
    if (mode == device->m_mode) return;
    device->m_mode = mode;
    // Metrics are stored per mode, so a switch can alter many at once; the mask is filled without
    // comparing the two rows.
    if (mark) device->m_changeMask = GR_CHANGE_ALL;
}

void DdiDeviceNotifyReset(uint32_t deviceId) {
    GrDevice* device = GrDeviceFromId(deviceId);
    ++device->m_resetCount;
    // GrDeviceEndFrame clears this flag once it is queued, while the count keeps running: two
    // resets before one present add 2 but send one flag.
    device->m_resetFlag = 1;
}

// Entries are matched to the table's fields by position, so the order is part of the interface and
// the NoOp must keep its slot.
constexpr DdiQueryTable QUERY_TABLE = {
    DdiMaterialGetTextures,       // 0
    NoOp,                         // 1
    DdiDeviceGetShaderConstants,  // 2
    DdiDeviceGetMetric,           // 3
    DdiDeviceGetMode,             // 4
    DdiDeviceGetParentWindow,     // 5
    DdiDeviceGetTitle,            // 6
    DdiDeviceSetMetric,           // 7
    DdiDeviceSetMode,             // 8
    DdiDeviceNotifyReset,         // 9
    DdiGeometryGetFvf,            // 10
    DdiGeometryGetIndexCount,     // 11
    DdiGeometryGetVertexCount,    // 12
    DdiGeometryOutput,            // 13
    DdiFvfComputeDepths,          // 14
    DdiFvfConvert,                // 15
    DdiGeosetGetData,             // 16
    DdiGeosetGetBuffers,          // 17
    DdiIdSetPending,  // 18
    DdiModelGetTag,   // 19
    DdiPerfAddCounter,       // 20
    DdiPerfGraphGet,         // 21
    DdiPerfGraphSetToggles,  // 22
    DdiShaderGetPass,         // 23
    DdiMatConstRegister,      // 24
    DdiMatConstGetName,       // 25
    DdiShaderGetBinary,       // 26
    DdiProgramGetPixelData,   // 27
    DdiProgramGetVertexData,  // 28
    DdiShaderIsBinary,        // 29
    DdiTextureDiscardBits,    // 30
    DdiTextureBlt,          // 31
    DdiTexture2dBltRect,    // 32
    DdiTextureCubeBlt,      // 33
    DdiTextureGetInfo,      // 34
    DdiTextureGetFormat,    // 35
    DdiTextureGetType,      // 36
    DdiTextureExists,       // 37
    DdiFrustumGetMatrices,  // 38
    DdiFrustumGetDepthRows,          // 39
    DdiModelGetSubmodelMatrix,       // 40
    DdiModelGetSubmodelMatrices4x4,  // 41
    DdiModelGetBumpMatrices,         // 42
    DdiModelGetTextureMatrices,      // 43
    DdiGeosetGetInstances,           // 44
};

}  // namespace

const DdiQueryTable* GrDeviceGetQueryTable() { return &QUERY_TABLE; }
