// The platform libraries of the network client's start. The program they were written
// for carried the Steam library, EGL, OpenGL ES and OpenAL inside its data archive and
// wrote them beside the executable before loading them by path. Here the system's own
// packages provide what is used, and code from the archive is never written out or
// loaded: the load calls succeed without doing anything. Only the notices file is
// written. Interactive thread.
#pragma once

// The notices of the outside libraries this program uses.
constexpr char GC_NOTICES_FILE_NAME[] = "THIRD-PARTY-LICENSES.md";

// Writes GC_NOTICES_FILE_NAME beside the executable when it is missing or differs from
// this build's notices. Failures are silent: the file is for people, not the program.
void GcCopyNotices();

// 1; *accessDenied is cleared (nothing is written, so nothing can be refused).
int GcLoadGles(bool* accessDenied);
void GcUnloadGles();
int GcLoadOpenAl(bool* accessDenied);
void GcUnloadOpenAl();

// The notices text (Win32GcNotices.cpp).
extern const char GC_NOTICES_TEXT[];
