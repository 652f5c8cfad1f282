// The kinds of file: operating-system files, memory images, caller-produced data and the
// caller's file callbacks; and the 16-bit name routines.
#include <cstring>

#include "Mixer/MixFile.h"
#include "Mixer/MixFileThread.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

MIX_RESULT MixFileDisk::KindOpen(const void* name, uint32_t* rawLength) {
    bool unicode = (m_flags.load() & MIXFILE_UNICODE) != 0;
    // A 16-bit name is tested by its whole first unit: U+0100 contains a zero byte, and a test of
    // single bytes could take such a name for empty.
    if (!name || (unicode ? *(const char16_t*)name == 0 : *(const char*)name == 0)) return MIX_ERR_FILE_NOT_FOUND;
    uint32_t length = 0;
    // The limit applies to the full path, not to the name as given, and is checked before the open
    // so that a refusal leaves no handle to close.
    if (OsFileFullPathLength(name, unicode, &length) != MIX_OK || length > MIXFILE_MAX_PATH) return MIX_ERR_BAD_PARAM;
    return OsFileOpen(name, unicode, rawLength, &m_file);
}

MIX_RESULT MixFileDisk::KindClose() {
    MIX_RESULT r = m_file ? OsFileClose(m_file) : MIX_OK;
    // Cleared even when the close fails, so a second call returns MIX_OK and does not close the
    // same handle again.
    m_file = nullptr;
    return r;
}

MIX_RESULT MixFileDisk::KindRead(void* buffer, uint32_t bytes, uint32_t* read) {
    // Reads from the library's other threads are kept apart from each other by one lock;
    // the system's own thread reads without it.
    OsCrit* lock = MixFileLock();
    // Kept in a local so that the leave below matches the enter. A file with no system takes the
    // lock too.
    bool locked = lock && (!m_system || OsThreadId() != m_system->m_initThread);
    if (locked) OsCritEnter(lock);
    MIX_RESULT r = OsFileRead(m_file, buffer, bytes, read);
    if (locked) OsCritLeave(lock);
    return r;
}

MIX_RESULT MixFileDisk::KindSeek(uint32_t position) { return OsFileSeek(m_file, position); }

MixFileMemory::MixFileMemory() { m_flags &= ~MIXFILE_KEEP_NAME; }

MIX_RESULT MixFileMemory::KindOpen(const void* name, uint32_t* rawLength) {
    // The image is used in place: the memory must stay valid until the last read, and m_rawLength
    // must be set before the open.
    m_data = (const uint8_t*)name;
    m_at = 0;
    *rawLength = m_rawLength;
    return MIX_OK;
}

MIX_RESULT MixFileMemory::KindRead(void* buffer, uint32_t bytes, uint32_t* read) {
    // With 100 bytes and m_at at 90, a request for 20 copies 10 and returns MIX_ERR_FILE_END; a
    // request for exactly 10 returns MIX_OK.
    uint32_t left = m_at < m_rawLength ? m_rawLength - m_at : 0;
    uint32_t n = bytes < left ? bytes : left;
    if (n) memcpy(buffer, m_data + m_at, n);
    m_at += n;
    if (read) *read = n;
    return n < bytes ? MIX_ERR_FILE_END : MIX_OK;
}

MIX_RESULT MixFileMemory::KindSeek(uint32_t position) {
    m_at = position < m_rawLength ? position : m_rawLength;
    return MIX_OK;
}

MIX_RESULT MixFileUserData::KindOpen(const void*, uint32_t* rawLength) {
    m_at = 0;
    *rawLength = 0;
    return MIX_OK;
}

// Moves the position and reports the count without touching the buffer. A short count still
// returns MIX_OK, unlike a memory file.
MIX_RESULT MixFileUserData::KindRead(void*, uint32_t bytes, uint32_t* read) {
    uint32_t length = m_length;
    if (m_at > length) return MIX_ERR_BAD_PARAM;
    uint32_t n = bytes < length - m_at ? bytes : length - m_at;
    m_at += n;
    if (read) *read = n;
    return MIX_OK;
}

MIX_RESULT MixFileUserData::KindSeek(uint32_t position) {
    uint32_t length = m_length;
    m_at = position < length ? position : length;
    return MIX_OK;
}

MixFileCallbacks::MixFileCallbacks(MixFileOpenCallback open, MixFileCloseCallback close, MixFileReadCallback read,
                                   MixFileSeekCallback seek)
    : m_open(open), m_close(close), m_read(read), m_seek(seek) {}

MIX_RESULT MixFileCallbacks::KindOpen(const void* name, uint32_t* rawLength) {
    *rawLength = 0;
    return m_open(name, (m_flags.load() & MIXFILE_UNICODE) != 0, rawLength, &m_handle, &m_userData);
}

MIX_RESULT MixFileCallbacks::KindClose() { return m_close(m_handle, m_userData); }

MIX_RESULT MixFileCallbacks::KindRead(void* buffer, uint32_t bytes, uint32_t* read) {
    uint32_t n = 0;
    MIX_RESULT r = m_read(m_handle, buffer, bytes, &n, m_userData);
    // A callback may claim more than was asked for; the count is capped so that the caller does
    // not look past its buffer.
    if (read) *read = n > bytes ? bytes : n;
    return r;
}

MIX_RESULT MixFileCallbacks::KindSeek(uint32_t position) { return m_seek(m_handle, position, m_userData); }

uint32_t MixStr16Len(const char16_t* s) {
    uint32_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Copies exactly n units: it neither stops at a zero nor adds one, so the caller sees to the
// terminator.
char16_t* MixStr16CopyN(char16_t* dst, const char16_t* src, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) dst[i] = src[i];
    return dst;
}

char16_t MixStr16Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? (char16_t)(c + 32) : c; }

int32_t MixStr16CmpNI(const char16_t* a, const char16_t* b, uint32_t n) {
    int32_t last = 0;
    for (uint32_t i = 0; i < n; ++i) {
        last = (int32_t)MixStr16Lower(a[i]) - (int32_t)MixStr16Lower(b[i]);
        // The zero test matters when both strings end together. "Ab" against "aC" gives 0 for n =
        // 1 and 'b' - 'c' = -1 for n = 2.
        if (last != 0 || a[i] == 0) break;
    }
    return last;
}

}  // namespace IMixer
