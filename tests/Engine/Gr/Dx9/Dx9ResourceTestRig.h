// A device context for the buffer, texture and shader tests: the recording Direct3D 9 machine
// with a device made on it directly (Dx9RecordingDevice.h), so these tests do not depend on
// how the back end creates its device.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dx9/Dx9RecordingDevice.h"

namespace Dx9ResourceTestRig {

inline void RigOpen(Rig* rig, IDx9::DxContext* context, const D9TestAdapter* adapter = nullptr,
                    uint32_t behaviour = D9_CREATE_HARDWARE_VERTEXPROCESSING, uint32_t width = 64,
                    uint32_t height = 64) {
    ASSERT_TRUE(RigTryOpen(rig, context, adapter, behaviour, width, height));
}

// The log lines since the last take that start with `prefix` (and hold `part` when given);
// the whole log is taken.
inline std::vector<std::string> TakeCalls(const char* prefix, const char* part = nullptr) {
    std::vector<std::string> out;
    for (const std::string& line : D9TestTakeCalls())
        if (line.rfind(prefix, 0) == 0 && (!part || line.find(part) != std::string::npos)) out.push_back(line);
    return out;
}

}  // namespace Dx9ResourceTestRig
