// Data buffers of the archive file manager: one per open stream or standalone file,
// shared by every reader and handed out in place. A buffer lives while its stream or file
// holds it, a data lock holds it or a transfer of it is in flight; replacing a stream's
// buffer (expansion, rewrite) leaves holders of the old one undisturbed. Also the stored
// streams' trailers and the text form of locked data.
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

using namespace IExeFile;

constexpr uint32_t EXE_FILE_TEXT_GUARD = 2;            // zero bytes after the data
constexpr uint16_t EXE_FILE_TRAILER_UNKNOWN = 0x8000;  // types from here on must be understood
constexpr uint32_t EXE_FILE_RECORD_HEADER = 4;         // {u16 length, u16 type}

ExeFileBuffer* IExeFile::BufferNew(ExeOsFile* owner, uint32_t bytes) {
    ASSERT(bytes <= 2 * EXE_FILE_MAX_BYTES + 2);
    ExeFileBuffer* buffer = (ExeFileBuffer*)MEM_ALLOC_ZERO(sizeof(ExeFileBuffer) + (size_t)bytes + EXE_FILE_TEXT_GUARD);
    new (&buffer->refs) std::atomic<int32_t>(1);
    buffer->owner = owner;
    buffer->totalBytes = bytes;
    buffer->capacity = bytes;
    buffer->op = OP_READY;
    return buffer;
}

void IExeFile::BufferAddRef(ExeFileBuffer* buffer) { buffer->refs.fetch_add(1); }

void IExeFile::BufferRelease(ExeFileBuffer* buffer) {
    int32_t before = buffer->refs.fetch_sub(1);
    ASSERT(before > 0);
    if (before == 1) MemFree(buffer);
}

void IExeFile::BufferLock(ExeFileBuffer* buffer) {
    if (!buffer->lockCount++) BufferAddRef(buffer);
}

void IExeFile::BufferUnlock(ExeFileBuffer* buffer) {
    ASSERT(buffer->lockCount);
    if (!--buffer->lockCount) BufferRelease(buffer);
}

ExeFileBuffer* IExeFile::BufferOf(const void* data) { return (ExeFileBuffer*)data - 1; }

void IExeFile::BufferRead(ExeFileBuffer* buffer, uint64_t offset) {
    ASSERT_TEXT(buffer->op == OP_READY, "m_op == OP_READY");
    ASSERT(buffer->totalBytes);
    BufferAddRef(buffer);
    OsFileAddRef(buffer->owner);
    buffer->op = OP_READING;
    buffer->corrupt = false;
    BytesInFlight() += buffer->totalBytes;
    buffer->ioFile = buffer->owner->m_conn;
    buffer->ioId = IoFileRead(buffer->ioFile, buffer->Data(), offset, buffer->totalBytes, IO_FILE_RW_NOTIFY, buffer);
}

void IExeFile::BufferReadNow(ExeFileBuffer* buffer, uint64_t offset) {
    ASSERT_TEXT(buffer->op == OP_READY, "m_op == OP_READY");
    ASSERT(buffer->totalBytes);
    buffer->corrupt = false;
    IoFileRead(buffer->owner->m_conn, buffer->Data(), offset, buffer->totalBytes, IO_FILE_RW_SYNC, nullptr);
}

void IExeFile::BufferCheckCrc(ExeFileBuffer* buffer, uint32_t crc) {
    if (crc && Crc32(0, buffer->Data(), buffer->totalBytes) != crc) {
        buffer->totalBytes = 0;
        buffer->extraBytes = 0;
        buffer->corrupt = true;
    }
}

void IExeFile::BufferWrite(ExeFileBuffer* buffer, uint32_t at, uint64_t offset, uint32_t bytes, void* param) {
    ASSERT_TEXT(buffer->op == OP_READY, "m_op == OP_READY");
    ASSERT_TEXT(!buffer->crc, "!m_crc");
    ASSERT(at + bytes <= buffer->totalBytes);
    BufferAddRef(buffer);
    OsFileAddRef(buffer->owner);
    buffer->op = OP_WRITING;
    BytesInFlight() += bytes;
    buffer->ioFile = buffer->owner->m_conn;
    buffer->ioId =
        IoFileWrite(buffer->ioFile, buffer->Data() + at, offset, bytes, IO_FILE_RW_NOTIFY, param ? param : buffer);
}

void IExeFile::BufferComplete(ExeFileBuffer* buffer, uint32_t kind, uint32_t bytes) {
    BytesInFlight() -= bytes;
    if (kind == IO_FILE_NOTIFY_READ) {
        ASSERT_TEXT(buffer->op == OP_READING, "m_op == OP_READING");
        BufferCheckCrc(buffer, buffer->crc);
        buffer->crc = 0;
    } else {
        ASSERT_TEXT(buffer->op == OP_WRITING, "m_op == OP_WRITING");
    }
    buffer->op = OP_READY;
    ExeOsFile* owner = buffer->owner;
    BufferRelease(buffer);
    OsFileRelease(owner);
}

void IExeFile::BufferWaitRead(ExeFileBuffer* buffer) {
    while (buffer->op == OP_READING) {
        HIoFile ioFile = buffer->ioFile;
        uint32_t ioId = buffer->ioId;
        UnlockForWait();
        IoFileWait(ioFile, ioId, 0xFFFFFFFF);
        RelockAfterWait();
    }
}

bool IExeFile::TrailerParse(const uint8_t* data, uint32_t total, uint32_t extra, uint32_t* expanded) {
    *expanded = 0;
    if (extra > total) return false;
    const uint8_t* at = data + total - extra;
    uint32_t left = extra;
    while (left >= EXE_FILE_RECORD_HEADER) {
        uint32_t length = ByteLoadLe16(at);
        uint16_t type = ByteLoadLe16(at + 2);
        // A record must hold at least its own header, or the walk would stand still.
        if (length < EXE_FILE_RECORD_HEADER || length > left) return false;
        if (type == EXE_FILE_TRAILER_EXPANDED) {
            if (length != EXE_FILE_TRAILER_BYTES) return false;
            *expanded = ByteLoadLe32(at + 4);
        } else if (type >= EXE_FILE_TRAILER_UNKNOWN) {
            return false;
        }
        at += length;
        left -= length;
    }
    return left == 0;
}

// Text ------------------------------------------------------------------------------

const char16_t* ExeFileLockText(const void* data, uint32_t bytes, uint32_t* outBytes) {
    const uint8_t* in = (const uint8_t*)data;
    if (bytes >= 2 && in[0] == 0xFF && in[1] == 0xFE) {
        *outBytes = bytes;
        return (const char16_t*)data;
    }
    Lock();
    ExeFileBuffer* old = BufferOf(data);
    ExeFileBuffer* buffer;
    if (bytes >= 2 && in[0] == 0xFE && in[1] == 0xFF) {
        buffer = BufferNew(old->owner, bytes);
        uint8_t* out = buffer->Data();
        for (uint32_t i = 0; i + 1 < bytes; i += 2) {
            out[i] = in[i + 1];
            out[i + 1] = in[i];
        }
        if (bytes & 1) out[bytes - 1] = in[bytes - 1];
        *outBytes = bytes;
    } else if (bytes > EXE_FILE_MAX_BYTES / 2) {
        // No text is this large: the widened copy would not fit in memory.
        LogMsgA(LOG_ERROR, "Text of %u bytes not converted", bytes);
        buffer = BufferNew(old->owner, 2);
        *(char16_t*)buffer->Data() = UNICODE_BOM;
        *outBytes = 2;
    } else {
        // 2 x bytes + 2: the mark and a unit per byte at most; the guard after the data
        // holds the terminator when every byte became a unit.
        buffer = BufferNew(old->owner, 2 * bytes + 2);
        char16_t* out = (char16_t*)buffer->Data();
        out[0] = UNICODE_BOM;
        StrUtf8ToUnicodeN(out + 1, bytes + 1, (const char*)data, bytes);
        *outBytes = 2 * bytes + 2;
    }
    BufferLock(buffer);
    BufferRelease(buffer);  // the lock holds it now
    BufferUnlock(old);
    Unlock();
    return (const char16_t*)buffer->Data();
}
