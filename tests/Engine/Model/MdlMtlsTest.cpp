/*
 * Follows a geometry's material tables through to the materials drawn: paths become textures,
 * layers and effects become graphics materials, and the results are kept in counted sets found by
 * effect key and blit textures. CGeom stands for the loaded geometry: a test describes paths and
 * layers, calls Get, loads the textures, then acquires sets or calls a builder directly. CDevice
 * puts a fake device with chosen capabilities behind the builders. Effects, texture quality and
 * the material clock are shared between tests, so effects are unloaded after use, the fixture
 * resets the quality, and clock tests step from the clock's present value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInternal.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Amet/Amet.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/ModelBuiltin.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeDdi.h"

// Material sets, their builders, effects, textures and clusters, over geometries laid out in
// memory (a table per test) and the test archive's models and effects file. Materials are
// interned by the graphics engine, so a built material is compared with the one the
// expected graphics call makes: equal descriptions give the same object.

using namespace MdlTest;

namespace {

// Comparisons go through the object because two handles to one interned material may differ in
// value.
GrMaterial* Obj(HGrMaterial m) { return IGrMaterialFromHandle(m); }

// Slot 6 lies past the six blit slots 0 to 5, so by default a layer draws the geometry's own
// texture. Only op has to be given: {0} is a plain first layer over path 0.
struct Layer {
    uint32_t op, flags = 0, path = 0, slot = 6;
    int32_t array = 0;
};

// A geometry in memory: layered materials of given layers over texture paths.
class CGeom {
public:
    // The name is the model's path, and relative texture and material paths are resolved against
    // its folder.
    explicit CGeom(const char16_t* name = u"art/models/test.mdl") : m_geom(new ModelGeom(name)) {}
    // The geometry goes first, while the vectors its tables point into still exist; members are
    // destroyed only after this body.
    ~CGeom() {
        if (m_geom) delete m_geom;
    }
    void Paths(std::vector<std::u16string> paths) { m_paths = std::move(paths); }
    void Layered(std::vector<Layer> layers, uint32_t sortOrder = 0, uint32_t shaderId = 0, uint32_t flags = 0) {
        // The last value is the index of the material's first layer, taken before its layers are
        // appended. After a material of two layers, the next one starts at 2.
        m_mtls.push_back({flags, 0, (uint32_t)layers.size(), sortOrder, 0, 0, shaderId, (uint32_t)m_op.size()});
        // The layer tables run in parallel: entry i of each belongs to the same layer, so every
        // pass must append to all seven.
        for (const Layer& l : layers) {
            m_slot.push_back(l.slot);
            m_flags.push_back(l.flags);
            m_array.push_back(l.array);
            m_hash.push_back(0);
            m_param.push_back(0);
            m_op.push_back(l.op);
            m_path.push_back(l.path);
        }
    }
    void Binary(uint32_t amatIndex, std::vector<std::u16string> amatPaths) {
        // Assigned, not appended: a second call would replace the paths that an earlier material's
        // index refers to.
        m_amats = std::move(amatPaths);
        m_binary.push_back({0, 1, amatIndex, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    // Fills the geometry's tables; it then holds pointers into this object.
    ModelGeom* Get() {
        // Call this once, after all paths and materials are in. A second call would append the
        // pointers again, and a later addition could reallocate a vector and leave the geometry
        // pointing at freed memory.
        for (const std::u16string& p : m_paths) m_pathPtrs.push_back(p.c_str());
        for (const std::u16string& p : m_amats) m_amatPtrs.push_back(p.c_str());
        m_geom->m_texPathCount = (uint32_t)m_paths.size();
        m_geom->m_texPaths = m_pathPtrs.data();
        m_geom->m_amatPathCount = (uint32_t)m_amats.size();
        m_geom->m_amatPaths = m_amatPtrs.data();
        MdlLayeredMtls& l = m_geom->m_layeredMtls;
        l = {(uint32_t)m_mtls.size(), (uint32_t)m_op.size(), 1, m_mtls.data(), m_slot.data(), m_flags.data(),
             m_array.data(), m_hash.data(), m_param.data(), m_op.data(), m_path.data()};
        m_geom->m_binaryMtls.mtlCount = (uint32_t)m_binary.size();
        m_geom->m_binaryMtls.mtls = m_binary.data();
        return m_geom;
    }
    // One layer of op 0 over one texture, its textures loaded.
    ModelGeom* OneLayer(const std::u16string& texture) {
        Paths({texture});
        Layered({{0}});
        ModelGeom* geom = Get();
        // Loading reads the tables, so it has to follow Get; the builders then take the handles
        // from m_baseTexs.
        ModelGeomLoadTextures(geom, 0, nullptr, 0);
        return geom;
    }
    // Hands the geometry to an owner (an instance) that destroys it.
    ModelGeom* Release() {
        // Only the geometry changes hands. Its tables still point into this object, which has to
        // outlive the new owner.
        ModelGeom* g = m_geom;
        m_geom = nullptr;
        return g;
    }

private:
    ModelGeom* m_geom;
    std::vector<std::u16string> m_paths, m_amats;
    std::vector<const char16_t*> m_pathPtrs, m_amatPtrs;
    std::vector<MdlLayeredMtl> m_mtls;
    std::vector<MdlBinaryMtl> m_binary;
    std::vector<uint32_t> m_slot, m_flags, m_hash, m_param, m_op, m_path;
    std::vector<int32_t> m_array;
};

// A file of the test archive, whole.
Bytes ArchiveFile(uint32_t fileId) {
    CContentArchive archive;
    uint32_t error = 0;
    HFile file = FileOpen(CContentArchive::Path(fileId).c_str(), FILE_OPEN_READ, &error);
    // An ASSERT would not compile here, since it returns without a value; the check below ends the
    // function instead.
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)FileLockData(file, &bytes);
    // Copied while the data is locked, as the pointer is not to be used after the unlock and the
    // archive closes on return.
    Bytes out(data, data + bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return out;
}

const std::u16string WOOD = CContentArchive::Path(TvContent::TEXTURE_WOOD);
const std::u16string STONE = CContentArchive::Path(TvContent::TEXTURE_STONE);

class MdlMtls : public testing::Test {
protected:
    void SetUp() override {
        BeInteractive();
        ModelSetTextureQuality(0);
    }
    void TearDown() override {
        // The quality is global and the lighting mode test ends with it at 1, so it is put back
        // for whatever runs next.
        ModelSetTextureQuality(0);
        ModelTexShutdown();
    }
    // Six null handles: an instance that shows no blit texture.
    HGrTexture m_none[6] = {};
};

// --- Sets ------------------------------------------------------------------------------------

TEST_F(MdlMtls, EqualLooksShareASetAndAnotherBlitGetsItsOwn) {
    CGeom g;
    ModelGeom* geom = g.OneLayer(WOOD);
    ModelMtls *a = nullptr, *b = nullptr;
    uint32_t fa = 0, fb = 0;
    ModelMtlsAcquire(geom, 0, m_none, 0, &a, &fa);
    ModelMtlsAcquire(geom, 0, m_none, 0, &b, &fb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2u);

    HGrTexture blits[6] = {};
    blits[3] = ModelBuiltinTex(MODEL_TEX_RED);
    // Acquire gives up the set the pointer held before it stores the new one. That is why the
    // count of a falls from 2 to 1 without a call to release, and why one release each is enough
    // below.
    ModelMtlsAcquire(geom, 0, blits, 0, &b, &fb);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->refCount, 1u);
    EXPECT_EQ(a->blitTexs[3], nullptr);
    ModelMtlsRelease(geom, a);
    ModelMtlsRelease(geom, b);
}

TEST_F(MdlMtls, AReleasedSetWaitsTenSecondsOfMaterialClock) {
    CGeom g;
    ModelGeom* geom = g.OneLayer(WOOD);
    ModelMtls* set = nullptr;
    uint32_t flags = 0;
    // Purge moves the clock by its argument, so the negated clock brings it to 0.
    ModelMtlsPurge(-ModelMtlsClock());  // the clock from 0
    ModelMtlsAcquire(geom, 0, m_none, 0, &set, &flags);
    ModelMtls* first = set;
    ModelMtlsRelease(geom, set);
    // Release does not clear the caller's pointer, and the next acquire would give the same set up
    // a second time.
    set = nullptr;
    // One step short of the limit, so the set still waits and the next acquire gets the same
    // object back.
    ModelMtlsPurge(MODEL_MTL_CLOCK_KEEP - 1);
    EXPECT_EQ(ModelMtlsReleasedCount(), 1u);
    ModelMtlsAcquire(geom, 0, m_none, 0, &set, &flags);
    EXPECT_EQ(set, first);
    EXPECT_EQ(ModelMtlsReleasedCount(), 0u);

    ModelMtlsRelease(geom, set);
    // Released at KEEP - 1 and now KEEP later: reaching the limit exactly is enough to destroy the
    // set.
    ModelMtlsPurge(MODEL_MTL_CLOCK_KEEP);
    EXPECT_EQ(ModelMtlsReleasedCount(), 0u);
    set = nullptr;
    ModelMtlsAcquire(geom, 0, m_none, 0, &set, &flags);
    // The count shows a freshly built set. Comparing with first would prove nothing, because new
    // memory can have the old address.
    EXPECT_EQ(set->refCount, 1u);
    ModelMtlsRelease(geom, set);
}

TEST_F(MdlMtls, AClockOverflowDestroysEveryReleasedSet) {
    CGeom g;
    ModelGeom* geom = g.OneLayer(WOOD);
    ModelMtls *a = nullptr, *b = nullptr;
    uint32_t flags = 0;
    ModelMtlsAcquire(geom, 0, m_none, 0, &a, &flags);
    // Another key over the same geometry gives a second set, so the two can be released at
    // different clock values.
    ModelMtlsAcquire(geom, MODEL_MTL_KEY_IMPOSTOR, m_none, 0, &b, &flags);
    ModelMtlsRelease(geom, a);
    // Stops the clock 5 short of the largest value, so the step of 10 below cannot be added. The
    // clock restarts at 0, and release times taken before that could no longer be compared with
    // it.
    ModelMtlsPurge(INT32_MAX - ModelMtlsClock() - 5);
    ModelMtlsRelease(geom, b);  // released just now: would wait
    ModelMtlsPurge(10);         // past the largest clock
    EXPECT_EQ(ModelMtlsClock(), 0);
    EXPECT_EQ(ModelMtlsReleasedCount(), 0u);
}

TEST_F(MdlMtls, TheOldSetsModelFlagsLeaveBeforeTheNewOnesCome) {
    CContentArchive archive;
    ModelEffectsLoad(TvContent::EFFECTS_MODEL_EFFECTS, nullptr);
    CGeom g;
    ModelGeom* geom = g.OneLayer(WOOD);
    ModelMtls* set = nullptr;
    uint32_t flags = 0x4;  // a flag of the instance's own stays throughout
    ModelMtlsAcquire(geom, 9, m_none, 0, &set, &flags);  // the tint: model colour
    EXPECT_EQ(flags, 0x4u | MODEL_MTLS_FLAG_COLOR);
    ModelMtlsAcquire(geom, 7, m_none, 0, &set, &flags);  // the decal: projected matrix only
    EXPECT_EQ(flags, 0x4u | MODEL_MTLS_FLAG_PROJECTED);
    // A key holds one effect id per byte, here 7 and 9. The projected flag belongs to both the old
    // and the new set: were the old flags removed after the new ones were added, it would be lost
    // here.
    ModelMtlsAcquire(geom, 0x0709, m_none, 0, &set, &flags);
    EXPECT_EQ(flags, 0x4u | MODEL_MTLS_FLAG_COLOR | MODEL_MTLS_FLAG_PROJECTED);
    ModelMtlsAcquire(geom, 0, m_none, 0, &set, &flags);
    EXPECT_EQ(flags, 0x4u);
    ModelMtlsRelease(geom, set);
    ModelEffectsLoad(0, nullptr);
}

TEST_F(MdlMtls, APathIndexPastThePathsIsTheMissingTextureEvenInABlitSlot) {
    CGeom g;
    g.Paths({WOOD});
    // The index is checked before the slot is considered, so the red texture in slot 2 does not
    // hide the bad path.
    g.Layered({{0, 0, 5, 2}});  // path 5 of 1, blit slot 2
    ModelGeom* geom = g.Get();
    HGrTexture blits[6] = {};
    blits[2] = ModelBuiltinTex(MODEL_TEX_RED);
    ModelGeomLoadTextures(geom, 0, blits, 0);
    EXPECT_EQ(ModelMtlTexture(geom, blits, 5, 2), ModelBuiltinTex(MODEL_TEX_MISSING));
    ModelMtls* set = nullptr;
    uint32_t flags = 0;
    ModelMtlsAcquire(geom, 0, blits, 0, &set, &flags);
    const HGrTexture missing = ModelBuiltinTex(MODEL_TEX_MISSING);
    const uint32_t op = 0, layerFlags = 0;
    const int32_t zero = 0;
    // The expected call repeats the wait flag, as it is part of the description by which materials
    // are interned; without it another object would come back.
    HGrMaterial want = GrMaterialCreate(1, &missing, &op, &layerFlags, &zero, &zero, GR_MATERIAL_WAIT_FOR_TEXTURES, 0);
    EXPECT_EQ(Obj(set->mtls[0]), Obj(want));
    HandleClose(HandleOf(want));
    ModelMtlsRelease(geom, set);
}

// --- Builders over the device's capability word ------------------------------------------------

class CDevice {
public:
    explicit CDevice(uint32_t caps, bool refuse = false) {
        // Clears what an earlier device left behind, before the hook is set.
        FakeDdiReset();
        if (refuse)
            g_fakeDdi.hook = [](uint32_t, uint32_t, const uint8_t* bytes, uint32_t count) -> uint32_t {
                // Refuses every material a builder asks it to validate.
                for (uint32_t at = 0; at + 8 <= count;) {
                    // The command bytes are a run of records, each starting with its size and its
                    // id. The loop condition makes sure both words are there before they are read.
                    const uint32_t size = ByteLoadLe32(bytes + at), id = ByteLoadLe32(bytes + at + 4);
                    if (id == DDI_CMD_VALIDATE_MATERIAL) return DDI_RESULT_FAILED;
                    // A size below the two header words cannot be stepped over; a size of 0 would
                    // keep the loop on one record for ever.
                    if (size < 8) break;
                    at += size;
                }
                return DDI_RESULT_OK;
            };
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        // The builders choose a material's form by this word, so it is in place before a test
        // builds anything.
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_CAPS, caps);
    }
    ~CDevice() {
        // The device is closed while the fake still has its state; the reset then removes the hook
        // as well.
        HandleClose(HandleOf(m_device));
        FakeDdiReset();
    }

private:
    HGrDevice m_device;
};

TEST_F(MdlMtls, TwoLayerShaderMaterialsTakeTheFormTheDeviceAllows) {
    CGeom g;
    g.Paths({WOOD, STONE});
    // The shader id of 1 marks a material meant for a shader. Its ops, 0 and 9, matter when the
    // plain layers are drawn instead.
    g.Layered({{0, 0x11, 0}, {9, 0x21, 1}}, 0, 1);
    ModelGeom* geom = g.Get();
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    const HGrTexture tex[2] = {geom->m_baseTexs[0], geom->m_baseTexs[1]};
    const uint32_t flags[2] = {0x11, 0x21}, ops[2] = {0, 9};
    const int32_t zeros[2] = {0, 0};
    // Without shader support only the second layer draws: one pass, one stage.
    auto fixedFunction = [&] {
        // Only index 1 of the textures and flags appears: the first layer takes no part in this
        // form.
        const uint32_t blend = 7, count = 1, word = 0x603, op = 14;
        return GrMaterialCreateMultipass(1, &blend, &count, 1, &word, &tex[1], &op, &op, &flags[1], zeros, zeros, 0, 0);
    };
    auto data = [&] {
        uint32_t bytes = 0;
        const uint8_t* d = ModelBuiltinMaterialData(MODEL_BUILTIN_TWO_LAYER_BLEND_MODE0, &bytes);
        return GrMaterialCreateFromData(bytes, d, 2, tex, 0, nullptr, 0);
    };
    auto program = [&] {
        const HGrMaterialProgram p = ModelBuiltinProgram();
        const uint32_t count = 2, blend = 7;
        return GrMaterialCreateWithProgram(1, &p, nullptr, &count, tex, flags, zeros, zeros, &blend, 0x1800000, 0);
    };
    auto plain = [&] { return GrMaterialCreate(2, tex, ops, flags, zeros, zeros, 0, 0); };
    const struct {
        uint32_t caps;
        bool refuse;
        // A function and not a finished material, because the expected material has to be made
        // while the case's device exists.
        std::function<HGrMaterial()> want;
    } cases[] = {
        {0, false, fixedFunction},
        {0x200, false, fixedFunction},
        {0, true, plain},  // the fixed-function form refused: the plain layers
        {0x8000, false, data},
        {0x8200, false, program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "caps " << std::hex << c.caps << (c.refuse ? " refused" : ""));
        // The device lives for one pass of the loop. Capability 0x200 alone changes nothing;
        // 0x8000 selects the built-in data, and both together select the program.
        CDevice device(c.caps, c.refuse);
        uint32_t modelFlags = 0;
        HGrMaterial got = ModelMtlBuildLayered(geom, geom->m_layeredMtls.mtls[0], 0, m_none, 0, 0,
                                               ModelEffectTableGet(0), &modelFlags);
        HGrMaterial want = c.want();
        EXPECT_EQ(Obj(got), Obj(want));
        HandleClose(HandleOf(want));
        HandleClose(HandleOf(got));
    }
}

TEST_F(MdlMtls, FourLayerShaderMaterialsWithoutShadersDrawThreePasses) {
    // Layer 0 is not drawn; layers 2 and 3 each add a pass over layer 1, the last one
    // marked by the effect (the tint: flag bit 0).
    CContentArchive archive;
    ModelEffectsLoad(TvContent::EFFECTS_MODEL_EFFECTS, nullptr);
    CGeom g;
    g.Paths({WOOD, STONE});
    // Textures by layer are wood, stone, wood, stone. The 2 is the sort order, which comes back as
    // the last argument of the expected call, and the 1 asks for the shader form that this device
    // cannot give.
    g.Layered({{0, 0, 0}, {9, 0, 1}, {3, 0, 0}, {7, 0, 1}}, 2, 1);
    ModelGeom* geom = g.Get();
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    CDevice device(0);
    uint32_t modelFlags = 0;
    HGrMaterial got = ModelMtlBuildLayered(geom, geom->m_layeredMtls.mtls[0], 9, m_none, 0, 0, ModelEffectTableGet(0),
                                           &modelFlags);
    const HGrTexture w = geom->m_baseTexs[0], s = geom->m_baseTexs[1];
    // One stage in the first pass and two in each of the others, 1 + 2 + 2 = 5, which is the
    // length of the arrays below. A pass begins with the layer it draws: stone for layer 1, wood
    // for layer 2, stone for layer 3.
    const uint32_t bufferOp[3] = {0, 4, 7}, counts[3] = {1, 2, 2};
    const uint32_t words[5] = {0xC03, 3, 2, 0x303, 2}, colorOps[5] = {13, 0, 16, 13, 16}, alphaOps[5] = {14, 16, 14, 21, 14};
    const HGrTexture textures[5] = {s, w, s, s, s};
    const uint32_t flags[5] = {0, 0x80000, 0x80000, 0x80000, 0x80000};
    const int32_t zeros[5] = {};
    HGrMaterial want = GrMaterialCreateMultipass(3, bufferOp, counts, 5, words, textures, colorOps, alphaOps, flags,
                                                 zeros, zeros, 0, 2);
    EXPECT_EQ(Obj(got), Obj(want));
    // The effect's model flag has to come back to the caller even though the layers were turned
    // into passes.
    EXPECT_EQ(modelFlags, MODEL_MTLS_FLAG_COLOR);
    HandleClose(HandleOf(want));
    HandleClose(HandleOf(got));
    ModelEffectsLoad(0, nullptr);
}

TEST_F(MdlMtls, LightingModeOneTurnsSpecularLayersAndMarksTheMaterial) {
    CGeom g;
    g.Paths({WOOD});
    g.Layered({{0, 0x22, 0}});
    ModelGeom* geom = g.Get();
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    const HGrTexture tex = geom->m_baseTexs[0];
    const uint32_t op = 0;
    const int32_t zero = 0;
    for (uint32_t mode : {0u, 1u}) {
        SCOPED_TRACE(mode);
        // This setting also changes how layers are built: in mode 1 the layer flag 0x2 becomes
        // 0x4, so 0x22 turns into 0x24, and the material gains 0x2000.
        ModelSetTextureQuality(mode);
        uint32_t modelFlags = 0;
        HGrMaterial got = ModelMtlBuildLayered(geom, geom->m_layeredMtls.mtls[0], 0, m_none, 0, 0,
                                               ModelEffectTableGet(0), &modelFlags);
        const uint32_t layerFlags = mode ? 0x24 : 0x22;
        HGrMaterial want = GrMaterialCreate(1, &tex, &op, &layerFlags, &zero, &zero, mode ? 0x2000 : 0, 0);
        EXPECT_EQ(Obj(got), Obj(want));
        HandleClose(HandleOf(want));
        HandleClose(HandleOf(got));
    }
}

TEST_F(MdlMtls, TheImpostorPassOfAnOpZeroMaterialIsOneWhiteLayer) {
    CGeom g;
    g.Paths({WOOD, STONE});
    // The second layer is there to be left out, and the array code of -1 shows that the first
    // layer's code is kept although its texture is not.
    g.Layered({{0, 0x11, 0, 6, -1}, {9, 0x21, 1}});
    ModelGeom* geom = g.Get();
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    HGrMaterial got = ModelMtlBuildImpostor(geom, geom->m_layeredMtls.mtls[0], m_none, GR_MATERIAL_WAIT_FOR_TEXTURES);
    const HGrTexture white = ModelBuiltinTex(MODEL_TEX_WHITE);
    const uint32_t op = 0, flags = 0x11;
    const int32_t array = -1, param = 0;
    // White replaces the wood texture while the layer flags 0x11 carry over unchanged; the 0x10 is
    // added to the material's own flags.
    HGrMaterial want = GrMaterialCreate(1, &white, &op, &flags, &array, &param, GR_MATERIAL_WAIT_FOR_TEXTURES | 0x10, 0);
    EXPECT_EQ(Obj(got), Obj(want));
    HandleClose(HandleOf(want));
    HandleClose(HandleOf(got));
}

TEST_F(MdlMtls, BinaryMaterialFilesLieBesideTheModelFileOrAreRefused) {
    // Material files beside a loose model file, and names that would leave its folder.
    CTempDir dir;
    // Both files get the same bytes, so the content cannot tell which of them was read. The test
    // compares the source objects instead.
    const Bytes material = ArchiveFile(TvContent::MATERIAL_SKIN_MATERIAL);
    std::filesystem::create_directories(dir.Path("models/sub"));
    WriteFile(dir, "models/skin.amat", material);
    WriteFile(dir, "models/sub/skin.amat", material);
    const std::u16string model = dir.Path16("models/test.mdl");
    // Each pair is the stored name and the file it should open; an empty second string means
    // refused. Backslashes count as separators, so they are accepted within the folder.
    for (const auto& c : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"skin.amat", dir.Path16("models/skin.amat")},
             {u"sub\\skin.amat", dir.Path16("models/sub/skin.amat")},
             {u"../skin.amat", u""},
             {u"/etc/skin.amat", u""},
             {u"c:\\skin.amat", u""}}) {
        SCOPED_TRACE(std::string(c.first.begin(), c.first.end()));
        CGeom g(model.c_str());
        g.Binary(0, {c.first});
        ModelGeom* geom = g.Get();
        const uint8_t* entry = nullptr;
        HGrMaterial got = ModelMtlBuildBinary(geom, geom->m_binaryMtls.mtls[0], m_none, 0, 0, ModelEffectTableGet(0),
                                              &entry);
        if (c.second.empty()) {
            // A refused name still gives a material, the built-in error one, so the builder's
            // caller has something to draw and to close.
            EXPECT_EQ(Obj(got), Obj(ModelBuiltinMtl(MODEL_MTL_ERROR)));
        } else {
            // The file the material reads: the graphics engine keeps one source per file name.
            HGrMaterial want = GrMaterialCreateFromFile(c.second.c_str(), 0, nullptr, 0, nullptr, 0x4000);
            GrShader* a = Obj(got)->m_shader;
            GrShader* b = Obj(want)->m_shader;
            // Has to stop the test, because the casts below are valid only for binary shaders.
            ASSERT_TRUE(a->IsBinary());
            EXPECT_EQ(static_cast<GrShaderBinary*>(a)->m_source, static_cast<GrShaderBinary*>(b)->m_source);
            EXPECT_EQ(Obj(got)->m_flags, 0x4000u);
            HandleClose(HandleOf(want));
        }
        HandleClose(HandleOf(got));
    }
}

// --- Effects ------------------------------------------------------------------------------------

TEST_F(MdlMtls, EffectIdsKeepTheirOrderAndAtMostFour) {
    CContentArchive archive;
    const float at[3] = {};
    HModel model = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_PROP).c_str(), at, MODEL_FLAG_SILENT,
                                       nullptr);
    CModel* m = Object(model);
    auto key = [&] { return ModelEffectKey(m); };
    // Inserted out of order on purpose. The key keeps one id per byte with the largest in the
    // lowest: 5, 9, 7 become 05 07 09.
    for (uint32_t id : {5u, 9u, 7u}) ModelEffectInsert(m, id);
    EXPECT_EQ(key(), 0x00050709u);
    ModelEffectInsert(m, 7);
    ModelEffectErase(m, 8);
    EXPECT_EQ(key(), 0x00050709u);
    ModelEffectInsert(m, 3);
    EXPECT_EQ(key(), 0x03050709u);
    ModelEffectInsert(m, 2);  // smaller than all four
    EXPECT_EQ(key(), 0x03050709u);
    // All four places are taken by 3, 5, 7 and 9. The new 12 pushes out 3 and goes to the low end,
    // whereas 2 before it was dropped because it would itself have been the smallest.
    ModelEffectInsert(m, 12);  // larger: the smallest goes
    EXPECT_EQ(key(), 0x0507090Cu);
    // Taking 9 from the middle closes the gap: 05 07 09 0C becomes 00 05 07 0C, without an empty
    // byte between ids.
    ModelEffectErase(m, 9);
    EXPECT_EQ(key(), 0x0005070Cu);
    HandleClose(HandleOf(model));
    ModelReleaseUnused();
}

TEST_F(MdlMtls, EffectLayersStopAtSixteen) {
    CContentArchive archive;
    ModelEffectsLoad(TvContent::EFFECTS_MODEL_EFFECTS, nullptr);
    const ModelEffectTable* table = ModelEffectTableGet(0);
    ASSERT_NE(table->data, nullptr);
    // From 14 both effect layers fit; from 15 only the first does, and the second is dropped
    // without an error.
    for (uint32_t before : {14u, 15u}) {
        ModelMtlLayers layers;
        layers.count = before;
        uint32_t flags = 0;
        const uint8_t* entry = nullptr;
        ASSERT_TRUE(ModelEffectApplyLayers(table, 0x0709, &layers, 4, &flags, &entry));  // two layers
        EXPECT_EQ(layers.count, 16u);
        // The first layer added is that of effect 7, the higher byte of the key, so it is the one
        // that survives when a single place is left.
        EXPECT_EQ(layers.texParam[before], 4);  // the projected matrix
        EXPECT_EQ(layers.textures[before], table->textures[0]);
        // The flags of both effects are reported even when the second one's layer found no room.
        EXPECT_EQ(flags, MODEL_MTLS_FLAG_COLOR | MODEL_MTLS_FLAG_PROJECTED);
    }
    ModelMtlLayers layers;
    uint32_t flags = 0;
    const uint8_t* entry = nullptr;
    EXPECT_FALSE(ModelEffectApplyLayers(table, 0x0605, &layers, 0, &flags, &entry));
    ModelEffectsLoad(0, nullptr);
}

Bytes EffectsFile() { return ArchiveFile(TvContent::EFFECTS_MODEL_EFFECTS); }

TEST_F(MdlMtls, TheEffectsFileHeaderIsChecked) {
    const Bytes file = EffectsFile();
    ASSERT_GT(file.size(), 76u);
    EXPECT_TRUE(AmetValidate(file.data(), (uint32_t)file.size()));
    // Each call changes one word in a new copy of the file, so the changes do not add up.
    auto with = [&](uint32_t offset, uint32_t value) {
        Bytes b = file;
        ByteStoreLe32(&b[offset], value);
        return AmetValidate(b.data(), (uint32_t)b.size());
    };
    const uint32_t size = (uint32_t)file.size();
    EXPECT_FALSE(AmetValidate(file.data(), 12));
    EXPECT_FALSE(with(8, size));
    // The value at offset 8 must be below the file's size: size - 1 passes and size does not.
    EXPECT_TRUE(with(8, size - 1));
    EXPECT_FALSE(with(0, 0x54454D42));
    EXPECT_FALSE(with(4, 2));
    // Offsets and counts that leave the file.
    EXPECT_FALSE(with(AMET_EFFECT_COUNT, 1000));
    EXPECT_FALSE(with(AMET_LAYERED, 0x7FFFFFF0));
    // Times four this count is 2^32, which is 0 in 32 bits, so a size check that wrapped around
    // would let it through.
    EXPECT_FALSE(with(AMET_TEX_COUNT, 0x40000000));
    // A negative offset, stored as a large unsigned value.
    EXPECT_FALSE(with(AMET_BINARY, (uint32_t)-0x30));
}

TEST_F(MdlMtls, LayerOperationCodesConvertOnRead) {
    Bytes file = EffectsFile();
    const uint8_t* data = file.data();
    // Effect 5's one layer: its operation code, then read again after conversion.
    const int32_t e = AmetFindEffect(data, 5);
    ASSERT_GE(e, 0);
    const uint8_t* entry = AmetLayeredEntry(data, (uint32_t)e);
    // Kept as an index and not a pointer so that it can be applied to each copy of the file. The
    // stored offsets are relative, so they mean the same in every copy.
    const size_t op = (size_t)(AmetRel(entry + AMET_LAYER_OPS) - data);
    for (const auto& c : std::vector<std::pair<uint32_t, uint32_t>>{{12, 6}, {13, 0}, {9, 2}, {0, 0}}) {
        Bytes b = file;
        ByteStoreLe32(&b[op], c.first);
        ASSERT_TRUE(AmetValidate(b.data(), (uint32_t)b.size()));
        // Converts the code in place, with the results IMdlTexOp gives: 12 becomes 6, and 13, just
        // past the table, becomes 0.
        ASSERT_TRUE(IMdlLoadConvertEffects(b.data(), (uint32_t)b.size()));
        EXPECT_EQ(ByteLoadLe32(&b[op]), c.second) << c.first;
    }
}

TEST_F(MdlMtls, AConversionThatRewritesTheFilesOwnTablesIsRefused) {
    // Effect 5's operation codes laid over the header's effect count: converting them
    // changes the count (6 becomes 13), so the tables no longer hold.
    Bytes file = EffectsFile();
    const int32_t e = AmetFindEffect(file.data(), 5);
    ASSERT_GE(e, 0);
    const size_t entry = (size_t)(AmetLayeredEntry(file.data(), (uint32_t)e) - file.data());
    // The offset is counted from the word that holds it. The header lies before the entry, so the
    // difference is negative and is stored wrapped to 32 bits.
    ByteStoreLe32(&file[entry + AMET_LAYER_OPS], (uint32_t)(AMET_EFFECT_COUNT - (entry + AMET_LAYER_OPS)));
    // The test rests on this 6: a count that the conversion left alone would show nothing.
    ASSERT_EQ(ByteLoadLe32(&file[AMET_EFFECT_COUNT]), 6u);
    // The file is valid as it stands, so only a second check, made after the conversion, can
    // refuse it.
    ASSERT_TRUE(AmetValidate(file.data(), (uint32_t)file.size()));
    EXPECT_FALSE(IMdlLoadConvertEffects(file.data(), (uint32_t)file.size()));
}

// --- Textures ----------------------------------------------------------------------------------

TEST_F(MdlMtls, TexturePathsThatLeaveTheModelsFolderAreTheMissingTexture) {
    CGeom g;
    // One path climbs out, one is absolute, one names a drive and the last stays in the folder.
    g.Paths({u"../outside.dds", u"/etc/passwd", u"c:\\art\\x.dds", u"near.dds"});
    g.Layered({{0, 0, 0}, {9, 0, 1}, {9, 0, 2}, {9, 0, 3}});
    ModelGeom* geom = g.Get();
    CLogCapture log;
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    CIGrTexture* missing = IGrTextureFromHandle(ModelBuiltinTex(MODEL_TEX_MISSING));
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(IGrTextureFromHandle(geom->m_baseTexs[i]), missing) << i;
    // An allowed path gets a texture object of its own, although the test puts no such file there.
    EXPECT_NE(IGrTextureFromHandle(geom->m_baseTexs[3]), missing);
    uint32_t refused = 0;
    for (const std::string& line : log.Lines()) refused += line.find("refused") != std::string::npos;
    EXPECT_EQ(refused, 1u);  // once per geometry
}

TEST_F(MdlMtls, ALayerWithoutItsOwnTextureAndNoArgumentDrawsItsTexture) {
    // Flags a file can give that the graphics engine would stop on.
    CGeom g;
    g.Paths({WOOD});
    g.Layered({{0, 0x200000, 0}});
    ModelGeom* geom = g.Get();
    ModelGeomLoadTextures(geom, 0, nullptr, 0);
    uint32_t modelFlags = 0;
    HGrMaterial got = ModelMtlBuildLayered(geom, geom->m_layeredMtls.mtls[0], 0, m_none, 0, 0, ModelEffectTableGet(0),
                                           &modelFlags);
    const HGrTexture tex = geom->m_baseTexs[0];
    // The expected flags are 0: the builder drops the stored 0x200000 and the layer draws as a
    // plain one.
    const uint32_t op = 0, flags = 0;
    const int32_t zero = 0;
    HGrMaterial want = GrMaterialCreate(1, &tex, &op, &flags, &zero, &zero, 0, 0);
    EXPECT_EQ(Obj(got), Obj(want));
    HandleClose(HandleOf(want));
    HandleClose(HandleOf(got));
}

TEST_F(MdlMtls, ABlitSlotLoadsOnceAndEachInstanceHoldsAnAlias) {
    CGeom g;
    g.Paths({WOOD});
    g.Layered({{0, 0, 0, 2}});
    ModelGeom* geom = g.Get();
    HGrTexture a[6] = {}, b[6] = {};
    ModelGeomLoadTextures(geom, 0, a, 0);
    const HGrTexture source = geom->m_blitSrcTexs[2];
    ASSERT_NE(source, nullptr);
    // The second instance finds the slot's source already in the geometry, so no other is loaded.
    // It gets an alias of its own, which the test closes; the source stays with the geometry.
    ModelGeomLoadTextures(geom, 0, b, 0);
    EXPECT_EQ(geom->m_blitSrcTexs[2], source);
    EXPECT_NE(a[2], nullptr);
    EXPECT_NE(b[2], nullptr);
    EXPECT_NE(a[2], b[2]);
    EXPECT_EQ(geom->m_baseTexs[0], nullptr);  // only the blit source was loaded
    HandleClose(HandleOf(a[2]));
    HandleClose(HandleOf(b[2]));
}

TEST_F(MdlMtls, ClearingABlitTextureReturnsTheSlotToAnAlias) {
    CGeom g;
    g.Paths({WOOD});
    g.Layered({{0, 0, 0, 2}});
    g.Get();
    ModelSkel* skel = ModelSkelCreate(u"");
    // The model now owns the geometry, whose tables still point into g; g is declared first and
    // outlives the release at the end.
    CModel* model = new CModel(skel, g.Release(), 0, nullptr);
    model->AddRef();
    // The model keeps its own handle, so the objects are compared and not the handle values.
    auto same = [](HGrTexture a, HGrTexture b) { return IGrTextureFromHandle(a) == IGrTextureFromHandle(b); };
    ModelGeom* geom = model->m_geom;
    ModelSetBlitTextureInternal(model, 2, ModelBuiltinTex(MODEL_TEX_RED));
    EXPECT_TRUE(same(model->m_blitTexs[2], ModelBuiltinTex(MODEL_TEX_RED)));  // a handle of its own
    // With a texture given from outside, the file behind the slot is not loaded. Only clearing the
    // slot below brings the source in.
    EXPECT_EQ(geom->m_blitSrcTexs[2], nullptr);
    ModelMtls* withRed = model->m_iOpaqueMtls;
    EXPECT_TRUE(same(withRed->blitTexs[2], model->m_blitTexs[2]));
    ModelSetBlitTextureInternal(model, 2, nullptr);
    ASSERT_NE(geom->m_blitSrcTexs[2], nullptr);
    EXPECT_NE(model->m_blitTexs[2], nullptr);
    EXPECT_FALSE(same(model->m_blitTexs[2], ModelBuiltinTex(MODEL_TEX_RED)));
    // The set has to follow the change: it must show the new alias and no longer the red texture.
    EXPECT_TRUE(same(model->m_iOpaqueMtls->blitTexs[2], model->m_blitTexs[2]));
    EXPECT_NE(model->m_iTranslucentMtls, nullptr);
    model->Release();
    ModelReleaseUnused();
}

// A set is found by the textures its blits show, not by the instance's handle values: a value
// is handed out again once its instance closes it, and must not bring back a set built for
// another texture, while a new handle of the same texture finds the set again.
TEST_F(MdlMtls, ASetIsFoundByTheBlitTexturesItShowsNotByHandleValues) {
    CGeom g;
    ModelGeom* geom = g.OneLayer(WOOD);
    HGrTexture blits[6] = {};
    // A duplicate, so the test can close this handle without touching the built-in one.
    blits[3] = (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_RED)));
    ModelMtls *red = nullptr, *again = nullptr, *green = nullptr;
    uint32_t flags = 0;
    ModelMtlsAcquire(geom, 0, blits, 0, &red, &flags);
    ModelMtlsRelease(geom, red);  // waits for a taker

    // The same value now names the green texture: a handle record is reused once closed.
    HandleClose(HandleOf(blits[3]));
    // The variable blits[3] keeps the closed value so that the loop can wait for it to be handed
    // out again.
    HGrTexture reused = nullptr;
    std::vector<HGrTexture> others;
    for (int i = 0; i < 4096 && reused != blits[3]; ++i) {
        reused = (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_GREEN)));
        // Handles with other values stay open until the end; closed at once, they could be handed
        // out again and again and the wanted value might never come.
        if (reused != blits[3]) others.push_back(reused);
    }
    // Without the same value the rest would prove nothing, so the test stops here.
    ASSERT_EQ(reused, blits[3]);
    ModelMtlsAcquire(geom, 0, blits, 0, &green, &flags);
    EXPECT_NE(green, red);
    ModelMtlsRelease(geom, green);

    // The green handle is not lost by this assignment: reused holds it and is closed below.
    blits[3] = (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_RED)));
    ModelMtlsAcquire(geom, 0, blits, 0, &again, &flags);
    EXPECT_EQ(again, red);
    ModelMtlsRelease(geom, again);
    HandleClose(HandleOf(blits[3]));
    HandleClose(HandleOf(reused));
    for (HGrTexture t : others) HandleClose(HandleOf(t));
    ModelMtlsPurgeAll();
}

// A released set waits for a model of its look only while that look can come again: a blit
// texture made for one model (a player's composite) that nothing else names goes at once with
// its sets, while a texture its owner still holds, or a file's texture that a later load
// hands out again, keeps the set for the next taker.
TEST_F(MdlMtls, AReleasedSetGoesAtOnceWhenNothingElseNamesItsBlitTexture) {
    struct Case {
        const char* name;
        bool fromFile;    // the blit is a file's texture, else one made empty (as a composite)
        bool ownerKeeps;  // the owner (the model that made it) still holds its handle
        bool kept;
    };
    // A texture made empty can be named only through its handles, whereas a file's texture can be
    // reached again by its path. That is why the third case is kept with no handle left.
    const Case cases[] = {
        {"a composite whose owner has gone", false, false, false},
        {"a composite its owner still holds", false, true, true},
        {"a file's texture, loaded again later", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGeom g;
        ModelGeom* geom = g.OneLayer(WOOD);
        HGrTexture blits[6] = {};
        blits[1] = c.fromFile ? GrTextureCreateFromFile(STONE.c_str(), 0)
                              : GrTextureCreateEmpty(GR_FORMAT_ARGB8888, {8, 8}, 0, 0);
        bool destroyed = false;
        // The callback writes to a local of this pass, so it must not outlive it; where the
        // texture survives, it is removed further down.
        IGrTextureSetDestroyCallback(
            IGrTextureFromHandle(blits[1]), [](CIGrTexture*, uintptr_t user) { *(bool*)user = true; },
            (uintptr_t)&destroyed);
        ModelMtls *opaque = nullptr, *translucent = nullptr;
        uint32_t flags = 0, scratch = 0;
        ModelMtlsAcquire(geom, 0, blits, 0, &opaque, &flags);
        ModelMtlsAcquire(geom, MODEL_MTL_KEY_TRANSLUCENT, blits, 0, &translucent, &scratch);
        // A purge leaves sets alone while somebody holds them: nothing has been released yet, so
        // none is counted.
        ModelMtlsPurge(1);
        EXPECT_EQ(ModelMtlsReleasedCount(), 0u);
        ModelMtlsRelease(geom, opaque);
        ModelMtlsRelease(geom, translucent);
        // Closed only after both releases, so the sets are already waiting when the last outside
        // name of the texture goes. The next purge then decides.
        if (!c.ownerKeeps) HandleClose(HandleOf(blits[1]));
        ModelMtlsPurge(1);
        // Two sets wait, the opaque and the translucent one; they stay or go together, as both
        // show the same texture.
        EXPECT_EQ(ModelMtlsReleasedCount(), c.kept ? 2u : 0u);
        EXPECT_EQ(destroyed, !c.kept);
        if (c.kept) {
            // The next model of the look takes the waiting set.
            if (!c.ownerKeeps) blits[1] = GrTextureCreateFromFile(STONE.c_str(), 0);
            ModelMtls* again = nullptr;
            ModelMtlsAcquire(geom, 0, blits, 0, &again, &flags);
            EXPECT_EQ(again, opaque);
            ModelMtlsRelease(geom, again);
            IGrTextureSetDestroyCallback(IGrTextureFromHandle(blits[1]), nullptr, 0);
            HandleClose(HandleOf(blits[1]));
        }
        ModelMtlsPurgeAll();
    }
}

TEST_F(MdlMtls, TheMipViewPaintsOnlyTheLevelsTheImageHolds) {
    // 256 x 64 DXT1: seven levels; blocks of 8 bytes, first end colour above the second.
    const uint32_t sides[7][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}};
    for (uint32_t held : {7u, 3u}) {
        SCOPED_TRACE(held);
        std::vector<Bytes> levels;
        std::vector<uint8_t*> bits;
        for (uint32_t n = 0; n < held; ++n) {
            // A side under 4 still takes a whole block: 8 x 2 has 2 * 1 = 2 blocks and 4 x 1 has
            // one.
            const uint32_t blocks = std::max(1u, sides[n][0] / 4) * std::max(1u, sides[n][1] / 4);
            Bytes level(8 * blocks);
            for (uint32_t k = 0; k < blocks; ++k) ByteStoreLe32(&level[8 * k], 0x0000FFFF);
            levels.push_back(level);
        }
        for (Bytes& l : levels) bits.push_back(l.data());
        // With three levels held there are only three pointers, so painting must stop there
        // although the size allows seven.
        EXPECT_EQ(ModelTexPaintMipLevels(bits.data(), MODEL_FORMAT_DXT1, {256, 64}, held), std::min(held, 7u));
        EXPECT_EQ(ByteLoadLe32(&levels[0][0]), 0x0000FFFFu);
        const uint32_t want[] = {0, 0xF000F800, 0x07D007E0, 0x001E001F, 0x001E001F, 0x001E001F, 0x001E001F};
        for (uint32_t n = 1; n < held; ++n) {
            // The painted count rounds down where the storage rounds up: the 8 x 2 level has 16 /
            // 16 = 1 painted block out of 2, and 4 x 1 gives 4 / 16 = 0.
            const uint32_t painted = sides[n][0] * sides[n][1] / 16;  // none for the 4 x 1 level
            for (uint32_t k = 0; k < levels[n].size() / 8; ++k)
                EXPECT_EQ(ByteLoadLe32(&levels[n][8 * k]), k < painted ? want[n] : 0x0000FFFFu) << n << " " << k;
        }
    }
    // A block whose first end colour is the smaller keeps that order.
    Bytes level0(8), level1(8);
    // In DXT1 the order of the two end colours selects the block's mode: a first colour not above
    // the second gives three colours and a transparent one. Painting swaps the halves to keep the
    // mode, 0xF800F000 where the loop above expects 0xF000F800.
    ByteStoreLe32(level1.data(), 0xFFFF0000);
    uint8_t* bits[2] = {level0.data(), level1.data()};
    ModelTexPaintMipLevels(bits, MODEL_FORMAT_DXT1, {8, 8}, 2);
    EXPECT_EQ(ByteLoadLe32(level1.data()), 0xF800F000u);
}

TEST_F(MdlMtls, ComplexityColoursFollowTheSubmodelCount) {
    EXPECT_EQ(ModelComplexityColor(3), 0xFF66FF66u);
    EXPECT_EQ(ModelComplexityColor(12), 0xFFFF9900u);
    EXPECT_EQ(ModelComplexityColor(8), 0xFF99FF00u);
    // Counts above 15 share the last colour.
    EXPECT_EQ(ModelComplexityColor(40), ModelComplexityColor(15));
}

// --- Clusters ---------------------------------------------------------------------------------

TEST_F(MdlMtls, ClusterModelsShareTexturesAndReportWhatCannotCluster) {
    CTempDir dir;
    CntModel tuft = Quad();
    tuft.texturePaths = {u"Cover.dds"};
    tuft.geometry.layered[0].flags = 0x1;           // culling disabled
    tuft.geometry.layered[0].layers[0].op = 4;      // graphics op 7
    tuft.geometry.layered[0].layers[0].texFlags = 0;
    CntModel tuftCase = tuft;
    // The path differs only in case, so the two models must end up sharing one texture.
    tuftCase.texturePaths = {u"cover.DDS"};
    CntModel two = tuft;
    // A second geoset is what makes this file unfit for a cluster.
    two.geometry.geosets.push_back(two.geometry.geosets[0]);
    const std::u16string a = WriteFile(dir, "a.mdl", Expanded(tuft).Write());
    const std::u16string b = WriteFile(dir, "b.mdl", Expanded(tuftCase).Write());
    const std::u16string c = WriteFile(dir, "c.mdl", Expanded(two).Write());
    // Cuts the five characters of a.mdl off the path, leaving the folder for a name that was never
    // written.
    const std::u16string missing = a.substr(0, a.size() - 5) + u"none.mdl";
    const char16_t* names[4] = {a.c_str(), b.c_str(), missing.c_str(), c.c_str()};
    // The last entry starts with a recognisable handle, so the test can see that a file that
    // cannot cluster leaves its entry alone.
    HGrGeoset geosets[4] = {nullptr, nullptr, nullptr, (HGrGeoset)HandleOf(ModelBuiltinTex(MODEL_TEX_RED))};
    HGrTexture textures[4];
    // Starting from 9 tells an index that was written as 0 from one never touched.
    uint32_t indices[4] = {9, 9, 9, 9}, flags[4] = {}, count = 0;
    CLogCapture log;
    ModelGetClusterInfo(4, names, geosets, &count, indices, textures, flags);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(geosets[0], nullptr);
    EXPECT_NE(geosets[1], nullptr);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[1], 0u);
    // The missing file also gets index 0, so the null geoset and not the index shows that nothing
    // was loaded.
    EXPECT_EQ(geosets[2], nullptr);
    EXPECT_EQ(indices[2], 0u);
    EXPECT_EQ(geosets[3], (HGrGeoset)HandleOf(ModelBuiltinTex(MODEL_TEX_RED)));  // left as it was
    EXPECT_NE(textures[0], nullptr);
    EXPECT_EQ(textures[1], nullptr);
    // One failure, for the file of two geosets (the missing texture file is the graphics
    // engine's to report).
    std::vector<std::string> failures;
    for (const std::string& line : log.Lines())
        if (line.find("Cluster") != std::string::npos) failures.push_back(line);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], "2 Model: GetClusterInfo failed on '" + dir.Path("c.mdl") + "' (undefined)");
    // Only the two geosets the call returned are closed; the fourth entry is the built-in
    // texture's handle and not the test's to close.
    for (uint32_t i = 0; i < 2; ++i) HandleClose(HandleOf(geosets[i]));
    HandleClose(HandleOf(textures[0]));
    ModelReleaseUnused();
}

}  // namespace
