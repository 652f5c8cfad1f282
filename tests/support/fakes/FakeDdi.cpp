/*
 * Both back-end entries funnel into one parser that splits a command buffer into records and fills
 * in the probe, window and create replies on the way. The buffer's answer is worked out after
 * that, and the call is logged last, so a hook sees g_fakeDdiCalls without its own buffer.
 */
#include "support/fakes/FakeDdi.h"

FakeDdiKnobs g_fakeDdi;
std::vector<FakeDdiCall> g_fakeDdiCalls;
const DdiQueryTable* g_fakeDdiQuery;

namespace {

uint32_t Entry(uint32_t interfaceId, uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    FakeDdiCall call{interfaceId, deviceIndex, {}};
    for (uint32_t at = 0; at + sizeof(DdiCommand) <= bytes;) {
        DdiCommand header = DdiRecordLoad<DdiCommand>(records + at);
        // A draw batch gives its full length in batchBytes, so the record kept spans the whole
        // batch.
        uint32_t size = header.command == DDI_CMD_DRAW_BATCH ? DdiRecordLoad<DdiCmdDrawBatch>(records + at).batchBytes
                                                             : header.size;
        // A size smaller than a header could stall the loop, and one past the end would read
        // outside the buffer; parsing stops, but the records split so far are still logged.
        if (size < sizeof(DdiCommand) || size > bytes - at) break;
        call.records.emplace_back(records + at, records + at + size);
        if (header.command == DDI_CMD_ENUM_ADAPTERS) {
            DdiCmdEnumAdapters probe = DdiRecordLoad<DdiCmdEnumAdapters>(records + at);
            if (probe.caps) *probe.caps = g_fakeDdi.adapterCaps[interfaceId];
        }
        if (header.command == DDI_CMD_GET_WINDOW)
            *DdiRecordLoad<DdiCmdGetWindow>(records + at).window = g_fakeDdi.window;
        if (header.command == DDI_CMD_CREATE_DEVICE)
            g_fakeDdiQuery = DdiRecordLoad<DdiCmdCreateDevice>(records + at).queryTable;
        at += size;
    }
    uint32_t answer =
        g_fakeDdi.hook ? g_fakeDdi.hook(interfaceId, deviceIndex, records, bytes) : g_fakeDdi.answer[interfaceId];
    g_fakeDdiCalls.push_back(std::move(call));
    return answer;
}

}  // namespace

void FakeDdiReset() {
    g_fakeDdi = FakeDdiKnobs{};
    g_fakeDdiCalls.clear();
}

uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Entry(GR_INTERFACE_DX9, deviceIndex, bytes, records);
}

uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Entry(GR_INTERFACE_GLES3, deviceIndex, bytes, records);
}
