/*
 * Builds AMAT images byte by byte and checks what the material code makes of them. Grmt and Layer
 * hold field values, the chunk builders turn them into bytes, and Amat sets the chunks behind a
 * signature and version. The image then goes in directly through FromData, or through FromFile
 * under a path registered with FakeFileSet. Results are read back from the GrMaterial, its sort
 * order or the pass built for its shader. Log lines are mostly compared whole, so a changed
 * message or an extra one fails a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInternal.h"
#include "GrTestDevice.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFile.h"
#include "support/fakes/FakeGrTexture.h"

// Material files: the format, the loads over frames, binding, and pass building from the
// layer table. The file layer is faked, with readiness under the test's control.

namespace {

// The first character of an id sits in the low byte, so a GRMT header begins 0x47, 0x52, 0x4D in
// the file.
constexpr uint32_t GRMT = 0x544D5247, GRSN = 0x4E535247, DX9S = 0x53395844;

// Field values of one GRMT chunk, 24 bytes when written. The defaults make a valid material with
// one flat texture and no transforms, so a test sets just the fields it is about.
struct Grmt {
    uint8_t texArrayRange = 1, textureCount = 1, texTransformRange = 0, sortCode = 1;
    uint16_t flags = 0, textureTypes = 0;
    uint32_t values[4] = {0x1, 0x3, 0x7, 0xF};
};

// The size field counts the data alone, without the 8 bytes of id and size. No padding follows, so
// a chunk with 3 bytes of data leaves the next one at an odd position.
std::vector<uint8_t> Chunk(uint32_t id, const std::vector<uint8_t>& data) {
    return CByteWriter().U32(id).U32((uint32_t)data.size()).Bytes(data.data(), data.size()).Vec();
}

// Written field by field rather than copied from the struct, so the bytes don't depend on how the
// compiler lays Grmt out.
std::vector<uint8_t> GrmtChunk(const Grmt& g) {
    CByteWriter w;
    w.U8(g.texArrayRange).U8(g.textureCount).U8(g.texTransformRange).U8(g.sortCode).U16(g.flags).U16(g.textureTypes);
    for (uint32_t v : g.values) w.U32(v);
    return Chunk(GRMT, w.Vec());
}

// One row of the layer table. The indices are signed because negative values carry meaning: a
// texTransform of -1 stands for no transform, and a negative texLayer is refused.
struct Layer {
    uint32_t fileOp;
    int32_t texArray, texTransform;
    uint32_t fileFlags;
    int32_t texLayer;
};

// The layer table: count, five self-relative offsets, then the five arrays.
std::vector<uint8_t> GrsnChunk(const std::vector<Layer>& layers) {
    uint32_t n = (uint32_t)layers.size();
    CByteWriter w;
    w.U32(GRSN).U32(24 + 20 * n).U32(n);
    // The arrays start at byte 32 of the chunk: 8 of header, 4 of count and 20 of offsets. Offset
    // a is stored at 12 + 4a and counts from its own position. With one layer the last array lies
    // at 48 and its offset at 28, so 20 is written.
    for (uint32_t a = 0; a < 5; ++a) w.U32(32 + 4 * n * a - (12 + 4 * a));
    for (const Layer& l : layers) w.U32(l.fileOp);
    for (const Layer& l : layers) w.U32((uint32_t)l.texArray);
    for (const Layer& l : layers) w.U32((uint32_t)l.texTransform);
    for (const Layer& l : layers) w.U32(l.fileFlags);
    for (const Layer& l : layers) w.U32((uint32_t)l.texLayer);
    return w.Vec();
}

// Signature and version make an 8-byte header, and the chunks follow without a gap. The version is
// a parameter so that a test can write one the loader refuses.
std::vector<uint8_t> Amat(const std::vector<std::vector<uint8_t>>& chunks, uint32_t version = 4) {
    CByteWriter w;
    w.Text("AMAT").U32(version);
    for (const auto& c : chunks) w.Bytes(c.data(), c.size());
    return w.Vec();
}

// Owns n fake textures of one type and closes them at the end of the scope. Tests declare it
// before their materials and close those by hand, so the textures outlast them.
class CTex {
public:
    explicit CTex(uint32_t n, uint32_t type = DDI_TEXTURE_2D) {
        for (uint32_t i = 0; i < n; ++i) m_h.push_back(FakeGrTextureCreate(type));
    }
    ~CTex() {
        for (HGrTexture h : m_h) HandleClose(HandleOf(h));
    }
    std::vector<HGrTexture> m_h;
};

// The counts passed on are the sizes of the two lists, so a test provokes a count mismatch by
// handing over a longer or shorter list.
HGrMaterial FromData(const std::vector<uint8_t>& bytes, const CTex& tex, std::vector<int32_t> transforms = {}) {
    return GrMaterialCreateFromData((uint32_t)bytes.size(), bytes.data(), (uint32_t)tex.m_h.size(), tex.m_h.data(),
                                    (uint32_t)transforms.size(), transforms.data(), 0);
}

HGrMaterial FromFile(const std::u16string& path, const CTex& tex) {
    return GrMaterialCreateFromFile(path.c_str(), (uint32_t)tex.m_h.size(), tex.m_h.data(), 0, nullptr, 0);
}

GrMaterial* Mat(HGrMaterial h) { return IGrMaterialFromHandle(h); }

// GrMaterialGetDrawInfo fills five outputs at once; the other four are dropped here.
uint32_t SortOf(HGrMaterial h) {
    uint32_t shaderId, traits, collageId, flags, sortOrder;
    GrMaterialGetDrawInfo(Mat(h), &shaderId, &traits, &collageId, &flags, &sortOrder);
    return sortOrder;
}

// Eight bytes are a complete header, so the loader finds nothing to complain about and the
// material is merely invalid. A file of four bytes does get a message, as MissingAndBrokenFiles
// shows.
TEST(GrMatFile, HeaderOnlyFileIsSilentlyInvalid) {
    CTex tex(1);
    CLogCapture log;
    std::vector<uint8_t> bytes = Amat({});
    ASSERT_EQ(bytes.size(), 8u);
    HGrMaterial embedded = FromData(bytes, tex);
    FakeFileSet(u"empty.amat", bytes);
    HGrMaterial file = FromFile(u"empty.amat", tex);
    EXPECT_FALSE(GrMaterialIsValid(Mat(embedded)));
    EXPECT_FALSE(GrMaterialIsValid(Mat(file)));
    EXPECT_FALSE(GrMaterialIsReady(file));
    EXPECT_TRUE(log.Lines().empty());
    HandleClose(HandleOf(embedded));
    HandleClose(HandleOf(file));
}

TEST(GrMatFile, UnknownChunksAreSkipped) {
    CTex tex(1);
    Grmt g;
    g.sortCode = 4;
    g.flags = 0x80;  // translucent
    // The GRMT chunk comes last, behind a 3-byte chunk and an empty one, so it is found only if
    // the walk steps by the exact size and still moves past the 8-byte header when the size is 0.
    HGrMaterial m = FromData(
        Amat({Chunk(0x41424344, {1, 2, 3}), Chunk(DX9S, {9, 9, 9, 9}), Chunk(0x45464748, {}), GrmtChunk(g)}), tex);
    EXPECT_TRUE(GrMaterialIsValid(Mat(m)));
    EXPECT_EQ(SortOf(m), 7u);
    EXPECT_TRUE(Mat(m)->m_shader->m_traits & GR_SHADER_TRANSLUCENT);
    EXPECT_EQ(GrMaterialGetTexArrayRange(Mat(m)), 1u);
    // The back ends find the shader data by id.
    uint32_t traits, rtMask, count;
    const int32_t* transforms;
    const uint8_t* dx9s = DdiShaderGetBinary(Mat(m)->m_shader->m_id, DX9S, &traits, &rtMask, &count, &transforms);
    ASSERT_TRUE(dx9s);
    // The pointer returned is to the chunk's header, not its data, so the first data byte is at
    // index 8.
    EXPECT_EQ(dx9s[8], 9);
    EXPECT_FALSE(DdiShaderGetBinary(Mat(m)->m_shader->m_id, 0x53534150, &traits, &rtMask, &count, &transforms));
    EXPECT_TRUE(DdiShaderIsBinary(Mat(m)->m_shader->m_id));
    EXPECT_EQ(Mat(m)->m_shader->GetValue(2), 0x7u);
    HandleClose(HandleOf(m));
}

TEST(GrMatFile, SortCodesMapToSortOrders) {
    CTex tex(1);
    // Pairs of file code and resulting order. The orders don't rise with the codes: 10 gives 16
    // but 11 gives 9. Codes 12 and 200 show the fallback, which is 2, the same as code 1.
    const uint8_t CODES[][2] = {{0, 1}, {1, 2}, {4, 7}, {5, 5}, {10, 16}, {11, 9}, {12, 2}, {200, 2}};
    for (const auto& c : CODES) {
        Grmt g;
        g.sortCode = c[0];
        HGrMaterial m = FromData(Amat({GrmtChunk(g)}), tex);
        EXPECT_EQ(SortOf(m), c[1]) << int(c[0]);
        HandleClose(HandleOf(m));
    }
}

TEST(GrMatFile, RangesAboveEightAreRefused) {
    EXPECT_IN_CHILD({
        CTex tex(1);
        const struct {
            uint8_t texArrayRange, texTransformRange;
            bool valid;
            const char* log;
        } CASES[] = {
            {8, 0, true, nullptr},
            {9, 0, false, "1 Material texArrayRange 9 invalid."},
            {0, 9, false, "1 Material texTransformRange 9 invalid."},
        };
        for (const auto& c : CASES) {
            CLogCapture log;
            Grmt g;
            g.texArrayRange = c.texArrayRange;
            g.texTransformRange = c.texTransformRange;
            // As many transform indices as the range asks for, nine in the last case, so that the
            // count check stays quiet and the range message is the only line logged.
            std::vector<int32_t> transforms(c.texTransformRange, 0);
            HGrMaterial m = FromData(Amat({GrmtChunk(g)}), tex, transforms);
            EXPECT_EQ(GrMaterialIsValid(Mat(m)), c.valid);
            EXPECT_EQ(log.Lines(), c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{});
            HandleClose(HandleOf(m));
        }
    });
}

// Too many and too few are treated differently: either is logged, but a surplus leaves the
// material valid while a shortage makes it invalid. With 2 textures expected, 3 pass and 1 fails.
TEST(GrMatFile, TextureAndTransformCountsAreChecked) {
    EXPECT_IN_CHILD({
        const struct {
            uint32_t textures, transforms;
            bool valid;
            const char* log;
        } CASES[] = {
            {3, 1, true, "1 Material expected 2 textures but got 3."},
            {1, 1, false, "1 Material expected 2 textures but got 1."},
            {2, 2, true, "1 Embedded material expected 1 texture transform indices but got 2."},
            {2, 0, false, "1 Embedded material expected 1 texture transform indices but got 0."},
        };
        for (const auto& c : CASES) {
            CTex tex(c.textures);
            CLogCapture log;
            Grmt g;
            g.textureCount = 2;
            g.texTransformRange = 1;
            HGrMaterial m = FromData(Amat({GrmtChunk(g)}), tex, std::vector<int32_t>(c.transforms, 0));
            EXPECT_EQ(GrMaterialIsValid(Mat(m)), c.valid) << c.log;
            EXPECT_EQ(log.Lines(), std::vector<std::string>{c.log});
            HandleClose(HandleOf(m));
        }
        // Cube textures where the file expects flat ones: logged, still valid.
        CTex cubes(1, DDI_TEXTURE_CUBE);
        CLogCapture log;
        FakeFileSet(u"cube.amat", Amat({GrmtChunk(Grmt())}));
        HGrMaterial m = FromFile(u"cube.amat", cubes);
        EXPECT_TRUE(GrMaterialIsValid(Mat(m)));
        EXPECT_EQ(log.Lines(),
                  std::vector<std::string>{"1 Material 'cube.amat' texture types 0x0 don't match collage 0x1!"});
        HandleClose(HandleOf(m));
    });
}

TEST(GrMatFile, ChunksOutsideTheFileAreAbsent) {
    CTex tex(1);
    std::vector<uint8_t> grmt = GrmtChunk(Grmt());
    std::vector<uint8_t> overlong = grmt;
    // Byte 4 is the low byte of the chunk's size, which was 24.
    overlong[4] = 25;  // one byte more than there is
    std::vector<uint8_t> huge = grmt;
    // Byte 7 is the top byte of the size, making it 0xFF000018. Taken as a signed number that is
    // negative, and a plain upper limit would let it through.
    huge[7] = 0xFF;  // size near 4 GB
    // Here the size field is truthful and the chunk lies wholly inside the file, but 20 bytes are
    // four fewer than the fields need.
    std::vector<uint8_t> shortGrmt = Chunk(GRMT, std::vector<uint8_t>(20, 1));
    const std::vector<uint8_t> FILES[] = {
        Amat({overlong}), Amat({huge}), Amat({Chunk(0x41424344, {}), shortGrmt}),
        Amat({{0x47, 0x52, 0x4D}}),  // a header cut short
    };
    for (const auto& bytes : FILES) {
        HGrMaterial m = FromData(bytes, tex);
        EXPECT_FALSE(GrMaterialIsValid(Mat(m)));
        HandleClose(HandleOf(m));
    }
    // Every truncation of a valid file binds without reading past it.
    std::vector<uint8_t> valid = Amat({GrsnChunk({{0, 0, -1, 0, 0}}), grmt});
    // The image has 92 bytes: 8 of header, 52 of layer table and 32 of GRMT. With GRMT last, every
    // cut takes at least one byte from it, so only the full length may be valid.
    for (size_t n = 1; n <= valid.size(); ++n) {
        std::vector<uint8_t> cut(valid.begin(), valid.begin() + n);
        HGrMaterial m = FromData(cut, tex);
        EXPECT_EQ(GrMaterialIsValid(Mat(m)), n == valid.size()) << n;
        GrStageDef stages[4];
        uint32_t counts[1] = {4}, traits, rtMask, last;
        // A pass is asked for even from an invalid material, because that is what makes the cut
        // layer table get read. The result doesn't matter here.
        DdiShaderGetPass(Mat(m)->m_shader->m_id, 0, counts, stages, &traits, &rtMask, &last);
        HandleClose(HandleOf(m));
    }
}

// On entry count is the room in stages, on return the number of stages filled. A false result
// means the fallback pass, which fills stages too, so the caller can still look at them.
bool BuildPass(HGrMaterial m, GrStageDef* stages, uint32_t* count) {
    uint32_t counts[1] = {*count}, traits, rtMask, last;
    bool ok = DdiShaderGetPass(Mat(m)->m_shader->m_id, 0, counts, stages, &traits, &rtMask, &last) != 0;
    *count = counts[0];
    return ok;
}

TEST(GrMatFile, LayerTableBuildsPasses) {
    CTex tex(2);
    std::vector<int32_t> transforms = {7, 8};
    Grmt g;
    g.textureCount = 2;
    g.texTransformRange = 2;
    // Op code 15 is op 6; flags 0x1 and 0x2 together lose both operation bits and then the
    // argument (0x4 → 0x8) too. Layer 0 samples texture 1 with transform 1, array -9 → -2.
    HGrMaterial m = FromData(Amat({GrmtChunk(g), GrsnChunk({{15, -9, 1, 0x7 | 0x400, 1}})}), tex, transforms);
    GrStageDef stages[4];
    uint32_t count = 4;
    ASSERT_TRUE(BuildPass(m, stages, &count));
    // One layer gives two stages: the first samples the texture, the second combines the result
    // with the frame.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(stages[0].texLayer, 1);
    EXPECT_EQ(stages[0].texArray, -2);
    // The layer's transform field is an index into the list given at creation: entry 1 of {7, 8}
    // is 8.
    EXPECT_EQ(stages[0].texTransform, 8);
    EXPECT_EQ(stages[0].flags, GR_TEXFLAG_TRANSFORM);
    EXPECT_EQ(stages[0].argBits, 0x1u);
    EXPECT_EQ(stages[1].colorOp, 6u);  // the pass is combined with the frame by the layer's op
    EXPECT_EQ(stages[1].texArray, GR_STAGE_NO_ARRAY);
    HandleClose(HandleOf(m));
}

TEST(GrMatFile, BadLayerTablesGiveTheFallbackPass) {
    CTex tex(1);
    std::vector<uint8_t> grmt = GrmtChunk(Grmt());
    std::vector<uint8_t> outside = GrsnChunk({{0, 0, -1, 0, 0}});
    // Byte 28 holds the low byte of the fifth offset. It now points 64 bytes on from there, to 92,
    // while the chunk is 52 bytes long.
    outside[12 + 4 * 4] = 0x40;  // the texLayer array past the chunk
    std::vector<uint8_t> manyLayers = GrsnChunk({{0, 0, -1, 0, 0}});
    // Bytes 8 to 11 are the count, which becomes 0x7F0000FF; multiplied by the 4 bytes of an entry
    // it no longer fits 32 bits.
    manyLayers[8] = 0xFF;  // a count the arrays cannot hold
    manyLayers[11] = 0x7F;
    const struct {
        const char* name;
        std::vector<uint8_t> grsn;
    } CASES[] = {
        {"no layer table", {}},
        {"texture slot past the material's textures", GrsnChunk({{0, 0, -1, 0, 1}})},
        {"negative texture slot", GrsnChunk({{0, 0, -1, 0, -1}})},
        {"transform index past the list", GrsnChunk({{0, 0, 0, 0, 0}})},
        {"array outside the chunk", outside},
        {"count past the chunk", manyLayers},
        {"no layers", GrsnChunk({})},
        {"texture-less layer without argument", GrsnChunk({{0, 0, -1, 0x100000, 0}})},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> chunks = {grmt};
        // An empty vector leaves the chunk out altogether. That differs from the "no layers" case,
        // where the chunk is there with a count of 0.
        if (!c.grsn.empty()) chunks.push_back(c.grsn);
        HGrMaterial m = FromData(Amat(chunks), tex);
        GrStageDef stages[4];
        uint32_t count = 4;
        EXPECT_FALSE(BuildPass(m, stages, &count));
        // The fallback has two stages as well, so the count can't tell it from a real one-layer
        // pass; the return value and the stage contents do.
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(stages[0].argBits, 0x10u);
        EXPECT_EQ(stages[1].alphaOp, GR_TEXOPS);
        HandleClose(HandleOf(m));
    }
}

// Two requests for one path while its read is pending end at the same GrMaterial, yet each handle
// has to be closed. The file is opened once, and its handle is given back as soon as a poll has
// read the data.
TEST(GrMatFile, LoadsOverFramesAndShareOneSource) {
    CTex tex(1);
    Grmt g;
    g.sortCode = 8;
    FakeFileSet(u"slow.amat", Amat({GrmtChunk(g)}), false);
    HGrMaterial a = FromFile(u"slow.amat", tex);
    HGrMaterial b = FromFile(u"slow.amat", tex);
    EXPECT_EQ(Mat(a), Mat(b));
    // The cast holds because a material made from a file has a GrShaderBinary as its shader; a
    // layered one need not.
    GrMaterialSource* source = static_cast<GrShaderBinary*>(Mat(a)->m_shader)->m_source;
    EXPECT_FALSE(source->m_hasData);
    GrMaterialPollFiles();  // not ready yet: nothing read
    EXPECT_FALSE(source->m_hasData);
    FakeFileSetReady(u"slow.amat", true);
    GrMaterialPollFiles();
    EXPECT_TRUE(source->m_hasData);
    EXPECT_EQ(FakeFileOpenCount(u"slow.amat"), 1u);
    EXPECT_EQ(FakeFileOpenHandles(), 0u);
    EXPECT_EQ(SortOf(a), 11u);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

// Nothing polls here and the file never becomes ready by itself, so a true answer shows that the
// query finishes the load instead of reporting it as pending. The default sort code 1 then reads
// back as 2.
TEST(GrMatFile, BindingWaitsForTheRead) {
    CTex tex(1);
    FakeFileSet(u"bind.amat", Amat({GrmtChunk(Grmt())}), false);
    HGrMaterial m = FromFile(u"bind.amat", tex);
    EXPECT_TRUE(GrMaterialIsReady(m));  // the lock completes the read
    EXPECT_EQ(SortOf(m), 2u);
    HandleClose(HandleOf(m));
}

TEST(GrMatFile, MissingAndBrokenFiles) {
    CTex tex(1);
    {
        CLogCapture log;
        HGrMaterial a = FromFile(u"gone.amat", tex);
        // The first handle is still open at this point, so the second open doesn't come from the
        // failed material having been released.
        HGrMaterial b = FromFile(u"gone.amat", tex);  // an ordinary path is tried again
        EXPECT_EQ(FakeFileOpenCount(u"gone.amat"), 2u);
        EXPECT_FALSE(GrMaterialIsValid(Mat(a)));
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{"2 Material 'gone.amat' file not found",
                                                         "2 Material 'gone.amat' file not found"}));
        HandleClose(HandleOf(a));
        HandleClose(HandleOf(b));
    }
    {
        CLogCapture log;
        // The id travels as a short zero-terminated string, which lets it go through the same path
        // argument as a file name.
        char16_t id[3];
        MakeArchiveFilePath(0x1234, id);
        HGrMaterial a = FromFile(id, tex);
        HGrMaterial b = FromFile(id, tex);  // an archive id that failed stays failed
        EXPECT_EQ(FakeFileOpenCount(id), 1u);
        EXPECT_FALSE(GrMaterialIsValid(Mat(b)));
        EXPECT_TRUE(log.Lines().empty());
        HandleClose(HandleOf(a));
        HandleClose(HandleOf(b));
    }
    // Each image fails one check and passes those before it. The first has the right signature but
    // ends after it, so length is tested first; the second is long enough but has the wrong
    // letters; the third is wrong only in its version.
    const struct {
        std::vector<uint8_t> bytes;
        const char* log;
    } BROKEN[] = {
        {{'A', 'M', 'A', 'T'}, "2 Failed to load material from 'broken.amat': No or insufficient data"},
        {CByteWriter().Text("TAMA").U32(4).Vec(), "2 Failed to load material from 'broken.amat': Incorrect signature"},
        {Amat({GrmtChunk(Grmt())}, 3), "2 Failed to load material from 'broken.amat': Incorrect version"},
    };
    for (const auto& c : BROKEN) {
        CLogCapture log;
        FakeFileSet(u"broken.amat", c.bytes);
        HGrMaterial m = FromFile(u"broken.amat", tex);
        EXPECT_FALSE(GrMaterialIsValid(Mat(m)));
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.log});
        HandleClose(HandleOf(m));
    }
}

TEST(GrMatFile, DetailLevelMasksChooseTheTexturesMarked) {
    HGrDevice device = GrTest::NewDevice();
    uint32_t deviceId = GrDeviceResolve(device)->m_id;
    // The second argument is the texture's id, and the id is the bit that stands for it in the
    // record expected below.
    std::vector<HGrTexture> handles = {FakeGrTextureCreate(DDI_TEXTURE_2D, 10),
                                       FakeGrTextureCreate(DDI_TEXTURE_2D, 11)};
    Grmt g;
    g.textureCount = 2;
    // Bit i of the mask stands for the material's texture i, not for its id: 0x2 picks the second
    // texture, whose id 11 then appears as 0x800.
    g.values[1] = 0x2;  // detail level 1 prefetches the second texture only
    std::vector<uint8_t> bytes = Amat({GrmtChunk(g)});
    HGrMaterial file = GrMaterialCreateFromData((uint32_t)bytes.size(), bytes.data(), 2, handles.data(), 0, nullptr, 0);
    uint32_t ops[2] = {0, 3};
    HGrMaterial layered = GrMaterialCreate(2, handles.data(), ops, nullptr, nullptr, nullptr, 0, 0);
    // The fake's call list is emptied first and the device flushed last, so the records taken
    // belong to this one marking.
    auto marked = [&](HGrMaterial m) {
        g_fakeDdiCalls.clear();
        GrMaterialMarkTextures(Mat(m), deviceId, 1, 2.0f);
        GrTest::Flush(device);
        return GrTest::TakeRecords();
    };
    auto usedRecord = [](uint32_t bits) {
        // The record is four 32-bit words, and its first word gives that size as 16 bytes.
        return std::vector<GrTest::Bytes>{CByteWriter().U32(16).U32(DDI_CMD_TEXTURES_USED).U32(1).U32(bits).Vec()};
    };
    EXPECT_EQ(marked(file), usedRecord(1u << 11));
    // Both ids together give 0xC00, although the same detail level is asked for.
    EXPECT_EQ(marked(layered), usedRecord(1u << 10 | 1u << 11));  // other kinds mark every texture
    HandleClose(HandleOf(file));
    HandleClose(HandleOf(layered));
    for (HGrTexture h : handles) HandleClose(HandleOf(h));
    GrTest::CloseDevice(device);
}

}  // namespace
