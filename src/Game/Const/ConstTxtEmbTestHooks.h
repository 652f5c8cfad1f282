// Test knob of the embedded texts: the code page a variant converts from, in place of the
// table's. Takes effect for a variant not converted yet (a test runs it in a child process).
#pragma once

#include <cstdint>

void ConstTxtEmbTestSetCodePage(uint32_t variant, const char* codePage);
