#include "Engine/Gr/Ddi/GrDdi.h"

// The stub back end: a back end that is never available. It answers every buffer with
// "unsupported", so it never wins the back-end choice and a device on it is never made.
uint32_t DdiStubEntry(uint32_t, uint32_t, const uint8_t*) { return DDI_RESULT_UNSUPPORTED; }
