#include "support/FrameDriverHarness.h"

#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrDdiRecords.h"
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
        default: return "command " + std::to_string(head.command);
    }
}

}  // namespace

CFrameDriverHarness::CFrameDriverHarness(uint32_t width, uint32_t height, uint32_t dpi) {
    bool playback = EventIsPlayback();  // a test may replay: kept across the reset
    FrameEventReset();
    FrameEventSetPlayback(playback);
    FrameEventSetWindow(width, height);
    FrameEventSetDpi(dpi, dpi);
    FakeDdiReset();
    BeInteractive();
    m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
    GrDeviceValidate(m_device);
    FrameSystemStart(m_device);
    g_fakeDdiCalls.clear();
    m_frames.Take();
}

CFrameDriverHarness::~CFrameDriverHarness() {
    FrameSystemStop();
    HandleClose(HandleOf(m_device));
    FakeDdiReset();
    FrameEventReset();
}

void CFrameDriverHarness::FrameTick(uint32_t ms) { FrameEventPost(EVENT_FRAME, &ms, sizeof(ms)); }

void CFrameDriverHarness::AfterFrameTick(uint32_t ms) {
    FrameEventPost(EVENT_AFTER_FRAME, &ms, sizeof(ms), m_afterFrameRecord);
}

void CFrameDriverHarness::Run(uint32_t ms) {
    FrameTick(ms);
    AfterFrameTick(ms);
}

void CFrameDriverHarness::Post(uint32_t id, std::initializer_list<uint32_t> words) {
    std::vector<uint32_t> payload(words);
    FrameEventPost(id, payload.data(), (uint32_t)(payload.size() * 4));
}

void CFrameDriverHarness::Resize(uint32_t width, uint32_t height) {
    FrameEventSetWindow(width, height);
    Post(EVENT_CLIENT_SIZE, {width, height});
}

void CFrameDriverHarness::ChangeDpi(uint32_t x, uint32_t y) {
    FrameEventSetDpi(x, y);
    Post(EVENT_DPI, {x, y});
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
