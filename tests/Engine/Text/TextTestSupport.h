// What the text engine's tests share: a fake of the file objects (the string files live
// in memory, and a test decides when they are ready), a fresh text context per test, the
// writer that builds string files from readable sources, and decoding into a string.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Text/Text.h"

struct PropContext;
struct LogQueue;

// The fake file layer, under the real names of File.h.
struct FakeFiles {
    std::map<uint32_t, std::vector<uint8_t>> files;  // by archive file id
    bool ready = true;                               // what FileIsReady answers
    uint32_t opens = 0;                              // successful opens
    uint32_t tries = 0;                              // FileOpen calls, failed ones included
    std::vector<uint32_t> openOrder;                 // file ids, in order of opening
    uint32_t readyPolls = 0;                         // FileIsReady calls
    uint32_t openFiles = 0;                          // opened and not yet closed
    uint32_t lockedData = 0;                         // locked and not yet unlocked
};
extern FakeFiles g_files;

namespace TextTest {

// An archive file id path, as MakeArchiveFilePath writes it.
std::u16string IdPath(uint32_t fileId);

// A fresh text context, current on this thread for the life of the object, with string
// files registered: language L's file n is archive file id FileId(L, n). The fake files
// are emptied.
class Scope {
public:
    explicit Scope(uint32_t languages = 1, uint32_t files = 4);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    std::vector<uint32_t> downloads;  // what the download hook heard

private:
    PropContext* m_context;
    PropContext* m_previous;
};
uint32_t FileId(uint32_t language, uint32_t file);

// A string file from a tvstr source; the test fails on a source that does not parse.
std::vector<uint8_t> StringFile(const std::string& source);
// Puts a string file from a source in the fake files as language L's file n.
void AddFile(uint32_t language, uint32_t file, const std::string& source);

// Decodes with a recording callback: the text when it was delivered before TextDecode
// returned, else PENDING.
constexpr const char16_t* PENDING = u"<pending>";
std::u16string Decode(const char16_t* codedString);
// A callback that records every text it is given.
struct Results {
    std::vector<std::u16string> texts;
};
void Record(void* results, const char16_t* text);

// The words of a coded string, TERM_FINAL included.
std::u16string Words(const char16_t* codedString);
// A coded string of one id segment with its string key.
std::u16string CodedWithKey(uint32_t textId, uint64_t key);

// Log lines of at least Error level written while the object lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> Lines();  // UTF-8
    bool Has(const std::string& line);

private:
    LogQueue* m_queue;
    std::vector<std::string> m_lines;
};

}  // namespace TextTest
