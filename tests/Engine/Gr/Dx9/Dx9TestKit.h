// The Direct3D 9 back end's tests drive its entry as the front end would, over the
// stand-in's recording machine: a scripted front end behind the query table (metrics per
// mode, the current mode, what the back end reported), records sent one at a time, and a
// windowed device made and brought up by its first update. SDL's offscreen driver gives
// the device window.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Platform/D3d9/D3d9TestHooks.h"
#include "Platform/Window/WindowSdlEvents.h"

namespace Dx9Test {

// What the front end knows and was told.
struct Front {
    std::map<uint32_t, uint32_t> metrics[GR_MODES];
    bool hasMode = false;
    uint32_t mode = GR_MODE_WINDOWED;
    std::vector<uint32_t> marked;  // metrics set with their change bit
    uint32_t resets = 0;           // slot 9
    uint32_t notes = 0;            // slot 1
    std::map<uint32_t, uint32_t> counters;
};
inline Front g_front;

inline uint32_t GetMetric(uint32_t, uint32_t metric, uint32_t* value) {
    auto& m = g_front.metrics[g_front.mode];
    auto found = m.find(metric);
    if (found == m.end()) return 0;
    *value = found->second;
    return 1;
}
inline uint32_t GetMode(uint32_t, uint32_t* mode) {
    *mode = g_front.mode;
    return g_front.hasMode ? 1 : 0;
}
inline WindowHandle* GetParent(uint32_t) { return nullptr; }
inline const char* GetTitle(uint32_t) { return "Untitled"; }
inline void SetMetric(uint32_t, uint32_t mode, uint32_t metric, uint32_t value, uint32_t mark) {
    g_front.metrics[mode][metric] = value;
    if (mark) g_front.marked.push_back(metric);
}
inline void SetMode(uint32_t, uint32_t mode, uint32_t) {
    g_front.mode = mode;
    g_front.hasMode = true;
}
inline void NotifyReset(uint32_t) { ++g_front.resets; }
inline void Note() { ++g_front.notes; }
inline void AddCounter(uint32_t counter, uint32_t amount) { g_front.counters[counter] += amount; }
inline uint32_t TextureBlt(uint32_t, void* bits, uint32_t, uint32_t pitch, uint32_t) {
    memset(bits, 0xFF, (size_t)pitch * 32);
    return 1;
}

// The texture-stage planner of the materials' shaders: shader 1 has one pass (a texture
// modulated by the vertex colour), every other shader none, so it cannot draw.
inline uint32_t PlanPass(uint32_t shaderId, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* traits,
                         uint32_t* rtMask, uint32_t* isLast) {
    if (shaderId != 1 || pass != 0 || stageCounts[0] < 2) return 0;
    stages[0] = GrStageDef{0x1 | 0x400, 13, 0, 0, 0, 0, -1, -1, -1};
    stages[1] = GrStageDef{0, 0, 24, 0, -1, 0, -1, -1, -1};
    stageCounts[0] = 2;
    *traits = 0;
    *rtMask = 0;
    *isLast = 1;
    return 1;
}
inline uint32_t NotBinary(uint32_t) { return 0; }
inline void SetPending(uint32_t, uint32_t, uint32_t) {}

inline const DdiQueryTable* Table() {
    static DdiQueryTable table = [] {
        DdiQueryTable t{};
        t.NoOp = Note;
        t.DdiDeviceGetMetric = GetMetric;
        t.DdiDeviceGetMode = GetMode;
        t.DdiDeviceGetParentWindow = GetParent;
        t.DdiDeviceGetTitle = GetTitle;
        t.DdiDeviceSetMetric = SetMetric;
        t.DdiDeviceSetMode = SetMode;
        t.DdiDeviceNotifyReset = NotifyReset;
        t.DdiPerfAddCounter = AddCounter;
        t.DdiTextureBlt = TextureBlt;
        t.DdiShaderGetPass = PlanPass;
        t.DdiShaderIsBinary = NotBinary;
        t.DdiIdSetPending = SetPending;
        return t;
    }();
    return &table;
}

// One record through the entry; its result before the entry folds lost and reset into 0
// is not visible, so tests read the device's state instead where that matters.
template <typename T>
uint32_t Send(const T& record, uint32_t deviceIndex = 0) {
    T copy = record;
    copy.header.size = sizeof(T);
    return Dx9DdiEntry(deviceIndex, sizeof(T), (const uint8_t*)&copy);
}
inline uint32_t SendHeader(uint32_t command, uint32_t deviceIndex = 0) {
    DdiCommand header = {sizeof(DdiCommand), command};
    return Dx9DdiEntry(deviceIndex, sizeof(header), (const uint8_t*)&header);
}
inline uint32_t Word(uint32_t command, uint32_t value) {
    return Send(DdiCmdWord{{0, command}, value});
}

constexpr uint32_t ALL_CHANGES = 0xFFF7FFFF;  // what the front end sends a new device

// A machine of one adapter; an Intel, NVIDIA or other adapter by its ids.
inline D9TestMachine OneAdapter(uint32_t vendorId = 0x1002, uint32_t deviceId = 0x7000) {
    D9TestMachine machine;
    machine.adapters.push_back(D9TestDefaultAdapter(vendorId, deviceId));
    return machine;
}

// The device window comes from SDL's offscreen driver; graphics run on the interactive
// context.
inline void UseHeadlessWindows() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    SdlEvents::UseHeadlessDrivers();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

// A windowed width x height device, created (command 12) but not yet updated.
inline uint32_t CreateDevice(uint32_t width = 640, uint32_t height = 480, uint32_t adapter = 0) {
    UseHeadlessWindows();
    g_front = Front{};
    g_front.hasMode = true;
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_WIDTH] = width;
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_HEIGHT] = height;
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_WINDOW_X] = 0;
    g_front.metrics[GR_MODE_WINDOWED][GR_METRIC_WINDOW_Y] = 0;
    return Send(DdiCmdCreateDevice{{0, DDI_CMD_CREATE_DEVICE}, adapter, 0, Table()});
}

// Command 17: 0 usable, 1 still lost, as the front end sees it.
inline uint32_t Apply(uint32_t mask) { return Word(DDI_CMD_APPLY_CHANGES, mask); }

inline uint32_t Destroy() { return SendHeader(DDI_CMD_DESTROY_DEVICE); }

// The device state as the back end keeps it: the context of device 0.
inline D9TestDeviceState DeviceState() {
    D9TestDeviceState state{};
    EXPECT_TRUE(D9TestDevice(&state));
    return state;
}

}  // namespace Dx9Test
