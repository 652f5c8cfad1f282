// Test knobs of the executive.
#pragma once

// Sets the deadlock watch's event, standing in for the key chord that the input layer
// cannot read yet, and waits until the watch has written the "Check Deadlock" report it
// asks for. False, at once, when the watch was never started.
bool ExeTestCheckDeadlock();
