// Sound files for the mixing tests, made at test time: WAV files written by sox, chunks
// spliced into them, ID3 tags written by Id3Tags.py, and a system on the non-real-time
// no-sound output to open them with.
#pragma once

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Mixer/Mixer.h"
#include "Mixer/MixSystem.h"

extern char** environ;

typedef std::vector<uint8_t> MixBytes;

// Runs a program (searched in PATH) and gives its exit status; -1 when it cannot start.
inline int MixTestRun(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline MixBytes MixTestReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return MixBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void MixTestWriteFile(const std::string& path, const MixBytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// A file sox writes at `rate` Hz in `format` (for example {"-c", "1", "-b", "16"}) from a
// synth: sox -r <rate> -n <format...> <path> <synth...>.
inline MixBytes MixTestSox(const std::string& path, int rate, std::vector<std::string> format,
                           std::vector<std::string> synth) {
    std::vector<std::string> args = {"sox", "-V1", "-r", std::to_string(rate), "-n"};
    args.insert(args.end(), format.begin(), format.end());
    args.push_back(path);
    args.insert(args.end(), synth.begin(), synth.end());
    EXPECT_EQ(MixTestRun(args), 0) << "sox could not write " << path;
    return MixTestReadFile(path);
}

// Writes ID3 tags with Id3Tags.py, one run for all of them (see the script for a job's
// arguments, its output path included). False when the script failed.
inline bool MixTestId3(const std::vector<std::vector<std::string>>& jobs) {
    std::vector<std::string> all = {"python3", MIX_TEST_SOURCE_DIR "/Id3Tags.py"};
    for (const std::vector<std::string>& job : jobs) {
        if (all.size() > 2) all.push_back("+");
        all.insert(all.end(), job.begin(), job.end());
    }
    return MixTestRun(all) == 0;
}

struct MixTestChunk {
    std::string m_id;
    MixBytes m_data;
};

inline uint32_t MixTestLe32(const MixBytes& b, size_t at) {
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The chunks of a RIFF WAVE image in file order.
inline std::vector<MixTestChunk> MixTestChunks(const MixBytes& wav) {
    std::vector<MixTestChunk> chunks;
    for (size_t at = 12; at + 8 <= wav.size();) {
        uint32_t size = MixTestLe32(wav, at + 4);
        size_t end = at + 8 + size > wav.size() ? wav.size() : at + 8 + size;
        chunks.push_back({std::string((const char*)&wav[at], 4), MixBytes(wav.begin() + at + 8, wav.begin() + end)});
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// A RIFF WAVE image of `chunks`, each padded to an even size as the format asks.
inline MixBytes MixTestWave(const std::vector<MixTestChunk>& chunks) {
    MixBytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const MixTestChunk& c : chunks) {
        out.insert(out.end(), c.m_id.begin(), c.m_id.end());
        uint32_t size = (uint32_t)c.m_data.size();
        for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(size >> (8 * i)));
        out.insert(out.end(), c.m_data.begin(), c.m_data.end());
        if (size & 1) out.push_back(0);
    }
    uint32_t riff = (uint32_t)out.size() - 8;
    for (int i = 0; i < 4; ++i) out[4 + i] = (uint8_t)(riff >> (8 * i));
    return out;
}

// A system on the non-real-time no-sound output: no device, no mixer thread; software
// sounds play on emulated voices unless a test gives the software output voices.
inline HMixSystem MixTestSoundSystem(int32_t channels = 8, uint32_t flags = MIX_INIT_STREAM_FROM_UPDATE,
                                     int32_t softwareChannels = 0) {
    HMixSystem system = nullptr;
    EXPECT_EQ(MixSystemCreate(&system), MIX_OK);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    EXPECT_EQ(MixSystemSetSoftwareChannels(system, softwareChannels), MIX_OK);
    EXPECT_EQ(MixSystemInit(system, channels, flags, nullptr), MIX_OK);
    return system;
}

// A creation record for raw 16-bit PCM of `bytes` bytes, as the game's sound device fills it.
inline MixCreateSoundInfo MixTestRawInfo(uint32_t bytes, int32_t channels = 2, int32_t rate = 44100,
                                         uint32_t format = MIX_FORMAT_PCM16) {
    MixCreateSoundInfo info = {};
    info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
    info.m_length = bytes;
    info.m_channels = channels;
    info.m_defaultFrequency = rate;
    info.m_format = format;
    return info;
}

// The game's modes: raw, memory, software, 2-D, and loop off or loop normal.
constexpr uint32_t MIX_TEST_GAME_MODE = 0x1849;
constexpr uint32_t MIX_TEST_GAME_LOOP = 0x184A;
