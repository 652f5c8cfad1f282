// The executive's engine on this system: one completion queue with its workers and idle
// turns, files over an I/O thread pool and sockets over one poll thread. The executive's
// front end reaches it only through its operation table, which the program fills with this
// engine at start-up.
#pragma once

// Fills the executive's operation table with this engine. Call on the first thread at
// start-up, before any file, socket, host lookup, sleep or idle procedure of the executive;
// later calls do nothing.
void NtRegister();
