// The harness on the recording back-end entry (support/fakes/FakeDdi.h): the device it
// makes for itself and what reached that back end.
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrDdiRecords.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeDdi.h"

namespace {

// Graphics creators run on the interactive thread only.
void BeInteractive() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
}

std::string Describe(const std::vector<uint8_t>& record) {
    DdiCommand head = DdiRecordLoad<DdiCommand>(record.data());
    switch (head.command) {
        case DDI_CMD_CLEAR: return "clear " + std::to_string(DdiRecordLoad<DdiCmdClear>(record.data()).flags);
        case DDI_CMD_PRESENT: return "present";
        case DDI_CMD_SET_VIEWPORT: return "viewport";
        case DDI_CMD_APPLY_CHANGES: return "apply changes";
        case DDI_CMD_READ_BACK_BUFFER: return "read back";
        case DDI_CMD_SET_CURSOR: {
            // Which texture does not matter to a test, only whether there is one.
            DdiCmdSetCursor cmd = DdiRecordLoad<DdiCmdSetCursor>(record.data());
            return std::string("cursor ") + (cmd.textureId == DDI_INVALID_ID ? "none" : "image") + " " +
                   std::to_string(cmd.hotX) + " " + std::to_string(cmd.hotY);
        }
        case DDI_CMD_IME: {
            DdiCmdIme cmd = DdiRecordLoad<DdiCmdIme>(record.data());
            return "ime " + std::to_string(cmd.operation) + " " + std::to_string(cmd.arg1) + " " +
                   std::to_string(cmd.arg2);
        }
        default: return "command " + std::to_string(head.command);
    }
}

uint32_t s_adapterCaps = FRAME_HARNESS_HARDWARE_CURSOR;

// A device on the recording entry, its record of calls emptied first.
HGrDevice RecordingDevice() {
    FakeDdiReset();
    g_fakeDdi.adapterCaps[GR_INTERFACE_GLES3] = s_adapterCaps;
    s_adapterCaps = FRAME_HARNESS_HARDWARE_CURSOR;
    BeInteractive();
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceValidate(device);
    return device;
}

}  // namespace

void FrameHarnessSetAdapterCaps(uint32_t caps) { s_adapterCaps = caps; }

CFrameDriverHarness::CFrameDriverHarness(uint32_t width, uint32_t height, uint32_t dpi)
    : CFrameDriverHarness(RecordingDevice(), width, height, dpi) {
    m_onClose = FakeDdiReset;
    g_fakeDdiCalls.clear();
}

std::string CFrameDriverHarness::TakeDevice() {
    std::string text;
    for (const FakeDdiCall& call : g_fakeDdiCalls)
        for (const std::vector<uint8_t>& record : call.records) {
            // Every present carries the frame-time samples of the performance graphs; they
            // are the counters' business, not the frame system's.
            if (DdiRecordLoad<DdiCommand>(record.data()).command == DDI_CMD_PERF_HUD) continue;
            text += Describe(record) + "\n";
        }
    g_fakeDdiCalls.clear();
    return text;
}
