// The normal-mapped footprints' material file image (made once; lives as long as the process).
#pragma once

#include <cstdint>

const void* AvFootprintMaterialData(uint32_t* bytes);
