#include "Engine/Model/Intern/MdlLoad.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "CntRiff.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/FrameHarnessSound.h"
#include "support/LogCapture.h"

using namespace MdlTest;

namespace {

void Put32(Bytes* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

constexpr size_t QUAD_GEOSET = 84 + 8 + 9;

// The quad with an impostor and a second reduced index list of `indices` zeros.
Bytes QuadWithReducedList(uint32_t indices) {
    CntModel m = Quad();
    m.skeleton.flags = 0x2;
    CntRiff riff = Expanded(m);
    Bytes* g = riff.Find(4000);
    Put32(g, QUAD_GEOSET + 12, indices);
    g->insert(g->begin() + (ptrdiff_t)(QUAD_GEOSET + 36 + 12), 2 * indices, 0);
    return riff.Write();
}

class MdlCache : public testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        TimeTestSetProcessMs(true, 50000);
    }
    void TearDown() override {
        ModelReleaseUnused();
        ModelSetKeepUnused(0);
        TimeTestSetProcessMs(false, 0);
    }
    HModel Create(const std::u16string& path) { return ModelCreateFromFileSimple(path.c_str(), nullptr); }
    CTempDir m_dir;
};

// One object per kind and name, whatever the letter case of the name.
TEST_F(MdlCache, NamesDifferingInCaseShareObjects) {
    const std::u16string path = WriteFile(m_dir, "quad.mdl", Expanded(Quad()).Write());
    std::u16string upper = path;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
    HModel a = Create(path), b = Create(upper);
    EXPECT_EQ(Object(a)->m_geom, Object(b)->m_geom);
    EXPECT_EQ(Object(a)->m_skel, Object(b)->m_skel);
    EXPECT_EQ(Object(a)->m_geom->m_instanceCount, 2u);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

// Unused data waits 1000 ms: an instance made again meanwhile finds the same objects; the
// purge that the model tick runs every ten seconds removes them once they expired.
TEST_F(MdlCache, UnusedDataWaitsForItsExpiryAndThePurge) {
    ModelSetKeepUnused(1);
    const std::u16string path = WriteFile(m_dir, "quad.mdl", Expanded(Quad()).Write());
    HModel model = Create(path);
    const ModelGeom* geom = Object(model)->m_geom;
    const ModelSkel* skel = Object(model)->m_skel;
    HandleClose(HandleOf(model));
    TimeTestSetProcessMs(true, 50999);
    ModelPurgeUnused();
    model = Create(path);
    EXPECT_EQ(Object(model)->m_geom, geom);
    EXPECT_EQ(Object(model)->m_skel, skel);
    HandleClose(HandleOf(model));  // expires at 51999

    TimeTestSetProcessMs(true, 51999);
    ModelFrameUpdate(10.0f);  // a purge, at the expiry itself
    EXPECT_EQ(IMdlLoadFindCached(MODEL_DATA_GEOM, path.c_str()), geom);
    TimeTestSetProcessMs(true, 52000);
    ModelFrameUpdate(9.99998f);  // the tick gathers 999998 ticks: no purge yet
    EXPECT_EQ(IMdlLoadFindCached(MODEL_DATA_GEOM, path.c_str()), geom);
    ModelFrameUpdate(0.00002f);
    EXPECT_EQ(IMdlLoadFindCached(MODEL_DATA_GEOM, path.c_str()), nullptr);
    EXPECT_EQ(IMdlLoadFindCached(MODEL_DATA_SKEL, path.c_str()), nullptr);
}

// Before the first frame (keep-unused 0) the last instance takes the unused data with it.
TEST_F(MdlCache, TheLastInstanceTakesUnusedDataAlongBeforeTheFirstFrame) {
    const std::u16string path = WriteFile(m_dir, "quad.mdl", Expanded(Quad()).Write());
    HModel model = Create(path);
    HandleClose(HandleOf(model));
    EXPECT_EQ(IMdlLoadFindCached(MODEL_DATA_GEOM, path.c_str()), nullptr);
}

// A geometry of one object whose lowest detail has fewer than 300 indices is too small for
// an impostor; 300 keep it.
TEST_F(MdlCache, TinyModelsLoseTheirImpostor) {
    struct Case {
        uint32_t indices;
        bool impostor;
    };
    for (const Case& c : {Case{299, false}, Case{300, true}}) {
        SCOPED_TRACE(c.indices);
        const std::u16string path =
            WriteFile(m_dir, "quad" + std::to_string(c.indices) + ".mdl", QuadWithReducedList(c.indices));
        HModel model = Create(path);
        EXPECT_EQ((Object(model)->m_skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR) != 0, c.impostor);
        EXPECT_EQ((Object(model)->m_flags & MODEL_FLAG_IMPOSTOR) != 0, c.impostor);
        HandleClose(HandleOf(model));
    }
}

// The impostor distance: the file's, or from the first cylinder within 3000 and 16000; the
// default cylinder's 488.7 is raised to 3000.
TEST_F(MdlCache, ImpostorDistancesComeFromTheFileOrTheFirstCylinder) {
    struct Case {
        float distance;
        CntCylinder cylinder;
        float want;
    };
    const Case cases[] = {
        {0, {9, 36, 72, 0}, 3000},          // no record of cylinder 0: (36, 72, 0), 488.7
        {0, {0, 300, 600, 0}, 4072.579f},  // 600 x 5.2083335 / 0.767327
        {0, {0, 2000, 3000, 0}, 16000},
        {-5, {0, 300, 600, 0}, 4072.579f},
        {5000, {0, 36, 72, 0}, 5000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        CntModel m = Quad();
        m.skeleton.distance = c.distance;
        m.skeleton.cylinders = {c.cylinder};
        HModel model = Create(WriteFile(m_dir, "d" + std::to_string(n++) + ".mdl", Expanded(m).Write()));
        EXPECT_NEAR(Object(model)->m_skel->m_impostorDist, c.want, 0.01f);
        HandleClose(HandleOf(model));
    }
}

// Cylinder records fill 0, 1 and 2 in turn; a cylinder without its record takes the first.
TEST_F(MdlCache, MissingCylindersTakeTheFirstRecord) {
    CntModel m = Quad();
    m.skeleton.cylinders = {{0, 10, 20, 1}, {2, 30, 40, 2}};
    HModel model = Create(WriteFile(m_dir, "cyl.mdl", Expanded(m).Write()));
    const MdlCylinder* c = Object(model)->m_skel->m_cylinders;
    EXPECT_EQ(c[0].radius, 10);
    EXPECT_EQ(c[1].radius, 10);
    EXPECT_EQ(c[1].top, 20);
    EXPECT_EQ(c[2].radius, 30);
    EXPECT_EQ(c[2].bottom, 2);
    HandleClose(HandleOf(model));
}

// An animation file without sequences fails the model's skeleton (code 2, the model's name),
// which is read once more, and the instance is the placeholder.
TEST_F(MdlCache, AnAnimationFileWithoutSequencesFailsTheSkeleton) {
    CntRiff animRiff = Expanded(Quad());
    Put32(animRiff.Find(4001), 0x18, 0);  // no sequences
    WriteFile(m_dir, "anim.mdl", animRiff.Write());
    CntRiff riff = Expanded(Quad());
    CntBytes names;
    names.U32(1);
    names.Str16(u"anim.mdl");
    riff.Add(4008, names);
    const std::u16string path = WriteFile(m_dir, "model.mdl", riff.Write());
    CLogCapture log;
    HModel model = Create(path);
    EXPECT_TRUE(log.Contains("Model: load failed on '" + m_dir.Path("model.mdl") + "' (2)"));
    EXPECT_TRUE(log.Contains("Model: rebloating '" + m_dir.Path("model.mdl") + "'"));
    EXPECT_TRUE(IsPlaceholder(model));
    EXPECT_FALSE(Object(model)->m_skel->IsValid());
    HandleClose(HandleOf(model));
}

// The test archive's fixtures: the prop and the character (with the animation file it
// borrows) load from their expanded streams.
TEST_F(MdlCache, TheArchiveFixturesLoadWithTheirAnimationFiles) {
    CContentArchive archive;
    CFrameSound sound;  // the character starts an ambient sound
    HModel prop = Create(CContentArchive::Path(TvContent::MODEL_PROP));
    HModel character = Create(CContentArchive::Path(TvContent::MODEL_CHARACTER));
    EXPECT_TRUE(Object(prop)->m_flags & MODEL_FLAG_READY);
    EXPECT_EQ(Object(prop)->m_geom->m_geoCount, 2u);
    const ModelSkel* skel = Object(character)->m_skel;
    EXPECT_TRUE(Object(character)->m_flags & MODEL_FLAG_READY);
    ASSERT_EQ(skel->m_lineageCount, 1u);
    ASSERT_NE(skel->m_lineage[0], nullptr);
    EXPECT_TRUE(skel->m_lineage[0]->IsValid());
    EXPECT_EQ(skel->m_lineage[0]->m_instanceCount, 1u);
    EXPECT_EQ(skel->m_geoAnimCount, 3u);
    EXPECT_EQ(Object(character)->m_actionPoints.Count(), 2u);
    HandleClose(HandleOf(character));
    HandleClose(HandleOf(prop));
}

// A model stored only in its compact form is expanded into stream 2 and shows its geometry;
// another kind of the same file then finds stream 2. A file without any stream leaves its
// objects empty, shows the placeholder and logs nothing.
TEST_F(MdlCache, StoredOnlyModelsExpandAndMissingOnesShowThePlaceholder) {
    CContentArchive archive;
    EXPECT_FALSE(archive.Has(TvContent::MODEL_PROP_REDUCED, 2));
    const std::u16string reduced = CContentArchive::Path(TvContent::MODEL_PROP_REDUCED);
    ModelGeom* geom = nullptr;
    ModelFileLoad(reduced.c_str(), &geom, nullptr, nullptr);
    EXPECT_TRUE(archive.Has(TvContent::MODEL_PROP_REDUCED, 2));
    HModel model = Create(reduced);
    EXPECT_FALSE(IsPlaceholder(model));
    EXPECT_EQ(Object(model)->m_geom, geom);
    HandleClose(HandleOf(model));

    CLogCapture log;
    model = Create(CContentArchive::Path(0x13FF));
    EXPECT_TRUE(IsPlaceholder(model));
    EXPECT_TRUE(log.Lines().empty());
    HandleClose(HandleOf(model));
}

// The download's calls: a type 5 file is expanded by the first call, which keeps the state;
// the second writes the UI images and ends it. A type 2 file takes one call.
TEST_F(MdlCache, TheDownloadExpandsATypeFiveFileInTwoCalls) {
    CContentArchive archive;
    uint32_t error = 0, bytes = 0;
    HFile stored = FileOpenInArchive(nullptr, TvContent::MODEL_UI_MODEL, 0, FILE_OPEN_READ, &error);
    ASSERT_NE(stored, nullptr);
    const Bytes file = [&] {
        const uint8_t* data = (const uint8_t*)FileLockData(stored, &bytes);
        Bytes copy(data, data + bytes);
        FileUnlockData(stored, data);
        return copy;
    }();
    HandleClose(HandleOf(stored));
    constexpr uint32_t ID = 0x1390;
    uint32_t state = 0;
    EXPECT_TRUE(ModelFileBloat(ID, (uint32_t)file.size(), file.data(), &state));
    EXPECT_NE(state, 0u);
    EXPECT_TRUE(archive.Has(ID, 2));
    EXPECT_FALSE(archive.Has(ID, 1));
    EXPECT_TRUE(ModelFileBloat(ID, (uint32_t)file.size(), file.data(), &state));
    EXPECT_EQ(state, 0u);
    EXPECT_TRUE(archive.Has(ID, 1));
    EXPECT_TRUE(archive.Has(ID, 12));

    Bytes type2 = file;
    type2[4] = 2;
    EXPECT_TRUE(ModelFileBloat(ID + 1, (uint32_t)type2.size(), type2.data(), &state));
    EXPECT_EQ(state, 0u);
    EXPECT_TRUE(archive.Has(ID + 1, 2));
    EXPECT_FALSE(archive.Has(ID + 1, 1));

    const uint8_t notAModel[] = {'f', 'f', 'z', 'q', 3};
    EXPECT_TRUE(ModelFileBloat(ID + 2, sizeof(notAModel), notAModel, &state));
    EXPECT_FALSE(archive.Has(ID + 2, 2));
}

// The UI texture loader's unpacking from the stored stream.
TEST_F(MdlCache, UiImagesUnpackFromTheStoredStream) {
    CContentArchive archive;
    EXPECT_EQ(IMdlDecompUnpackUiImpostor(TvContent::MODEL_UI_MODEL), 1u);
    EXPECT_TRUE(archive.Has(TvContent::MODEL_UI_MODEL, 1));
    EXPECT_TRUE(archive.Has(TvContent::MODEL_UI_MODEL, 12));
    EXPECT_EQ(IMdlDecompUnpackUiImpostor(TvContent::MODEL_PROP), 0u);
    CLogCapture log;
    EXPECT_EQ(IMdlDecompUnpackUiImpostor(0x13FE), 0u);
    EXPECT_TRUE(log.Contains("IMdlDecompUnpackUiImpostor: unable to lock file 13fe"));
}

}  // namespace
