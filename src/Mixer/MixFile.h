// The file object every sound is read through: one interface (open, read elements, seek
// from a start offset, tell, close, cancel) over operating-system files, memory images,
// the caller's callbacks and data that only the caller's read callback produces. Reads go
// through a buffer of whole blocks; streams switch to a double buffer that a background
// "QMix file thread" fills one half of while the reader drains the other. Big-endian data
// can be byte-swapped and scrambled data descrambled with a key of up to 32 bytes.
// A file is read on one thread at a time (the caller's, the non-blocking or the stream
// thread); only its double-buffer fills run on a file thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixList.h"

namespace IMixer {

class MixTagList;
class SystemI;
struct OsFile;
struct OsSemaphore;
class MixFileThread;

enum : uint32_t {
    MIXFILE_SEEKABLE = 0x1,
    MIXFILE_KEEP_NAME = 0x2,
    MIXFILE_UNICODE = 0x4,
    MIXFILE_BIG_ENDIAN = 0x8,      // 16- and 32-bit elements are swapped on reading
    MIXFILE_FILL_PENDING = 0x10,
    MIXFILE_WAITING = 0x20,        // the reader waits for a fill
    MIXFILE_CANCEL = 0x40,
    MIXFILE_THREAD_FILL = 0x80,    // the file thread is asked to fill
    MIXFILE_HALF0 = 0x100,         // buffer half 0 holds data
    MIXFILE_HALF1 = 0x200,
};

constexpr uint32_t MIXFILE_UNKNOWN_LENGTH = 0xFFFFFFFF;  // network streams until they end
constexpr uint32_t MIXFILE_BLOCK = 2048;
constexpr uint32_t MIXFILE_NAME_CHARS = 256;
constexpr uint32_t MIXFILE_KEY_BYTES = 32;
constexpr uint32_t MIXFILE_MAX_PATH = 2047;

class MixFile {
public:
    MixFile();
    virtual ~MixFile();

    // What each kind implements. GetTags: only network streams carry tags
    // (MIX_ERR_TAG_NOT_FOUND here).
    virtual MIX_RESULT GetTags(MixTagList** tags);
    virtual MIX_RESULT GetSize(uint32_t* size);
    virtual MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) = 0;
    virtual MIX_RESULT KindClose() = 0;
    virtual MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) = 0;
    virtual MIX_RESULT KindSeek(uint32_t position) = 0;
    virtual MIX_RESULT KindCancel() { return MIX_OK; }

    // `length` 0 takes what the kind reports; `key` may be null (no descrambling).
    MIX_RESULT Open(const void* name, uint32_t length, bool unicodeName, const char* key);
    // MIX_ERR_FILE_END when fewer bytes than asked could be read (*read counts whole
    // elements); MIX_ERR_FILE_BAD for a position past the end.
    MIX_RESULT Read(void* buffer, uint32_t elementSize, uint32_t count, uint32_t* read);
    // Origin 0 from the start offset, 1 from the position, 2 from the end. A target past
    // the end becomes 0 for a negative offset, else the end. MIX_ERR_FILE_SEEK where a
    // stream that cannot seek has no data for the target.
    MIX_RESULT Seek(int32_t offset, int32_t origin);
    MIX_RESULT Tell(uint32_t* position);  // from the start offset
    // Hides `offset` bytes at the front (tags a codec skipped), cutting the length to the
    // data that follows them.
    void SetStartOffset(uint32_t offset);
    MIX_RESULT GetStartOffset(uint32_t* offset);
    // Switches to a double buffer of two blocks of at least `size` bytes, filled ahead by
    // a file thread; `preloaded` keeps the bytes already buffered. Nothing without a buffer.
    MIX_RESULT EnableDoubleBuffer(uint32_t size, const void* preloaded);
    MIX_RESULT Cancel();
    MIX_RESULT Close();  // the kind's close result; the object stays for the caller to free
    MIX_RESULT SetName(const char* text);  // at most 256 characters kept
    bool IsSeekable() const { return (m_flags.load(std::memory_order_relaxed) & MIXFILE_SEEKABLE) != 0; }

    // The file thread's side: reads one block into the half the next fill writes.
    MIX_RESULT ReadBlock();

    MixLink m_threadLink;  // in its file thread's list
    std::atomic<uint32_t> m_length{0};
    uint32_t m_fullLength = 0;
    uint32_t m_rawLength = 0;
    void* m_userData = nullptr;
    void* m_handle = nullptr;
    char m_name[MIXFILE_NAME_CHARS] = {};
    uint8_t m_key[MIXFILE_KEY_BYTES] = {};
    uint32_t m_keyLength = 0;
    uint32_t m_keyPosition = 0;
    uint32_t m_bufferPosition = 0;
    uint32_t m_bufferSize = 0;
    std::atomic<uint32_t> m_preloaded{0};
    uint32_t m_blockSize = MIXFILE_BLOCK;
    uint32_t m_fillPosition = 0;
    uint32_t m_position = 0;
    uint32_t m_nextFilePosition = 0;
    std::atomic<uint32_t> m_fillStart{0};
    uint32_t m_startOffset = 0;
    std::atomic<uint32_t> m_percentBuffered{0};
    std::atomic<MIX_RESULT> m_fillResult{MIX_OK};
    MixFileThread* m_thread = nullptr;
    OsSemaphore* m_fillSemaphore = nullptr;
    std::atomic<uint32_t> m_flags{MIXFILE_SEEKABLE | MIXFILE_KEEP_NAME};
    SystemI* m_system = nullptr;
    uint8_t* m_buffer = nullptr;
    void* m_bufferBlock = nullptr;

private:
    MIX_RESULT Fill();
    MIX_RESULT RefillFromPosition();
    void WaitForFill();
    void UpdatePercent();
};

// Operating-system files. A name must resolve to a full path of at most 2047 characters
// (MIX_ERR_BAD_PARAM); reads off the system's own thread take the library's file lock.
class MixFileDisk : public MixFile {
public:
    MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) override;
    MIX_RESULT KindClose() override;
    MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    MIX_RESULT KindSeek(uint32_t position) override;

private:
    OsFile* m_file = nullptr;
};

// A memory image: the name is its address and Open's length its size; never copied.
class MixFileMemory : public MixFile {
public:
    MixFileMemory();
    MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) override;
    MIX_RESULT KindClose() override { return MIX_OK; }
    MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    MIX_RESULT KindSeek(uint32_t position) override;

    const uint8_t* m_data = nullptr;
    uint32_t m_at = 0;
};

// The data of a sound the caller's read callback produces: reads count bytes and advance
// without writing the buffer.
class MixFileUserData : public MixFile {
public:
    MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) override;
    MIX_RESULT KindClose() override { return MIX_OK; }
    MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    MIX_RESULT KindSeek(uint32_t position) override;

    uint32_t m_at = 0;
};

// Files the caller opens, reads, seeks and closes through the creation record's callbacks.
class MixFileCallbacks : public MixFile {
public:
    MixFileCallbacks(MixFileOpenCallback open, MixFileCloseCallback close, MixFileReadCallback read,
                     MixFileSeekCallback seek);
    MIX_RESULT KindOpen(const void* name, uint32_t* rawLength) override;
    MIX_RESULT KindClose() override;
    MIX_RESULT KindRead(void* buffer, uint32_t bytes, uint32_t* read) override;
    MIX_RESULT KindSeek(uint32_t position) override;

private:
    MixFileOpenCallback m_open;
    MixFileCloseCallback m_close;
    MixFileReadCallback m_read;
    MixFileSeekCallback m_seek;
};

// The library's global file lock: created with the first initialised system, deleted with
// the file threads when the last one closes (MixFileShutdown).
MIX_RESULT MixFileLockCreate();
void MixFileShutdown();

// Test knob: the number of file threads alive in the process.
int32_t MixFileThreadCount();

// 16-bit names: length to the terminator; copy of `n` units; lower-casing of one unit
// ('A'..'Z' only); case-insensitive comparison of at most `n` units that stops at the
// first difference or a 0 in `a`, giving lowered a minus lowered b of the last pair.
uint32_t MixStr16Len(const char16_t* s);
char16_t* MixStr16CopyN(char16_t* dst, const char16_t* src, uint32_t n);
char16_t MixStr16Lower(char16_t c);
int32_t MixStr16CmpNI(const char16_t* a, const char16_t* b, uint32_t n);

}  // namespace IMixer
