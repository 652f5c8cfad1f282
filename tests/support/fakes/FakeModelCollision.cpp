/*
 * Serves collision data from tables the test fills instead of from model files. ModelLoadCollision
 * finds the declared entry by name and returns a handle that points to it, and the two read calls
 * turn that entry into the byte records and plane lists their callers expect. Handles and
 * placements refer to the tables without copying them, so declare first, then load and read, and
 * reset only when nothing read from here is still in use.
 */
#include "support/fakes/FakeModelCollision.h"

#include <cstring>
#include <map>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Model/Model.h"

namespace {

std::map<std::u16string, FakeCollisionFile> s_files;
std::map<std::u16string, uint32_t> s_opens;
std::vector<FakeZonePlacement> s_zonePlacements;
constexpr uint32_t FAKE_COLLISION_KEY = HandleKey('f', 'c', 'o', 'l');

class CFakeCollision : public CRefObj {
public:
    // Points into s_files. Declaring other names does not move the entry, but
    // FakeModelCollisionReset destroys it, so a handle must not be read after that.
    const FakeCollisionFile* file = nullptr;
};

const FakeCollisionFile* Get(HFile file) {
    const CFakeCollision* f = (const CFakeCollision*)HandleGet(HandleOf(file), FAKE_COLLISION_KEY);
    ASSERT(f);
    return f->file;
}

}  // namespace

// Model file names are compared without case, as the archive does.
static std::u16string Lower(std::u16string name) {
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return name;
}

void FakeModelCollisionDeclare(const std::u16string& name, const FakeCollisionFile& file) {
    s_files[Lower(name)] = file;
}
void FakeModelCollisionReset() {
    s_files.clear();
    s_opens.clear();
    s_zonePlacements.clear();
}
uint32_t FakeModelCollisionOpens(const std::u16string& name) { return s_opens[name]; }

// Inside the box nx*x + ny*y + nz*z + d is at most 0 for each of the six planes. For x from 2 to 5
// the planes are (1, 0, 0, -5) and (-1, 0, 0, 2): at x = 3 they give -2 and -1, at x = 6 the first
// gives 1.
FakeSolid FakeSolidBox(uint32_t flags, const float min[3], const float max[3]) {
    FakeSolid solid{flags, {}};
    for (uint32_t axis = 0; axis < 3; ++axis) {
        float n[3] = {0, 0, 0};
        n[axis] = 1;  // x <= max
        solid.planes.insert(solid.planes.end(), {n[0], n[1], n[2], -max[axis]});
        n[axis] = -1;  // x >= min
        solid.planes.insert(solid.planes.end(), {n[0], n[1], n[2], min[axis]});
    }
    return solid;
}

void FakeZonePlacementsSet(const std::vector<FakeZonePlacement>& placements) { s_zonePlacements = placements; }

HFile ModelLoadCollision(const char16_t* fileName, uint32_t* error) {
    // Failed opens count too, since this comes before the lookup.
    ++s_opens[fileName];
    auto it = s_files.find(Lower(fileName));
    if (error) *error = it == s_files.end() ? 2 : 0;
    if (it == s_files.end()) return nullptr;
    CFakeCollision* f = new CFakeCollision;
    f->file = &it->second;
    return (HFile)HandleCreate(f, "HFile", FAKE_COLLISION_KEY, nullptr, nullptr);
}

void ModelReadCollision(HFile file, uint32_t* skeletonFlags, uint32_t* geometryFlags, Array<uint8_t>* records,
                        Array<uint8_t>* cylinders) {
    const FakeCollisionFile* f = Get(file);
    if (skeletonFlags) *skeletonFlags = 0;
    if (geometryFlags) *geometryFlags = 0;
    if (records)
        for (const FakeOutlinePoint& p : f->outline) {
            // One record is 16 bytes: four single bytes, then x, y and z as little-endian floats
            // at offsets 4, 8 and 12.
            uint8_t* w = records->AddRaw(16);
            w[0] = p.group, w[1] = p.flags, w[2] = p.portal, w[3] = p.portalGroup;
            ByteStoreLeF32(w + 4, p.x);
            ByteStoreLeF32(w + 8, p.y);
            ByteStoreLeF32(w + 12, p.z);
        }
    if (cylinders)
        for (const FakeBounds& b : f->bounds) {
            // Also 16 bytes, but with the kind as a 32-bit little-endian value in front of the
            // three floats.
            uint8_t* w = cylinders->AddRaw(16);
            ByteStoreLe32(w, b.kind);
            ByteStoreLeF32(w + 4, b.a);
            ByteStoreLeF32(w + 8, b.b);
            ByteStoreLeF32(w + 12, b.c);
        }
}

void ModelReadCollisionPlanes(HFile file, Array<uint32_t>* flags, Array<uint32_t>* planeCounts, Array<float>* planes) {
    for (const FakeSolid& s : Get(file)->solids) {
        flags->Add(s.flags);
        // Four floats make one plane, so a box with 24 floats counts 6. The planes of all solids
        // go into one list, and a reader needs these counts to tell where each solid begins.
        planeCounts->Add((uint32_t)s.planes.size() / 4);
        for (float v : s.planes) planes->Add(v);
    }
}

void ZnGetPlacements(ZnZones*, uint32_t, uint32_t, Array<ZnPlacement>* out) {
    for (const FakeZonePlacement& z : s_zonePlacements) {
        ZnPlacement* p = out->New();
        // Cleared first, so that fields not set below read as zero.
        std::memset(p, 0, sizeof(*p));
        // The name is not copied: it stays valid until the placements are set again or reset.
        p->modelName = z.modelName.c_str();
        std::memcpy(p->position, z.position, sizeof(p->position));
        std::memcpy(p->up, z.up, sizeof(p->up));
        p->forward[1] = 1;
        p->scale = z.scale;
    }
}
