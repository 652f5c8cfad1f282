/*
 * Checks how several model parts become one geometry on one skeleton: which materials and geosets
 * merge, which vertices weld, which bones and table entries stay, and what is refused. Small
 * helpers describe quads, parts and skeletons, which are encoded, written to a temporary folder
 * and loaded back. The fixture's Combine makes a new destination, runs ModelCombineParts and keeps
 * the result, the per-part outputs and a round counter. Parts must be loaded before the Combine
 * call that uses them and paths compared after it, because that call moves the counter on. Data
 * the helpers acquire stay in one list until teardown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "MdlTestKit.h"
#include "support/LogCapture.h"

// Part model files made with the content tool's encoders, loaded as any model file and
// combined on a skeleton of the same signatures; the tests read the combined geometry and the
// rewritten skeleton.

using namespace MdlTest;

namespace {

// Parts and skeletons carry the same pair, so they match by default; a test that wants a foreign
// part changes the part's value.
constexpr uint32_t SIG = 0x43484152, VIS_SIG = 2;

// A quad of four vertices in one group of the given bones, at x, with its texture
// coordinates moved by du, on the part's material `material`, with seam records.
struct Quad4 {
    // The defaults give a quad on bone 0 and material 0, centred at x 0 with no seams, so a test
    // names just what it varies.
    Quad4(std::vector<uint8_t> ids_ = {0}, uint32_t material_ = 0, float x_ = 0, float du_ = 0,
          std::vector<CntSeam> seams_ = {})
        : ids(std::move(ids_)), material(material_), x(x_), du(du_), seams(std::move(seams_)) {}
    // Bone numbers of the quad's single group; all four vertices follow the whole list.
    std::vector<uint8_t> ids;
    uint32_t material;
    float x, du;
    // Each record pairs a vertex number of this quad (0 to 3) with a key; vertices with equal keys
    // are the same seam point, also across parts.
    std::vector<CntSeam> seams;
};

CntGeoset Geoset(const Quad4& q) {
    CntGeoset g;
    g.material = q.material;
    g.indices = {0, 1, 2, 0, 2, 3};
    // Vertices 0 to 3 run around the quad, 20 units wide: at x 0 vertex 1 is (10, 0, -10), and a
    // quad at x 30 starts at x 20, clear of it.
    g.positions = {{q.x - 10, 0, -10}, {q.x + 10, 0, -10}, {q.x + 10, 0, 10}, {q.x - 10, 0, 10}};
    g.normals = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    // One amount moves both u and v, so du 0.5 puts vertex 0 at (0.5, 0.5) and vertex 1 at (1.5,
    // 0.5).
    g.uvSets = {{{q.du, q.du}, {1 + q.du, q.du}, {1 + q.du, 1 + q.du}, {q.du, 1 + q.du}}};
    g.groupVertexCounts = {4};
    // The count is stored in a byte and must equal the number of ids written next, since groups
    // find their transforms by adding up these counts.
    g.groupTransformCounts = {(uint8_t)q.ids.size()};
    g.transformIds = q.ids;
    g.seams = q.seams;
    return g;
}

// Builds a material of one layer. Two calls with equal arguments give materials that can merge; a
// different sort order is how the tests keep two sets apart when all else is equal.
CntLayeredMaterial Layered(uint8_t path = 0, uint8_t slot = 0, uint32_t transformHash = 0, uint8_t sort = 0) {
    CntLayeredMaterial m;
    m.sortOrder = sort;
    m.layers = {CntLayer{0x11, 0, transformHash, 0, path, slot}};
    return m;
}

// A part: its geosets on one layered material (unless given), groups in every vertex.
CntModel Part(std::vector<Quad4> quads, std::vector<CntLayeredMaterial> materials = {Layered()},
              std::vector<std::u16string> paths = {u"skin.tex"}) {
    // Starts from the kit's complete model and replaces what matters to a combination, so the
    // remaining fields stay loadable.
    CntModel m = Quad();
    m.texturePaths = std::move(paths);
    m.geometry.modelSignature = SIG;
    m.geometry.visSignature = VIS_SIG;
    m.geometry.blockFlags = 0x1;
    // A part that contributes reports these class flags in its output entry, so 0x20 there tells
    // it from a part left out, which reports 0.
    m.geometry.classFlags = 0x20;
    m.geometry.layered = std::move(materials);
    m.geometry.geosets.clear();
    for (const Quad4& q : quads) m.geometry.geosets.push_back(Geoset(q));
    return m;
}

// Describes a skeleton with the parts' signatures and the given number of bones, none of which has
// animation keys of its own.
CntModel SkeletonModel(uint32_t bones) {
    CntModel m = Quad();
    m.skeleton.modelSignature = SIG;
    m.skeleton.visSignature = VIS_SIG;
    m.skeleton.flags = 0x1;
    m.skeleton.tracks.assign(bones, CntTrack{});
    return m;
}

// Bones of a skeleton with parent numbers (1-based, 0 none) in place of their loaded flags.
void SetParents(ModelSkel* skel, const std::vector<uint32_t>& parents) {
    // An ASSERT in a helper leaves just the helper: on a wrong count the bones stay unchanged and
    // the calling test runs on with a recorded failure.
    ASSERT_EQ(parents.size(), skel->m_geoAnimCount);
    // The flags are changed in a new block, not in place, because the present block may be shared
    // with the parent skeleton.
    MdlBone* bones = (MdlBone*)MEM_ALLOC_ZERO(sizeof(MdlBone) * parents.size());
    for (size_t i = 0; i < parents.size(); ++i) {
        bones[i] = skel->m_bones[i];
        bones[i].flags = parents[i];
    }
    // The old block is freed only when this skeleton owns it, that is, when there is no parent or
    // the parent points at another block. Freeing a shared one would leave the parent with a
    // dangling pointer.
    if (!skel->m_parent || skel->m_parent->m_blocks[MdlSkelDesc::BLOCK_BONES] != skel->m_blocks[MdlSkelDesc::BLOCK_BONES])
        MemFree(skel->m_blocks[MdlSkelDesc::BLOCK_BONES]);
    // The block table and m_bones must name the same memory; with one of them left behind, later
    // code would read or free the old block.
    skel->m_blocks[MdlSkelDesc::BLOCK_BONES] = bones;
    skel->m_bones = bones;
}

// Each test loads parts and a skeleton, calls Combine one or more times, and reads m_dst, m_out
// and the skeleton. The helpers acquire what they load, so pointers a test holds stay valid until
// TearDown.
class MdlCombine : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override {
        // The holds go first and the unused data after them, so that no cached model is left for a
        // later test to find under the same name.
        for (ModelData* d : m_held) ModelDataRelease(d, true);
        ModelReleaseUnused();
    }

    // Files of one combination lie in a folder of their own: loaded data are cached by name.
    std::string InRound(const std::string& name) const { return "r" + std::to_string(m_round) + "/" + name; }
    // A path beside the files of the last combination.
    std::u16string Beside(const std::string& name) const { return m_dir.Path16("r" + std::to_string(m_round - 1) + "/" + name); }
    // Writes the file into the folder of the coming combination, loads its geometry and holds it.
    // The name may contain a folder, such as a/p.mdl, so the parent folders are made first.
    ModelGeom* LoadPart(const std::string& name, const Bytes& file) {
        std::filesystem::create_directories(std::filesystem::path(m_dir.Path(InRound(name))).parent_path());
        ModelGeom* geom = nullptr;
        ModelFileLoad(WriteFile(m_dir, InRound(name), file).c_str(), &geom, nullptr, nullptr);
        ModelDataAcquire(geom);
        m_held.push_back(geom);
        return geom;
    }
    ModelGeom* LoadPart(const std::string& name, const CntModel& part) { return LoadPart(name, Expanded(part).Write()); }

    // The private copy an instance combines into.
    ModelSkel* LoadSkeleton(const CntModel& description) {
        ModelSkel* shared = nullptr;
        ModelGeom* geom = nullptr;
        // The held count makes the file name new each time: every call adds two entries to the
        // list, so two skeletons in one test never get the same cached file.
        ModelFileLoad(WriteFile(m_dir, "skel" + std::to_string(m_held.size()) + ".mdl", Expanded(description).Write()).c_str(),
                      &geom, &shared, nullptr);
        ModelDataAcquire(geom);
        m_held.push_back(geom);
        ModelSkel* skel = ModelSkelCreatePrivate(shared);
        ModelDataAcquire(skel);
        m_held.push_back(skel);
        return skel;
    }

    // Runs one combination into a fresh destination and returns whether it succeeded. LoadPart
    // calls written in the argument list run before this body, so their files still go to the
    // folder of the current round.
    bool Combine(const std::vector<ModelGeom*>& parts, ModelSkel* skel, uint32_t flags = 0,
                 const HGrTexture* blits = nullptr) {
        m_dst = ModelGeomCreate(u"");
        ModelDataAcquire(m_dst);
        m_held.push_back(m_dst);
        m_dst->m_geometryFlags = flags;
        HGrTexture none[MODEL_NUM_TEX_BLITIDS] = {};
        HGrTexture b[MODEL_NUM_TEX_BLITIDS];
        // Without given textures all blit slots are null, which is the state a composite material
        // on a blit slot has to wait in.
        memcpy(b, blits ? blits : none, sizeof(b));
        // The entries start at -1, a value no test expects, so an output the combination failed to
        // write shows up as a mismatch.
        m_out.assign(parts.size(), -1);
        const bool combined = ModelCombineParts(m_dst, (uint32_t)parts.size(), parts.data(), skel, b, m_out.data());
        // Moves on after a refusal too, so the next parts get a new folder. Beside subtracts one
        // for this reason and is meaningful only after a first Combine.
        ++m_round;
        return combined;
    }

    // Output vertex i of geoset g.
    const uint8_t* Vertex(uint32_t g, uint32_t i) const {
        // The vertex size depends on the geoset's format, so the step is taken from its fvf and
        // not from a fixed structure.
        const MdlGeoset& s = m_dst->m_geoHdrs[g];
        return s.vertices + (size_t)i * GrFvfGetVertexSize(s.fvf);
    }
    // Here k counts 4-byte words from the start of the vertex: 0 to 2 are the position, 3 is the
    // group number, which is an integer and not a float, and 4 to 6 are the normal.
    float Coord(uint32_t g, uint32_t i, uint32_t k) const {
        float f;
        memcpy(&f, Vertex(g, i) + 4 * k, 4);
        return f;
    }
    // The transforms of the group vertex i of geoset g uses.
    std::vector<uint32_t> GroupOf(uint32_t g, uint32_t i) const {
        const MdlGeoset& s = m_dst->m_geoHdrs[g];
        uint32_t group;
        memcpy(&group, Vertex(g, i) + 12, 4);
        uint32_t at = 0;
        // Groups store their transforms back to back, so a group starts at the sum of the counts
        // before it: with counts 1 and 2, group 1 covers entries 1 and 2.
        for (uint32_t k = 0; k < group; ++k) at += s.groupCounts[k];
        return std::vector<uint32_t>(s.groupTransforms + at, s.groupTransforms + at + s.groupCounts[group]);
    }

    CTempDir m_dir;
    // One hold per entry: parts, skeletons, the geometry loaded with each skeleton, and
    // destinations.
    std::vector<ModelData*> m_held;
    // The destination of the latest Combine; earlier ones stay held but are no longer reachable
    // through the accessors.
    ModelGeom* m_dst = nullptr;
    std::vector<int32_t> m_out;
    uint32_t m_round = 0;  // combinations made so far
};

// --- Sets --------------------------------------------------------------------------------------

TEST_F(MdlCombine, EqualMaterialsOnOneTrackMakeOneGeosetOnTwoTracksTwo) {
    struct Case {
        // A track of 0 means that the part's geoset is on no visibility track; 1 and 2 number the
        // tracks from one.
        uint32_t trackA, trackB, geosets;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {1, 2, 2}, {0, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackA << " " << c.trackB);
        CntModel skel = SkeletonModel(1);
        skel.skeleton.visTracks = {CntVisTrack{}, CntVisTrack{}};
        skel.geometry.visObjectLists.assign(2, {});
        CntModel a = Part({Quad4{}}), b = Part({Quad4{{0}, 0, 30}});
        for (auto [part, track] : {std::pair{&a, c.trackA}, std::pair{&b, c.trackB}}) {
            part->geometry.visObjectLists.assign(2, {});
            part->skeleton.visTracks = {CntVisTrack{}, CntVisTrack{}};
            // Track numbers are one-based and the lists zero-based, hence the minus one; the
            // object names geoset 0, the part's only one.
            if (track) part->geometry.visObjectLists[track - 1] = {CntVisObject{0, 0}};
        }
        ModelSkel* s = LoadSkeleton(skel);
        ASSERT_TRUE(Combine({LoadPart("a.mdl", a), LoadPart("b.mdl", b)}, s));
        EXPECT_EQ(m_dst->m_geoCount, c.geosets);
        EXPECT_EQ(m_dst->m_layeredMtls.mtlCount, c.geosets);
        uint32_t vertices = 0;
        for (uint32_t i = 0; i < m_dst->m_geoCount; ++i) vertices += m_dst->m_geoHdrs[i].vertexCount;
        // Without seam records nothing welds, so both quads keep their four vertices whether they
        // share a geoset or not.
        EXPECT_EQ(vertices, 8u);
        // The tracks that hold something list their geosets.
        ASSERT_EQ(m_dst->m_visObjectListCount, 2u);
        // Each list begins with its entry count. Tracks (1, 1) give one merged geoset listed once,
        // (1, 2) two geosets listed once each, (0, 2) one listed and one free, and (0, 0) none.
        uint32_t listed = 0;
        for (uint32_t t = 0; t < 2; ++t) listed += ByteLoadLe32(m_dst->m_visObjectLists[t]);
        EXPECT_EQ(listed, (c.trackA || c.trackB) ? (c.trackA == c.trackB || !c.trackA ? 1u : 2u) : 0u);
    }
}

// A part whose model signature differs is skipped without failing the combination: its output
// entry is 0 and the result holds just the other part's quad.
TEST_F(MdlCombine, APartOfAnotherSkeletonContributesNothing) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(1));
    CntModel other = Part({Quad4{{0}, 0, 30}});
    other.geometry.modelSignature = SIG + 1;
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{}})), LoadPart("b.mdl", other)}, s));
    EXPECT_EQ(m_out, (std::vector<int32_t>{0x20, 0}));
    ASSERT_EQ(m_dst->m_geoCount, 1u);
    EXPECT_EQ(m_dst->m_geoHdrs[0].vertexCount, 4u);
    EXPECT_EQ(m_dst->m_modelSignature, SIG);
    EXPECT_EQ(m_dst->m_classFlags, 0x20u);
}

// With composite parts a material on blit slot 2 waits for the model's third blit texture.
TEST_F(MdlCombine, ACompositeGeosetOnABlitSlotWaitsForItsTexture) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(1));
    CntModel part = Part({Quad4{}}, {Layered(0, 3)});  // stored slot code 3: blit slot 2
    part.geometry.optionWord = 1;
    ModelGeom* p = LoadPart("a.mdl", part);
    // Checks the decoding of the stored code first, so that a failure below can be put down to the
    // combination and not to the loader.
    ASSERT_EQ(p->m_layeredMtls.texSlot[0], 2u);
    // The call reports failure and leaves the destination without geosets, so a caller can try
    // again when the texture is there; the second call uses the same part and skeleton.
    EXPECT_FALSE(Combine({p}, s, MODEL_GEOMETRY_FLAG_COMBINED));
    EXPECT_EQ(m_dst->m_geoCount, 0u);
    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    // A made-up non-null handle with no texture object behind it.
    blits[2] = (HGrTexture)(uintptr_t)0x1000;
    ASSERT_TRUE(Combine({p}, s, MODEL_GEOMETRY_FLAG_COMBINED, blits));
    EXPECT_EQ(m_dst->m_geoCount, 1u);
    EXPECT_EQ(m_dst->m_layeredMtls.optionWord, 1u);  // one blit slot in use
    EXPECT_EQ(m_dst->m_layeredMtls.texSlot[0], 2u);
}

TEST_F(MdlCombine, RelativePathsShareAnEntryOnlyWhenTheJoinedPathsMatchIgnoringCase) {
    struct Case {
        const char* second;
        uint32_t paths;
    } cases[] = {{"A/p.mdl", 1}, {"b/p.mdl", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        ModelSkel* s = LoadSkeleton(SkeletonModel(1));
        ModelGeom* a = LoadPart("a/p.mdl", Part({Quad4{}}));
        // The file name differs in case in both rounds. In folder A the joined paths differ in
        // case alone and share an entry; in folder b the folders differ, so there are two entries
        // and two sets.
        ModelGeom* b = LoadPart(c.second, Part({Quad4{{0}, 0, 30}}, {Layered()}, {u"SKIN.tex"}));
        ASSERT_TRUE(Combine({a, b}, s));
        ASSERT_EQ(m_dst->m_texPathCount, c.paths);
        // The stored path keeps the spelling of the part that came first.
        EXPECT_EQ(std::u16string(m_dst->m_texPaths[0]), Beside("a/skin.tex"));
        EXPECT_EQ(m_dst->m_geoCount, c.paths);  // equal paths, equal materials: one set
    }
}

// Both materials use the same blit slot code with different files. The slot gets one path entry,
// one.tex, and with that the two materials count as equal and their quads share a geoset.
TEST_F(MdlCombine, TheFirstPartsPathForABlitSlotWins) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(1));
    CntModel a = Part({Quad4{}}, {Layered(0, 1)}, {u"one.tex"});
    CntModel b = Part({Quad4{{0}, 0, 30}}, {Layered(0, 1)}, {u"two.tex"});
    a.geometry.optionWord = b.geometry.optionWord = 1;
    ASSERT_TRUE(Combine({LoadPart("a.mdl", a), LoadPart("b.mdl", b)}, s));
    ASSERT_EQ(m_dst->m_texPathCount, 1u);
    EXPECT_EQ(std::u16string(m_dst->m_texPaths[0]), Beside("one.tex"));
    EXPECT_EQ(m_dst->m_geoCount, 1u);
}

TEST_F(MdlCombine, ASetOfOnlyACloudHasAMaterialButNoGeoset) {
    CntModel skel = SkeletonModel(1);
    ModelSkel* s = LoadSkeleton(skel);
    // Sort order 3 keeps the second material from merging with the first; no quad uses it, so its
    // set exists for the cloud alone.
    CntModel cloudy = Part({Quad4{}}, {Layered(), Layered(0, 0, 0, 3)});
    Effects e;
    e.emitters = EmitterGroup(1, 1, 0, 0);
    const Bytes emitter = Emitter(0);
    // The effect bytes hold the group records first and the emitter records after them, so the
    // emitter is appended to the end.
    e.emitters.insert(e.emitters.end(), emitter.begin(), emitter.end());
    e.groups = e.emitterCount = 1;
    CntRiff riff = Expanded(cloudy);
    riff.Add(4000, Lay(cloudy, e));
    ASSERT_TRUE(Combine({LoadPart("cloud.mdl", riff.Write())}, s));
    EXPECT_EQ(m_dst->m_layeredMtls.mtlCount, 2u);
    EXPECT_EQ(m_dst->m_geoCount, 1u);
    ASSERT_EQ(m_dst->m_emitterGroupCount, 1u);
    // The cloud's set came first: layered material 0; the geoset's is 1.
    EXPECT_EQ(ByteLoadLe32(m_dst->m_sClouds + 8), 0u);
    EXPECT_EQ(m_dst->m_geoHdrs[0].materialIndex, 1u);
    EXPECT_EQ(ByteLoadLe32(m_dst->m_sClouds + 4), 0u);  // bone 0's transform
    // The emitter's record joins the action point table; the emitter names its place there.
    ASSERT_EQ(s->m_actionPointCount, 1u);
    EXPECT_EQ(ByteLoadLe32(m_dst->m_emitters + 16), 0u);
}

// --- Welding -----------------------------------------------------------------------------------

TEST_F(MdlCombine, SeamCopiesThatAgreeInTextureCoordinatesBecomeOneVertex) {
    // The two offsets lie on either side of the welding tolerance: 1/512 still counts as equal and
    // leaves 8 - 1 = 7 vertices, while 1/64 keeps all 8.
    struct Case {
        float du;
        uint32_t vertices;
    } cases[] = {{1.0f / 512, 7}, {1.0f / 64, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.du);
        ModelSkel* s = LoadSkeleton(SkeletonModel(1));
        // Vertex 1 of the first quad (10, 0, -10, texture (1, 0)) meets vertex 0 of the second.
        Quad4 a{{0}, 0, 0, 0, {{1, 0x500000005ull}}};
        // At x 21 this quad's vertex 0 lies at x 11, one unit off the first quad's 10, so the
        // position check below proves that the copy was moved.
        Quad4 b{{0}, 0, 21, 0, {{0, 0x500000005ull}}};
        CntModel pb = Part({b});
        pb.geometry.geosets[0].uvSets[0][0] = {1 + c.du, 0};
        ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({a})), LoadPart("b.mdl", pb)}, s));
        ASSERT_EQ(m_dst->m_geoCount, 1u);
        const MdlGeoset& g = m_dst->m_geoHdrs[0];
        EXPECT_EQ(g.vertexCount, c.vertices);
        ASSERT_EQ(g.indexCount[0], 12u);
        // Each quad has six indices: entry 1 is vertex 1 of the first quad, and entry 6, the first
        // of the second quad, is its vertex 0.
        const uint16_t first = g.indices[0][1], second = g.indices[0][6];
        EXPECT_EQ(first == second, c.vertices == 7);
        // Welded or not, both copies stand at the first occurrence's position.
        for (uint16_t v : {first, second}) {
            EXPECT_EQ(Coord(0, v, 0), 10.0f);
            EXPECT_EQ(Coord(0, v, 2), -10.0f);
        }
    }
}

// Vertices of different geosets cannot be one vertex, yet a shared key must still give them the
// same position, normal and bones, or a gap or lighting edge would show between the sets.
TEST_F(MdlCombine, OneSeamKeyInTwoSetsGivesTwoVerticesWithTheFirstPositionAndNormal) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(1));
    Quad4 a{{0}, 0, 0, 0, {{1, 7}}};
    Quad4 b{{0}, 0, 21, 0, {{0, 7}}};
    CntModel pb = Part({b}, {Layered(0, 0, 0, 3)});
    // The copy starts with a different normal, so equal normals in the result can only come from
    // the first occurrence.
    pb.geometry.geosets[0].normals[0] = {1, 0, 0};
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({a})), LoadPart("b.mdl", pb)}, s));
    ASSERT_EQ(m_dst->m_geoCount, 2u);
    const uint16_t va = m_dst->m_geoHdrs[0].indices[0][1], vb = m_dst->m_geoHdrs[1].indices[0][0];
    // Word 3 is left out because group numbers count within a geoset and may differ; the bone sets
    // behind them are compared at the end.
    for (uint32_t k : {0u, 1u, 2u, 4u, 5u, 6u}) EXPECT_EQ(Coord(0, va, k), Coord(1, vb, k)) << k;
    EXPECT_EQ(Coord(1, vb, 0), 10.0f);
    EXPECT_EQ(Coord(1, vb, 5), -1.0f);  // normal y of the first occurrence
    EXPECT_EQ(GroupOf(0, va), GroupOf(1, vb));
}

// The seam point has bone 3 in one part and bones 3 and 7 in the other. Both copies get {3, 7},
// renumbered to transforms {0, 1}, so the two sides move together although they do not weld.
TEST_F(MdlCombine, SeamCopiesTakeTheUnionOfTheirBones) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(8));
    Quad4 a{{3}, 0, 0, 0, {{1, 9}}};
    Quad4 b{{3, 7}, 0, 21, 0.5f, {{0, 9}}};  // other coordinates: two copies
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({a})), LoadPart("b.mdl", Part({b}))}, s));
    ASSERT_EQ(m_dst->m_geoCount, 1u);
    const MdlGeoset& g = m_dst->m_geoHdrs[0];
    ASSERT_EQ(g.vertexCount, 8u);
    // Bones 3 and 7 are the only ones kept, with transforms 0 and 1.
    EXPECT_EQ(s->m_geoAnimCount, 2u);
    const std::vector<uint32_t> both = {0, 1};
    EXPECT_EQ(GroupOf(0, g.indices[0][1]), both);
    EXPECT_EQ(GroupOf(0, g.indices[0][6]), both);
    EXPECT_EQ(GroupOf(0, g.indices[0][0]), std::vector<uint32_t>{0});  // off the seam: its own
}

// The three copies bring bones {1, 2}, {3, 4} and {5}. Four fill the set, so 5 is dropped and
// logged while the combination still succeeds; the third copy also follows the four and no longer
// its own bone.
TEST_F(MdlCombine, AFifthBoneAtASeamPointIsDroppedWithALog) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(6));
    CLogCapture log;
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{{1, 2}, 0, 0, 0, {{1, 9}}}})),
                         LoadPart("b.mdl", Part({Quad4{{3, 4}, 0, 21, 0.5f, {{0, 9}}}})),
                         LoadPart("c.mdl", Part({Quad4{{5}, 0, 42, 0.25f, {{0, 9}}}}))},
                        s));
    EXPECT_TRUE(log.Contains("too many seam groups for combine"));
    const MdlGeoset& g = m_dst->m_geoHdrs[0];
    const std::vector<uint32_t> four = {0, 1, 2, 3};  // bones 1-4; bone 5 keeps its transform 4
    EXPECT_EQ(GroupOf(0, g.indices[0][1]), four);
    EXPECT_EQ(GroupOf(0, g.indices[0][6]), four);
    // Entry 12 is the first index of the third quad, six indices for each quad before it.
    EXPECT_EQ(GroupOf(0, g.indices[0][12]), four);
}

TEST_F(MdlCombine, OutputVerticesComeGroupedByBoneSet) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(2));
    CntModel part = Part({Quad4{}});
    CntGeoset& g = part.geometry.geosets[0];
    g.groupVertexCounts = {1, 1, 1, 1};
    g.groupTransformCounts = {1, 1, 1, 1};
    g.transformIds = {0, 1, 0, 1};
    ASSERT_TRUE(Combine({LoadPart("a.mdl", part)}, s));
    const MdlGeoset& out = m_dst->m_geoHdrs[0];
    ASSERT_EQ(out.groupCount, 2u);
    const std::vector<uint16_t> indices(out.indices[0], out.indices[0] + 6);
    // Sources 0 and 2 are on bone 0 and come first, then 1 and 3 on bone 1. The old numbers 0, 1,
    // 2, 3 become 0, 2, 1, 3, and the indices 0 1 2 0 2 3 are rewritten to match.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 2, 1, 0, 1, 3}));
    EXPECT_EQ(Coord(0, 1, 0), 10.0f);  // source vertex 2 moved up beside vertex 0
}

// --- Skeleton ------------------------------------------------------------------------------------

TEST_F(MdlCombine, ParentNumbersBecomeAStackProgram) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(4));
    SetParents(s, {0, 1, 2, 1});  // A, B under A, C under B, D under A
    CntModel part = Part({Quad4{}});
    CntGeoset& g = part.geometry.geosets[0];
    g.groupVertexCounts = {1, 1, 1, 1};
    g.groupTransformCounts = {1, 1, 1, 1};
    // Every bone gets a vertex, since a bone nothing uses would be dropped and change the expected
    // numbers.
    g.transformIds = {0, 1, 2, 3};
    ASSERT_TRUE(Combine({LoadPart("a.mdl", part)}, s));
    ASSERT_EQ(s->m_geoAnimCount, 4u);
    // A count is the previous bone's level less the parent's level. B and C each follow their
    // parent, giving 0; D follows C at level 2 but hangs under A at level 0, giving 2.
    const uint32_t pops[] = {0, 0, 0, 2};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(s->m_bones[i].flags, pops[i]) << i;
    // The depth is the deepest level, C's, with the root at level 0; the low byte of the animation
    // flags repeats it.
    EXPECT_EQ(s->m_boneDepth, 2u);
    EXPECT_EQ(s->m_geoAnimFlags & 0xFF, 2u);
    EXPECT_EQ(m_dst->m_transformCount, 4u);
}

TEST_F(MdlCombine, AnUnusedBoneDropsOutOfEveryLineageSkeleton) {
    CntModel skel = SkeletonModel(3);
    ModelSkel* s = LoadSkeleton(skel);
    CntModel kinModel = SkeletonModel(3);
    // Only the related skeleton has keys, and on bone 2, so the test can see whether they move
    // along when the bone is renumbered.
    kinModel.skeleton.tracks[2].translations = {{0, {1, 2, 3}}, {100000, {4, 5, 6}}};
    ModelSkel* kin = LoadSkeleton(kinModel);
    ModelDataAcquire(kin);  // the lineage slot's hold
    s->m_lineage = (ModelSkel**)MEM_ALLOC_ZERO(sizeof(ModelSkel*));
    s->m_lineage[0] = kin;
    s->m_lineageCount = 1;
    // The quads use bones 0 and 2. Bone 1 goes, and both skeletons must drop the same one, or bone
    // numbers would mean different bones in each.
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{{0}}, Quad4{{2}, 0, 30}}))}, s));
    ASSERT_EQ(s->m_geoAnimCount, 2u);
    ASSERT_EQ(kin->m_geoAnimCount, 2u);
    EXPECT_EQ(kin->m_bones[1].translate.count, 2u);  // bone 2's own keys, now bone 1
    // Values are stored as three floats per key, so index 3 is the x of the second key, (4, 5, 6).
    EXPECT_EQ(kin->m_bones[1].translate.values[3], 4.0f);
    EXPECT_EQ(s->m_bones[1].translate.count, 0u);
    EXPECT_EQ(kin->m_bones[1].flags, s->m_bones[1].flags);
}

TEST_F(MdlCombine, ABoneCarryingOnlyAnActionPointIsKeptWithoutATransform) {
    CntModel skel = SkeletonModel(3);
    // The action point sits on bone 1, which no vertex uses; without it that bone would be dropped
    // like bone 2.
    skel.skeleton.actionPoints = {CntActionPoint{0x11, {1, 2, 3}, 1, 0}};
    ModelSkel* s = LoadSkeleton(skel);
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{{0}}}))}, s));
    ASSERT_EQ(s->m_geoAnimCount, 2u);  // bone 2 goes
    EXPECT_EQ(s->m_bones[0].flags, 0u);
    EXPECT_EQ(s->m_bones[1].flags, MDL_BONE_AUXILIARY | 1u << 8 | 1u);
    // Two bones stay but only bone 0 moves vertices, so the transform count is lower than the bone
    // count.
    EXPECT_EQ(m_dst->m_transformCount, 1u);
    ASSERT_EQ(s->m_actionPointCount, 1u);
    EXPECT_EQ(s->m_actionPointRecs[0].key, 0x11u);
}

// --- Tables ----------------------------------------------------------------------------------------

TEST_F(MdlCombine, LayeredSetsAreNumberedFirstAndClearedWordsStayZero) {
    ModelSkel* s = LoadSkeleton(SkeletonModel(1));
    CntModel binary = Part({Quad4{{0}, 0}}, {});
    binary.materialPaths = {u"skin.amat"};
    CntBinaryMaterial bm;
    bm.textures = {CntTextureRef{0, 0, 0}};
    bm.constants = {CntMaterialConstant{0, 0x1234, "skinTint"}};
    bm.transforms = {CntTextureTransform{0, 0x77}};
    binary.geometry.binary = {bm};
    ModelGeom* pb = LoadPart("b.mdl", binary);
    ModelGeom* l1 = LoadPart("l1.mdl", Part({Quad4{{0}, 0, 30}}));
    ModelGeom* l2 = LoadPart("l2.mdl", Part({Quad4{{0}, 0, 60}}, {Layered(0, 0, 0, 3)}));
    // Words the combination always writes 0, set in the parts.
    l1->m_layeredMtls.texParam[0] = 9;
    l1->m_layeredMtls.mtls[0].animIndex = 5;
    pb->m_binaryMtls.mtls[0].animIndex = 4;
    pb->m_binaryMtls.consts[0].animIndex = 7;
    pb->m_binaryMtls.transforms[0].animIndex = 3;
    ASSERT_TRUE(Combine({pb, l1, l2}, s));
    ASSERT_EQ(m_dst->m_geoCount, 3u);
    // The binary part comes first in the list but its material is numbered after both layered
    // ones: geosets keep the part order and get materials 2, 0 and 1.
    EXPECT_EQ(m_dst->m_geoHdrs[0].materialIndex, 2u);
    EXPECT_EQ(m_dst->m_geoHdrs[1].materialIndex, 0u);
    EXPECT_EQ(m_dst->m_geoHdrs[2].materialIndex, 1u);
    const MdlLayeredMtls& l = m_dst->m_layeredMtls;
    ASSERT_EQ(l.mtlCount, 2u);
    EXPECT_EQ(l.texParam[0], 0u);
    EXPECT_EQ(l.mtls[0].animIndex, 0u);
    // The first material has one layer, entry 0, so the second starts at layer 1.
    EXPECT_EQ(l.mtls[1].firstLayer, 1u);
    const MdlBinaryMtls& b = m_dst->m_binaryMtls;
    ASSERT_EQ(b.mtlCount, 1u);
    EXPECT_EQ(b.mtls[0].animIndex, 0u);
    EXPECT_EQ(b.consts[0].animIndex, 0u);
    EXPECT_STREQ(b.consts[0].name, "skinTint");
    EXPECT_EQ(b.transforms[0].animIndex, 0u);
    EXPECT_EQ(b.transforms[0].hash, 0x77u);
    ASSERT_EQ(m_dst->m_amatPathCount, 1u);
    EXPECT_EQ(std::u16string(m_dst->m_amatPaths[0]), Beside("skin.amat"));
    // The path number is read from the low seven bits of the word, which can hold 0 to 127.
    EXPECT_EQ(b.texRefs[0].pathWord & 0x7F, 0u);  // the one texture path, shared by all
    EXPECT_EQ(m_dst->m_texPathCount, 1u);
}

// Materials name animations by hash. Both use 0x52, so one track remains for the two of them, and
// 0x51, which no material names, is removed from the skeleton.
TEST_F(MdlCombine, OnlyTextureAnimationsACombinedMaterialNamesStay) {
    CntModel skel = SkeletonModel(1);
    CntTextureAnim unused, used;
    unused.hash = 0x51;
    used.hash = 0x52;
    skel.skeleton.textureAnims = {unused, used};
    ModelSkel* s = LoadSkeleton(skel);
    ASSERT_EQ(s->m_dualTrackCount, 2u);
    ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{}}, {Layered(0, 0, 0x52)})),
                         LoadPart("b.mdl", Part({Quad4{{0}, 0, 30}}, {Layered(0, 0, 0x52, 3)}))},
                        s));
    EXPECT_EQ(m_dst->m_layeredMtls.mtlCount, 2u);
    ASSERT_EQ(s->m_dualTrackCount, 1u);
    EXPECT_EQ(s->m_dualTracks[0].hash, 0x52u);
}

// --- Parts left out and combinations refused ------------------------------------------------------

TEST_F(MdlCombine, APartWithLightsOrAnUnsupportedVisibilityObjectIsLeftOutWithALog) {
    CntModel lit = Part({Quad4{{0}, 0, 30}});
    lit.geometry.lights = {CntLight{}};
    CntModel odd = Part({Quad4{{0}, 0, 60}});
    odd.geometry.visObjectLists = {{CntVisObject{1, 0}}};
    odd.skeleton.visTracks = {CntVisTrack{}};
    CntModel skel = SkeletonModel(1);
    skel.skeleton.visTracks = {CntVisTrack{}};
    skel.geometry.visObjectLists.assign(1, {});
    // Each bad part is tried beside a good one: the call succeeds, the bad part reports 0 in place
    // of its class flags, and the four remaining vertices are the good quad's.
    for (const CntModel* bad : {&lit, &odd}) {
        ModelSkel* s = LoadSkeleton(skel);
        CLogCapture log;
        ASSERT_TRUE(Combine({LoadPart("a.mdl", Part({Quad4{}})), LoadPart("bad.mdl", *bad)}, s));
        EXPECT_EQ(m_out[1], 0);
        EXPECT_TRUE(log.Contains("leaves out"));
        ASSERT_EQ(m_dst->m_geoCount, 1u);
        EXPECT_EQ(m_dst->m_geoHdrs[0].vertexCount, 4u);
    }
}

// What does not fit the result's fields refuses the whole combination: nothing is written and
// the skeleton stays as it was.
TEST_F(MdlCombine, AResultBeyondItsFieldsIsRefused) {
    struct Case {
        const char* name;
        std::vector<CntModel> parts;
        uint32_t actionPoints;
        bool combines;
    };
    // 129 texture paths: two parts of 65 paths each over five materials of 13 layers.
    auto manyPaths = [](char16_t tag) {
        std::vector<std::u16string> paths;
        std::vector<CntLayeredMaterial> materials(5);
        for (uint8_t i = 0; i < 65; ++i) {
            // The names are the tag and two digits, such as a07.tex, so parts with different tags
            // have no path in common.
            paths.push_back(std::u16string(1, tag) + (char16_t)(u'0' + i / 10) + (char16_t)(u'0' + i % 10) + u".tex");
            // Thirteen layers go to each of five materials, 5 * 13 = 65, so that every path is
            // named by some layer.
            materials[i / 13].layers.push_back(CntLayer{0x11, 0, 0, 0, i, 0});
        }
        std::vector<Quad4> quads;
        for (uint32_t m = 0; m < 5; ++m) quads.push_back(Quad4{{0}, m});
        return Part(quads, materials, paths);
    };
    // 65537 vertices of one material.
    auto big = [](uint32_t vertices) {
        CntModel part = Part({Quad4{}});
        CntGeoset& g = part.geometry.geosets[0];
        g.positions.assign(vertices, {0, 0, 0});
        g.normals.assign(vertices, {0, 0, -1});
        g.uvSets = {std::vector<std::array<float, 2>>(vertices, {0, 0})};
        g.groupVertexCounts.clear();
        // Group sizes are 16-bit, so the vertices are cut into groups of at most 60000: 65532
        // becomes 60000 and 5532.
        for (uint32_t left = vertices; left; left -= std::min(left, 60000u))
            g.groupVertexCounts.push_back((uint16_t)std::min(left, 60000u));
        g.groupTransformCounts.assign(g.groupVertexCounts.size(), 1);
        g.transformIds.assign(g.groupVertexCounts.size(), 0);
        return part;
    };
    // The vertex limits count the extra quad, which shares the material and so the geoset: 65532 +
    // 4 = 65536 vertices, the most that 16-bit indices can number, and 65533 + 4 is one too many.
    const Case cases[] = {
        {"66 paths", {manyPaths(u'a'), Part({Quad4{}})}, 0, true},
        {"129 paths", {manyPaths(u'a'), manyPaths(u'b')}, 0, false},
        {"65536 vertices", {big(65532), Part({Quad4{}})}, 0, true},
        {"65537 vertices", {big(65533), Part({Quad4{}})}, 0, false},
        {"30 action points", {Part({Quad4{}})}, 30, true},
        {"31 action points", {Part({Quad4{}})}, 31, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CntModel skel = SkeletonModel(2);
        // All the points sit on bone 1, so the limit reached here is that of a single bone.
        for (uint32_t i = 0; i < c.actionPoints; ++i) skel.skeleton.actionPoints.push_back({i + 1, {0, 0, 0}, 1, 0});
        ModelSkel* s = LoadSkeleton(skel);
        std::vector<ModelGeom*> parts;
        for (size_t i = 0; i < c.parts.size(); ++i) parts.push_back(LoadPart("p" + std::to_string(i) + ".mdl", c.parts[i]));
        CLogCapture log;
        EXPECT_EQ(Combine(parts, s), c.combines);
        // For the results that fit, success is all that is checked; the lines below belong to
        // refusals.
        if (c.combines) continue;
        EXPECT_TRUE(log.Contains("refused"));
        EXPECT_EQ(m_dst->m_geoCount, 0u);
        EXPECT_EQ(m_dst->m_texPathCount, 0u);
        // A refusal still writes every output: 0 in place of the -1 they started with.
        EXPECT_EQ(m_out, std::vector<int32_t>(parts.size(), 0));
        // Bone 0 alone carries the quad, and still both bones and all action points are there: the
        // skeleton is not changed before a refusal.
        EXPECT_EQ(s->m_geoAnimCount, 2u);
        EXPECT_EQ(s->m_actionPointCount, c.actionPoints);
    }
}

}  // namespace

namespace {

// Cloud numbers travel in bytes: 256 clouds combine, 257 are refused.
TEST_F(MdlCombine, MoreThan256CloudsAreRefused) {
    for (uint32_t clouds : {256u, 257u}) {
        SCOPED_TRACE(clouds);
        ModelSkel* s = LoadSkeleton(SkeletonModel(10));
        CntModel part = Part({Quad4{}});
        Effects e;
        Bytes emitter = Emitter(0);
        for (uint32_t i = 0; i < clouds; ++i) {
            // The group records are all appended before any emitter, as the effect data expects,
            // so two loops are needed.
            const Bytes group = EmitterGroup(0, 1, 0, 0);
            e.emitters.insert(e.emitters.end(), group.begin(), group.end());
        }
        // Each emitter's record joins its bone's action points: ten bones keep them below 31.
        for (uint32_t i = 0; i < clouds; ++i) {
            // The record's first byte is the bone number. Spread over ten bones, 257 emitters put
            // at most 26 on one, so the action point limit cannot be the cause of the refusal.
            emitter[0] = (uint8_t)(i % 10);
            e.emitters.insert(e.emitters.end(), emitter.begin(), emitter.end());
        }
        e.groups = e.emitterCount = clouds;
        CntRiff riff = Expanded(part);
        riff.Add(4000, Lay(part, e));
        CLogCapture log;
        EXPECT_EQ(Combine({LoadPart("clouds.mdl", riff.Write())}, s), clouds == 256);
        // One cloud too many empties the whole result; the first 256 are not kept.
        EXPECT_EQ(m_dst->m_emitterGroupCount, clouds == 256 ? 256u : 0u);
        EXPECT_EQ(log.Contains("more than 256 clouds"), clouds == 257);
    }
}

}  // namespace
