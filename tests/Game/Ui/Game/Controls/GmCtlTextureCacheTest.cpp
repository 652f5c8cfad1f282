#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "support/FrameDriverHarness.h"

// The icon cache as tables of operations on the recording device: each row runs one
// operation, and the cache's order (least recently used first) with the reference counts is
// checked after it.

namespace {

enum Op { ADD_REF, ADD_REF_OUT, GET, RELEASE, FIND, TRIM };
struct Step {
    Op op;
    uint32_t arg;       // file id, or the trim's keep
    const char* after;  // "id:refs id:refs ...", least recently used first
};

std::string Order(const GmCtlTextureCache* cache) {
    uint32_t ids[16], refs[16];
    uint32_t count = GmCtlTextureCacheGetOrder(cache, ids, refs, 16);
    std::string out;
    for (uint32_t i = 0; i < count && i < 16; ++i)
        out += (out.empty() ? "" : " ") + std::to_string(ids[i]) + ":" + std::to_string(refs[i]);
    return out;
}

void RunSteps(GmCtlTextureCache* cache, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        HGrTexture texture = nullptr;
        switch (s.op) {
        case ADD_REF: GmCtlTextureCacheAddRef(cache, s.arg, nullptr); break;
        case ADD_REF_OUT: GmCtlTextureCacheAddRef(cache, s.arg, &texture); break;
        case GET: GmCtlTextureCacheGetTexture(cache, s.arg, &texture); break;
        case RELEASE: GmCtlTextureCacheRelease(cache, s.arg); break;
        case FIND: GmCtlTextureCacheFind(cache, s.arg); break;
        case TRIM: GmCtlTextureCacheTrim(cache, s.arg); break;
        }
        if (s.op == ADD_REF_OUT || s.op == GET) {
            EXPECT_TRUE(texture);
            HandleClose(HandleOf(texture));
        }
        EXPECT_EQ(Order(cache), s.after);
    }
}

struct Cache {
    CFrameDriverHarness h;
    GmCtlTextureCache* cache = GmCtlTextureCacheCreate();
    ~Cache() {
        // Whatever the table left referenced goes before the destroy checks for leftovers.
        uint32_t ids[16], refs[16];
        uint32_t count = GmCtlTextureCacheGetOrder(cache, ids, refs, 16);
        for (uint32_t i = 0; i < count; ++i)
            while (refs[i]--) GmCtlTextureCacheRelease(cache, ids[i]);
        GmCtlTextureCacheDestroy(cache);
    }
};

}  // namespace

TEST(GmCtlTextureCache, AddRefWithoutOutPointerLoadsButKeepsThePlace) {
    Cache c;
    RunSteps(c.cache, {
                     {ADD_REF, 1, "1:1"},
                     {ADD_REF, 2, "1:1 2:1"},
                     {ADD_REF, 1, "1:2 2:1"},       // no out pointer: 1 stays the oldest
                     {ADD_REF_OUT, 1, "2:1 1:3"},   // with one it becomes the newest
                     {GET, 2, "1:3 2:1"},
                     {FIND, 3, "1:3 2:1 3:0"},      // loaded, uncounted, at the tail
                     {FIND, 1, "1:3 2:1 3:0"},      // found: nothing moves
                 });
}

TEST(GmCtlTextureCache, ReleaseToZeroKeepsTheTextureUntilATrim) {
    Cache c;
    RunSteps(c.cache, {
                     {ADD_REF, 5, "5:1"},
                     {RELEASE, 5, "5:0"},
                     {ADD_REF_OUT, 5, "5:1"},   // the same record comes back, not a new load
                     {RELEASE, 5, "5:0"},
                     {TRIM, 0, ""},
                 });
}

TEST(GmCtlTextureCache, TrimFreesOnlyUnreferencedOldestFirst) {
    Cache c;
    RunSteps(c.cache, {
                     {ADD_REF, 1, "1:1"},
                     {FIND, 2, "1:1 2:0"},
                     {FIND, 3, "1:1 2:0 3:0"},
                     {ADD_REF, 4, "1:1 2:0 3:0 4:1"},
                     {TRIM, 4, "1:1 2:0 3:0 4:1"},   // keep at the count: nothing
                     {TRIM, 9, "1:1 2:0 3:0 4:1"},   // keep above it: nothing
                     {TRIM, 3, "1:1 3:0 4:1"},       // one to free: the oldest unreferenced
                     {TRIM, 0, "1:1 4:1"},           // referenced ones stay, more than keep
                     {RELEASE, 1, "1:0 4:1"},
                     {TRIM, 1, "4:1"},
                 });
}

TEST(GmCtlTextureCacheDeathTest, MisuseIsFatal) {
    Cache c;
    EXPECT_DEATH(GmCtlTextureCacheRelease(c.cache, 7), "textureRecord");
    GmCtlTextureCacheFind(c.cache, 7);
    HGrTexture t = nullptr;
    EXPECT_DEATH(GmCtlTextureCacheGetTexture(c.cache, 7, &t), "GetReferenceCount");
    EXPECT_DEATH(GmCtlTextureCacheRelease(c.cache, 7), "m_referenceCount");
}

// The OpenGL ES 3 back end's word (0x07F7C1F1) masks to exactly 0x8000: its icons are kept as
// loaded. A word without bit 15, or with bit 9, asks for the 64 x 64 DXT1 copies.
TEST(GmCtlTextureCache, DeviceWordSelectsTheIconPath) {
    EXPECT_FALSE(GmCtlTextureCacheWantsConversion(0x07F7C1F1));
    EXPECT_TRUE(GmCtlTextureCacheWantsConversion(0x07F741F1));
    EXPECT_TRUE(GmCtlTextureCacheWantsConversion(0x07F7C3F1));
    EXPECT_TRUE(GmCtlTextureCacheWantsConversion(0));
}
