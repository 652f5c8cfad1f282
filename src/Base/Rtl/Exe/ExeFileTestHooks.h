// Test knobs of the archive file manager. Both wait, with the archive lock let go, for a
// state that completions on the I/O workers bring about; not on a worker.
#pragma once

struct ExeFileArchive;

// Until the archive's changes are committed: its tables and the header naming them are
// flushed, and no flush or ordering point is outstanding.
void ExeFileTestWaitCommitted(ExeFileArchive* archive);
// Until every archive and standalone file has closed (their last operations done).
void ExeFileTestWaitAllClosed();
