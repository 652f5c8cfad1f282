// Devices for the front end's tests: made on the recording OpenGL ES 3 entry of
// tests/support/fakes/FakeDdi.h, on an interactive context, with every record they send
// kept in order.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrDevInternal.h"
#include "support/fakes/FakeDdi.h"

namespace GrTest {

using Bytes = std::vector<uint8_t>;

// Graphics creators run on the interactive thread only.
inline void BeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

// A windowed device with nothing pending and nothing recorded yet.
inline HGrDevice NewDevice() {
    BeInteractive();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    EXPECT_NE(device, nullptr);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    EXPECT_TRUE(GrDeviceValidate(device));
    g_fakeDdiCalls.clear();
    return device;
}

inline void CloseDevice(HGrDevice device) { HandleClose(HandleOf(device)); }

inline uint32_t Flush(HGrDevice device) { return GrDeviceFlush(GrDeviceResolve(device)); }

// Every record sent since the last call, in order; forgets them.
inline std::vector<Bytes> TakeRecords() {
    std::vector<Bytes> all;
    for (const FakeDdiCall& call : g_fakeDdiCalls) all.insert(all.end(), call.records.begin(), call.records.end());
    g_fakeDdiCalls.clear();
    return all;
}

inline uint32_t CommandOf(const Bytes& record) { return DdiRecordLoad<DdiCommand>(record.data()).command; }

inline uint32_t ChangeMask(HGrDevice device) { return GrDeviceResolve(device)->m_changeMask; }

}  // namespace GrTest
