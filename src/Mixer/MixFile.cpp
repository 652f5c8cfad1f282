// The file object's reading, seeking and buffering; the kinds are in MixFileKinds.cpp and
// the file threads in MixFileThread.cpp.
#include "Mixer/MixFile.h"

#include <cstring>

#include "Base/Rtl/Str.h"
#include "Mixer/MixFileThread.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

// Serves reads of any size from a buffer that is filled in whole blocks through the Kind
// functions. Read asks Fill before each buffered copy, and Fill compares m_position, where the
// reader stands, with m_nextFilePosition, where the next block starts, to decide whether to reuse,
// read or reposition. After EnableDoubleBuffer the buffer has two halves, and Fill hands the next
// half to the file thread, which runs ReadBlock. The semaphore holds one token while no thread
// fill is running; Fill takes it with the request and ReadBlock gives it back. Open must come
// first, and Close must end any running fill before the buffer is freed.
MixFile::MixFile() { m_threadLink.m_owner = this; }

// KindClose cannot be reached from here because the derived part is already gone, so an open file
// has to go through Close first.
MixFile::~MixFile() {
    if (m_fillSemaphore) OsSemaphoreDestroy(m_fillSemaphore);
    MIX_FREE(m_bufferBlock);
}

MIX_RESULT MixFile::GetTags(MixTagList** tags) {
    if (tags) *tags = nullptr;
    return MIX_ERR_TAG_NOT_FOUND;
}

// Gives the length left after SetStartOffset's cut, or MIXFILE_UNKNOWN_LENGTH while the end of a
// stream has not been met.
MIX_RESULT MixFile::GetSize(uint32_t* size) {
    if (!size) return MIX_ERR_BAD_PARAM;
    *size = m_length;
    return MIX_OK;
}

MIX_RESULT MixFile::Open(const void* name, uint32_t length, bool unicodeName, const char* key) {
    // Only these flags survive a reopen. Cancel, the half marks and big-endian are cleared, so
    // big-endian has to be set after this point.
    uint32_t flags = m_flags.load() & (MIXFILE_SEEKABLE | MIXFILE_KEEP_NAME | MIXFILE_FILL_PENDING | MIXFILE_THREAD_FILL);
    if (unicodeName) flags |= MIXFILE_UNICODE;
    m_flags = flags;
    m_bufferPosition = m_fillPosition = m_position = m_nextFilePosition = m_startOffset = 0;
    m_fillStart = 0;
    m_preloaded = 0;
    m_percentBuffered = 0;
    m_fillResult = MIX_OK;
    m_length = m_rawLength = length;

    memset(m_key, 0, sizeof m_key);
    m_keyLength = m_keyPosition = 0;
    if (key) {
        // The key ends at its first zero byte or at 32 bytes; an empty one leaves m_keyLength 0,
        // which turns descrambling off.
        while (m_keyLength < MIXFILE_KEY_BYTES && key[m_keyLength]) {
            m_key[m_keyLength] = (uint8_t)key[m_keyLength];
            ++m_keyLength;
        }
    }

    // Opening starts with a single buffer, where buffer and block size are equal; the rest of the
    // code tells the two modes apart by that comparison.
    m_bufferSize = m_blockSize;
    if (m_blockSize && !m_bufferBlock) {
        m_bufferBlock = MIX_CALLOC(m_blockSize);
        if (!m_bufferBlock) return MIX_ERR_NO_MEMORY;
        m_buffer = (uint8_t*)m_bufferBlock;
    }
    // The kind gets the caller's length in `raw` and may replace it with the real one.
    uint32_t raw = m_rawLength;
    MIX_RESULT r = KindOpen(name, &raw);
    if (r != MIX_OK) {
        MIX_FREE(m_bufferBlock);
        m_bufferBlock = nullptr;
        m_buffer = nullptr;
        return r;
    }
    m_rawLength = raw;
    if ((m_flags.load() & MIXFILE_KEEP_NAME) && name) {
        if (unicodeName) StrUnicodeToUtf8(m_name, (const char16_t*)name, sizeof m_name);
        else MixStrCatN((m_name[0] = 0, m_name), (const char*)name, sizeof m_name - 1);
    }
    // An explicit length stays in force even if the kind reports another, so a caller can open
    // just part of the data.
    if (m_length == 0) m_length = m_rawLength;
    m_fullLength = m_length;
    return MIX_OK;
}

// Passes through the semaphore: takes the token once the running fill returns it, then puts it
// straight back for the next request.
void MixFile::WaitForFill() {
    if (!(m_flags.load() & MIXFILE_FILL_PENDING) || !m_fillSemaphore) return;
    m_flags |= MIXFILE_WAITING;
    OsSemaphoreWait(m_fillSemaphore);
    OsSemaphoreSignal(m_fillSemaphore);
    m_flags &= ~MIXFILE_WAITING;
}

// Gives the data ahead of the reader as a share of the whole buffer: a fill start of 6144, a
// position of 2048 and a buffer of 8192 give 50. It stays 0 while preloaded bytes are pending.
void MixFile::UpdatePercent() {
    int64_t ahead = (int64_t)m_fillStart.load() - (int64_t)m_position;
    uint32_t percent = 0;
    if (ahead > 0 && m_bufferSize && !m_preloaded.load()) percent = (uint32_t)(ahead * 100 / m_bufferSize);
    m_percentBuffered = percent > 100 ? 100 : percent;
}

// Drops what is buffered and restarts at the buffer-sized boundary below the position, so that
// file and buffer offsets stay in step. Position 5000 with a 4096-byte buffer seeks to 4096 and
// leaves m_bufferPosition at 904. The wait comes first because a running fill uses the same fields
// and file.
MIX_RESULT MixFile::RefillFromPosition() {
    WaitForFill();
    m_fillPosition = 0;
    m_preloaded = 0;
    m_flags &= ~(MIXFILE_HALF0 | MIXFILE_HALF1);
    uint32_t aligned = m_bufferSize ? m_position / m_bufferSize * m_bufferSize : m_position;
    m_bufferPosition = m_position - aligned;
    m_nextFilePosition = aligned;
    m_fillStart = aligned;
    return KindSeek(aligned);
}

MIX_RESULT MixFile::ReadBlock() {
    // Only a fill that took the semaphore gives it back; a reader's own fill took none.
    bool pending = (m_flags.load() & MIXFILE_FILL_PENDING) != 0;
    uint32_t preloaded = m_preloaded;
    // Preloaded bytes already sit at the front of the block, so only the rest is read: 2048 of
    // 16384 leaves 14336 to fetch.
    uint32_t want = preloaded < m_blockSize ? m_blockSize - preloaded : 0;
    uint8_t* dst = m_buffer + m_fillPosition + (preloaded < m_blockSize ? preloaded : 0);
    uint32_t got = 0;
    MIX_RESULT r = MIX_OK;
    // A short read is not the end, so the loop goes on until the block is full or a read gives
    // nothing, fails or is cancelled.
    while (got < want) {
        uint32_t n = 0;
        r = KindRead(dst + got, want - got, &n);
        if (n > want - got) n = want - got;  // a callback that claims more than it was asked
        got += n;
        m_fillStart += n;
        if (n == 0 || r != MIX_OK || (m_flags.load() & MIXFILE_CANCEL)) break;
    }
    // m_fillStart has counted up to the last byte received, so at the end of a stream it is the
    // length.
    if (r == MIX_ERR_FILE_END && m_length == MIXFILE_UNKNOWN_LENGTH) {
        m_length = m_fillStart.load();
        m_fullLength = m_rawLength = m_length;
    }
    m_flags |= m_fillPosition == 0 ? MIXFILE_HALF0 : MIXFILE_HALF1;
    m_fillPosition += m_blockSize;
    if (m_fillPosition >= m_bufferSize) m_fillPosition = 0;
    m_preloaded = 0;
    // The result and positions must be stored before the pending flag clears and the token
    // returns, since either lets the reader go on.
    m_fillResult = r;
    m_flags &= ~(MIXFILE_FILL_PENDING | MIXFILE_THREAD_FILL);
    if (pending && m_fillSemaphore) OsSemaphoreSignal(m_fillSemaphore);
    return r;
}

// Makes sure the block under m_position is loaded or being loaded. `ahead` is the distance to
// m_nextFilePosition in blocks, rounded up: 0 means read here, 1 means the current block is the
// last one held, 2 means both halves are held or requested, and other values mean the position has
// jumped. With 16384-byte blocks and the next block at 49152, position 20000 gives 2 and position
// 32768 gives 1.
MIX_RESULT MixFile::Fill() {
    MIX_RESULT last = m_fillResult;
    // A failed fill keeps failing later calls until Open resets the result; reaching the end does
    // not, as buffered data may remain.
    if (last != MIX_OK && last != MIX_ERR_FILE_END) return last;
    const bool doubled = m_bufferSize != m_blockSize;
    constexpr int64_t UNKNOWN = -1;
    int64_t ahead;
    if (m_position > m_nextFilePosition) {
        ahead = UNKNOWN;
    } else {
        uint32_t gap = m_nextFilePosition - m_position;
        bool halvesEmpty = !(m_flags.load() & (MIXFILE_THREAD_FILL | MIXFILE_HALF1));
        // A gap of over one block with no second half filled or requested means that half holds
        // nothing usable, so it is treated as a jump.
        ahead = doubled && halvesEmpty && gap > m_blockSize ? UNKNOWN : ((int64_t)gap + m_blockSize - 1) / m_blockSize;
    }
    UpdatePercent();
    if (uint32_t preloaded = m_preloaded) {
        // First fill after the switch to a double buffer. The next position goes back to the
        // buffer's start; a seekable file then rereads it, while a stream keeps the preloaded
        // bytes and continues after them.
        if (ahead < 3) {
            m_fillStart = preloaded;
            m_nextFilePosition = m_position - m_bufferPosition;
            ahead = UNKNOWN;
        } else {
            m_preloaded = 0;
        }
    }
    // With 2 blocks ahead the pending fill concerns the other half, so the reader need not wait.
    // Otherwise it may be about to enter that half.
    if (ahead != 2) WaitForFill();
    if (doubled && ahead == 1) {
        // The fill start is set before the thread can see the request: it adds to it.
        m_fillStart = m_nextFilePosition;
        // Taking the token before setting the pending flag makes ReadBlock the one to return it.
        OsSemaphoreWait(m_fillSemaphore);
        m_flags |= MIXFILE_THREAD_FILL | MIXFILE_FILL_PENDING;
        m_nextFilePosition += m_blockSize;
        MixFileThreadWake(m_thread);
        return MIX_OK;
    }
    if ((doubled && ahead == 2) || (!doubled && ahead == 1)) return MIX_OK;

    if (ahead != 0 && IsSeekable()) {
        MIX_RESULT r = RefillFromPosition();
        if (r != MIX_OK) return r;
    }
    bool unknownLength = m_length == MIXFILE_UNKNOWN_LENGTH;
    // The fill counts from where its block starts (an opening preload set its own start),
    // so that an end met in it gives the file's true length.
    if (!m_preloaded) m_fillStart = m_nextFilePosition;
    MIX_RESULT r = ReadBlock();
    if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
    if (r == MIX_ERR_FILE_END && !doubled && unknownLength) return r;
    m_fillStart = m_nextFilePosition;
    m_nextFilePosition += m_blockSize;
    // The position lies in the second half, so that half must be loaded too before the caller
    // copies from it.
    if (doubled && m_bufferPosition >= m_blockSize) {
        r = ReadBlock();
        if (r != MIX_OK && r != MIX_ERR_FILE_END) return r;
        m_fillStart = m_nextFilePosition;
        m_nextFilePosition += m_blockSize;
    }
    return r;
}

// Swaps nibbles, then bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40, then 0x80.
static uint8_t MixFileReverseBits(uint8_t b) {
    b = (uint8_t)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (uint8_t)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return (uint8_t)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

MIX_RESULT MixFile::Read(void* buffer, uint32_t elementSize, uint32_t count, uint32_t* readOut) {
    if (readOut) *readOut = 0;
    // Multiplied in 64 bits so that a huge element count is rejected instead of wrapping to a
    // small one.
    uint64_t total = (uint64_t)elementSize * count;
    if (!buffer || elementSize == 0 || total > 0x7FFFFFFF) return MIX_ERR_BAD_PARAM;
    uint32_t n = (uint32_t)total;
    uint64_t end = (uint64_t)m_length + m_startOffset;
    if (m_position > end) return MIX_ERR_FILE_BAD;
    bool cut = false;
    if (m_position + (uint64_t)n > end) {
        n = (uint32_t)(end - m_position);
        cut = true;
    }
    uint8_t* dst = (uint8_t*)buffer;
    uint32_t remaining = n, done = 0;
    MIX_RESULT result = MIX_OK;
    while (remaining) {
        uint32_t bytes = 0;
        // Large reads skip the buffer, but only from a block boundary in single-buffer mode, where
        // no buffered bytes would be passed over.
        bool direct = m_blockSize == 0 ||
                      (m_bufferSize == m_blockSize && remaining > m_blockSize && m_bufferPosition == 0 && IsSeekable());
        if (direct) {
            uint32_t want = remaining;
            if (m_blockSize) {
                if (m_position != m_nextFilePosition) {
                    MIX_RESULT r = RefillFromPosition();
                    if (r != MIX_OK) {
                        result = r;
                        break;
                    }
                }
                // Whole blocks go direct and the tail goes through the buffer: 5000 bytes with
                // 2048-byte blocks split into 4096 and 904.
                want = remaining / m_blockSize * m_blockSize;
            }
            MIX_RESULT r = KindRead(dst, want, &bytes);
            if (bytes > want) bytes = want;
            m_flags &= ~MIXFILE_FILL_PENDING;
            if (r != MIX_OK && r != MIX_ERR_FILE_END) {
                result = r;
                break;
            }
            m_fillStart = m_nextFilePosition;
            m_nextFilePosition += bytes;
            if (bytes == 0) break;
        } else {
            MIX_RESULT r = Fill();
            if (r != MIX_OK &&
                (r != MIX_ERR_FILE_END || (m_bufferSize == m_blockSize && m_length == MIXFILE_UNKNOWN_LENGTH))) {
                result = r;
                break;
            }
            // A copy stops at the block's edge so that Fill runs again before the next block is
            // touched. In a double buffer of 2048-byte blocks, position 3000 allows 1096 bytes.
            uint32_t inBlock = m_blockSize - m_bufferPosition % m_blockSize;
            bytes = remaining < inBlock ? remaining : inBlock;
            // A file of unknown length learns its end in the fill: nothing past it is data.
            uint64_t known = (uint64_t)m_length + m_startOffset;
            if (m_position + (uint64_t)bytes > known) {
                bytes = known > m_position ? (uint32_t)(known - m_position) : 0;
                cut = true;
                if (bytes == 0) break;
            }
            memcpy(dst, m_buffer + m_bufferPosition, bytes);
            m_bufferPosition += bytes;
            if (m_bufferPosition >= m_bufferSize) m_bufferPosition = 0;
        }
        m_position += bytes;
        remaining -= bytes;
        dst += bytes;
        done += bytes;
    }
    uint32_t flags = m_flags.load();
    if (flags & MIXFILE_BIG_ENDIAN) {
        uint8_t* p = (uint8_t*)buffer;
        if (elementSize == 2) {
            for (uint32_t i = 0; i + 1 < done; i += 2) {
                uint8_t t = p[i];
                p[i] = p[i + 1];
                p[i + 1] = t;
            }
        } else if (elementSize == 4) {
            for (uint32_t i = 0; i + 3 < done; i += 4) {
                uint8_t a = p[i], b = p[i + 1];
                p[i] = p[i + 3];
                p[i + 1] = p[i + 2];
                p[i + 2] = b;
                p[i + 3] = a;
            }
        }
    }
    // The key position carries over between reads, so splitting a read differently gives the same
    // bytes. Each byte is XORed first and bit-reversed after.
    if (m_keyLength) {
        uint8_t* p = (uint8_t*)buffer;
        for (uint32_t i = 0; i < done; ++i) {
            p[i] = MixFileReverseBits((uint8_t)(p[i] ^ m_key[m_keyPosition]));
            if (++m_keyPosition >= m_keyLength) m_keyPosition = 0;
        }
    }
    // A partial last element is not counted, though the position has moved past its bytes: 10
    // bytes of 4-byte elements report 2.
    if (readOut) *readOut = done / elementSize;
    if (result != MIX_OK) return result;
    return cut || done < n ? MIX_ERR_FILE_END : MIX_OK;
}

MIX_RESULT MixFile::Seek(int32_t offset, int32_t origin) {
    uint64_t end = (uint64_t)m_startOffset + m_length;
    uint64_t base;
    switch (origin) {
    case 0: base = m_startOffset; break;
    case 1: base = m_position; break;
    case 2: base = end; break;
    default: return MIX_ERR_BAD_PARAM;
    }
    int64_t wanted = (int64_t)base + offset;
    // The sum is signed 64-bit, so a negative target shows up as such. With a start offset of 100
    // and a length of 1000, a seek to 2000 stops at 1100.
    uint64_t target = wanted < 0 || (uint64_t)wanted > end ? (offset < 0 ? 0 : end) : (uint64_t)wanted;
    if (!IsSeekable()) {
        bool nothingRead = m_nextFilePosition == 0 && m_fillStart == 0;
        if (nothingRead) {
            // The first fill will load block 0, so any target inside it can still be served.
            if (target >= m_blockSize) return MIX_ERR_FILE_SEEK;
        } else if (m_bufferSize == m_blockSize) {
            // A stream can reach only the block it holds and the one after: with 2048-byte blocks
            // and the next at 4096, targets 2048 to 6143 pass.
            if (target + m_blockSize < m_nextFilePosition || target >= (uint64_t)m_nextFilePosition + m_blockSize)
                return MIX_ERR_FILE_SEEK;
        }
    }
    m_position = (uint32_t)target;
    // The key phase follows the absolute position, including the start offset.
    if (m_keyLength) m_keyPosition = m_position % m_keyLength;
    if (m_buffer && m_bufferSize) {
        // A buffered seek only moves counters; the next Fill notices the gap and moves the file if
        // needed.
        m_bufferPosition = m_position % m_bufferSize;
        return MIX_OK;
    }
    return KindSeek(m_position);
}

MIX_RESULT MixFile::Tell(uint32_t* position) {
    if (!position) return MIX_ERR_BAD_PARAM;
    *position = m_position - m_startOffset;
    return MIX_OK;
}

// Starts from m_fullLength, so repeated calls replace each other instead of adding up. With 1000
// bytes in all, offset 100 leaves 900 and offset 1200 leaves 0. The read position is not moved.
void MixFile::SetStartOffset(uint32_t offset) {
    m_length = m_fullLength;
    m_startOffset = offset;
    // A start past the data (a tag or offset bigger than the file) leaves nothing to read.
    if ((uint64_t)m_rawLength < (uint64_t)offset + m_fullLength) m_length = m_rawLength > offset ? m_rawLength - offset : 0;
}

MIX_RESULT MixFile::GetStartOffset(uint32_t* offset) {
    if (!offset) return MIX_ERR_BAD_PARAM;
    *offset = m_startOffset;
    return MIX_OK;
}

MIX_RESULT MixFile::EnableDoubleBuffer(uint32_t size, const void* preloaded) {
    if (m_blockSize == 0) return MIX_OK;
    if (!m_fillSemaphore) {
        MIX_RESULT r = OsSemaphoreCreate(&m_fillSemaphore);
        if (r != MIX_OK) return r;
        // Puts in the single token that marks the file thread as idle.
        OsSemaphoreSignal(m_fillSemaphore);
    }
    if (size < MIXFILE_BLOCK) size = MIXFILE_BLOCK;
    uint32_t old = m_blockSize;
    // The new block is a multiple of the old one: 2048 with a size of 16384 gives 16384 per half
    // and 32768 in all.
    uint32_t block = old * ((size > old ? size : old) / old);
    if ((uint64_t)block * 2 > 0x7FFFFFFF) return MIX_ERR_BAD_PARAM;
    void* memory = preloaded || !m_bufferBlock ? MIX_CALLOC(block * 2) : MIX_REALLOC(m_bufferBlock, block * 2);
    if (!memory) return MIX_ERR_NO_MEMORY;
    if (preloaded) {
        // `preloaded` must hold one old block. The old buffer is freed only after this copy.
        memcpy(memory, preloaded, old);
        MIX_FREE(m_bufferBlock);
    }
    m_bufferBlock = memory;
    m_buffer = (uint8_t*)memory;
    m_preloaded = old;
    m_fillPosition = 0;
    m_blockSize = block;
    // The next position claims a full block although only `old` bytes are there; together with
    // m_preloaded this sends Fill down its opening path.
    m_nextFilePosition = block;
    m_fillStart = block;
    m_bufferSize = block * 2;
    MIX_RESULT r = MixFileThreadAttach(this);
    if (r != MIX_OK) return r;
    r = Fill();
    // Meeting the end here only means that the file is short, which is no failure.
    return r == MIX_ERR_FILE_END ? MIX_OK : r;
}

MIX_RESULT MixFile::Cancel() {
    // Set before the kind is told, so that ReadBlock's loop stops after its current read.
    m_flags |= MIXFILE_CANCEL;
    return KindCancel();
}

// The order matters: cancel shortens a running fill, the wait lets it finish, and the detach comes
// before the file, semaphore and buffer it uses go away. The pointers are nulled so that the
// destructor does not release them again.
MIX_RESULT MixFile::Close() {
    Cancel();
    WaitForFill();
    if (m_thread) MixFileThreadDetach(this);
    MIX_RESULT r = KindClose();
    if (m_fillSemaphore) OsSemaphoreDestroy(m_fillSemaphore);
    m_fillSemaphore = nullptr;
    MIX_FREE(m_bufferBlock);
    m_bufferBlock = nullptr;
    m_buffer = nullptr;
    return r;
}

MIX_RESULT MixFile::SetName(const char* text) {
    if (!text) return MIX_ERR_BAD_PARAM;
    // Emptied first because the copy below appends, so `text` must not point into m_name.
    m_name[0] = 0;
    MixStrCatN(m_name, text, sizeof m_name - 1);
    return MIX_OK;
}

}  // namespace IMixer
