// The WAV writer: one block of the mix per update, appended to a WAV file (68-byte header,
// then the samples exactly as mixed). The header is rewritten with the final size at stop.
#include <cstdio>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

namespace {
// The RIFF and WAVE tags take 12 bytes, the format chunk 8 + 40 and the data chunk's head 8, which
// makes 68.
constexpr uint32_t WAV_HEADER_BYTES = 68;
// The RIFF size field holds data bytes + 60 in 32 bits.
constexpr uint32_t WAV_MAX_DATA = 0xFFFFFFFFu - (WAV_HEADER_BYTES - 8);
// Zero means no override, and WavUpdate then falls back to WAV_MAX_DATA.
uint32_t s_dataLimit = 0;

struct WavWriter {
    char m_name[256];
    void* m_buffer;
    uint32_t m_blockLength;
    uint32_t m_blockBytes;
    int32_t m_channels, m_rate, m_bits;
    uint32_t m_format;
    // Counts the sample bytes in the file without the header; WavHeader derives both size fields
    // from it.
    uint32_t m_dataBytes;
    FILE* m_file;
    bool m_full;
};

void WavHeader(const WavWriter* w, uint8_t h[WAV_HEADER_BYTES]) {
    static const uint8_t s_floatGuid[16] = {0x03, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    bool isFloat = w->m_format == MIX_FORMAT_PCMFLOAT;
    // Float with one or two channels gets the plain float tag 3. With more channels the tag is
    // 0xFFFE and the GUID says that the samples are float. PCM keeps tag 1 at any channel count.
    bool extensible = isFloat && w->m_channels > 2;
    memset(h, 0, WAV_HEADER_BYTES);
    memcpy(h, "RIFF", 4);
    ByteStoreLe32(h + 4, w->m_dataBytes + 60);
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    // The format body is 40 bytes for every tag, so the data chunk starts at 60 in each case.
    // Fields that a plain format has no use for stay zero from the memset, as does the channel
    // mask at 40.
    ByteStoreLe32(h + 16, 40);
    ByteStoreLe16(h + 20, extensible ? 0xFFFE : isFloat ? 3 : 1);
    ByteStoreLe16(h + 22, (uint16_t)w->m_channels);
    ByteStoreLe32(h + 24, (uint32_t)w->m_rate);
    // For 16-bit stereo at 48000 Hz this is 16 * 48000 * 2 / 8 = 192000 bytes per second, and the
    // block align below is 4.
    ByteStoreLe32(h + 28, (uint32_t)(w->m_bits * w->m_rate * w->m_channels / 8));
    ByteStoreLe16(h + 32, (uint16_t)(w->m_bits * w->m_channels / 8));
    ByteStoreLe16(h + 34, (uint16_t)w->m_bits);
    ByteStoreLe16(h + 36, extensible ? 22 : 0);
    ByteStoreLe16(h + 38, extensible ? (uint16_t)w->m_bits : 0);
    if (extensible) memcpy(h + 44, s_floatGuid, 16);
    memcpy(h + 60, "data", 4);
    ByteStoreLe32(h + 64, w->m_dataBytes);
}

MIX_RESULT WavDriverCount(MixOut, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = 1;
    return MIX_OK;
}

MIX_RESULT WavDriverName(MixOut, int32_t, char* name, int32_t capacity) {
    if (name && capacity > 0) MixStrCopyN(name, "qmixoutput.wav", (uint32_t)capacity);
    return MIX_OK;
}

MIX_RESULT WavDriverCaps(MixOut, int32_t, uint32_t* caps) {
    // These are the six bits 0x4 to 0x80 that the WinMM output's DriverCaps adds one probe at a
    // time; here they are set without a test.
    if (caps) *caps |= 0xFC;
    return MIX_OK;
}

MIX_RESULT WavInit(MixOut out, int32_t, uint32_t, int32_t*, int32_t, uint32_t*, uint32_t blockLength, int32_t,
                   void* extra) {
    WavWriter* w = (WavWriter*)out->m_pluginData;
    SystemI* sys = out->m_output->m_system;
    // The rate, channel and format arguments are ignored. The file takes the system's software
    // format, because the mix is written without conversion.
    sys->GetSoftwareFormat(&w->m_rate, &w->m_format, &w->m_channels, nullptr, nullptr, &w->m_bits);
    w->m_blockLength = blockLength;
    // Bytes in one block: 1024 frames of 16-bit stereo give 1024 * (2 * 2) = 4096.
    w->m_blockBytes = blockLength * (uint32_t)(w->m_bits / 8 * w->m_channels);
    w->m_buffer = MIX_CALLOC(w->m_blockBytes);
    if (!w->m_buffer) return MIX_ERR_NO_MEMORY;
    // A non-null extra is read as the file name. The copy leaves out the array's last byte, which
    // keeps its zero from the cleared plug-in block and ends a long name.
    MixStrCopyN(w->m_name, extra ? (const char*)extra : "qmixoutput.wav", sizeof w->m_name - 1);
    return MIX_OK;
}

MIX_RESULT WavStart(MixOut out) {
    WavWriter* w = (WavWriter*)out->m_pluginData;
    w->m_file = fopen(w->m_name, "wb");
    if (!w->m_file) return MIX_ERR_FILE_NOT_FOUND;
    uint8_t header[WAV_HEADER_BYTES];
    WavHeader(w, header);
    // Takes up the first 68 bytes, so the samples land behind them and WavStop can overwrite the
    // header in place.
    fwrite(header, 1, sizeof header, w->m_file);
    return MIX_OK;
}

MIX_RESULT WavUpdate(MixOut out) {
    WavWriter* w = (WavWriter*)out->m_pluginData;
    // The block is read before the file is looked at, so the mixer is still drained when no file
    // is open or the file is full.
    MIX_RESULT r = out->m_readFromMixer(out, w->m_buffer, w->m_blockLength);
    if (r != MIX_OK || !w->m_file) return r;
    uint32_t limit = s_dataLimit ? s_dataLimit : WAV_MAX_DATA;
    // Past the limit the file would need sizes its header cannot hold: keep what fits as a
    // valid file and write no more.
    if (w->m_blockBytes > limit - w->m_dataBytes) {
        // The test subtracts so that it cannot overflow near 4 GiB. With a limit of 10000 and
        // blocks of 4096, two blocks make 8192; the 1808 bytes left cannot hold a third, which is
        // dropped whole. m_full keeps the message to one per file.
        if (!w->m_full) LogMsgA(LOG_ERROR, "Mixer: WAV file %s is full; no more sound is written", w->m_name);
        w->m_full = true;
        return MIX_OK;
    }
    if (fwrite(w->m_buffer, 1, w->m_blockBytes, w->m_file) == w->m_blockBytes) w->m_dataBytes += w->m_blockBytes;
    return MIX_OK;
}

MIX_RESULT WavStop(MixOut out) {
    WavWriter* w = (WavWriter*)out->m_pluginData;
    // Without an open file there is no header to finish, so a repeated stop does nothing.
    if (!w->m_file) return MIX_OK;
    uint8_t header[WAV_HEADER_BYTES];
    WavHeader(w, header);
    fseek(w->m_file, 0, SEEK_SET);
    fwrite(header, 1, sizeof header, w->m_file);
    fclose(w->m_file);
    w->m_file = nullptr;
    return MIX_OK;
}

MIX_RESULT WavClose(MixOut out) {
    WavWriter* w = (WavWriter*)out->m_pluginData;
    // Frees the mix buffer alone; the file belongs to WavStop, which has to run first to finish
    // the header.
    MIX_FREE(w->m_buffer);
    w->m_buffer = nullptr;
    return MIX_OK;
}

MIX_RESULT WavHandle(MixOut out, void** handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = ((WavWriter*)out->m_pluginData)->m_file;
    return MIX_OK;
}
}  // namespace

MixOutputDescription* MixOutputDescWavWriterNrt() {
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix WavWriter Output - Non real-time";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 0;
    s_desc.m_type = MIX_OUTPUT_WAVWRITER_NRT;
    s_desc.m_instanceSize = sizeof(WavWriter);
    s_desc.m_getNumDrivers = WavDriverCount;
    s_desc.m_getDriverName = WavDriverName;
    s_desc.m_getDriverCaps = WavDriverCaps;
    s_desc.m_init = WavInit;
    s_desc.m_close = WavClose;
    s_desc.m_update = WavUpdate;
    s_desc.m_getHandle = WavHandle;
    s_desc.m_start = WavStart;
    s_desc.m_stop = WavStop;
    return &s_desc;
}

}  // namespace IMixer

// Lets a test reach the full-file branch with a small file; 0 brings back the real limit.
void MixTestSetWavDataLimit(uint32_t bytes) { IMixer::s_dataLimit = bytes; }
