// A link-time fake of a model file's collision data, as the props outline build and the
// sight build read it without an instance: the path outline records, the bounds records
// {kind, a, b, c} and the sight plane sets come from what the test declared for the name;
// an undeclared name does not open. Also the zones' placement export, for the sight build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FakeOutlinePoint {
    uint8_t group, flags, portal, portalGroup;
    float x, y, z;
};
struct FakeBounds {
    uint32_t kind;
    float a, b, c;
};
struct FakeSolid {
    uint32_t flags;
    std::vector<float> planes;  // nx, ny, nz, d each
};
struct FakeCollisionFile {
    std::vector<FakeOutlinePoint> outline;
    std::vector<FakeBounds> bounds;
    std::vector<FakeSolid> solids;
};
void FakeModelCollisionDeclare(const std::u16string& name, const FakeCollisionFile& file);
void FakeModelCollisionReset();
uint32_t FakeModelCollisionOpens(const std::u16string& name);  // opens of that name since the reset

// An axis-aligned box solid from min to max.
FakeSolid FakeSolidBox(uint32_t flags, const float min[3], const float max[3]);

// What ZnGetPlacements hands out: model name, position, up and scale of each.
struct FakeZonePlacement {
    std::u16string modelName;
    float position[3];
    float up[3];
    float scale;
};
void FakeZonePlacementsSet(const std::vector<FakeZonePlacement>& placements);
