#include "Engine/Gr/Ddi/GrDdi.h"

// Direct3D 9 does not exist on this platform: its entry answers every buffer, the adapter
// probe included, as a back end whose library cannot be loaded, so the choice of back end
// moves on to OpenGL ES 3.
uint32_t Dx9DdiEntry(uint32_t, uint32_t, const uint8_t*) { return DDI_RESULT_NO_API; }
