// What the device's command stream costs on its own: records written into the queues and
// flushed to a back-end entry that only records them (copies each buffer and walks its
// records), so later back ends can see what their own work adds.
#include <benchmark/benchmark.h>

#include <vector>

#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"
#include "BenchSupport/BenchGrDevice.h"

namespace {

std::vector<uint8_t> s_recorded;
uint64_t s_records;

// The recording entry in place of both real back ends (linked instead of them).
uint32_t Record(uint32_t, uint32_t bytes, const uint8_t* records) {
    s_recorded.assign(records, records + bytes);
    for (uint32_t at = 0; at + sizeof(DdiCommand) <= bytes; ++s_records) {
        DdiCommand header = DdiRecordLoad<DdiCommand>(records + at);
        if (header.size < sizeof(DdiCommand)) break;
        at += header.size;
    }
    return DDI_RESULT_OK;
}

HGrDevice Device() { return BenchGrDevice(); }

// A frame of `range` clears and viewports, then its present and flush.
void BM_WriteAndFlush(benchmark::State& state) {
    HGrDevice device = Device();
    const uint32_t color = 0xFF204060;
    uint32_t count = (uint32_t)state.range(0);
    s_records = 0;
    for (auto _ : state) {
        for (uint32_t i = 0; i < count; i += 2) {
            GrDeviceClear(device, GR_CLEAR_COLOR, &color);
            GrDeviceSetViewport(device, GrViewport{0.0f, 0.0f, 1.0f, 1.0f});
        }
        GrDeviceEndFrame(device);
    }
    state.SetItemsProcessed((int64_t)s_records);
    state.counters["records/s"] = benchmark::Counter((double)s_records, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteAndFlush)->Arg(16)->Arg(256)->Arg(4096);

}  // namespace

uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
