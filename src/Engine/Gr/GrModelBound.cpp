// The extent of a set of models: how far their groups reach around a point and in height.
#include <cmath>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

// Works on the groups' spheres after IGrModelGetTransformedBounds has brought them up to date. A
// sphere at (3, 4, 10) with radius 2, measured from (0, 0), reaches 5 + 2 = 7 and spans heights 8
// to 12; the z of point is not read.
void GrModelsGetExtent(uint32_t count, const HGrModel* models, const MathVec3* point, float* outRadius,
                       float outZRange[2]) {
    float radius = 0;
    // Starting inverted lets the first sphere that counts replace both ends.
    float low = INFINITY, high = -INFINITY;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t sphereCount;
        const GrSphere* spheres;
        IGrModelGetTransformedBounds(IGrModelFromHandle(models[i]), &sphereCount, &spheres);
        for (uint32_t k = 0; k < sphereCount; ++k) {
            const GrSphere& s = spheres[k];
            if (s.r == 0) continue;
            float dx = s.x - point->x, dy = s.y - point->y;
            float distance = dx * dx + dy * dy;
            MathSqrt(&distance);
            float reach = s.r + distance;
            if (reach > radius) radius = reach;
            if (s.z - s.r < low) low = s.z - s.r;
            if (s.z + s.r > high) high = s.z + s.r;
        }
    }
    *outRadius = radius;
    outZRange[0] = low;
    outZRange[1] = high;
}
