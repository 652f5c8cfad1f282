// Impostors: their least form. Every impostor-capable model gets an id, but impostors are
// never enabled, so every model draws in full.

#include "Engine/Model/Intern/MdlImpostor.h"

uint32_t ImpostorCreate(ModelGeom*, ModelSkel*, const float*, float, float, float, const float*, uint32_t, uint32_t) {
    return 1;
}
uint32_t ImpostorDestroy(uint32_t id) { return id ? 1 : 0; }
void ImpostorSetPlacement(uint32_t, const float*, const float*, const float*) {}
void ImpostorFrameUpdate(int32_t) {}
bool ImpostorsEnabled() { return false; }
int32_t ImpostorGetFade(uint32_t) { return -1; }
bool ModelUpdateImpostor(CModel*, Array<HGrModel>*, uint32_t) { return false; }
