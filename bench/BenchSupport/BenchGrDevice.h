// The graphics device of the benchmarks that draw into a back-end entry of their own (each
// defines GlDdiEntry and Dx9DdiEntry, linked in place of the real back ends): made once per
// process, windowed and validated, under an interactive property context.
#pragma once

#include "Engine/Gr/Gr.h"

HGrDevice BenchGrDevice();
