/*
 * Checks what callers read out of a model: its collision stream, the data its file lists, and what
 * an instance placed in the world answers to sweeps, height, decal, action point and camera
 * queries. The stream tests parse archive files or a chunk built by hand. The others mostly
 * describe a small model, write it to a temporary directory, make an instance from it and query
 * that, with ModelUpdate called first where the answer depends on sequence time. Expected numbers
 * come from the description plus the instance's place. Instances must be closed before the fixture
 * releases unused model data, since that data is shared between tests through the cache.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "CntRiff.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/LogCapture.h"

using namespace MdlTest;

namespace {

// The two archive checks around the load prove that the load itself wrote the stream: it is absent
// before and present after.
TEST(MdlCollision, AMissingStreamIsExpandedOnceAndRead) {
    CContentArchive archive;
    ASSERT_FALSE(archive.Has(TvContent::MODEL_PROP_REDUCED, MDL_STREAM_COLLISION));
    uint32_t error = 0;
    // The returned file stays open for both reads below, and the caller has to close it.
    HFile file = ModelLoadCollision(CContentArchive::Path(TvContent::MODEL_PROP_REDUCED).c_str(), &error);
    ASSERT_TRUE(file);
    EXPECT_TRUE(archive.Has(TvContent::MODEL_PROP_REDUCED, MDL_STREAM_COLLISION));
    Array<uint8_t> records, cylinders;
    uint32_t skel = 7, geom = 7;
    ModelReadCollision(file, &skel, &geom, &records, &cylinders);
    // The prop: two collision records, two cylinders; plane sets of kinds 3 and 0.
    EXPECT_EQ(records.Count(), 2u * 16);
    // The arrays count bytes, not records, so two entries of 16 bytes make 32.
    EXPECT_EQ(cylinders.Count(), 2u * 16);
    Array<uint32_t> flags, counts;
    Array<float> planes;
    ModelReadCollisionPlanes(file, &flags, &counts, &planes);
    ASSERT_EQ(flags.Count(), 2u);
    // A set's kind is turned into flags: kind 3 gives 4 and kind 0 gives 12. Each plane takes four
    // floats, which ties the float count to the two plane counts below.
    EXPECT_EQ(flags[0], 4u);
    EXPECT_EQ(flags[1], 12u);
    EXPECT_EQ(planes.Count(), 4 * (counts[0] + counts[1]));
    HandleClose(HandleOf(file));

    // The capture starts after the successful load, so the one line counted belongs to the load
    // that fails.
    CLogCapture log;
    EXPECT_FALSE(ModelLoadCollision(CContentArchive::Path(0x13FF).c_str(), &error));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("could not be opened"), std::string::npos);
}

TEST(MdlCollision, PlaneSetsOfUnknownKindAndTruncatedChunksAreSkipped) {
    // Kinds 5, 4 and 1 with one plane each, then a set cut short.
    CntBytes b;
    b.U32(1);
    // Four sets are announced: the three whole ones from the loop and the one cut short.
    b.U32(4);
    for (uint32_t kind : {5u, 4u, 1u}) {
        b.U32(kind);
        b.U32(1);
        // The fourth float of each plane repeats the kind, so a plane found in the output can be
        // traced back to its set.
        for (float f : {0.0f, 0.0f, 1.0f, (float)kind}) b.F32(f);
    }
    b.U32(0);
    // The set claims two planes, eight floats, but only one float follows. Its kind 0 is a known
    // one, as the prop shows, so it is dropped for its length and not for its kind.
    b.U32(2);
    b.F32(1);
    CntRiff riff(2);
    riff.Add(4011, b);
    CntBytes records;
    records.U32(2);
    records.U32(3);  // claims three records and holds none
    riff.Add(4004, records);
    const Bytes file = riff.Write();
    Array<uint32_t> flags, counts;
    Array<float> planes;
    IMdlReadCollisionPlaneData((uint32_t)file.size(), file.data(), &flags, &counts, &planes);
    // Kinds 4 and 1 remain, with flags 8 and 13. An unknown kind must still be stepped over by its
    // full length, or the sets after it would be read from the wrong place.
    ASSERT_EQ(flags.Count(), 2u);
    EXPECT_EQ(flags[0], 8u);
    EXPECT_EQ(flags[1], 13u);
    ASSERT_EQ(planes.Count(), 8u);
    // The first plane kept is that of kind 4; a 5 here would mean that the planes of the skipped
    // set had leaked into the output.
    EXPECT_EQ(planes[3], 4.0f);
    Array<uint8_t> got;
    // Both start at 1, so the 0 expected in skel shows that the reader writes it. The cylinder
    // array may be null when the caller does not want it.
    uint32_t skel = 1, geom = 1;
    IMdlReadCollisionData((uint32_t)file.size(), file.data(), &skel, &geom, &got, nullptr);
    EXPECT_EQ(got.Count(), 0u);
    EXPECT_EQ(skel, 0u);
}

}  // namespace

namespace {

// Starts each test in interactive mode and drops unused model data afterwards, so that no later
// test finds objects cached by an earlier one.
class MdlQuery : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override {
        ModelReleaseUnused();
        ModelSetKeepUnused(0);
    }
    CTempDir m_dir;
};

TEST_F(MdlQuery, FileDataOfTheCharacter) {
    CContentArchive archive;
    const std::u16string path = CContentArchive::Path(TvContent::MODEL_CHARACTER);
    HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
    // The third value starts at 1 because the expected answer is 0; a query that left it alone
    // would fail.
    float radius = 0, height = 0, third = 1;
    ModelGetCylinder(model, 0, &radius, &height, &third);
    EXPECT_EQ(radius, 30.0f);
    EXPECT_EQ(height, 180.0f);
    EXPECT_EQ(third, 0.0f);
    Array<uint32_t> ids;
    ModelGetActionPointIds(model, &ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], 0x64B0B3FAu);
    EXPECT_EQ(ids[1], 0x11u);
    EXPECT_EQ(ModelGetLinkScale(model), 1.0f);
    // The size passed counts the terminating zero, so room for 3 leaves two characters of the
    // path.
    char16_t name[3] = {};
    ModelGetFileName(model, 3, name);
    EXPECT_EQ(std::u16string(name), path.substr(0, 2));
    HandleClose(HandleOf(model));
}

TEST_F(MdlQuery, SoundFilesOfAGroupSkipPathsTheFileDoesNotList) {
    CntModel m = Quad();
    m.soundPaths = {u"a.mp3", u"b.mp3"};
    // The first number is an index into the sound paths and the last is the group. Group 9 has
    // indices 1, 0 and 5: 5 lies past the two paths and is skipped, and the others come out in
    // record order, b before a. The last record belongs to group 3.
    m.skeleton.soundGroups = {{1, 0, 9}, {0, 0, 9}, {5, 0, 9}, {0, 0, 3}};
    const std::u16string path = WriteFile(m_dir, "q.mdl", Expanded(m).Write());
    HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
    Array<const char16_t*> files;
    ModelGetSoundFiles(model, 9, &files);
    ASSERT_EQ(files.Count(), 2u);
    EXPECT_EQ(std::u16string(files[0]), u"b.mp3");
    EXPECT_EQ(std::u16string(files[1]), u"a.mp3");
    HandleClose(HandleOf(model));
}

}  // namespace

// Collision layers, action points and cameras of an instance placed at (100, 200, 0).
namespace {

// The place is off the origin, so a query that forgets to convert between world and model space
// misses the floors.
const float PLACE[3] = {100, 200, 0};

// A square of side 20 around the origin at height z, wound to face a query looking down.
CntCollisionMesh Floor(float z) {
    // The two triangles share the diagonal from corner 0 to corner 2. Z grows downwards, so a
    // floor at a smaller z lies higher.
    return {{0, 2, 1, 0, 3, 2}, {{-10, -10, z}, {10, -10, z}, {10, 10, z}, {-10, 10, z}}};
}

class MdlInstanceQuery : public MdlQuery {
protected:
    void TearDown() override {
        // The instances go first, because the base class releases only data that no instance uses
        // any more.
        for (HModel m : m_models) HandleClose(HandleOf(m));
        MdlQuery::TearDown();
    }
    HModel Create(const CntModel& description) {
        // The running number gives each description its own file; a repeated name would find the
        // cached objects of the earlier one. The first file is q0.mdl, a name the last test relies
        // on.
        const std::string name = "q" + std::to_string(m_models.size()) + ".mdl";
        m_models.push_back(
            ModelCreateFromFileSimple(WriteFile(m_dir, name, Expanded(description).Write()).c_str(), PLACE));
        return m_models.back();
    }
    // Layer 1 at z 0, layer 2 above it at z -50.
    HModel TwoFloors() {
        CntModel m = Quad();
        m.geometry.collisionMeshes = {Floor(0), Floor(-50)};
        return Create(m);
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlInstanceQuery, SweepsAndHeightsTakeTheLayersInOrder) {
    HModel model = TwoFloors();
    const MathVec3 down = {0, 0, 1};
    struct Sweep {
        MathVec3 origin;
        float radius;
        uint32_t layer;  // 0: no hit
    };
    const Sweep sweeps[] = {
        {{100, 200, -100}, 0, 1},  // layer 2 lies nearer, but layer 1 is hit
        {{300, 200, -100}, 0, 0},
        {{112, 200, -100}, 0, 0},  // beside the floors: a ray misses,
        {{112, 200, -100}, 3, 1},  // a disc reaches them
    };
    for (const Sweep& s : sweeps) {
        // On a miss the distance stays at 1000 while the layer is set to 0. On a hit the distance
        // is 100, from z -100 to the floor at 0; layer 2 would have given 50. The floors span x 90
        // to 110, so a ray at 112 passes 2 beside them and a radius of 3 reaches the edge.
        float distance = 1000;
        uint32_t layer = 9;
        EXPECT_EQ(ModelCollideSweep(model, &s.origin, &down, s.radius, &distance, &layer), s.layer ? 1u : 0u)
            << s.origin.x << " " << s.radius;
        EXPECT_EQ(layer, s.layer);
        EXPECT_NEAR(distance, s.layer ? 100 : 1000, 1e-3f);
    }
    struct Height {
        MathVec3 point;
        uint32_t layer;
        uint32_t hit;
        float height;
    };
    const Height heights[] = {
        {{100, 200, 0}, 1, 1, 0},
        {{105, 195, 0}, 2, 1, -50},
        {{100, 200, 0}, 3, 0, 0},  // the file has two layers
        {{300, 200, 0}, 1, 0, 0},
    };
    for (const Height& h : heights) {
        // The 7 must survive a miss, which tells an untouched height from a real height of 0.
        float height = 7;
        EXPECT_EQ(ModelGetCollisionHeight(model, &h.point, h.layer, 0, &height), h.hit) << h.layer;
        EXPECT_NEAR(height, h.hit ? h.height : 7, 1e-2f);
    }
}

TEST_F(MdlInstanceQuery, TheDecalGeosetChangesOnlyWithWhatItHolds) {
    HModel model = TwoFloors();
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0, changed = 9;
    const MathVec3 centre = {100, 200, 0}, away = {1000, 1000, 0};
    ModelQueryDecalGeoset(model, &centre, 1, 1, &geoset, &checksum, &changed);
    ASSERT_TRUE(geoset);
    EXPECT_EQ(changed, 1u);
    EXPECT_NE(checksum, 0u);
    // Both triangles, as a list of their own points, placed in the world.
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    ASSERT_EQ(d.m_indices.Count(), 6u);
    ASSERT_EQ(d.m_vertexCount, 6u);
    // Points are not shared between triangles, so index i names vertex i. Positions lie 12 bytes
    // apart, and the corners at -10 and 10 become 90 and 110 in x, 190 and 210 in y.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(d.m_indices[i], i);
        MathVec3 p;
        memcpy(&p, d.m_vertexBytes.Ptr() + 12 * i, 12);
        EXPECT_TRUE(p.x == 90 || p.x == 110) << p.x;
        EXPECT_TRUE(p.y == 190 || p.y == 210) << p.y;
        EXPECT_EQ(p.z, 0);
    }
    const HGrGeoset first = geoset;
    const uint32_t firstSum = checksum;
    // The geoset and checksum go back in as the state of the last query; the same question must
    // keep the handle and report no change.
    ModelQueryDecalGeoset(model, &centre, 1, 1, &geoset, &checksum, &changed);
    EXPECT_EQ(changed, 0u);
    EXPECT_EQ(geoset, first);
    EXPECT_EQ(checksum, firstSum);

    ModelQueryDecalGeoset(model, &centre, 2, 1, &geoset, &checksum, &changed);
    EXPECT_EQ(changed, 1u);
    EXPECT_NE(checksum, firstSum);
    ASSERT_TRUE(geoset);
    // Nothing found, and a layer the file lacks, clear it once.
    for (const auto& [point, layer] : {std::pair{away, 1u}, std::pair{away, 1u}, std::pair{centre, 1u},
                                       std::pair{centre, 5u}, std::pair{centre, 0u}}) {
        // Holding layer 2 at the start, the five queries report 1, 0, 1, 1, 0: cleared, still
        // empty, filled, cleared, still empty. A change is reported only when the geoset goes from
        // held to empty or back.
        const bool had = geoset;
        ModelQueryDecalGeoset(model, &point, layer, 1, &geoset, &checksum, &changed);
        const bool finds = point.x == centre.x && layer == 1;
        EXPECT_EQ(changed, had != finds ? 1u : 0u) << point.x << " " << layer;
        EXPECT_EQ(geoset != nullptr, finds);
        EXPECT_EQ(checksum != 0, finds);
    }
    if (geoset) HandleClose(HandleOf(geoset));
}

// More triangles under the point than a 16-bit list can index: the geoset keeps the first
// 21845 whole.
TEST_F(MdlInstanceQuery, TheDecalGeosetKeepsWhatSixteenBitIndicesReach) {
    CntModel m = Quad();
    CntCollisionMesh many = Floor(0);
    many.indices.clear();
    // The same triangle 22000 times makes 66000 points. 21845 triangles use 65535 of them, with
    // 65534 as the last index; one more triangle would need index 65537.
    for (int t = 0; t < 22000; ++t) many.indices.insert(many.indices.end(), {0, 2, 1});
    m.geometry.collisionMeshes = {many};
    HModel model = Create(m);
    HGrGeoset geoset = nullptr;
    uint32_t checksum = 0, changed = 0;
    const MathVec3 centre = {100, 200, 0};
    ModelQueryDecalGeoset(model, &centre, 1, 1, &geoset, &checksum, &changed);
    ASSERT_TRUE(geoset);
    const GrGeosetData& d = *IGrGeosetFromHandle(geoset)->m_data;
    EXPECT_EQ(d.m_indices.Count(), 65535u);
    EXPECT_EQ(d.m_indices[65534], 65534u);
    HandleClose(HandleOf(geoset));
}

TEST_F(MdlInstanceQuery, ActionPointsAreWhereTheLastPosePutThem) {
    CntModel m = Quad();
    // The bone carries both points and moves 40 along x in the sequence's second.
    m.skeleton.tracks[0].boneFlags = 2u << 8;
    m.skeleton.tracks[0].translations = {CntKey<3>{0, {0, 0, 0}}, CntKey<3>{100000, {40, 0, 0}}};
    m.skeleton.actionPoints = {{MODEL_ANCHOR_KEY, {0, 0, -10}, 0, 0}, {0x11, {5, 0, 0}, 0, 0}};
    // The only record is for cylinder 2; the sphere and bound point queries below answer for 2 and
    // refuse 1.
    m.skeleton.cylinders = {{2, 7.5f, 10, 0}};
    HModel model = Create(m);
    CModel* object = Object(model);
    ASSERT_TRUE(object->m_flags & MODEL_FLAG_READY);

    // Never posed: the instance's own place and forward.
    Array<MathVec3> at, to;
    ModelGetActionPoints(model, MODEL_ANCHOR_KEY, &at, &to);
    ASSERT_EQ(at.Count(), 1u);
    EXPECT_EQ(at[0].x, 100);
    EXPECT_EQ(at[0].y, 200);
    // The second array receives directions, not points: y is 1 and not 201.
    EXPECT_EQ(to[0].y, 1);
    MathVec3 centre = {};
    float radius = 0;
    EXPECT_EQ(ModelGetAnchorSphere(model, 1, &centre, &radius), 0u);
    EXPECT_EQ(ModelGetAnchorSphere(model, 2, &centre, &radius), 1u);
    EXPECT_EQ(radius, 7.5f);
    // The bound point the dolls frame by is the same sphere.
    MathVec3 point = {};
    float boundRadius = 0;
    EXPECT_FALSE(ModelGetBoundPoint(model, 1, &point, &boundRadius));
    EXPECT_EQ(boundRadius, 0.0f);
    ASSERT_TRUE(ModelGetBoundPoint(model, 2, &point, &boundRadius));
    EXPECT_EQ(point.x, centre.x);
    EXPECT_EQ(point.z, centre.z);
    EXPECT_EQ(boundRadius, 7.5f);

    Array<HGrModel> queue;
    // A quarter of the second moves the bone 10 along x. Point 0x11 then lies at 100 + 10 + 5 =
    // 115, and the anchor at 110 with its own z of -10.
    ModelUpdate(model, 0.25f, &queue, 0);
    ModelGetActionPoints(model, 0x11, &at, nullptr);
    ASSERT_EQ(at.Count(), 2u);  // appended
    EXPECT_NEAR(at[1].x, 115, 1e-3f);
    EXPECT_NEAR(at[1].y, 200, 1e-3f);
    EXPECT_EQ(ModelGetAnchorSphere(model, 2, &centre, &radius), 1u);
    EXPECT_NEAR(centre.x, 110, 1e-3f);
    EXPECT_NEAR(centre.z, -10, 1e-3f);

    // Not ready: nothing. Two anchors: no sphere.
    object->m_flags &= ~MODEL_FLAG_READY;
    // The array still holds two entries from before, so an unchanged count means that nothing was
    // appended.
    ModelGetActionPoints(model, 0x11, &at, nullptr);
    EXPECT_EQ(at.Count(), 2u);
    object->m_flags |= MODEL_FLAG_READY;
    m.skeleton.actionPoints.push_back({MODEL_ANCHOR_KEY, {0, 0, 0}, 0, 0});
    // The bits from 8 up count the points the bone carries, so they grow along with the list.
    m.skeleton.tracks[0].boneFlags = 3u << 8;
    HModel twoAnchors = Create(m);
    EXPECT_EQ(ModelGetAnchorSphere(twoAnchors, 2, &centre, &radius), 0u);
    EXPECT_FALSE(ModelGetBoundPoint(twoAnchors, 2, &point, &boundRadius));
}

TEST_F(MdlInstanceQuery, CamerasAreSampledAtTheSequenceTime) {
    CntModel m = Quad();
    CntCamera moving;
    moving.id = 3;
    moving.rotation[0] = 0.5f;
    moving.scalar = 0.8f;
    moving.positions = {CntSecondsKey<3>{0, {0, 0, 0}}, CntSecondsKey<3>{1, {10, 20, 0}}};
    CntCamera fixed;
    fixed.id = 4;
    fixed.position[2] = -5;
    // The moving camera sits second but has id 3, so the lookup has to go by id and not by
    // position in the list.
    m.cameras = {fixed, moving, fixed};
    HModel model = Create(m);
    Array<HGrModel> queue;
    // Half a second lies midway between the keys at 0 and 1, hence (5, 10) below.
    ModelUpdate(model, 0.5f, &queue, 0);
    MathVec3 position = {};
    float rotation[4] = {}, scalar = 0;
    EXPECT_EQ(ModelGetCamera(model, 3, &position, rotation, &scalar), 1u);
    EXPECT_NEAR(position.x, 5, 1e-4f);
    EXPECT_NEAR(position.y, 10, 1e-4f);
    EXPECT_EQ(rotation[0], 0.5f);
    EXPECT_EQ(scalar, 0.8f);
    EXPECT_EQ(ModelGetCamera(model, 4, &position, rotation, &scalar), 1u);
    EXPECT_EQ(position.z, -5);
    // An unknown id returns 0 yet still overwrites the outputs with defaults, replacing the -5
    // left by camera 4.
    EXPECT_EQ(ModelGetCamera(model, 9, &position, rotation, &scalar), 0u);
    EXPECT_EQ(position.z, 0);
    EXPECT_EQ(rotation[0], -0.7071068f);
    EXPECT_EQ(rotation[3], 0.7071068f);
    EXPECT_EQ(scalar, 1.0f);
}

TEST_F(MdlInstanceQuery, AModelFileGoneBeforeItsCamerasAreAskedForIsLoggedOnce) {
    HModel model = Create(Quad());
    // Cameras are read from the file when first asked for, not when the instance is made, so
    // removing the file now makes that read fail.
    std::filesystem::remove(std::filesystem::path(m_dir.Path()) / "q0.mdl");
    CLogCapture log;
    MathVec3 position = {1, 1, 1};
    float rotation[4] = {}, scalar = 0;
    // The second round must give the same defaults without a second log line, so the failure has
    // to be remembered.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ModelGetCamera(model, 0, &position, rotation, &scalar), 0u);
        EXPECT_EQ(position.x, 0);
        EXPECT_EQ(scalar, 1.0f);
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("could not be opened"), std::string::npos);
}

}  // namespace
