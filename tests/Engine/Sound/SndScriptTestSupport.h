// What the music and script tests share: the whole sound system started on the mute device
// with the process clock in the test's hand, sound and script files in a scratch folder,
// an assembler for script byte code, and the mute device's record with its sound ids
// renumbered per test. The MP3 decoder is the stand-in of SndTestMp3.cpp.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndScript.h"
#include "Engine/Sound/Snd.h"
#include "SndTestMp3.h"
#include "support/TempDir.h"

// Script byte code, written the way the script compiler would.
class CSndAsm {
public:
    CSndAsm& Op(uint8_t op) {
        m_bytes.push_back(op);
        return *this;
    }
    CSndAsm& Push(int32_t value) {
        Op(SND_OP_PUSH);
        uint8_t b[4];
        ByteStoreLe32(b, (uint32_t)value);
        m_bytes.insert(m_bytes.end(), b, b + 4);
        return *this;
    }
    CSndAsm& Var(uint8_t op, uint8_t index) { return Op(op).Op(index); }
    CSndAsm& Jump(uint8_t op, uint16_t target) {
        Op(op);
        m_bytes.push_back((uint8_t)target);
        m_bytes.push_back((uint8_t)(target >> 8));
        return *this;
    }
    // Stores the top of the stack in the settings store under `key` (value, then key).
    CSndAsm& Store(uint32_t key) { return Push((int32_t)key).Op(SND_OP_SETVALUE); }
    uint16_t Here() const { return (uint16_t)m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A compiled script file: the chunk file of type 8 with the names (when any) and the code.
inline std::vector<uint8_t> SndScriptFile(const std::vector<uint8_t>& code, const std::u16string& names = u"") {
    std::vector<uint8_t> out = {'f', 'f', 'z', 'q', 8};
    auto chunk = [&](uint32_t id, const std::vector<uint8_t>& data) {
        uint8_t header[8];
        ByteStoreLe32(header, id);
        ByteStoreLe32(header + 4, (uint32_t)data.size());
        out.insert(out.end(), header, header + 8);
        out.insert(out.end(), data.begin(), data.end());
    };
    if (!names.empty()) {
        std::vector<uint8_t> text;
        for (char16_t c : names) {
            text.push_back((uint8_t)c);
            text.push_back((uint8_t)(c >> 8));
        }
        chunk(SND_SCRIPT_CHUNK_NAMES, text);
    }
    if (!code.empty()) chunk(SND_SCRIPT_CHUNK_CODE, code);
    return out;
}

class SndSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_clock += 100000;  // never back: the decode sweep keeps its last time across tests
        m_now = s_clock;
        TimeTestSetProcessMs(true, m_now);
        SndSetDevice(SND_DEVICE_MUTE);
        SndInitialize(1);
        ASSERT_FALSE(SndIsNullDevice());
        SndMuteLogEnable(true);
        m_ids.clear();
    }

    void TearDown() override {
        SndShutdown();
        EXPECT_EQ(SndMuteLiveSoundCount(), 0u);
        SndMuteLogEnable(false);
        for (auto& [file, data] : m_held) {
            FileUnlockData(file, data);
            HandleClose(HandleOf(file));
        }
        s_clock = m_now;
        TimeTestSetProcessMs(false, 0);
    }

    // Writes the file and reads it in, so the sound system finds it ready.
    std::u16string File(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_temp.Path(name), std::ios::binary)
            .write((const char*)bytes.data(), (std::streamsize)bytes.size());
        std::u16string path = m_temp.Path16(name);
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        EXPECT_TRUE(file);
        if (file) m_held.emplace_back(file, FileLockData(file, nullptr));
        return path;
    }
    std::u16string Mp3(const std::string& name, uint32_t frames = 10) {
        return File(name, SndTestMp3(1, 22050, frames));
    }

    // One sound update `ms` later. The listener moves every time, so the mute device's
    // play cursors move on with the clock.
    void Update(uint32_t ms) {
        m_now += ms;
        TimeTestSetProcessMs(true, m_now);
        static const float FRONT[3] = {0, 1, 0};
        m_listener[0] += 100.0f;
        SndSetListener(m_listener, FRONT);
        SndUpdate();
    }
    // Waits until `count` more decode results than at the last call were published.
    void WaitResults(uint32_t count) {
        m_results += count;
        ASSERT_TRUE(SndDecodeTestWaitResults(m_results, 60000));
    }
    void StartResults() { m_results = SndDecodeTestResultCount(); }

    // The device's record since the last call, sound ids numbered 1.. per test.
    std::vector<std::string> Log() {
        std::vector<std::string> lines = SndMuteLogTake();
        for (std::string& line : lines) {
            size_t hash = line.find('#');
            if (hash == std::string::npos) continue;
            size_t end = hash + 1;
            while (end < line.size() && isdigit((unsigned char)line[end])) ++end;
            unsigned long id = std::stoul(line.substr(hash + 1, end - hash - 1));
            auto it = m_ids.emplace(id, (unsigned)m_ids.size() + 1).first;
            line = line.substr(0, hash + 1) + std::to_string(it->second) + line.substr(end);
        }
        return lines;
    }
    // The lines of the record that begin with `kind`.
    std::vector<std::string> LogOf(const std::string& kind) {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            if (line.rfind(kind, 0) == 0) out.push_back(line);
        return out;
    }

    CTempDir m_temp;
    uint32_t m_now = 0;
    uint32_t m_results = 0;
    float m_listener[3] = {0, 0, 0};
    std::vector<std::pair<HFile, const void*>> m_held;
    std::map<unsigned long, unsigned> m_ids;
    static inline uint32_t s_clock = 50000;
};
