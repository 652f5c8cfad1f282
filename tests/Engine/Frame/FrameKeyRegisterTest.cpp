#include "Engine/Frame/FrameKey.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/Frame.h"
#include "FrameKeyKit.h"
#include "support/FrameDriverHarness.h"

namespace {

constexpr uint32_t KEY_A = 65, KEY_B = 66, KEY_F1 = 32;

// The frames of an arbitration case: A, B and C under the root, each drawn above the one
// before; A may hold the focus (so only the focus rule keeps a key from frames above it);
// D a modal frame created last.
struct KeyClaim {
    char frame;
    uint32_t key;
    uint32_t flags;
};

struct ArbitrationCase {
    const char* name;
    std::vector<KeyClaim> claims;
    bool focus;    // A holds the focus
    bool modal;    // D exists
    char hidden;   // a frame to hide, or 0
    uint32_t key;
    uint32_t modifiers;
    const char* want;  // the KEY_DOWN line, "" when the press reaches nobody
};

const ArbitrationCase ARBITRATION_CASES[] = {
    {"the focus alone", {}, true, false, 0, KEY_A, 0, "A 2 down 65 0 0"},
    {"the focus beats a plain claim", {{'B', KEY_A, 0}}, true, false, 0, KEY_A, 0, "A 2 down 65 0 0"},
    {"priority beats the focus", {{'B', KEY_A, FRAME_KEY_PRIORITY}}, true, false, 0, KEY_A, 0, "B 3 down 65 0 0"},
    {"a claimed F-key beats the focus", {{'B', KEY_F1, 0}}, true, false, 0, KEY_F1, 0, "B 3 down 32 0 0"},
    {"the claim drawn on top wins", {{'B', KEY_A, 0}, {'A', KEY_A, 0}}, false, false, 0, KEY_A, 0,
     "B 3 down 65 0 0"},
    {"priority lifts the lower claim", {{'A', KEY_A, FRAME_KEY_PRIORITY}, {'B', KEY_A, 0}}, false, false, 0, KEY_A,
     0, "A 2 down 65 0 0"},
    {"any modifiers loses to an exact claim", {{'A', KEY_A, 0}, {'B', KEY_A, FRAME_KEY_ANY_MODIFIERS}}, false, false,
     0, KEY_A, 0, "A 2 down 65 0 0"},
    {"a hidden claimant never wins", {{'A', KEY_A, 0}, {'B', KEY_A, FRAME_KEY_PRIORITY}}, false, false, 'B', KEY_A, 0,
     "A 2 down 65 0 0"},
    {"plain A does not fire for Ctrl+A", {{'B', KEY_A, 0}}, false, false, 0, KEY_A, EVENT_MOD_CTRL, ""},
    {"Ctrl+A fires a Ctrl claim", {{'B', KEY_A, FRAME_KEY_CTRL}}, false, false, 0, KEY_A, EVENT_MOD_CTRL,
     "B 3 down 65 0 2"},
    {"Ctrl+A misses a Ctrl+Shift claim", {{'B', KEY_A, FRAME_KEY_CTRL | FRAME_KEY_SHIFT}}, false, false, 0, KEY_A,
     EVENT_MOD_CTRL, ""},
    {"any modifiers fires for Ctrl+Shift+A", {{'B', KEY_A, FRAME_KEY_ANY_MODIFIERS}}, false, false, 0, KEY_A,
     EVENT_MOD_CTRL | EVENT_MOD_SHIFT, "B 3 down 65 0 6"},
    {"Alt itself implies its own bit", {{'B', 0, 0}}, false, false, 0, 0, EVENT_MOD_ALT, "B 3 down 0 0 1"},
    {"Alt itself with Ctrl held misses", {{'B', 0, 0}}, false, false, 0, 0, EVENT_MOD_ALT | EVENT_MOD_CTRL, ""},
    {"outside the top modal frame even priority loses", {{'A', KEY_A, FRAME_KEY_PRIORITY}}, false, true, 0, KEY_A, 0,
     ""},
    {"the modal frame's own claim wins", {{'A', KEY_A, FRAME_KEY_PRIORITY}, {'D', KEY_A, 0}}, false, true, 0, KEY_A,
     0, "D 5 down 65 0 0"},
};

}  // namespace

TEST(FrameKeyRegister, ArbitrationPicksOneReceiver) {
    for (const ArbitrationCase& c : ARBITRATION_CASES) {
        SCOPED_TRACE(c.name);
        CFrameDriverHarness h;
        uint32_t ids[4] = {KeyFrame(0), KeyFrame(1), KeyFrame(2), 0};
        if (c.focus) FrameSetKeyFocus(ids[0]);
        if (c.modal) ids[3] = KeyFrame(3, 0, FRAME_STYLE_MODAL);
        for (const KeyClaim& claim : c.claims) FrameRegisterKey(ids[claim.frame - 'A'], claim.key, claim.flags);
        if (c.hidden) FrameShow(ids[c.hidden - 'A'], false);
        KeyRecord(h.Frames(), 4);
        KeyPress(h, c.key, c.modifiers);
        EXPECT_EQ(h.Frames().Take(), *c.want ? std::string(c.want) + "\n" : "");
        KeyRelease(h, c.key, c.modifiers);
    }
}

TEST(FrameKeyRegister, RegistrationsMergeAndUnregister) {
    CFrameDriverHarness h;
    uint32_t a = KeyFrame(0);
    KeyRecord(h.Frames(), 1);
    auto reaches = [&](uint32_t modifiers) {
        KeyPress(h, KEY_A, modifiers);
        KeyRelease(h, KEY_A, modifiers);
        return !h.Frames().Take().empty();
    };
    // The same claim twice is one claim: one unregister removes it.
    FrameRegisterKey(a, KEY_A, 0);
    FrameRegisterKey(a, KEY_A, 0);
    FrameUnregisterKey(a, KEY_A, 0);
    EXPECT_FALSE(reaches(0));
    // A claim for any modifiers replaces the specific ones, and later specific ones add
    // nothing: unregistering the general one leaves none.
    FrameRegisterKey(a, KEY_A, FRAME_KEY_CTRL);
    FrameRegisterKey(a, KEY_A, FRAME_KEY_ANY_MODIFIERS);
    FrameRegisterKey(a, KEY_A, FRAME_KEY_SHIFT);
    EXPECT_TRUE(reaches(EVENT_MOD_ALT));
    FrameUnregisterKey(a, KEY_A, FRAME_KEY_ANY_MODIFIERS);
    EXPECT_FALSE(reaches(EVENT_MOD_CTRL));
    EXPECT_FALSE(reaches(EVENT_MOD_SHIFT));
    // Unregistering matches the flags exactly.
    FrameRegisterKey(a, KEY_A, FRAME_KEY_CTRL);
    FrameUnregisterKey(a, KEY_A, 0);
    EXPECT_TRUE(reaches(EVENT_MOD_CTRL));
    FrameRegisterKey(a, KEY_B, 0);
    FrameRegisterKeyCatchAll(a, 0);
    FrameUnregisterKeys(a);
    EXPECT_FALSE(reaches(EVENT_MOD_CTRL));
    KeyChar(h, u'x');
    EXPECT_EQ(h.Frames().Take(), "");
    // A frame that dies takes its claims along.
    FrameRegisterKey(a, KEY_A, 0);
    FrameDestroy(a);
    EXPECT_FALSE(reaches(0));
}

// Remapping A to B offers a press of A as B too: a claim of B that beats the target found
// for A gets it, as key 66, press and release.
TEST(FrameKeyRegister, ARemappedKeyReachesTheClaimOfItsNewCode) {
    CFrameDriverHarness h;
    uint32_t focus = KeyFrame(0), b = KeyFrame(1);
    FrameSubscribeMsg(focus, FRAME_MSG_KEY_REMAP);
    h.Frames().LogOnly({FRAME_MSG_KEY_REMAP});
    uint32_t table[FRAME_KEY_REMAP_COUNT];
    FrameKeyGetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    for (uint32_t i = 0; i < FRAME_KEY_REMAP_COUNT; ++i) ASSERT_EQ(table[i], i);
    table[KEY_A] = KEY_B;
    FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    EXPECT_EQ(h.Frames().Take(), "A 2 FRAME_MSG_KEY_REMAP\n");

    KeyRecord(h.Frames(), 2);
    FrameSetKeyFocus(focus);
    FrameRegisterKey(b, KEY_B, 0);  // loses to the focus
    h.Frames().Take();
    KeyPress(h, KEY_A);
    KeyRelease(h, KEY_A);
    FrameRegisterKey(b, KEY_B, FRAME_KEY_PRIORITY);
    KeyPress(h, KEY_A);
    KeyRelease(h, KEY_A);
    EXPECT_EQ(h.Frames().Take(), "A 2 down 65 0 0\nA 2 up 65 1 0\nB 3 down 66 0 0\nB 3 up 66 1 0\n");

    std::vector<uint32_t> physical;
    uint32_t index = 0, osKey = 0;
    while (FrameKeyFindRemap(KEY_B, &index, &osKey)) physical.push_back(osKey);
    EXPECT_EQ(physical, (std::vector<uint32_t>{KEY_A, KEY_B}));
    index = 0;
    EXPECT_FALSE(FrameKeyFindRemap(KEY_A, &index, &osKey));  // nothing is delivered as A now

    table[KEY_A] = KEY_A;
    FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
}

TEST(FrameKeyRegister, TheRemapTableHasExactly117Entries) {
    uint32_t table[FRAME_KEY_REMAP_COUNT + 1] = {};
    uint32_t index = 0;
    EXPECT_DEATH(FrameKeyGetRemapTable(FRAME_KEY_REMAP_COUNT + 1, table), "count == arrsize\\(s_remapTable\\)");
    EXPECT_DEATH(FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT - 1, table), "count == arrsize\\(s_remapTable\\)");
    EXPECT_DEATH(FrameKeyFindRemap(0, &index, nullptr), "osKey");
}
