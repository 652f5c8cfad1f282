/*
 * Replaces the file layer with byte vectors in memory and gives a test its own text context. A
 * Scope resets g_files, makes a new context current and registers a two-character path per string
 * file; FileOpen turns such a path back into an id, and FileLockData hands out the bytes that
 * AddFile stored under it. Counters follow opens and locks, so the end of a Scope can expect that
 * nothing is left open. Scopes must not overlap, because g_files and s_scope are shared.
 */
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "TvStrWriter.h"

FakeFiles g_files;

namespace {

class CFakeFile : public CRefObj {
public:
    // The count falls when the object is destroyed, so a handle that is still held shows up as an
    // open file at the end of the Scope.
    ~CFakeFile() override { --g_files.openFiles; }
    uint32_t fileId = 0;
};

// The hook is a plain function without a context argument, so it finds the running test's list
// through this pointer. It is null between Scopes.
TextTest::Scope* s_scope;

void DownloadHook(uint32_t fileId) {
    if (s_scope) s_scope->downloads.push_back(fileId);
}

}  // namespace

// The fake file objects.
uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    if (stream) *stream = 0;
    // The checks run left to right, so a short path is not read past its terminator.
    if (path[0] < 0x100 || path[1] < 0x100 || path[2]) return 0;
    // Inverse of IdPath. For 0x1487, 0x0100 the sum is 5255 + 256 * 65280 - 16711935 = 5000.
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    EXPECT_EQ(flags, FILE_OPEN_READ);
    ++g_files.tries;
    uint32_t fileId = ExtractArchiveFileId(path, nullptr);
    // An unknown id counts as a try but not as an open, which lets a test tell failed opens from
    // successful ones.
    if (!g_files.files.count(fileId)) {
        if (error) *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    CFakeFile* file = new CFakeFile;
    file->fileId = fileId;
    ++g_files.opens;
    ++g_files.openFiles;
    g_files.openOrder.push_back(fileId);
    return (HFile)HandleCreate(file, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

bool FileIsReady(HFile) {
    ++g_files.readyPolls;
    return g_files.ready;
}

const void* FileLockData(HFile file, uint32_t* bytes) {
    CFakeFile* object = (CFakeFile*)HandleGet(HandleOf(file), FILE_ACCESS_KEY);
    // The returned pointer leads straight into the stored vector, so a file must not be replaced
    // while it is locked.
    const std::vector<uint8_t>& data = g_files.files[object->fileId];
    *bytes = (uint32_t)data.size();
    ++g_files.lockedData;
    return data.data();
}

void FileUnlockData(HFile, const void*) { --g_files.lockedData; }

namespace TextTest {

// Ids start at 1; 0 would wrap around in the subtraction. Adding 0x100 keeps both characters clear
// of zero, so the path cannot end early.
std::u16string IdPath(uint32_t fileId) {
    return {(char16_t)((fileId - 1) % 0xFF00 + 0x100), (char16_t)((fileId - 1) / 0xFF00 + 0x100)};
}

// Ids stay distinct between languages as long as a language has no more than 100 files.
uint32_t FileId(uint32_t language, uint32_t file) { return 5000 + 100 * language + file; }

Scope::Scope(uint32_t languages, uint32_t files) {
    g_files = FakeFiles();
    m_previous = PropContextGet();
    m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    // The new context has to be current before the TextSet calls below, so that they set up this
    // one and not the previous one.
    PropContextSet(m_context);
    s_scope = this;
    // The paths must outlive the context: kept for the process.
    static std::map<uint32_t, std::u16string> s_paths;
    TextSetDownloadFunc(DownloadHook, 1024);
    for (uint32_t language = 0; language < languages; ++language) {
        std::vector<const char16_t*> paths;
        for (uint32_t file = 0; file < files; ++file) {
            uint32_t id = FileId(language, file);
            if (!s_paths.count(id)) s_paths[id] = IdPath(id);
            paths.push_back(s_paths[id].c_str());
        }
        TextSetLanguageFiles(language, files, paths.data());
    }
}

Scope::~Scope() {
    // Destroying the context comes before the two checks, so files it still holds have their
    // chance to be closed. The hook pointer is cleared after that and still works during the
    // teardown.
    PropContextDestroy(m_context);
    PropContextSet(m_previous);
    s_scope = nullptr;
    EXPECT_EQ(g_files.openFiles, 0u);
    EXPECT_EQ(g_files.lockedData, 0u);
}

std::vector<uint8_t> StringFile(const std::string& source) {
    TvStrSource parsed;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(TvStrParse(source, &parsed, &error)) << error;
    EXPECT_TRUE(TvStrWrite(parsed, &file, &error)) << error;
    return file;
}

void AddFile(uint32_t language, uint32_t file, const std::string& source) {
    g_files.files[FileId(language, file)] = StringFile(source);
}

void Record(void* results, const char16_t* text) { ((Results*)results)->texts.push_back(text); }

std::u16string Decode(const char16_t* codedString) {
    Results results;
    TextDecode(codedString, Record, &results);
    // Without the cancel, a text that arrives later would be written into a local that no longer
    // exists.
    TextDecodeCancel(Record, &results);  // results go out of scope
    if (results.texts.empty()) return PENDING;
    EXPECT_EQ(results.texts.size(), 1u);
    return results.texts[0];
}

std::u16string Words(const char16_t* codedString) { return std::u16string(codedString, StrLen(codedString) + 1); }

// Values as the coded-string format writes them; a key always has WORD_BIT_MORE on its
// first word, with a leading zero digit when it is small.
static void AppendValue(std::u16string* out, uint64_t value, bool key) {
    std::u16string digits;
    // The loop runs at least once, so 0 still gets a digit, 0x0100. Digits come out lowest first
    // and are put in front.
    do {
        digits.insert(digits.begin(), (char16_t)(WORD_VALUE_BASE + value % WORD_VALUE_RADIX));
        value /= WORD_VALUE_RADIX;
    } while (value);
    // The set high bit is what tells a key from a parameter behind the id. Key 99 has one digit,
    // so it is written as 0x8100, 0x0163.
    if (key && digits.size() == 1) digits.insert(digits.begin(), WORD_VALUE_BASE);
    for (size_t i = 0; i + 1 < digits.size(); ++i) digits[i] |= WORD_BIT_MORE;
    *out += digits;
}

std::u16string CodedWithKey(uint32_t textId, uint64_t key) {
    std::u16string words;
    AppendValue(&words, textId, false);
    AppendValue(&words, key, true);
    words.push_back(TERM_FINAL);
    return words;
}

LogCapture::LogCapture() : m_queue(LogQueueCreate(0)) {}
LogCapture::~LogCapture() { LogQueueDestroy(m_queue); }

std::vector<std::string> LogCapture::Lines() {
    uint32_t severity;
    // Reading drains the queue, so lines are kept in m_lines; a second Has() in the same test
    // still finds the earlier ones.
    while (const char16_t* text = LogQueueRead(m_queue, &severity)) {
        if (severity < LOG_ERROR) continue;
        char line[LOG_MESSAGE_CHARS * 3];
        StrUnicodeToUtf8(line, text, sizeof(line));
        m_lines.push_back(line);
    }
    return m_lines;
}

bool LogCapture::Has(const std::string& line) {
    for (const std::string& l : Lines())
        if (l == line) return true;
    return false;
}

}  // namespace TextTest
