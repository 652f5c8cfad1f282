// Model combination: its least form. Part geometries are not combined yet, so a combined
// rebuild leaves the geometry empty and the instance shows the placeholder.

#include "Engine/Model/Intern/MdlObject.h"

bool ModelCombineParts(ModelGeom*, uint32_t, ModelGeom* const*, ModelSkel*, HGrTexture*, int32_t*) { return false; }
