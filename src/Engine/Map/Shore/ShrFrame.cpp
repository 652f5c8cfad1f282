#include "Engine/Map/Shore/ShrFrame.h"

void ShrUpdate(ShrShore*, float, float, const MathVec3&) {}
void ShrSetLight(ShrShore*, const MathVec3&, uint32_t, float, uint32_t, float) {}
void ShrRender(ShrShore*, Array<HGrModel>*) {}
