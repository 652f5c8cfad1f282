/*
 * Feeds the model loader files that each carry one defect and checks the code it logs, what stays
 * in the cache and that the instance becomes the placeholder. Each such file begins as the quad;
 * the model or one of its expanded chunks is changed, and the result goes through a temporary file
 * into the same create call a valid model takes. Later tests load valid files and read the
 * converted values back, or call the camera, table and path functions directly. The byte offsets
 * hold for the quad as it is now, so a change to it has to be carried into them.
 */
#include "Engine/Model/Intern/MdlLoad.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Base/Rtl/Byte.h"
#include "CntRiff.h"
#include "MdlTestKit.h"
#include "support/LogCapture.h"

using namespace MdlTest;

namespace {

// Stores the lowest byte first whatever the host's own order, so 37 becomes 25 00 00 00 in hex. It
// overwrites and never grows the vector: at + 4 must not pass the end.
void Put32(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

// The quad's expanded file with one chunk replaced by a changed copy.
Bytes Changed(uint32_t chunk, const std::function<void(Bytes*)>& change, CntModel model = Quad()) {
    // The change comes after the expansion, so counts and lengths already written keep their old
    // values; that is how a chunk can be made to contradict itself. Find points at the bytes
    // inside riff, so an edit through it is what Write puts out.
    CntRiff riff = Expanded(model);
    change(riff.Find(chunk));
    return riff.Write();
}

// For cases that need effect blocks, which are handed to Lay beside the model: the whole geometry
// chunk is supplied instead of a few patched bytes.
Bytes WithGeometry(const Bytes& geometry, CntModel model = Quad()) {
    CntRiff riff = Expanded(model);
    riff.Add(4000, geometry);
    return riff.Write();
}

// Offsets in the quad's chunks: its layered table (one material, one layer) ends at 101,
// where the geoset descriptor begins; the skeleton's one bone descriptor follows its header.
constexpr size_t QUAD_LAYER_ARRAY = 84 + 8 + 2;  // the texture array code of the layer
// From 84 on, 8 bytes are the one material and 9 its one layer. Another material or layer in the
// quad would move this offset and the fields patched relative to it.
constexpr size_t QUAD_GEOSET = 84 + 8 + 9;
constexpr size_t QUAD_BONE = 88;

// Replaces the whole track list, so the track under test is the only one and falls to the quad's
// single bone.
CntModel WithTrack(const CntTrack& track) {
    CntModel m = Quad();
    m.skeleton.tracks = {track};
    return m;
}

// Lays the group record directly before one emitter and states one of each, whatever the group
// record itself says. EmitterGroup(0, 2, 0) therefore claims two emitters in a block that holds
// one.
Effects OneGroup(Bytes group, Bytes emitter = Emitter(0)) {
    Effects e;
    e.emitters = group;
    e.emitters.insert(e.emitters.end(), emitter.begin(), emitter.end());
    e.groups = 1;
    e.emitterCount = 1;
    return e;
}

// Takes the record by value and returns the patched copy, so calls can be nested inside OneGroup
// or Lay. It writes four bytes, which is too wide for a field of one byte.
Bytes Field(Bytes record, size_t at, uint32_t v) {
    Put32(&record, at, v);
    return record;
}

// Lets Put32 and Field store a float by its bits; passing -1 straight to them would store the
// integer 0xFFFFFFFF instead of 0xBF800000.
uint32_t F(float v) { return CntFloatBits(v); }

// The file is a function, so its bytes are built when the case runs and not while the table is
// initialized. The code is the number in brackets at the end of the logged line, and skeleton
// picks which cached object is inspected.
struct LoadCase {
    const char* what;
    std::function<Bytes()> file;
    uint32_t code;
    bool skeleton;  // the skeleton fails (else the geometry)
};

// The codes mostly tell which block failed, such as 11 for material tables, 14 for geosets and 15
// for emitters. A chunk too short for its version word gives 6 like a wrong version, while one
// that has the word but not the whole header gives 3. Keep each file to one defect: with two, the
// code would depend on which check runs first.
const LoadCase LOAD_CASES[] = {
    {"geometry of another version", [] { return Changed(4000, [](Bytes* b) { Put32(b, 0, 37); }); }, 6, false},
    {"geometry of three bytes", [] { return Changed(4000, [](Bytes* b) { b->resize(3); }); }, 6, false},
    {"geometry shorter than its header", [] { return Changed(4000, [](Bytes* b) { b->resize(60); }); }, 3, false},
    {"geometry with a byte past its blocks", [] { return Changed(4000, [](Bytes* b) { b->push_back(0); }); }, 4, false},
    {"layered material count 255", [] { return Changed(4000, [](Bytes* b) { (*b)[0x18] = 255; }); }, 11, false},
    {"layered material asking for a material file",
     [] { return Changed(4000, [](Bytes* b) { (*b)[84 + 6] = 8; }); }, 11, false},
    {"texture array code -4", [] { return Changed(4000, [](Bytes* b) { (*b)[QUAD_LAYER_ARRAY] = 0xFC; }); }, 11, false},
    {"sixteen layers in one material",
     [] {
         // The expansion writes sixteen layers with matching counts, so it is the number of layers
         // that is refused and not the layout.
         CntModel m = Quad();
         m.geometry.layered[0].layers.assign(16, CntLayer{0x11, 0, 0, 0, 0, 0});
         return Expanded(m).Write();
     },
     11, false},
    {"binary constants that do not add up",
     [] {
         // With a binary material in the model, the bytes after the layered table are its record
         // and no longer the geoset descriptor, so the patch counts from 84 + 8 + 9 and does not
         // use QUAD_GEOSET. The 2 written there disagrees with the single constant the model
         // holds.
         CntModel m = Quad();
         CntBinaryMaterial binary;
         binary.constants = {CntMaterialConstant{0, 0, "tint"}};
         m.geometry.binary = {binary};
         return Changed(4000, [](Bytes* b) { (*b)[84 + 8 + 9 + 7] = 2; }, m);
     },
     11, false},
    {"binary transform needing the projection matrix",
     [] {
         CntModel m = Quad();
         CntBinaryMaterial binary;
         binary.transforms = {CntTextureTransform{0x1, 0}};
         m.geometry.binary = {binary};
         return Expanded(m).Write();
     },
     11, false},
    {"255 geosets", [] { return Changed(4000, [](Bytes* b) { Put32(b, 0x44, 255); }); }, 14, false},
    {"geoset material beyond the tables", [] { return Changed(4000, [](Bytes* b) { (*b)[QUAD_GEOSET] = 1; }); }, 14,
     false},
    {"geoset position out of reach",
     [] { return Changed(4000, [](Bytes* b) { Put32(b, QUAD_GEOSET + 36 + 12, 0x7F800000); }); }, 14, false},
    {"geoset of no vertices", [] { return Changed(4000, [](Bytes* b) { Put32(b, QUAD_GEOSET + 16, 0); }); }, 14, false},
    {"two groups without a group in the vertex",
     [] { return Changed(4000, [](Bytes* b) { Put32(b, QUAD_GEOSET + 24, 2); }); }, 14, false},
    {"emitter block without groups",
     [] {
         // The bytes of a group and its emitter are still laid out; only the stated number of
         // groups drops to 0.
         Effects e = OneGroup(EmitterGroup(0, 1, 0));
         e.groups = 0;
         return WithGeometry(Lay(Quad(), e));
     },
     15, false},
    {"group claiming more emitters than the block holds",
     [] { return WithGeometry(Lay(Quad(), OneGroup(EmitterGroup(0, 2, 0)))); }, 15, false},
    {"group material beyond the tables", [] { return WithGeometry(Lay(Quad(), OneGroup(EmitterGroup(1, 1, 0)))); },
     15, false},
    {"negative cloud scale",
     [] { return WithGeometry(Lay(Quad(), OneGroup(Field(EmitterGroup(0, 1, 0), 16, F(-1))))); }, 15, false},
    {"flip-book count without cells across",
     [] { return WithGeometry(Lay(Quad(), OneGroup(Field(EmitterGroup(0, 1, 0), 72, 4)))); }, 15, false},
    {"emitter of period 0", [] { return WithGeometry(Lay(Quad(), OneGroup(EmitterGroup(0, 1, 0), Field(Emitter(0), 24, 0)))); },
     15, false},
    {"cloth of rigidness 0",
     [] {
         Effects e;
         e.cloths = Cloth(0);
         // Set as a single byte, because Field would also overwrite the three bytes after it.
         e.cloths[17] = 0;
         e.clothCount = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     16, false},
    {"cloth vertex locked to a group the cloth lacks",
     [] {
         Effects e;
         e.cloths = Field(Cloth(0), 46, 1);
         e.clothCount = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     16, false},
    {"cloth of weight 0 (its wind and gravity divide by it)",
     [] {
         Effects e;
         // The weight fills bytes 13 to 16, right up to the rigidness at 17, so a write of four
         // bytes fits exactly.
         e.cloths = Field(Cloth(0), 13, 0);
         e.clothCount = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     16, false},
    {"lightning flag without systems",
     [] {
         Bytes g = Lay(Quad(), {});
         // Added with an OR so the other flags stay as laid out and the missing lightning block is
         // the only contradiction.
         g[8] |= 0x80;
         return WithGeometry(g);
     },
     27, false},
    {"lightning of no segments",
     [] {
         Effects e;
         // The segment count is cleared before the source and target records are appended, so the
         // block is otherwise complete.
         e.lightning = Field(LightningSystem(0, 1, 1), 12, 0);
         Bytes s = LightningSource(), t = LightningTarget();
         e.lightning.insert(e.lightning.end(), s.begin(), s.end());
         e.lightning.insert(e.lightning.end(), t.begin(), t.end());
         e.lightningCount = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     27, false},
    {"streak systems without emitters",
     [] {
         Effects e;
         e.streaks = StreakSystem(0, -1);
         e.streakSystems = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     29, false},
    {"visibility object of type 6",
     [] {
         Effects e;
         // One list: its object count, then the object as two words, the type first.
         CntBytes v;
         v.U32(1);
         v.U32(6);
         v.U32(0);
         e.visLists = v.Data();
         e.visListCount = 1;
         return WithGeometry(Lay(Quad(), e));
     },
     28, false},
    {"five lights", [] { return Changed(4000, [](Bytes* b) { (*b)[0x30] = 5; }); }, 20, false},
    {"a light animation of one key",
     [] {
         CntModel m = Quad();
         m.geometry.lights = {CntLight{}};
         return Changed(
             4000,
             [](Bytes* b) {
                 CntBytes anim;
                 // Six words, a float and three bytes: 24 + 4 + 3 = 31 bytes, describing an
                 // animation with a single key.
                 for (uint32_t w : {1u, 0u, 1u, 0u, 0u, 0u}) anim.U32(w);
                 anim.F32(0.5f);
                 anim.Bytes("\xFF\x80\x40", 3);
                 // The bytes go in past the header, so the header byte at 0x50, set next, has not
                 // moved.
                 b->insert(b->begin() + 84 + 28, anim.Data().begin(), anim.Data().end());
                 (*b)[0x50] = 1;
             },
             m);
     },
     20, false},

    {"skeleton of another version", [] { return Changed(4001, [](Bytes* b) { Put32(b, 0, 37); }); }, 6, true},
    {"skeleton shorter than its header", [] { return Changed(4001, [](Bytes* b) { b->resize(80); }); }, 3, true},
    {"no bones", [] { return Changed(4001, [](Bytes* b) { Put32(b, 0x2C, 0); }); }, 12, true},
    {"a track of one key",
     [] {
         CntTrack t;
         t.translations = {CntKey<3>{0, {0, 0, 0}}};
         return Expanded(WithTrack(t)).Write();
     },
     12, true},
    {"key times that do not increase",
     [] {
         CntTrack t;
         // Equal times are enough to fail; the second key need not lie before the first.
         t.translations = {CntKey<3>{50, {0, 0, 0}}, CntKey<3>{50, {1, 0, 0}}};
         return Expanded(WithTrack(t)).Write();
     },
     12, true},
    {"a bone climbing above the first", [] { return Changed(4001, [](Bytes* b) { Put32(b, QUAD_BONE + 12, 2); }); },
     12, true},
    {"no sequences", [] { return Changed(4001, [](Bytes* b) { Put32(b, 0x18, 0); }); }, 8, true},
    {"a sequence ending before it starts",
     [] {
         CntModel m = Quad();
         m.skeleton.sequences = {CntSequence{0x1234, 100000, 0}};
         return Expanded(m).Write();
     },
     8, true},
    {"tags that do not fit", [] { return Changed(4001, [](Bytes* b) { (*b)[0x3C] = 200; }); }, 23, true},
    {"action points that do not fit", [] { return Changed(4001, [](Bytes* b) { Put32(b, 0x34, 1000); }); }, 9, true},
    {"a texture animation of one key",
     [] {
         CntModel m = Quad();
         CntTextureAnim a;
         a.hash = 7;
         a.translations = {CntKey<3>{0, {0, 0, 0}}};
         m.skeleton.textureAnims = {a};
         return Expanded(m).Write();
     },
     13, true},
    {"a visibility track of one key",
     [] {
         CntModel m = Quad();
         CntVisTrack v;
         v.times = {100};
         m.skeleton.visTracks = {v};
         m.geometry.visObjectLists = {{CntVisObject{0, 0}}};  // the track's own list: only the key count is wrong
         return Expanded(m).Write();
     },
     17, true},
    {"an animation file above the model's folder",
     [] {
         CntRiff riff = Expanded(Quad());
         CntBytes names;
         // The count and the string are well formed, so the refusal comes from the name, which
         // climbs out of the model's folder.
         names.U32(1);
         names.Str16(u"../anim.mdl");
         riff.Add(4008, names);
         return riff.Write();
     },
     2, true},
};

class MdlLoad : public testing::Test {
protected:
    // The temporary folder is a member, so it is still there when TearDown lets go of the cached
    // data; the fixture is destroyed only afterwards.
    void SetUp() override { BeInteractive(); }
    void TearDown() override { ModelReleaseUnused(); }
    CTempDir m_dir;
};

// Each broken chunk fails with its code, logged with the file's name; the object stays in
// the cache empty and the instance is the not-ready placeholder.
TEST_F(MdlLoad, BrokenChunksFailWithTheirCodeAndShowThePlaceholder) {
    // Each case gets a file name of its own because the cache finds data by path: under a shared
    // name, a later case could meet the empty object an earlier one left behind.
    int n = 0;
    for (const LoadCase& c : LOAD_CASES) {
        SCOPED_TRACE(c.what);
        const std::string name = "case" + std::to_string(n++) + ".mdl";
        const std::u16string path = WriteFile(m_dir, name, c.file());
        // Created anew in each pass, before the load, so a line logged by an earlier case cannot
        // satisfy this one.
        CLogCapture log;
        HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
        EXPECT_TRUE(log.Contains("Model: load failed on '" + m_dir.Path(name) + "' (" + std::to_string(c.code) + ")"))
            << (log.Lines().empty() ? "" : log.Lines()[0]);
        EXPECT_TRUE(IsPlaceholder(model));
        if (c.skeleton) {
            const ModelSkel* skel = (const ModelSkel*)IMdlLoadFindCached(MODEL_DATA_SKEL, path.c_str());
            ASSERT_NE(skel, nullptr);
            EXPECT_FALSE(skel->IsValid());
            EXPECT_EQ(skel->m_geoAnimCount, 0u);
            // A failed skeleton is not blank throughout: its first cylinder still has a height.
            EXPECT_EQ(skel->m_cylinders[0].top, 72.0f);
        } else {
            const ModelGeom* geom = (const ModelGeom*)IMdlLoadFindCached(MODEL_DATA_GEOM, path.c_str());
            ASSERT_NE(geom, nullptr);
            // These must be zero even when a late block fails. A file with a bad emitter has sound
            // materials and a sound geoset, and none of them may remain.
            EXPECT_EQ(geom->m_geoCount, 0u);
            EXPECT_EQ(geom->m_emitterGroupCount, 0u);
            EXPECT_EQ(geom->m_layeredMtls.mtlCount, 0u);
        }
        HandleClose(HandleOf(model));
    }
}

// The quad loads: one geoset in the graphics vertex format, one bone, one sequence.
TEST_F(MdlLoad, AValidFileIsReadyWithItsData) {
    // The same expansion the broken files start from, left unchanged. If it did not load, the
    // codes above would say nothing about the defects put in.
    const std::u16string path = WriteFile(m_dir, "quad.mdl", Expanded(Quad()).Write());
    HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
    const CModel* m = Object(model);
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_READY);
    ASSERT_EQ(m->m_geom->m_geoCount, 1u);
    EXPECT_EQ(m->m_geom->m_geoHdrs[0].fvf, 0x1u | 0x4 | 0x100);
    EXPECT_TRUE(m->m_geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_LOOSE_FILE);
    EXPECT_EQ(m->m_skel->m_geoAnimCount, 1u);
    ASSERT_EQ(m->m_skel->m_seqCount, 1u);
    EXPECT_EQ(m->m_skel->m_seqs[0].end, 100000);
    HandleClose(HandleOf(model));
}

// A loop start at or past the sequence's length loops the whole sequence; one inside stays.
TEST_F(MdlLoad, LoopStartsOutsideTheSequenceBecomeZero) {
    struct Case {
        uint32_t loopStart, want;
    };
    // The quad's sequence is 100000 long, so 99999 is the last start kept and 100000 the first to
    // become 0.
    const Case cases[] = {{50000, 50000}, {99999, 99999}, {100000, 0}, {250000, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loopStart);
        CntModel m = Quad();
        m.skeleton.sequences[0].loopStart = c.loopStart;
        const std::u16string path = WriteFile(m_dir, "loop" + std::to_string(n++) + ".mdl", Expanded(m).Write());
        HModel model = ModelCreateFromFileSimple(path.c_str(), nullptr);
        EXPECT_EQ(Object(model)->m_skel->m_seqs[0].loopStart, c.want);
        HandleClose(HandleOf(model));
    }
}

// The camera chunk, read on the first camera query: its key times become ticks in place; a
// wrong version, records that do not fit or keys out of order, and bytes past the records
// each give their code and leave no cameras.
TEST(MdlLoadCameras, KeyTimesBecomeTicksOrTheChunkFails) {
    BeInteractive();
    CntModel m = Quad();
    CntCamera camera;
    camera.id = 7;
    // Times are given in seconds and come back as ticks, 100000 to the second: 0.5 becomes 50000
    // and 0.25 becomes 25000.
    camera.positions = {{0.0f, {0, 0, 0}}, {0.5f, {10, 0, 0}}};
    camera.scalars = {{0.25f, {1}}, {1.0f, {2}}};
    m.cameras = {camera};
    struct Case {
        const char* what;
        std::function<void(Bytes*)> change;
        uint32_t code, cameras;
    };
    // A file without the chunk is no error, so it gives code 0 and no cameras. In the key case, 8
    // skips version and count, 48 the camera's fixed part and 4 the first key time; writing 0
    // there makes both position times equal.
    const Case cases[] = {
        {"as written", [](Bytes*) {}, 0, 1},
        {"no chunk", [](Bytes* b) { b->clear(); }, 0, 0},
        {"version 2", [](Bytes* b) { Put32(b, 0, 2); }, 6, 0},
        {"three bytes", [](Bytes* b) { b->resize(3); }, 6, 0},
        {"no count", [](Bytes* b) { b->resize(4); }, 26, 0},
        {"two cameras counted", [](Bytes* b) { Put32(b, 4, 2); }, 26, 0},
        {"a record cut short", [](Bytes* b) { b->pop_back(); }, 26, 0},
        {"position keys out of order", [](Bytes* b) { Put32(b, 8 + 48 + 4, F(0)); }, 26, 0},
        {"a byte past the records", [](Bytes* b) { b->push_back(0); }, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CntRiff riff = Expanded(m);
        c.change(riff.Find(4009));
        // An emptied chunk stands for the case of no chunk at all, so it is taken out of the file
        // and not written with length 0.
        if (riff.Find(4009)->empty()) riff.Remove(4009);
        const Bytes file = riff.Write();
        // The riff reads the vector's own bytes, so file has to live until the handle is closed at
        // the end of the pass.
        HRiff open = RiffOpen(RIFF_CREATE_NO_COPY, (uint32_t)file.size(), file.data());
        ModelSkel* skel = ModelSkelCreate(u"cameras.mdl");
        EXPECT_EQ(IMdlLoadCameras(skel, open), c.code);
        // Set on failure and absence as well, so a later query does not read the chunk again.
        EXPECT_TRUE(skel->m_camerasRead);
        ASSERT_EQ(skel->m_cameraCount, c.cameras);
        if (c.cameras) {
            const uint8_t* r = skel->m_cameras[0];
            EXPECT_EQ(ByteLoadLe32(r), 7u);
            // Position times, then their values; the scalar times after the position keys.
            EXPECT_EQ(ByteLoadLe32(r + 48), 0u);
            EXPECT_EQ(ByteLoadLe32(r + 52), 50000u);
            EXPECT_EQ(ByteLoadLeF32(r + 56 + 12), 10.0f);
            // Two position keys take 2 * 4 bytes of times and 2 * 12 of values, 32 in all, so the
            // scalar times begin at 48 + 32 = 80.
            EXPECT_EQ(ByteLoadLe32(r + 48 + 2 * 16), 25000u);
            EXPECT_EQ(ByteLoadLe32(r + 48 + 2 * 16 + 4), 100000u);
        }
        // No instance holds this skeleton, so the test takes a hold itself and gives it back to
        // let it go.
        ModelDataAcquire(skel);
        ModelDataRelease(skel, true);
        HandleClose(HandleOf(open));
    }
}

// Material tables: the texture flag pairs cancel, sort orders and slots go through their
// tables, a slot code 5 needs a cube path.
TEST(MdlLoadTables, StoredCodesConvert) {
    // The bits cannot be converted one by one: 0x4 alone gives nothing, yet beside 0x1 it gives
    // 0x9.
    EXPECT_EQ(IMdlTextureFlags(0x3), 0u);
    EXPECT_EQ(IMdlTextureFlags(0x5), 0x9u);
    EXPECT_EQ(IMdlTextureFlags(0x4), 0u);
    EXPECT_EQ(IMdlTextureFlags(0x41), 0x800u);  // the transform bit; 0x1 goes with no 0x8-0x40 beside it
    EXPECT_EQ(IMdlSortOrder(9), 11u);
    // A code past the table gives 0, not the last entry.
    EXPECT_EQ(IMdlSortOrder(200), 0u);
    // The same code 0x25 gives a cube slot only when the second argument has 0x80; otherwise it
    // falls back to 6, the value for no slot.
    EXPECT_EQ(IMdlSlot(0x25, 0x80), 0x24u);
    EXPECT_EQ(IMdlSlot(0x25, 0x00), 6u);
    EXPECT_EQ(IMdlSlot(0x1F, 0x80), 6u);
    EXPECT_EQ(IMdlTexOp(12), 6u);
    EXPECT_EQ(IMdlTexOp(13), 0u);
    EXPECT_EQ(IMdlMaterialFlags(0x6), 0x20000u + 0x80000 + 0x40000);
    EXPECT_EQ(IMdlStageFlags(0x32), 0xCu | 0x2);
}

// Data file names: id paths and relative paths below the folder; nothing that leaves it.
TEST(MdlLoadTables, DataPathsStayBelowTheirFolder) {
    struct Case {
        const char16_t* base;
        const char16_t* name;
        const char16_t* want;  // null: refused
    };
    // An id path is two characters of 0x100 or more and a terminator. It has no folder: as the
    // base it adds nothing to the name, and as the name it comes back unchanged.
    const char16_t id[3] = {0x101, 0x113, 0};
    // Two dots count only as a whole path part, so ..walk.mdl is an ordinary name, while
    // sub/../../walk.mdl goes down one folder and up two and is refused.
    const Case cases[] = {
        {u"art/models/a.mdl", u"anim\\walk.mdl", u"art/models/anim/walk.mdl"},
        {u"a.mdl", u"walk.mdl", u"walk.mdl"},
        {id, u"walk.mdl", u"walk.mdl"},
        {u"art/a.mdl", id, id},
        {u"art/a.mdl", u"../walk.mdl", nullptr},
        {u"art/a.mdl", u"sub/../../walk.mdl", nullptr},
        {u"art/a.mdl", u"/etc/walk.mdl", nullptr},
        {u"art/a.mdl", u"\\walk.mdl", nullptr},
        {u"art/a.mdl", u"C:walk.mdl", nullptr},
        {u"art/a.mdl", u"", nullptr},
        {u"art/a.mdl", u"..walk.mdl", u"art/..walk.mdl"},
    };
    for (const Case& c : cases) {
        char16_t out[MDL_PATH_CHARS];
        const bool ok = IMdlLoadDataPath(c.base, c.name, out, MDL_PATH_CHARS);
        EXPECT_EQ(ok, c.want != nullptr);
        // The strings are compared only when both exist: out is read after a success alone, and
        // want is null for refused names.
        if (ok && c.want) {
            EXPECT_EQ(std::u16string(out), std::u16string(c.want));
        }
    }
}

}  // namespace
