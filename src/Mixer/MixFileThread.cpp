// File threads and the library's global file lock.
#include "Mixer/MixFileThread.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "Mixer/MixFile.h"
#include "Mixer/MixList.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixThread.h"

namespace IMixer {

enum : int32_t { FILE_THREAD_DEDICATED = 3, FILE_THREAD_SHARED = 5 };

class MixFileThread {
public:
    MixFileThread() {
        m_link.m_owner = this;
        m_cursor = &m_files;
    }

    MixLink m_link;  // in the process-wide list
    Thread m_thread;
    OsCrit* m_lock = nullptr;
    MixLink m_files;
    MixLink* m_cursor;  // the file a pass is at; a closing file moves it on
    // The file a pass is reading a block of, with m_reading held for the whole read (taken
    // under m_lock, so a closing file that sees itself here can wait for the read to end
    // before its buffers and semaphore go). Both under m_lock.
    MixFile* m_filling = nullptr;
    std::thread::id m_passThread;
    std::mutex m_reading;
    int32_t m_kind = FILE_THREAD_SHARED;
    bool m_owned = false;
};

namespace {
std::mutex s_threadsLock;  // the list below; never held while a thread fills
MixLink s_threads;
int32_t s_threadCount = 0;
std::atomic<OsCrit*> s_fileLock{nullptr};

void FileThreadPass(void* argument) {
    MixFileThread* t = (MixFileThread*)argument;
    OsCritEnter(t->m_lock);
    t->m_passThread = std::this_thread::get_id();
    t->m_cursor = t->m_files.m_next;
    while (t->m_cursor != &t->m_files) {
        MixLink* node = t->m_cursor;
        MixFile* file = node->Owner<MixFile>();
        if (file->m_flags.load() & MIXFILE_THREAD_FILL) {
            t->m_reading.lock();
            t->m_filling = file;
            OsCritLeave(t->m_lock);
            file->ReadBlock();  // the file may be closed from here on: only `node` is compared
            t->m_reading.unlock();
            OsCritEnter(t->m_lock);
            t->m_filling = nullptr;
        }
        if (t->m_cursor == node) t->m_cursor = node->m_next;
    }
    OsCritLeave(t->m_lock);
}

MixFileThread* FileThreadCreate(int32_t kind, bool owned) {
    MixFileThread* t = MIX_NEW(MixFileThread);
    if (!t) return nullptr;
    t->m_kind = kind;
    t->m_owned = owned;
    if (OsCritCreate(&t->m_lock) != MIX_OK ||
        t->m_thread.Start("QMix file thread", FileThreadPass, t, 1, 8192, true, 0) != MIX_OK) {
        if (t->m_lock) OsCritDelete(t->m_lock);
        MIX_DELETE(t);
        return nullptr;
    }
    ++s_threadCount;
    s_threads.PushBack(&t->m_link);
    return t;
}

void FileThreadDestroy(MixFileThread* t) {
    t->m_link.Unlink();
    --s_threadCount;
    t->m_thread.Stop();
    OsCritDelete(t->m_lock);
    MIX_DELETE(t);
}
}  // namespace

MIX_RESULT MixFileThreadAttach(MixFile* file) {
    if (file->m_thread) return MIX_OK;
    std::lock_guard<std::mutex> guard(s_threadsLock);
    MixFileThread* t = nullptr;
    if (MixStrCmpNI(file->m_name, "http://", 7) == 0) {
        t = FileThreadCreate(FILE_THREAD_DEDICATED, true);
    } else {
        for (MixLink* l = s_threads.m_next; l != &s_threads && !t; l = l->m_next)
            if (l->Owner<MixFileThread>()->m_kind == FILE_THREAD_SHARED) t = l->Owner<MixFileThread>();
        if (!t) t = FileThreadCreate(FILE_THREAD_SHARED, false);
    }
    if (!t) return MIX_ERR_NO_MEMORY;
    OsCritEnter(t->m_lock);
    t->m_files.PushBack(&file->m_threadLink);
    OsCritLeave(t->m_lock);
    file->m_thread = t;
    return MIX_OK;
}

void MixFileThreadDetach(MixFile* file) {
    MixFileThread* t = file->m_thread;
    if (!t) return;
    OsCritEnter(t->m_lock);
    if (t->m_cursor == &file->m_threadLink) t->m_cursor = file->m_threadLink.m_next;
    file->m_threadLink.Unlink();
    // A block read of this file still running ends its signal before the file's semaphore
    // and buffers are destroyed; a file closed by its own read (on the pass's thread) has
    // nothing to wait for.
    if (t->m_filling == file && std::this_thread::get_id() != t->m_passThread) {
        t->m_reading.lock();
        t->m_reading.unlock();
    }
    OsCritLeave(t->m_lock);
    file->m_thread = nullptr;
    if (t->m_owned) {
        std::lock_guard<std::mutex> guard(s_threadsLock);
        FileThreadDestroy(t);
    }
}

void MixFileThreadWake(MixFileThread* thread) {
    if (thread) thread->m_thread.Wake();
}

int32_t MixFileThreadCount() {
    std::lock_guard<std::mutex> guard(s_threadsLock);
    return s_threadCount;
}

MIX_RESULT MixFileLockCreate() {
    if (s_fileLock.load()) return MIX_OK;
    OsCrit* lock = nullptr;
    MIX_RESULT r = OsCritCreate(&lock);
    if (r != MIX_OK) return r;
    s_fileLock.store(lock);
    return MIX_OK;
}

OsCrit* MixFileLock() { return s_fileLock.load(); }

void MixFileShutdown() {
    {
        std::lock_guard<std::mutex> guard(s_threadsLock);
        while (!s_threads.IsEmpty()) FileThreadDestroy(s_threads.m_next->Owner<MixFileThread>());
    }
    if (OsCrit* lock = s_fileLock.exchange(nullptr)) OsCritDelete(lock);
}

}  // namespace IMixer
