#include "Base/Os/Win32/OsSingleInstance.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Platform/Sync/Sync.h"

// The guard's wire, over a socket only this user can reach: a later start sends the name
// as {u16 byte count, UTF-8 bytes}, little-endian, and the instance answers one byte,
// '1' when it raised its window and '0' when it has no window of that title. The later
// start asks every 250 ms on the same connection; the instance's end closes it, which
// wakes the waiter at once to take the lock.

namespace {

const char SI_PREFIX[] = "QZ-Mutex-Window-";
constexpr uint32_t SI_MUTEX_NAME_CHARS = 255;  // the prefix and the name together
constexpr uint32_t SI_STEP_MS = 250;
constexpr uint32_t SI_MAX_CLIENTS = 8;
constexpr uint32_t SI_NAME_BYTES = (SI_MUTEX_NAME_CHARS - (sizeof(SI_PREFIX) - 1)) * 3;
constexpr uint32_t SI_REQUEST_BYTES = 2 + SI_NAME_BYTES;
constexpr char SI_RAISED = '1';
constexpr char SI_NOT_RAISED = '0';

std::atomic<uint32_t> s_waitMs{60000};
std::atomic<void (*)(bool)> s_askProc{nullptr};

// Never destroyed: the listener thread may still use it while the process exits.
CSyncCritSect& SiWindowLock() {
    static CSyncCritSect* lock = new CSyncCritSect;
    return *lock;
}

bool s_hasWindow;
char16_t s_windowTitle[SI_MUTEX_NAME_CHARS + 1];
OsSingleInstanceRaiseProc s_raiseProc;
void* s_raiseParam;

struct SiPaths {
    char lock[PATH_MAX];
    struct sockaddr_un socket;
};

uint64_t SiNowMs() { return OsTimeCounterToMs(OsTimeGetCounter()); }

// The error of the failed call, for the log lines; the only place errno is read.
uint32_t SiError() { return OsErrorFromErrno(errno); }

// Letters, digits and '-' stand for themselves; any other character is "_" and four hex
// digits, so every name gives its own file name and none can leave the folder.
bool SiPathsFor(const char16_t* name, SiPaths* paths) {
    char dir[PATH_MAX];
    if (!OsGetRuntimeDir(dir, sizeof(dir))) return false;
    char stem[sizeof(SI_PREFIX) + SI_NAME_BYTES * 2];
    StrCopyA(stem, SI_PREFIX, sizeof(stem));
    uint32_t at = StrLenA(stem);
    for (uint32_t i = 0; name[i] && i < SI_MUTEX_NAME_CHARS - (sizeof(SI_PREFIX) - 1); ++i) {
        char16_t c = name[i];
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-')
            stem[at++] = (char)c;
        else at += StrPrintfA(stem + at, sizeof(stem) - at, "_%04X", (unsigned)c);
    }
    stem[at] = 0;
    paths->socket = {};
    paths->socket.sun_family = AF_UNIX;
    uint32_t lockLen = StrPrintfA(paths->lock, PATH_MAX, "%s/%s.lock", dir, stem);
    uint32_t sockLen = StrPrintfA(paths->socket.sun_path, sizeof(paths->socket.sun_path), "%s/%s.sock", dir, stem);
    if (lockLen + 1 >= PATH_MAX || sockLen + 1 >= sizeof(paths->socket.sun_path)) {
        LogMsgA(LOG_ERROR, "Single-instance path too long in %s", dir);
        return false;
    }
    return true;
}

// The request naming this start's window title.
uint32_t SiRequest(const char16_t* name, uint8_t (&request)[SI_REQUEST_BYTES + 1]) {
    char16_t cut[SI_MUTEX_NAME_CHARS + 1];
    StrCopy(cut, name, SI_MUTEX_NAME_CHARS - (sizeof(SI_PREFIX) - 1) + 1);
    uint32_t bytes = StrUnicodeToUtf8((char*)request + 2, cut, SI_NAME_BYTES + 1);
    ByteStoreLe16(request, (uint16_t)bytes);
    return 2 + bytes;
}

// Answers one request: raises the window when its title is the name asked for.
char SiAnswer(const uint8_t* utf8, uint32_t bytes) {
    char16_t name[SI_MUTEX_NAME_CHARS + 1];
    StrUtf8ToUnicodeN(name, arrsize(name), (const char*)utf8, bytes);
    SiWindowLock().Enter();
    bool raise = s_hasWindow && !StrCmp(name, s_windowTitle);
    if (raise && s_raiseProc) s_raiseProc(s_raiseParam);
    SiWindowLock().Leave();
    if (void (*ask)(bool) = s_askProc.load()) ask(raise);
    return raise ? SI_RAISED : SI_NOT_RAISED;
}

struct SiClient {
    int fd;
    uint32_t used;
    uint8_t data[SI_REQUEST_BYTES];
};

// False when the client is to be dropped: it closed, or sent more than a request holds.
bool SiServe(SiClient* client) {
    ssize_t n = recv(client->fd, client->data + client->used, sizeof(client->data) - client->used, 0);
    if (n <= 0) return n < 0 && errno == EAGAIN;
    client->used += (uint32_t)n;
    while (client->used >= 2) {
        uint32_t bytes = ByteLoadLe16(client->data);
        if (bytes > SI_NAME_BYTES) return false;
        if (client->used < 2 + bytes) break;
        char answer = SiAnswer(client->data + 2, bytes);
        if (send(client->fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return false;
        client->used -= 2 + bytes;
        memmove(client->data, client->data + 2 + bytes, client->used);
    }
    return true;
}

bool SiPeerIsThisUser(int fd) {
    struct ucred peer;
    socklen_t len = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == geteuid();
}

// The instance's listener: lives as long as the process.
void SiListen(int listenFd) {
    SiClient clients[SI_MAX_CLIENTS];
    uint32_t count = 0;
    for (;;) {
        struct pollfd fds[1 + SI_MAX_CLIENTS];
        fds[0] = {listenFd, POLLIN, 0};
        for (uint32_t i = 0; i < count; ++i) fds[1 + i] = {clients[i].fd, POLLIN, 0};
        if (poll(fds, 1 + count, -1) < 0) continue;  // interrupted
        for (uint32_t i = count; i-- > 0;) {
            if (!fds[1 + i].revents || SiServe(&clients[i])) continue;
            close(clients[i].fd);
            clients[i] = clients[--count];
        }
        if (fds[0].revents & POLLIN) {
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                // Out of descriptors the connection stays pending and poll reports it at
                // once again: pause a step rather than spin.
                if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) poll(nullptr, 0, SI_STEP_MS);
                continue;
            }
            if (count == SI_MAX_CLIENTS || !SiPeerIsThisUser(fd)) {
                close(fd);
                continue;
            }
            clients[count].fd = fd;
            clients[count].used = 0;
            ++count;
        }
    }
}

// This process holds the lock from now on; the descriptor stays open (and locked) until
// the process ends. Without its socket it still runs: later starts then just wait.
void SiBecomeOwner(const SiPaths& paths) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        LogMsgA(LOG_ERROR, "Single-instance socket failed %#x", SiError());
        return;
    }
    unlink(paths.socket.sun_path);  // left by an instance that ended; only the lock holder binds
    if (bind(fd, (const struct sockaddr*)&paths.socket, sizeof(paths.socket)) != 0 || listen(fd, SI_MAX_CLIENTS) != 0) {
        LogMsgA(LOG_ERROR, "Single-instance socket failed %#x", SiError());
        close(fd);
        return;
    }
    std::thread(SiListen, fd).detach();
}

bool SiTryLock(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

int SiConnect(const SiPaths& paths) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, (const struct sockaddr*)&paths.socket, sizeof(paths.socket)) == 0) return fd;
    close(fd);
    return -1;
}

int SiRemainingMs(uint64_t until) {
    uint64_t now = SiNowMs();
    return now >= until ? 0 : (int)(until - now);
}

// One byte from the instance by `until`: the answer, or -1 when the connection ended or
// no answer came (a late answer would be taken for the next one, so the caller reconnects).
int SiReceive(int fd, uint64_t until) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&p, 1, SiRemainingMs(until))) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return -1;
    char c;
    return recv(fd, &c, 1, 0) == 1 ? c : -1;
}

}  // namespace

void OsTestSetSingleInstanceWaitMs(uint32_t ms) { s_waitMs.store(ms); }
void OsTestSetSingleInstanceAskProc(void (*proc)(bool raised)) { s_askProc.store(proc); }

void OsSingleInstanceSetWindow(const char16_t* title, OsSingleInstanceRaiseProc raise, void* param) {
    SiWindowLock().Enter();
    s_hasWindow = title != nullptr;
    StrCopy(s_windowTitle, title ? title : u"", arrsize(s_windowTitle));
    s_raiseProc = raise;
    s_raiseParam = param;
    SiWindowLock().Leave();
}

uint32_t OsSingleInstanceWait(const char16_t* name, uint32_t* failed) {
    ASSERT(name);
    ASSERT(failed);
    *failed = 0;
    SiPaths paths;
    if (!SiPathsFor(name, &paths)) {
        *failed = 1;
        return 1;
    }
    int lockFd = open(paths.lock, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        LogMsgA(LOG_ERROR, "CreateMutexA() failed with GetLastError() %x", SiError());
        lockFd = open(paths.lock, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lockFd < 0) {
            LogMsgA(LOG_ERROR, "OpenMutexA() failed with GetLastError() %x", SiError());
            *failed = 1;
            return 1;
        }
    }
    if (SiTryLock(lockFd)) {
        SiBecomeOwner(paths);
        return 0;
    }
    if (errno != EWOULDBLOCK) {
        LogMsgA(LOG_ERROR, "CreateMutexA() failed with GetLastError() %x", SiError());
        close(lockFd);
        *failed = 1;
        return 1;
    }

    uint8_t request[SI_REQUEST_BYTES + 1];  // room for the terminator the conversion writes
    uint32_t requestBytes = SiRequest(name, request);
    uint64_t deadline = SiNowMs() + s_waitMs.load();
    int conn = -1;
    for (;;) {
        uint64_t now = SiNowMs();
        uint64_t stepEnd = now + SI_STEP_MS < deadline ? now + SI_STEP_MS : deadline;
        if (conn < 0) conn = SiConnect(paths);
        if (conn >= 0) {
            int answer = -1;
            if (send(conn, request, requestBytes, MSG_NOSIGNAL) == (ssize_t)requestBytes)
                answer = SiReceive(conn, stepEnd);
            if (answer == SI_RAISED) {
                close(conn);
                close(lockFd);
                return 1;
            }
            if (answer != SI_NOT_RAISED) {
                close(conn);
                conn = -1;
            }
        }
        // The rest of the step waits for the lock: the instance's end closes the
        // connection, and a start that could not connect waits the step out.
        if (conn >= 0) {
            if (SiReceive(conn, stepEnd) < 0 && SiRemainingMs(stepEnd)) {
                close(conn);
                conn = -1;
            }
        } else {
            poll(nullptr, 0, SiRemainingMs(stepEnd));
        }
        if (SiTryLock(lockFd)) {  // the instance ended: its lock is abandoned and now ours
            if (conn >= 0) close(conn);
            SiBecomeOwner(paths);
            return 0;
        }
        if (SiNowMs() >= deadline) {
            if (conn >= 0) close(conn);
            close(lockFd);
            *failed = 1;
            return 1;
        }
    }
}
