// Child processes of the diagnostics: started with posix_spawn from an argument vector, so
// no text reaches a shell; their standard output and error come back through pipes and
// are read here, whole lines at a time, until both close; then the process is reaped.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Base/Rtl/Str.h"
#include "Net/DiagLib/DiagInternal.h"
#include "Net/DiagLib/DiagTestHooks.h"

extern char** environ;

namespace {

constexpr uint32_t DIAG_READ_BYTES = 8192;
constexpr uint32_t DIAG_COMMAND_CHARS = 512;
constexpr int32_t DIAG_TERMINATED_CODE = 1;  // the exit code of a process the cancel ended

DiagTestRunner s_runner;

// One pipe's reading: complete lines go out as they come; a full block without a line end
// goes out as it is; the rest once both pipes have closed, so an unfinished line never
// runs into the other pipe's next one.
struct Reader {
    int fd;
    char buffer[DIAG_READ_BYTES];
    uint32_t used;
};

void ReaderFlush(Reader* r, IDiag::DiagText* out, bool all) {
    uint32_t take = r->used;
    if (!all) {
        while (take && r->buffer[take - 1] != '\n') --take;
        if (!take && r->used == sizeof(r->buffer)) take = r->used;
    }
    if (!take) return;
    IDiag::DiagTextWrite(out, r->buffer, take);
    memmove(r->buffer, r->buffer + take, r->used - take);
    r->used -= take;
}

// Reads one pipe once; false at its end (what is left of it stays for the end).
bool ReaderRead(Reader* r, IDiag::DiagText* out) {
    ssize_t n = read(r->fd, r->buffer + r->used, sizeof(r->buffer) - r->used);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    r->used += (uint32_t)n;
    ReaderFlush(r, out, false);
    return true;
}

void DiagExecFailed(IDiag::DiagText* out, const char* step, int error) {
    IDiag::DiagTextPrintf(out, "%s() failed %u\n%s", step, (uint32_t)error, strerror(error));
}

// Writes the output of the process until both pipes close, or the cancel comes; true
// when the cancel came.
bool DiagExecPump(Reader* readers, IDiag::DiagText* out, int cancelFd) {
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
        pollfd fds[3];
        nfds_t count = 0;
        int index[3];
        for (int i = 0; i < 2; ++i) {
            if (!open[i]) continue;
            index[count] = i;
            fds[count++] = {readers[i].fd, POLLIN, 0};
        }
        if (cancelFd >= 0) {
            index[count] = 2;
            fds[count++] = {cancelFd, POLLIN, 0};
        }
        int n = poll(fds, count, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        for (nfds_t k = 0; k < count; ++k) {
            if (!fds[k].revents) continue;
            if (index[k] == 2) return true;
            open[index[k]] = ReaderRead(&readers[index[k]], out);
        }
    }
    for (int i = 0; i < 2; ++i) ReaderFlush(&readers[i], out, true);
    return false;
}

// Waits for the process to end, or the cancel; true when the cancel came. A process can
// close its output and go on, so the pipes' end is not its end.
bool DiagExecAwait(pid_t pid, int cancelFd) {
    int pidFd = (int)syscall(SYS_pidfd_open, pid, 0);
    if (pidFd < 0) return false;  // no process descriptors: the reaping waits by itself
    pollfd fds[2] = {{pidFd, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    bool cancelled = false;
    for (;;) {
        int n = poll(fds, cancelFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        cancelled = n > 0 && cancelFd >= 0 && fds[1].revents && !fds[0].revents;
        break;
    }
    close(pidFd);
    return cancelled;
}

}  // namespace

void DiagTestSetRunner(DiagTestRunner runner) { s_runner = runner; }

void DiagTestWrite(IDiag::DiagText* out, const char* text) { IDiag::DiagTextWrite(out, text, StrLenA(text)); }

void IDiag::DiagExecRun(const char* const* argv, DiagText* out, int cancelFd) {
    char command[DIAG_COMMAND_CHARS] = "";
    for (const char* const* a = argv; *a; ++a) {
        if (a != argv) StrCatA(command, " ", arrsize(command));
        StrCatA(command, *a, arrsize(command));
    }
    DiagTextPrintf(out, "*--> %s <--*\n", command);
    if (s_runner) {
        int32_t code = s_runner(argv, out);
        if (code) DiagTextPrintf(out, "'%s' exit code %d", command, code);
        return;
    }

    int in[2], output[2], error[2];
    if (pipe2(in, O_CLOEXEC) != 0) return DiagExecFailed(out, "CreatePipe", errno);
    if (pipe2(output, O_CLOEXEC) != 0) {
        int e = errno;
        close(in[0]), close(in[1]);
        return DiagExecFailed(out, "CreatePipe", e);
    }
    if (pipe2(error, O_CLOEXEC) != 0) {
        int e = errno;
        close(in[0]), close(in[1]), close(output[0]), close(output[1]);
        return DiagExecFailed(out, "CreatePipe", e);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, error[1], STDERR_FILENO);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, (char* const*)argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends belong to the child now; the input is empty from the start.
    close(in[0]), close(in[1]), close(output[1]), close(error[1]);
    if (spawned != 0) {
        close(output[0]), close(error[0]);
        return DiagExecFailed(out, "Exec", spawned);
    }

    Reader* readers = new Reader[2];
    readers[0].fd = output[0];
    readers[0].used = 0;
    readers[1].fd = error[0];
    readers[1].used = 0;
    bool cancelled = DiagExecPump(readers, out, cancelFd) || DiagExecAwait(pid, cancelFd);
    int status = 0;
    int32_t code = 0;
    if (cancelled) {
        kill(pid, SIGKILL);
        code = DIAG_TERMINATED_CODE;
    }
    pid_t waited;
    while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid) {
        DiagTextPrintf(out, "'%s' failed to end\n", command);
        kill(pid, SIGKILL);
        code = DIAG_TERMINATED_CODE;
    } else if (!cancelled) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    for (int i = 0; i < 2; ++i) {
        if (!cancelled) ReaderFlush(&readers[i], out, true);
        close(readers[i].fd);
    }
    delete[] readers;
    if (code) DiagTextPrintf(out, "'%s' exit code %d", command, code);
}
