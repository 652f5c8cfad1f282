// Test knobs of the crypt module.
#pragma once

// Whether the digests may use the processor's SHA instructions (default true). With false
// every digest runs the portable code, so a test can check both forms on one machine.
void CryptTestAllowShaInstructions(bool allow);
