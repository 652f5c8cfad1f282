/*
 * Keeps one copy of the map's callbacks and forwards the terrain's questions to them, answering
 * null where a callback is unset.
 */
#include "Engine/Map/Terrain/TrnServices.h"

namespace {

TrnMapServices s_services = {};

}  // namespace

void TrnSetMapServices(const TrnMapServices* services) { s_services = services ? *services : TrnMapServices{}; }

const uint32_t* TrnMapVisRows(uint32_t view) { return s_services.visRows ? s_services.visRows(view) : nullptr; }

HHandle TrnMapNearestCubeMap(const MathVec3& point) {
    return s_services.nearestCubeMap ? s_services.nearestCubeMap(point) : nullptr;
}
