// The geometry every compass piece shares: the disc sits in the upper part of a frame 1.1
// times as high as wide, and a world point maps onto it by the fixed range and the rotation.
#include <cmath>

#include "Game/Ui/Game/Compass/CompassInt.h"

namespace ICompass {

Rect RectForFrame(float width, float height) {
    float tall = height / 1.1f;
    float side = tall < width ? tall : width;
    // A frame of exactly the measured shape keeps its own width; any other takes the
    // height's share, so the disc stays round in a frame wider than it should be.
    float right = (width * 1.1f == height) ? width : tall;
    return Rect{0.0f, height - side, right, height};
}

Vec2 Measure(float maxWidth, float maxHeight) {
    if (maxHeight < 1.1f * maxWidth) return Vec2{maxHeight / 1.1f, maxHeight};
    if (maxWidth < maxHeight / 1.1f) return Vec2{maxWidth, 1.1f * maxWidth};
    return Vec2{maxWidth, maxHeight};
}

Vec2 WorldToUnit(Vec2 world, Vec2 centre, Vec2 rotation) {
    float dx = (world.x - centre.x) * WORLD_TO_UNIT;
    float dy = (world.y - centre.y) * WORLD_TO_UNIT;
    return Vec2{dx * rotation.y - dy * rotation.x, dy * rotation.y + dx * rotation.x};
}

Vec2 WorldToFrame(const Rect& rect, Vec2 world, Vec2 centre, Vec2 rotation, float rho) {
    Vec2 unit = WorldToUnit(world, centre, rotation);
    if (rho > 0.0f) {
        float length = std::sqrt(unit.x * unit.x + unit.y * unit.y);
        if (length > rho) {
            unit.x = unit.x / length * rho;
            unit.y = unit.y / length * rho;
        }
    }
    return Vec2{(unit.x + 0.5f) * (rect.x1 - rect.x0), (unit.y + 0.5f) * (rect.y1 - rect.y0) + rect.y0};
}

Vec2 FrameToUnit(const Rect& rect, Vec2 point) {
    return Vec2{point.x / (rect.x1 - rect.x0) - 0.5f, (point.y - rect.y0) / (rect.y1 - rect.y0) - 0.5f};
}

Vec2 FrameToWorld(const Rect& rect, Vec2 point, Vec2 centre, Vec2 rotation) {
    Vec2 unit = FrameToUnit(rect, point);
    return Vec2{centre.x + UNIT_TO_WORLD * (unit.y * rotation.x + unit.x * rotation.y),
                centre.y + UNIT_TO_WORLD * (unit.y * rotation.y - unit.x * rotation.x)};
}

bool InsideDisc(const Rect& rect, Vec2 point) {
    Vec2 unit = FrameToUnit(rect, point);
    return unit.x * unit.x + unit.y * unit.y < DISC_RADIUS_SQ;
}

}  // namespace ICompass
