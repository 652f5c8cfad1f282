/*
 * Runs the shared texture functions against fakes on both sides and checks call order, bindings
 * and byte counts. A test on the set scripts what the front end reports in s_front, calls a
 * DdiTexture function on the fixture's set, and compares the text that Create, Destroy and
 * SetSampler append to Backend::calls. The set reaches these fakes through OPS with the Backend as
 * context, and Create asks the scripted front end through the query table. The scripts are
 * file-level state, so SetUp resets them before each test, and TearDown destroys whatever objects
 * a test leaves in the set.
 */
#include "Engine/Gr/Ddi/DdiTexture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Gr/Ddi/GrDdi.h"

// The texture bookkeeping both back ends share, over a scripted front end and a back end
// that records its device calls.

namespace {

// The defaults make an id usable without further scripting: one 64x64 level at 32 bits, which is
// 16384 bytes. Tests override just the fields they depend on.
struct FrontTexture {
    uint32_t type = DDI_TEXTURE_2D;
    Coord2u dims = {64, 64};
    uint32_t levels = 1;
    uint32_t flags = 0;
    std::vector<std::pair<uint32_t, uint32_t>> candidates = {{GR_FORMAT_ABGR8888, 32}};
};
std::map<uint32_t, FrontTexture> s_front;
std::vector<uint32_t> s_pending;

void GetInfo(uint32_t id, Coord2u* dims, uint32_t* levels, uint32_t* flags) {
    // at() throws for an id that was not scripted, where [] would quietly insert a default
    // texture.
    const FrontTexture& t = s_front.at(id);
    *dims = t.dims;
    *levels = t.levels;
    *flags = t.flags;
}
uint32_t GetFormat(uint32_t id, uint32_t index, uint32_t* format, uint32_t* bits) {
    const FrontTexture& t = s_front.at(id);
    // Past the last candidate the outputs become GR_FORMATS and 0 bits, and the 0 returned tells
    // the caller that the list is over.
    if (index >= t.candidates.size()) {
        *format = GR_FORMATS;
        *bits = 0;
        return 0;
    }
    *format = t.candidates[index].first;
    *bits = t.candidates[index].second;
    return 1;
}
uint32_t GetType(uint32_t id) { return s_front.at(id).type; }
void SetPending(uint32_t, uint32_t type, uint32_t id) {
    EXPECT_EQ(type, DDI_ID_TEXTURE);
    s_pending.push_back(id);
}

DdiQueryTable Query() {
    // Value-initialised, so the entries not set below are null. A shared function that starts to
    // use another query needs a fake added here.
    DdiQueryTable q{};
    q.DdiTextureGetInfo = GetInfo;
    q.DdiTextureGetFormat = GetFormat;
    q.DdiTextureGetType = GetType;
    q.DdiIdSetPending = SetPending;
    return q;
}

// A back end whose device texture is a flag, and whose calls are logged as text.
struct FakeTexture : DdiTexture {
    bool device;
};
struct Backend {
    DdiTextureSet set;
    DdiQueryTable query = Query();
    uint32_t frame = 1;
    uint32_t frameBytes = 0;
    bool failCreation = false;
    std::vector<std::string> calls;
};

DdiTexture* Create(void* context, uint32_t id) {
    Backend* b = (Backend*)context;
    FakeTexture* t = new FakeTexture{};
    DdiTextureInit(t, b->query, id, b->frame);
    // Has to come before the size is computed, because the size rule reads m_bitsPerPixel. The
    // full mask with both skip rules off lets the first scripted candidate through.
    DdiTextureChooseFormat(b->query, id, {~0u, false, false}, &t->m_format, &t->m_bitsPerPixel);
    // A failed creation still gives a complete object with format and size that joins the set. It
    // differs only in what HasDevice answers.
    t->device = !b->failCreation;
    t->m_size = DdiTextureSizeRule(t);
    DdiTextureAdd(&b->set, b->query, 0, t);
    b->calls.push_back("create " + std::to_string(id));
    return t;
}
void Destroy(void* context, DdiTexture* t) {
    ((Backend*)context)->calls.push_back("destroy " + std::to_string(t->m_textureId));
    // Deleted as the type Create allocated, and after the log line, which still reads the id from
    // the object.
    delete static_cast<FakeTexture*>(t);
}
void SetSampler(void* context, uint32_t slot, DdiTexture* t) {
    ((Backend*)context)
        ->calls.push_back("bind " + std::to_string(slot) + " " +
                          (t ? std::to_string(t->m_textureId) : std::string("-")));
}
bool HasDevice(const DdiTexture* t) { return static_cast<const FakeTexture*>(t)->device; }
constexpr DdiTextureOps OPS = {Create, Destroy, SetSampler, HasDevice};

class DdiTextures : public testing::Test {
protected:
    void SetUp() override {
        s_front.clear();
        s_pending.clear();
        // Indexing inserts a default entry, so ids 0 to 63 can be queried. A test that makes an
        // object with a higher id must script it first.
        for (uint32_t id = 0; id < 64; ++id) s_front[id];
        // The set works through pointers into b, so a test starts a new frame by writing b.frame
        // and reads the bytes used from b.frameBytes.
        DdiTextureSetInit(&b.set, &OPS, &b, &b.frame, &b.frameBytes);
    }
    void TearDown() override { DdiTextureDestroyAll(&b.set); }
    // Empties the log as it returns it, so each expectation covers just the calls made since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(b.calls, {}); }
    std::vector<uint32_t> ListIds() const {
        std::vector<uint32_t> ids;
        for (const DdiTexture* t = b.set.texListHead; t; t = t->m_next) ids.push_back(t->m_textureId);
        return ids;
    }
    Backend b;
};

using Strings = std::vector<std::string>;
using Ids = std::vector<uint32_t>;

struct ChooseCase {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> candidates;
    // The supported formats as a bit mask, then whether 16-bit formats and whether DXT1 are passed
    // over.
    DdiFormatRules rules;
    uint32_t want;
};
// The order of the candidates decides, not the order of the mask bits. In the first case DXT5 is
// not in the mask, so ARGB8888 wins although ABGR8888 behind it is supported too.
const ChooseCase CHOOSE_CASES[] = {
    {"the first supported one",
     {{GR_FORMAT_DXT5, 8}, {GR_FORMAT_ARGB8888, 32}, {GR_FORMAT_ABGR8888, 32}},
     {1u << GR_FORMAT_ABGR8888 | 1u << GR_FORMAT_ARGB8888, false, false},
     GR_FORMAT_ARGB8888},
    {"16-bit skipped",
     {{GR_FORMAT_RGB565, 16}, {GR_FORMAT_BGR888, 24}},
     {1u << GR_FORMAT_RGB565 | 1u << GR_FORMAT_BGR888, true, false},
     GR_FORMAT_BGR888},
    {"DXT1 skipped",
     {{GR_FORMAT_DXT1, 4}, {GR_FORMAT_DXT3, 8}},
     {1u << GR_FORMAT_DXT1 | 1u << GR_FORMAT_DXT3, false, true},
     GR_FORMAT_DXT3},
    {"none supported", {{GR_FORMAT_P8, 8}, {GR_FORMAT_DXTA, 8}}, {1u << GR_FORMAT_ABGR8888, false, false}, GR_FORMATS},
};

TEST_F(DdiTextures, TheFirstCandidateTheRulesTakeIsChosen) {
    for (const ChooseCase& c : CHOOSE_CASES) {
        SCOPED_TRACE(c.what);
        s_front[1].candidates = c.candidates;
        // Starting at 99 shows that both outputs are written even when nothing fits: bits must
        // then come back as 0.
        uint32_t format = 99, bits = 99;
        DdiTextureChooseFormat(b.query, 1, c.rules, &format, &bits);
        EXPECT_EQ(format, c.want);
        uint32_t wantBits = 0;
        for (const auto& [f, fb] : c.candidates)
            if (f == c.want) wantBits = fb;
        EXPECT_EQ(bits, wantBits);
    }
}

struct SizeCase {
    uint32_t width, height, levels, lod, bits, want;
};
// Sides are halved lod times, and the division by 3 comes last and rounds down. With lod 2, 256x8
// becomes 64x2, 512 bytes at 32 bits, and the chain counts 2048 / 3 = 682. In the last case 33
// modulo 32 is 1, so 4x4 becomes 2x2, 12 bytes at 24 bits, and the result is 16.
constexpr SizeCase SIZE_CASES[] = {
    {256, 8, 9, 0, 32, 4 * (256 * 8 * 4) / 3}, {256, 8, 9, 2, 32, 4 * (64 * 2 * 4) / 3},
    {256, 8, 9, 5, 32, 4 * (8 * 1 * 4) / 3},  // height stops at one row
    {256, 8, 1, 2, 32, 256 * 8 * 4},          // one level: the lod does not count
    {64, 64, 7, 0, 4, 4 * (64 * 64 / 2) / 3},  {4, 4, 3, 33, 24, 4 * (2 * 2 * 3) / 3},  // the lod taken modulo 32
};

TEST_F(DdiTextures, SizesFollowTheLodAndCountAChainAsFourThirds) {
    for (const SizeCase& c : SIZE_CASES) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " levels " << c.levels << " lod " << c.lod);
        DdiTexture t{};
        t.m_width = c.width;
        t.m_height = c.height;
        t.m_levelCount = c.levels;
        t.m_lod = c.lod;
        t.m_bitsPerPixel = c.bits;
        EXPECT_EQ(DdiTextureSizeRule(&t), c.want);
    }
}

struct LodCase {
    uint32_t bias, flags, levels, want;
};
// The values are unsigned, so a bias of 0 must not be lowered: 0 - 1 would wrap, and the limit at
// the last level would turn it into 8 instead of 0.
constexpr LodCase LOD_CASES[] = {
    {2, 0, 9, 2}, {2, DDI_TEXTURE_LOD_ONE_LESS, 9, 1}, {0, DDI_TEXTURE_LOD_ONE_LESS, 9, 0},  // no level below none
    {5, 0, 3, 2},                                                                            // at most the last level
    {1, 0, 1, 0},
};

TEST_F(DdiTextures, ABiasGivesEachTextureItsLod) {
    for (const LodCase& c : LOD_CASES) {
        SCOPED_TRACE(testing::Message() << "bias " << c.bias << " flags " << c.flags << " levels " << c.levels);
        EXPECT_EQ(DdiTextureBiasLod(c.bias, c.flags, c.levels), c.want);
    }
}

TEST_F(DdiTextures, ANewObjectIsStoredListedAndReported) {
    DdiTexture* t = DdiTextureLookup(&b.set, 9);
    EXPECT_EQ(DdiTextureFind(&b.set, 9), t);
    EXPECT_EQ(DdiTextureLookup(&b.set, 9), t);  // made once
    EXPECT_EQ(Take(), Strings{"create 9"});
    EXPECT_EQ(s_pending, Ids{9});
    EXPECT_EQ(DdiTextureFind(&b.set, 10), nullptr);
    // Far above the ids made so far, so Find has to check the bounds of its array. It cannot ask
    // the front end either, as the script has no such id and would throw.
    EXPECT_EQ(DdiTextureFind(&b.set, 100000), nullptr);
}

TEST_F(DdiTextures, BindingsChangeOnlyWhereTheIdsDiffer) {
    const uint32_t three[] = {1, 2, 3};
    DdiTextureSetSamplers(&b.set, 3, three, 10.0f);
    // Slots are worked from the highest down, and each object is made just before its bind.
    EXPECT_EQ(Take(), (Strings{"create 3", "bind 2 3", "create 2", "bind 1 2", "create 1", "bind 0 1"}));
    // The same ids again: no device call, and the usage list keeps its order.
    DdiTextureLookup(&b.set, 7);
    Take();
    DdiTextureSetSamplers(&b.set, 3, three, 10.0f);
    EXPECT_EQ(Take(), Strings{});
    // Object 7 makes a move visible: had 1 to 3 been put at the end again, they would follow it.
    EXPECT_EQ(ListIds(), (Ids{3, 2, 1, 7}));
    // Fewer ids and an empty slot: the slots they leave are cleared, highest first.
    const uint32_t one[] = {DDI_INVALID_ID};
    const uint32_t two[] = {4, DDI_INVALID_ID};
    DdiTextureSetSamplers(&b.set, 2, two, 10.0f);
    EXPECT_EQ(Take(), (Strings{"bind 2 -", "bind 1 -", "create 4", "bind 0 4"}));
    DdiTextureSetSamplers(&b.set, 1, one, 10.0f);
    EXPECT_EQ(Take(), Strings{"bind 0 -"});
    // Texture 4 kept its object while unbound, so this binds it without another create.
    DdiTextureSetSamplers(&b.set, 2, two, 10.0f);
    DdiTextureUnbindAll(&b.set);
    EXPECT_EQ(Take(), (Strings{"bind 0 4", "bind 0 -"}));
    EXPECT_EQ(b.set.boundTextureCount, 0u);
}

TEST_F(DdiTextures, ATextureWithoutDeviceTextureIsRecordedButNotBound) {
    b.failCreation = true;
    const uint32_t ids[] = {5};
    DdiTextureSetSamplers(&b.set, 1, ids, 1.0f);
    EXPECT_EQ(Take(), Strings{"create 5"});
    EXPECT_EQ(b.set.boundTexture[0], 5u);
}

TEST_F(DdiTextures, UsageCountsEachTextureOnceAFrameWithItsNearestDistance) {
    s_front[1].dims = {16, 16};  // 1024 bytes in ABGR 8888
    const uint32_t ids[] = {1};
    DdiTextureSetSamplers(&b.set, 1, ids, 50.0f);
    DdiTexture* t = DdiTextureFind(&b.set, 1);
    // Made in this frame: its bytes do not count in it.
    EXPECT_EQ(b.frameBytes, 0u);
    EXPECT_EQ(t->m_minDistance, 50.0f);
    // Frees the slot so that the next call is a real change; an id already in its slot would be
    // passed over and not counted.
    DdiTextureUnbindAll(&b.set);
    b.frame = 2;
    DdiTextureSetSamplers(&b.set, 1, ids, 30.0f);
    DdiTextureUnbindAll(&b.set);
    // The second use in frame 2 is farther away, so the distance stays at 30, and the 16 * 16 * 4
    // = 1024 bytes are not added again.
    DdiTextureSetSamplers(&b.set, 1, ids, 40.0f);
    EXPECT_EQ(b.frameBytes, 1024u);
    EXPECT_EQ(t->m_minDistance, 30.0f);
    EXPECT_EQ(t->m_lastFrame, 2u);
}

TEST_F(DdiTextures, TheUsedSetMakesMissingObjectsAndCountsTheRest) {
    s_front[2].dims = {8, 8};
    DdiTextureLookup(&b.set, 2);
    Take();
    b.frame = 2;
    // An id is the word index times 32 plus the bit, so the top bit of word 1 is 32 + 31 = 63.
    const uint32_t words[] = {0x5, 0x80000000};  // ids 0, 2 and 63
    DdiTextureTouch(&b.set, 2, words);
    // Bits of a word from the highest down; made objects count from the next frame.
    EXPECT_EQ(Take(), (Strings{"create 0", "create 63"}));
    EXPECT_EQ(ListIds(), (Ids{2, 0, 63}));
    // Just texture 2 counts, since it dates from frame 1 while 0 and 63 were made in this frame.
    EXPECT_EQ(b.frameBytes, 8u * 8 * 4);
    EXPECT_GE(b.set.texArray.size(), 65u);
}

TEST_F(DdiTextures, MissingDeviceTexturesAreMadeAgainTargetsFirstThenPriorityThenLargest) {
    s_front[1].dims = {16, 16};
    s_front[2].dims = {128, 128};
    s_front[3].flags = DDI_TEXTURE_HIGH_PRIORITY;
    s_front[3].dims = {8, 8};
    s_front[4].flags = DDI_TEXTURE_RENDER_TARGET;
    s_front[4].dims = {4, 4};
    s_front[5].dims = {256, 256};
    // Objects 1 to 4 enter the set without a device texture, in an order that differs from the one
    // expected. The target is the smallest and the priority texture the next smallest, so size
    // alone could not put them first.
    b.failCreation = true;
    for (uint32_t id = 1; id <= 4; ++id) DdiTextureLookup(&b.set, id);
    b.failCreation = false;
    DdiTextureLookup(&b.set, 5);  // has its device texture: untouched
    Take();
    DdiTextureRecreateMissing(&b.set);
    EXPECT_EQ(Take(), (Strings{"destroy 4", "create 4", "destroy 3", "create 3", "destroy 2", "create 2", "destroy 1",
                               "create 1"}));
}

TEST_F(DdiTextures, ReleaseDestroysTheObjectAndForgetsItsBinding) {
    const uint32_t ids[] = {6};
    DdiTextureSetSamplers(&b.set, 1, ids, 1.0f);
    Take();
    DdiTextureRelease(&b.set, 6);
    DdiTextureRelease(&b.set, 6);    // nothing left: nothing happens
    DdiTextureRelease(&b.set, 900);  // never made
    // The slot is cleared before the object is destroyed, so no bind outlives its texture.
    EXPECT_EQ(Take(), (Strings{"bind 0 -", "destroy 6"}));
    EXPECT_EQ(DdiTextureFind(&b.set, 6), nullptr);
    // A new object of the id is bound again rather than taken for the old one.
    DdiTextureSetSamplers(&b.set, 1, ids, 1.0f);
    EXPECT_EQ(Take(), (Strings{"create 6", "bind 0 6"}));
}

TEST_F(DdiTextures, ReducedObjectsAreCountedOutWhenDestroyed) {
    DdiTexture* t = DdiTextureLookup(&b.set, 1);
    // Sets up by hand what a reduction leaves behind, a lod above 0 and a count of 1, so the
    // release must bring the count back to 0.
    t->m_lod = 1;
    b.set.texReducedCount = 1;
    DdiTextureRelease(&b.set, 1);
    EXPECT_EQ(b.set.texReducedCount, 0u);
}

}  // namespace
