/*
 * Checks the preference store through its public calls: table lookups and clamping, setters and
 * their notices, delayed writes to the servers, the account and character record blocks, and the
 * local profile kept in an archive. Tests that need a running store call Start() inside a child
 * process, because the store is global state that the parent must leave uninitialized. Start()
 * puts the fakes and a listening frame in place, then initializes the store; from then on Note()
 * collects messages in s_notes and TakeNotes() drains them. The fakes in g_fakePref supply the
 * clock, device and login state, and record what would have been sent. Block tests build or
 * hand-write bytes with Record() and FlagRecord(), feed them in with Load() and compare the
 * resulting state.
 */
#include "Game/Pref/Pref.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Profile.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Const/Const.h"
#include "Game/Pref/PrConst.h"
#include "Game/Pref/PrefTestHooks.h"
#include "Game/Pref/PrInternal.h"
#include "Game/Ui/Ui.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/fakes/FakePrefNeighbours.h"
#include "support/InChild.h"

namespace {

// Every UI notification and key-table message, as "code pref value" or "keys".
std::vector<std::string> s_notes;

// The procedure of a frame subscribed to the preferences' messages.
void Note(const FrameMsgHdr* hdr, void* p1, void*) {
    uint32_t msgId = hdr->msgId;
    // Messages numbered below UI_MSG_BASE are dropped, with the key remap message as the one
    // exception.
    if (msgId < UI_MSG_BASE && msgId != FRAME_MSG_KEY_REMAP) return;
    if (msgId == FRAME_MSG_KEY_REMAP) {
        s_notes.push_back("keys");
        return;
    }
    // Only the preference messages reach this point, so p1 can be read as a PrNotify; the key
    // remap message has already returned.
    const PrNotify* n = (const PrNotify*)p1;
    uint64_t value = n->value;
    // For a window message the value holds the address of a PrWindow, which would differ from run
    // to run, so the window's flags are recorded in its place.
    if (msgId == UI_MSG_PREF_WINDOW_CHANGED) value = ((const PrWindow*)n->value)->flags;
    char text[64];
    // The mask keeps the low 12 bits, printed in hex. In the expected strings 140 is an
    // enumeration, 141 a flag, 142 a value and 143 a window, so "142 26 40" means value 26 became
    // 40.
    snprintf(text, sizeof(text), "%x %u %llu", msgId & 0xFFF, n->pref, (unsigned long long)value);
    s_notes.push_back(text);
}

// The swap leaves s_notes empty, so each call returns just what arrived since the one before. Call
// it to discard notes from setup steps before the step under test.
std::vector<std::string> TakeNotes() {
    std::vector<std::string> notes;
    notes.swap(s_notes);
    return notes;
}

// The order matters: the fake clock and the mapping procedure must be in place before
// PrInitialize() works out the defaults, and the listener is subscribed before it too. The final
// TakeNotes() throws away whatever initialization announced, so a test starts with an empty list.
// With an archive in play, the profile file has to be written before this call, since the profile
// is read here.
void Start() {
    setenv("LC_ALL", "C", 1);  // the user's language is 0
    PrTestSetClock(FakePrefClock);
    FrameTestCoreStart();
    uint32_t listener = FrameCreate(0, 0, 0, Note, nullptr, nullptr);
    for (uint32_t msg : {UI_MSG_PREF_ENUM_CHANGED, UI_MSG_PREF_FLAG_CHANGED, UI_MSG_PREF_VALUE_CHANGED,
                         UI_MSG_PREF_WINDOW_CHANGED, (uint32_t)FRAME_MSG_KEY_REMAP})
        FrameSubscribeMsg(listener, msg);
    PrSetMappingProc(UiPrefGetValueTable);
    PrInitialize();
    TakeNotes();
}

using Block = std::vector<uint8_t>;

// Copies the built bytes into a vector so that tests can compare whole blocks with ==.
Block Build(uint32_t location) {
    Array<uint8_t> block;
    PrDataBuildBlock(location, &block);
    return Block(block.Ptr(), block.Ptr() + block.Count());
}

// The bodies of a current block's records by type.
std::map<char, Block> Records(const Block& block) {
    std::map<char, Block> records;
    // Reading starts at 2 to step over the 16-bit version. Each record is a type byte, a length
    // with its low byte first, and the body: a 'K' record of 10 bytes moves the position on by 13.
    // The length is taken as given, so the block must be well formed, and a repeated type would
    // replace the earlier entry.
    for (size_t at = 2; at + 3 <= block.size();) {
        size_t length = block[at + 1] | block[at + 2] << 8;
        records[(char)block[at]] = Block(block.begin() + at + 3, block.begin() + at + 3 + length);
        at += 3 + length;
    }
    return records;
}

// Low byte first; bits above the sixteenth are dropped.
void PutU16(Block* b, uint32_t v) {
    b->push_back((uint8_t)v);
    b->push_back((uint8_t)(v >> 8));
}

// Appends one record in the current layout. The length field has 16 bits, so a body must stay
// below 65536 bytes.
void Record(Block* b, char type, const Block& body) {
    b->push_back((uint8_t)type);
    PutU16(b, (uint32_t)body.size());
    b->insert(b->end(), body.begin(), body.end());
}

// Builds a flag body of 33 bytes: the mask size 16, a 16-byte mask of the flags present, and a
// 16-byte mask of their values. Key 72 sets bit 0 of byte 10 and, when true, bit 0 of byte 26.
// With value false the flag is still present, which differs from being absent. The key is the one
// used in blocks, not the preference index, and must be below 128.
Block FlagRecord(uint32_t key, bool value) {
    Block body(1 + 2 * 16, 0);
    body[0] = 16;
    body[1 + key / 8] |= (uint8_t)(1 << key % 8);
    if (value) body[17 + key / 8] |= (uint8_t)(1 << key % 8);
    return body;
}

// An empty block passes a null pointer because PrLoadAccountData() asserts that data comes with a
// nonzero size, and an empty vector's data() need not be null.
void Load(const Block& block) { PrLoadAccountData((uint32_t)block.size(), block.empty() ? nullptr : block.data()); }

// Clearing the default bit makes this a change even when by is 0, as long as the window still had
// its default record. Only the a coordinate moves.
void MoveWindow(uint32_t pref, float by) {
    PrWindow w;
    PrGetWindow(pref, &w);
    w.flags &= ~PREF_WINDOW_DEFAULT;
    w.a += by;
    PrSetWindow(pref, &w);
}

}  // namespace

// --- Tables --------------------------------------------------------------------------------

namespace {

struct ClampCase {
    uint32_t pref;
    uint32_t in;
    uint32_t want;
};
// Out-of-range input does not have one common outcome. Some preferences go to a bound (screen
// width 320 becomes 640), others fall back to a fixed value (music volume 101 becomes 0, not 100).
// The text and audio languages accept different sets: 7 is refused for text but kept for audio.
// For the mobile UI scale 0xFFFFFFFF is a value of its own and passes, while 0xFFFFFFFE becomes 2.
const ClampCase CLAMP_CASES[] = {
    {PREF_VALUE_SCREEN_SIZE_X, 320, 640},
    {PREF_VALUE_SCREEN_SIZE_X, 1920, 1920},
    {PREF_VALUE_CAMERA_FOV, 120, 50},
    {PREF_VALUE_CAMERA_FOV, 75, 75},
    {PREF_VALUE_LANGUAGE, 17, 17},
    {PREF_VALUE_LANGUAGE, 7, 0},
    {PREF_VALUE_LANGUAGE, 99, 0},
    {PREF_VALUE_LANGUAGE, 10, 10},
    {PREF_VALUE_LANGUAGE_AUDIO, 7, 7},
    {PREF_VALUE_LANGUAGE_AUDIO, 6, 0},
    {PREF_VALUE_MOBILE_UI_SCALE, 5, 2},
    {PREF_VALUE_MOBILE_UI_SCALE, 0xFFFFFFFF, 0xFFFFFFFF},
    {PREF_VALUE_MOBILE_UI_SCALE, 0xFFFFFFFE, 2},
    {PREF_VALUE_VOL_MASTER, 5000, 5000},
    {PREF_VALUE_VOL_MUSIC, 101, 0},
    {29 /* WindowPosX */, 0x80000000, 0},
    {8 /* FullscreenGamma */, 229377, 0},
    {31 /* WindowSizeX */, 19, 20},
    {36 /* CameraRotationSpeed */, 176, 25},
};

}  // namespace

TEST(Pref, ValuesClampByTheirRules) {
    // The refused languages in the table are expected to become 0, the user's language under this
    // locale. The clamp procedures are called straight from the tables, so no store is started.
    setenv("LC_ALL", "C", 1);
    for (const ClampCase& c : CLAMP_CASES) {
        SCOPED_TRACE(testing::Message() << "pref " << c.pref << " value " << c.in);
        const PrValueInfo& info = PrConstGetValueInfo(c.pref);
        ASSERT_TRUE(info.clampProc);
        EXPECT_EQ(info.clampProc(c.pref, c.in), c.want);
    }
}

TEST(Pref, KeysAreUniquePerKindAndNamesLocal) {
    // A flag mask in a block has 16 bytes, hence 128 possible keys. Two flags sharing a key would
    // overwrite each other in a block, so at most one may hold it, and the lookup by key must lead
    // back to that one.
    for (uint32_t key = 0; key < 128; ++key) {
        uint32_t first = 0, count = 0;
        for (uint32_t pref = 0; pref < PREF_FLAGS; ++pref)
            if (PrConstGetFlagInfo(pref).key == key) first = pref, ++count;
        EXPECT_LE(count, 1u) << "flag key " << key;
        uint32_t found;
        const PrFlagInfo* info;
        if (count) {
            EXPECT_TRUE(PrConstFindFlagByKey(key, &found, &info) && found == first);
        }
    }
    // Local flags and values are found by name in the profile; the others need none.
    for (uint32_t pref = 0; pref < PREF_FLAGS; ++pref)
        EXPECT_EQ(PrConstGetFlagInfo(pref).location == PREF_LOCATION_LOCAL, PrConstGetFlagInfo(pref).name != nullptr);
    // These are the two windows that do not belong to the account block, which is why the block
    // limit test counts PREF_WINDOWS - 2.
    EXPECT_EQ(PrConstGetWindowInfo(73).location, (uint32_t)PREF_LOCATION_LOCAL);
    EXPECT_EQ(PrConstGetWindowInfo(96).location, (uint32_t)PREF_LOCATION_CHAR);
    EXPECT_DEATH(PrConstGetEnumInfo(PREF_ENUMS), "Assertion: pref < arrsize\\(s_enumInfo\\)");
}

namespace {

// The levels q20 and q21 go into device metrics 20 and 21, and mb is in megabytes.
struct GraphicsCase {
    bool useDevice;
    uint32_t caps, mb, q20, q21;
    PrGraphicsDefaults want;  // extra, postProcess, postProcessHigh, reflections, shadow, terrain, textureLod
};
// Rows sit close together on purpose to show what each input decides. With the same caps 0x100, 20
// MB gives no reflections and 40 MB gives 1. With caps 0x2008000, raising memory from 16 to 64 MB
// moves the texture LOD from 1 to 0 and turns post-processing on, although both levels drop from 2
// to 1.
const GraphicsCase GRAPHICS_CASES[] = {
    {true, 0x2448100, 256, 2, 2, {1, 1, 1, 3, 2, 3, 0}},
    {true, 0x100, 20, 1, 0, {0, 0, 0, 0, 1, 2, 0}},
    {true, 0x100, 40, 0, 0, {0, 0, 0, 1, 1, 1, 0}},
    {true, 0x8100, 40, 0, 1, {0, 0, 0, 2, 2, 3, 0}},
    {true, 0, 8, 2, 2, {0, 0, 0, 0, 1, 1, 2}},
    {true, 0x2008000, 16, 2, 2, {1, 0, 0, 0, 1, 1, 1}},
    {true, 0x2008000, 64, 1, 1, {0, 1, 0, 0, 2, 1, 0}},
    {false, 0x8100, 64, 0, 0, {0, 0, 0, 2, 2, 3, 0}},  // no device: both levels count as 1
};

}  // namespace

TEST(Pref, GraphicsDefaultsFollowTheDevice) {
    for (const GraphicsCase& c : GRAPHICS_CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.caps << std::dec << " " << c.mb << " MB " << c.q20 << c.q21);
        // The knobs are global, so each case starts from fresh ones and cannot inherit a metric
        // from the row before.
        g_fakePref = FakePrefKnobs{};
        g_fakePref.device = c.useDevice;
        g_fakePref.metrics[19] = c.caps;
        g_fakePref.metrics[25] = c.mb * 1048576;
        g_fakePref.metrics[20] = c.q20;
        g_fakePref.metrics[21] = c.q21;
        // The adapter exists just when the device is not used, though both carry the same caps and
        // memory. A case therefore fails if the defaults are taken from the wrong source.
        g_fakePref.adapter = !c.useDevice;
        g_fakePref.adapterCaps = c.caps;
        g_fakePref.adapterMemory = c.mb * 1048576;
        PrGraphicsDefaults out;
        PrGetGraphicsDefaults(c.useDevice, &out);
        EXPECT_EQ(out.extra, c.want.extra);
        EXPECT_EQ(out.postProcess, c.want.postProcess);
        EXPECT_EQ(out.postProcessHigh, c.want.postProcessHigh);
        EXPECT_EQ(out.reflections, c.want.reflections);
        EXPECT_EQ(out.shadowQuality, c.want.shadowQuality);
        EXPECT_EQ(out.terrainQuality, c.want.terrainQuality);
        EXPECT_EQ(out.textureLod, c.want.textureLod);
    }
    // Leaves the knobs as they were found, since later tests start from the same global.
    g_fakePref = FakePrefKnobs{};
}

// --- The store -----------------------------------------------------------------------------

TEST(Pref, StartsFromTheDefaults) {
    // The store is initialized in the child only, which keeps it uninitialized in the parent for
    // the tests that expect the s_initialized assertion. The chat filter level is checked before
    // any level is set, where it depends on the territory: 1 at first, 3 for territory 6. After
    // that a set level is returned as it is, including 0.
    EXPECT_IN_CHILD({
        Start();
        EXPECT_EQ(PrGetValue(PREF_VALUE_SCREEN_SIZE_X), 1024u);
        EXPECT_EQ(PrGetValue(43), 3u);  // PregameScene
        EXPECT_EQ(PrGetValue(0), 1u);   // the first row of the party-sort mapping
        EXPECT_EQ(PrGetEnum(PREF_ENUM_SHADER_QUALITY), 3u);
        EXPECT_EQ(PrGetEnum(PREF_ENUM_UI_SCALE), 0u);
        EXPECT_EQ(PrGetEnum(PREF_ENUM_REFLECTIONS), 0u);  // no adapter: the lowest graphics
        EXPECT_EQ(PrGetValue(PREF_VALUE_TEXTURE_LOD), 2u);
        EXPECT_EQ(PrGetFlag(18), 1u);
        EXPECT_EQ(PrGetFlag(11), 1u);
        EXPECT_EQ(PrGetFlag(49), 0u);
        EXPECT_EQ(PrGetFlag(PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT), 1u);
        EXPECT_EQ(PrGetFlag(PREF_FLAG_VERTICAL_SYNC), 1u);
        EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_SLOT_ORDER)), u"");
        EXPECT_EQ(std::vector<uint32_t>(PrGetKeys(), PrGetKeys() + KEYS),
                  std::vector<uint32_t>(ConstKeyGetDefaultBindings(), ConstKeyGetDefaultBindings() + KEYS));
        EXPECT_TRUE(PrIsWindowVisible(53) && PrIsWindowDefault(53));
        EXPECT_FALSE(PrIsWindowVisible(54));
        EXPECT_EQ(PrGetPostProcessMask(), 0x1Du | 0x02 | 0x40);
        EXPECT_EQ(PrGetChatFilterLevel(), 1u);
        g_fakePref.territory = 6;
        EXPECT_EQ(PrGetChatFilterLevel(), 3u);
        g_fakePref.territory = 0;
        PrSetChatFilterLevel(2);
        EXPECT_EQ(PrGetChatFilterLevel(), 2u);
        PrSetChatFilterLevel(0);
        EXPECT_EQ(PrGetChatFilterLevel(), 0u);
        // Nothing was written: defaults never schedule.
        EXPECT_TRUE(g_fakeAuthSends.empty());
    });
}

// Storing, comparing and notifying go together: a call that leaves the stored value equal must
// leave no note. The sequence mixes such calls with real changes, so just five notes are expected
// from it.
TEST(Pref, SettersStoreOnlyChangesAndNotify) {
    // The enumeration's note carries the table index, not the value: UiScale set to 0xFFFFFFFF is
    // noted as "140 6 0" while PrGetEnum() returns 0xFFFFFFFF. Values are noted after clamping, so
    // a width of 320 appears as 640. Strings leave no entry in the list. Window coordinates
    // compare with a tolerance, which is why a move of 0.4 is ignored.
    EXPECT_IN_CHILD({
        Start();
        PrSetFlag(18, 5);  // holds 1: flags compare as truth values
        PrSetFlag(18, 0);
        PrSetEnum(PREF_ENUM_FPS_LIMIT, 9);  // not in the table: index 0, which it holds
        PrSetEnum(PREF_ENUM_UI_SCALE, 0xFFFFFFFF);
        PrSetValue(PREF_VALUE_SCREEN_SIZE_X, 320);  // clamped quietly: no range check
        PrSetValue(PREF_VALUE_VOL_MUSIC, 40);
        PrSetValue(PREF_VALUE_VOL_MUSIC, 40);
        PrSetString(PREF_STRING_EMAIL, u"A@b.c");
        PrSetString(PREF_STRING_EMAIL, u"a@B.C");  // compared without case
        EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_EMAIL)), u"A@b.c");
        MoveWindow(0, 0);  // no longer the default record
        EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"141 18 0", "140 6 0", "142 14 640", "142 26 40", "143 0 1"}));
        EXPECT_EQ(PrGetEnum(PREF_ENUM_UI_SCALE), 0xFFFFFFFFu);
        PrWindow w;
        PrGetWindow(0, &w);
        w.a += 0.4f;  // moved by less than half a unit: unchanged
        PrSetWindow(0, &w);
        EXPECT_TRUE(TakeNotes().empty());

        uint32_t keys[KEYS];
        MemCopy(keys, PrGetKeys(), sizeof(keys));
        keys[3] = 200;
        PrSetKeys(keys, KEYS);
        PrSetKeys(keys, KEYS);
        EXPECT_EQ(TakeNotes(), std::vector<std::string>{"keys"});
        EXPECT_EQ(FrameTestGetKeyRemapTable()[3], 200u);
    });
}

TEST(Pref, ArgumentsAreChecked) {
    // These two need a process in which the store was never started, so no test may call Start()
    // outside a child or a death test.
    EXPECT_DEATH(PrGetFlag(0), "Assertion: s_initialized\n");
    EXPECT_DEATH(PrSetValue(0, 0), "Assertion: s_initialized\n");
    // Each check runs in a process of its own that starts the store first.
    EXPECT_DEATH((Start(), PrGetFlag(PREF_FLAGS)), "Assertion: pref < PREF_FLAGS\n");
    // The patterns are regular expressions matched against the assertion text, so parentheses and
    // bars in the asserted expression have to be escaped.
    EXPECT_DEATH((Start(), PrGetValue(PREF_VALUES)), "Assertion: pref < PREF_VALUES\n");
    EXPECT_DEATH((Start(), PrSetFlag(PREF_FLAGS, 1)), "Assertion: pref < arrsize\\(s_flags\\)\n");
    EXPECT_DEATH((Start(), PrSetWindowVisible(PREF_WINDOWS, true)), "Assertion: pref < arrsize\\(s_windows\\)\n");
    EXPECT_DEATH((Start(), PrSetString(0, nullptr)), "Assertion: string\n");
    EXPECT_DEATH((Start(), PrLoadAccountData(0, "x")), "Assertion: bytes \\|\\| !data\n");
    uint32_t keys[KEYS] = {};
    // The binding table is replaced as a whole; even one entry fewer is refused.
    EXPECT_DEATH((Start(), PrSetKeys(keys, KEYS - 1)), "Assertion: count == KEYS\n");
    // A value the client sets for a range-checked preference must lie in range.
    EXPECT_DEATH((Start(), PrSetValue(7 /* FloaterScale */, 101)), "Assertion: clampedValue == clientValue\n");
}

namespace {

struct PositionBitCase {
    uint32_t frame;
    uint32_t window;
};
// The mapping is not a plain shift. Four bits move up by one place (0x01 to 0x02, 0x08 to 0x10),
// but 0x04 and 0x10 go to 0x20 and 0x08, the reverse of what a shift would give. Each row sets a
// single bit so that a mix-up cannot hide.
const PositionBitCase POSITION_BIT_CASES[] = {
    {0x01, 0x02}, {0x02, 0x04}, {0x04, 0x20}, {0x08, 0x10}, {0x10, 0x08}, {0x20, 0x40},
};

}  // namespace

TEST(Pref, WindowsConvertToFramePositions) {
    EXPECT_IN_CHILD({
        Start();
        for (const PositionBitCase& c : POSITION_BIT_CASES) {
            SCOPED_TRACE(c.frame);
            // Four different coordinates show where each one lands: the frame's bottom, 2, becomes
            // d and its top, 4, becomes b, while 1 and 3 become a and c.
            FramePosition position = {c.frame, 1, 2, 3, 4};
            PrWindow w;
            // The conversion carries over the visible bit stored for window 5. It is cleared first
            // so that the flags can be compared with the anchor bit alone.
            PrSetWindowVisible(5, false);
            PrWindowFromFrame(5, &position, &w);
            EXPECT_EQ(w.flags, c.window);  // the stored visible bit (now clear) is kept
            EXPECT_EQ(w.a, 1.0f);
            EXPECT_EQ(w.b, 4.0f);
            EXPECT_EQ(w.c, 3.0f);
            EXPECT_EQ(w.d, 2.0f);
            w.flags |= PREF_WINDOW_VISIBLE | 0x80;  // bits the frame has no place for
            FramePosition back;
            PrWindowToFrame(&w, &back);
            EXPECT_EQ(back.flags, c.frame);
            EXPECT_EQ(back.bottom, 2.0f);
            EXPECT_EQ(back.top, 4.0f);
        }
    });
}

// --- Write delays --------------------------------------------------------------------------

namespace {

struct DelayStep {
    uint32_t at;  // ms after the scenario's start
    char change;  // 'f' an account flag, 'w' an account window
};
struct DelayCase {
    const char* name;
    std::vector<DelayStep> steps;
    std::vector<uint32_t> sends;  // ms after the start
};
// A flag is due 3000 ms and a window 30000 ms after the block's first unsent change, and later
// changes do not restart the wait. So flags at 0 and 2500 go out together at 3000, not at 5500. A
// window at 0 followed by a flag at 10000 is sent at 10000, because the flag's 3000 ms counted
// from 0 have already passed. After a write the count begins again: a flag at 5000 is sent at
// 8000.
const DelayCase DELAY_CASES[] = {
    {"two changes, one write", {{0, 'f'}, {2500, 'f'}}, {3000}},
    {"windows wait longer", {{0, 'w'}, {20000, 'w'}}, {30000}},
    {"a flag after a window is due at once", {{0, 'w'}, {10000, 'f'}}, {10000}},
    {"a window does not put off a flag", {{0, 'f'}, {1000, 'w'}}, {3000}},
    {"a change after a write starts anew", {{0, 'f'}, {5000, 'f'}}, {3000, 8000}},
};

}  // namespace

// Each case runs on the same store and clock, 100000 ms after the previous one, and compares the
// send times relative to its own start.
TEST(Pref, WritesAreDelayedFromTheFirstChange) {
    EXPECT_IN_CHILD({
        Start();
        uint32_t start = 100000;
        for (const DelayCase& c : DELAY_CASES) {
            SCOPED_TRACE(c.name);
            // Sends from the earlier cases are dropped so that only this case's writes are
            // counted.
            g_fakeAuthSends.clear();
            for (const DelayStep& step : c.steps) {
                FakePrefAdvanceTo(start + step.at);
                // The flag is toggled instead of set to a constant, since storing an equal value
                // would not count as a change and nothing would be scheduled.
                if (step.change == 'f') PrSetFlag(0, !PrGetFlag(0));
                else MoveWindow(0, 10);
            }
            // 60000 ms is past the latest possible write of any case, so nothing is left pending
            // when the next one starts.
            FakePrefAdvanceTo(start + 60000);
            std::vector<uint32_t> sends;
            for (const FakePrefSend& s : g_fakeAuthSends) sends.push_back(s.atMs - start);
            EXPECT_EQ(sends, c.sends);
            start += 100000;
        }
    });
}

TEST(Pref, UnsentBlocksStayDirtyAndLocalWritesWaitForQuit) {
    // A send that fails leaves the block dirty but sets no new timer. The next change picks it up,
    // and as the wait still counts from the first unsent change, 3000 ms ago by then, the block
    // goes out without a further delay. Account and character blocks are counted in separate
    // lists, and changes made during playback schedule nothing. PrFlushPending() also removes the
    // timer of the local write it carries out.
    EXPECT_IN_CHILD({
        Start();
        g_fakePref.authSendResult = 0;  // not logged in
        PrSetFlag(0, 1);
        FakePrefAdvanceTo(g_fakePref.nowMs + 3000);
        EXPECT_EQ(g_fakeAuthSends.size(), 1u);
        EXPECT_TRUE(FakePrefTimerDues().empty());
        g_fakePref.authSendResult = 1;
        PrSetFlag(1, 1);  // overdue since the first change: sent at once
        FakePrefAdvanceTo(g_fakePref.nowMs);
        EXPECT_EQ(g_fakeAuthSends.size(), 2u);

        // The character block goes through the character client.
        PrSetFlag(11, 0);
        FakePrefAdvanceTo(g_fakePref.nowMs + 3000);
        EXPECT_EQ(g_fakeCharSends.size(), 1u);

        // A playback changes nothing on the servers.
        g_fakePref.playback = true;
        PrSetFlag(0, 0);
        EXPECT_TRUE(FakePrefTimerDues().empty());
        g_fakePref.playback = false;

        // Local changes: written by the timer or at quit, whichever comes first.
        PrSetValue(PREF_VALUE_VOL_UI, 10);
        EXPECT_EQ(FakePrefTimerDues(), std::vector<uint32_t>{g_fakePref.nowMs + 3000});
        PrFlushPending();
        EXPECT_TRUE(FakePrefTimerDues().empty());
    });
}

// --- Record blocks -------------------------------------------------------------------------

namespace {

// Changes a spread of account preferences away from their defaults.
void ChangeAccountPrefs() {
    PrSetFlag(0, 1);
    PrSetFlag(18, 0);
    uint32_t keys[KEYS];
    MemCopy(keys, PrGetKeys(), sizeof(keys));
    // Indexes 0 and 116 are the two ends of the binding table (117 is already out of range for a
    // block), and 0xFFFF is the largest binding its 16-bit field can carry.
    keys[0] = 1;
    keys[116] = 0xFFFF;
    PrSetKeys(keys, KEYS);
    PrSetString(PREF_STRING_SLOT_ORDER, u"3,1,2");
    // The small choices are written to a block in another form than the store holds, so the round
    // trip covers the mapping both ways. Vote needs all 32 bits and so takes the largest size
    // code.
    PrSetValue(0, 0);   // party sort: stored as 1
    PrSetValue(17, 3);  // skill sort method: stored as 7
    PrSetValue(3, 8);
    PrSetValue(4, 7);
    PrSetValue(28, 0x12345678);  // Vote
    PrSetValue(PREF_VALUE_CLOCK_MODE, 2);
    // Window 10 does not survive a block unchanged: after loading, its a and c are both 1000
    // instead of 500 and 1000. The round trip test therefore sets it again before it compares the
    // state.
    const PrWindow windows[] = {
        {PREF_WINDOW_VISIBLE | PREF_WINDOW_ANCHOR_A | PREF_WINDOW_ANCHOR_B, 10, 20, 110, 80},  // byte pairs
        {PREF_WINDOW_ANCHOR_C | PREF_WINDOW_ANCHOR_D | PREF_WINDOW_PINNED, 500, -300, 1000, 200},
        {PREF_WINDOW_VISIBLE, -40, 7, 300, 9},
    };
    PrSetWindow(1, &windows[0]);
    PrSetWindow(10, &windows[1]);
    PrSetWindow(20, &windows[2]);
    PrSetWindowVisible(2, false);
}

// Puts the store's flags, slot order, values, keys and windows into one string, so that two states
// compare with a single ==. Commas separate the numbers, as 1 and 11 would otherwise read like 11
// and 1. Local and character preferences are included, so a block that disturbed them would show
// as well.
std::string AccountState() {
    std::string s;
    for (uint32_t pref = 0; pref < PREF_FLAGS; ++pref) s += std::to_string(PrGetFlag(pref));
    s += "|" + CallLogUtf8(PrGetString(PREF_STRING_SLOT_ORDER)) + "|";
    for (uint32_t pref = 0; pref < PREF_VALUES; ++pref) s += std::to_string(PrGetValue(pref)) + ",";
    for (uint32_t i = 0; i < KEYS; ++i) s += std::to_string(PrGetKeys()[i]) + ",";
    for (uint32_t pref = 0; pref < PREF_WINDOWS; ++pref) {
        PrWindow w;
        PrGetWindow(pref, &w);
        char text[96];
        // Blocks do not carry the default bit.
        snprintf(text, sizeof(text), "|%u:%g,%g,%g,%g", w.flags & ~PREF_WINDOW_DEFAULT, w.a, w.b, w.c, w.d);
        s += text;
    }
    return s;
}

}  // namespace

TEST(Pref, AccountBlockRoundTrip) {
    // The 'K' body is a 16-bit count followed by index and binding pairs: 2, then 0 to 1, then 116
    // to 0xFFFF. The 's' body counts its terminator, so "3,1,2" has length 6. In the 'v' mask,
    // byte 3 covers keys 24 to 31: 0xEF marks 24 to 27 and 29 to 31, then 0x03 marks 32 and 33 and
    // 0x01 marks 40. At the end the block is built once more and must match byte for byte.
    EXPECT_IN_CHILD({
        Start();
        ChangeAccountPrefs();
        Block block = Build(PREF_LOCATION_ACCT);
        EXPECT_EQ(block[0] | block[1] << 8, 8);
        std::map<char, Block> records = Records(block);
        EXPECT_EQ(records.size(), 5u);
        // Only the changed bindings travel.
        EXPECT_EQ(records['K'], (Block{2, 0, 0, 0, 1, 0, 116, 0, 0xFF, 0xFF}));
        EXPECT_EQ(records['s'], (Block{6, '3', 0, ',', 0, '1', 0, ',', 0, '2', 0, 0, 0}));
        // Values in ascending key order, each a 2-bit size code and its stored form:
        // 27 party sort 1 (code 0), 29 = 8 (code 1), 30 = 7 (code 0), 24 filter 2, 25 sort 7,
        // 26 view 2, 33 vote (code 3), 40 clock 2.
        const Block& v = records['v'];
        ASSERT_GE(v.size(), 9u);
        EXPECT_EQ(v[0], 8);
        EXPECT_EQ(Block(v.begin() + 1, v.begin() + 9), (Block{0, 0, 0, 0xEF, 0x03, 0x01, 0, 0}));
        // The windows: 1 and 20 as byte pairs, 10 as words with its negative extent as 0.
        const Block& w = records['w'];
        ASSERT_GE(w.size(), 17u);
        PrWindow w10;
        PrGetWindow(10, &w10);
        EXPECT_EQ(w10.flags, PREF_WINDOW_ANCHOR_C | PREF_WINDOW_ANCHOR_D | PREF_WINDOW_PINNED);

        std::string before = AccountState();
        PrResetServerPrefs();
        EXPECT_NE(AccountState(), before);
        TakeNotes();
        Load(block);
        std::vector<std::string> notes = TakeNotes();
        EXPECT_EQ(notes.back(), "keys");
        // Window 10's extent came back as 0: its c equals its a.
        PrGetWindow(10, &w10);
        EXPECT_EQ(w10.c, 1000.0f);
        EXPECT_EQ(w10.a, 1000.0f);
        PrWindow fixed = {PREF_WINDOW_ANCHOR_C | PREF_WINDOW_ANCHOR_D | PREF_WINDOW_PINNED, 500, -300, 1000, 200};
        PrSetWindow(10, &fixed);
        EXPECT_EQ(AccountState(), before);
        EXPECT_EQ(Build(PREF_LOCATION_ACCT), block);
    });
}

TEST(Pref, CharacterBlockBytes) {
    // The expected block is assembled by hand: version 5, then the flags, an empty string record,
    // a value mask with no bits, and the windows. Window key 94 is bit 6 of mask byte 11, which is
    // byte 12 of the body because the mask size comes first. Before loading, window 96 is shown
    // and flag 49 cleared, so that hiding the window and applying the flag each leave a visible
    // note.
    EXPECT_IN_CHILD({
        Start();
        PrSetFlag(49, 1);  // key 7
        Block want = {5, 0, 'f', 33, 0, 16};
        Block present(16, 0), values(16, 0);
        for (uint32_t key : {36, 58, 10, 11, 12, 13, 6, 7}) present[key / 8] |= (uint8_t)(1 << key % 8);
        for (uint32_t key : {36, 58, 10, 11, 12, 13, 6, 7}) values[key / 8] |= (uint8_t)(1 << key % 8);
        want.insert(want.end(), present.begin(), present.end());
        want.insert(want.end(), values.begin(), values.end());
        Record(&want, 's', {});
        Record(&want, 'v', Block{8, 0, 0, 0, 0, 0, 0, 0, 0});
        // Window 96 (key 94), hidden by default: written, as byte pairs of zeros.
        Block windows(17, 0);
        windows[0] = 16;
        windows[1 + 94 / 8] = 1 << 94 % 8;
        windows.insert(windows.end(), {0x60, 0, 0, 0, 0});
        Record(&want, 'w', windows);
        EXPECT_EQ(Build(PREF_LOCATION_CHAR), want);

        // Entering a character hides its window first, then applies the block.
        PrSetWindowVisible(96, true);
        PrSetFlag(49, 0);
        TakeNotes();
        PrLoadCharacterData((uint32_t)want.size(), want.data());
        EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"143 96 2", "141 49 1", "143 96 0"}));
    });
}

// Records that were read completely before the damage stay applied; the damaged record ends the
// read, and what follows it must have no effect. A flag record placed after the damage serves as
// the probe.
TEST(Pref, BlockReadingIsBoundedAndKeepsWhatCameBeforeACut) {
    // Even a load that applies nothing announces "keys" once. In the cut block the last flag
    // record is one byte short and is ignored as a whole. The value stream has one byte: 2 bits
    // hold the code, and the 6 left cannot supply the 8 that code 1 needs. Window key 2 has no
    // window, yet its five bytes must be consumed for key 3 to be read from the right place; there
    // 5, 6 gives a = 5 and c = 6 - 5 = 1.
    EXPECT_IN_CHILD({
        Start();
        Load({});
        Load({8});
        Load({8, 0});
        Load({9, 0, 'f', 33, 0});  // a newer version than this client's
        EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"keys", "keys", "keys", "keys"}));

        // Unknown records are skipped; a cut record ends the read.
        Block block = {8, 0};
        Record(&block, 'z', {1, 2, 3});
        Record(&block, 'f', FlagRecord(72, true));      // flag 0
        Block keys = {2, 0, 5, 0, 9, 0, 117, 0, 1, 0};  // the second entry's index is out of range
        Record(&block, 'K', keys);
        Record(&block, 'f', FlagRecord(73, true));  // flag 1: never read
        Load(block);
        EXPECT_EQ(PrGetFlag(0), 1u);
        EXPECT_EQ(PrGetKeys()[5], 9u);
        EXPECT_EQ(PrGetFlag(1), 0u);

        Block cut = {8, 0};
        Record(&cut, 'f', FlagRecord(17, true));  // flag 2
        Record(&cut, 'f', FlagRecord(16, true));  // flag 3
        cut.resize(cut.size() - 1);
        Load(cut);
        EXPECT_EQ(PrGetFlag(2), 1u);
        EXPECT_EQ(PrGetFlag(3), 0u);

        // A value stream that runs out ends the read; a window key without a window is
        // read over.
        Block values = {8, 0};
        Record(&values, 'v', Block{1, 1 << 0, 0x01});  // key 0 "Language": code 1 needs 8 bits
        Record(&values, 'f', FlagRecord(31, true));    // flag 4: never read
        Load(values);
        EXPECT_EQ(PrGetFlag(4), 0u);
        Block windows = {8, 0};
        Record(&windows, 'w', Block{1, (1 << 2) | (1 << 3), 0x61, 1, 2, 3, 4, 0x61, 5, 6, 7, 8});  // keys 2, 3
        Load(windows);
        PrWindow w4;
        PrGetWindow(4, &w4);  // key 3
        EXPECT_EQ(w4.flags, 1u);
        EXPECT_EQ(w4.a, 5.0f);
        EXPECT_EQ(w4.c, 1.0f);  // extent minus position
        EXPECT_EQ(w4.b, 7.0f);
        EXPECT_EQ(w4.d, 1.0f);
    });
}

namespace {

struct ConvertCase {
    const char* name;
    uint32_t location;
    Block in;
    Block out;  // empty: cannot be converted
};

// Returns a single record as a block of its own, without a version, for use as a part in Cat().
Block Rec(char type, const Block& body) {
    Block b;
    Record(&b, type, body);
    return b;
}
Block Cat(std::initializer_list<Block> parts) {
    Block b;
    for (const Block& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Successful rows end at version 8 for the account and 5 for a character. Account 1 turns the flag
// word 0x0008 into the presence mask 0x78 (keys 3 to 6) and the values 0x48 (keys 3 and 6).
// Account 3 gains record lengths, and window key 48 loses its visible bit (0x01 becomes 0x00)
// while key 40 keeps its 0x61. Character 2 moves the bits 0x07 up to 0x38 and drops its pairs;
// character 4 keeps just its flags.
const ConvertCase CONVERT_CASES[] = {
    {"account 1",
     PREF_LOCATION_ACCT,
     {1, 0, 'f', 0x08, 0x00, 'k', 1, 5, 77},
     Cat({{8, 0}, Rec('f', {2, 0x78, 0, 0x48, 0}), Rec('k', {1, 5, 77})})},
    {"account 2", PREF_LOCATION_ACCT, {2, 0, 'f', 0x10, 0, 0x10, 0}, Cat({{8, 0}, Rec('f', {2, 0x10, 0, 0x10, 0})})},
    {"account 3",
     PREF_LOCATION_ACCT,
     {3,    0, 'f', 1, 0x20, 0x20, 's', 2, 'a', 0, 0, 0, 'w', 7, 0, 0, 0, 0, 0, 0x01, 0x01,  // keys 40, 48
      0x61, 1, 2,   3, 4,    0x01, 1,   0, 2,   0, 3, 0, 4,   0},
     Cat({{8, 0}, Rec('f', {1, 0x20, 0x20}), Rec('s', {2, 'a', 0, 0, 0}), Rec('w', {7,    0, 0, 0, 0, 0,    0x01, 0x01,
                                                                                    0x61, 1, 2, 3, 4, 0x00, 1,    0,
                                                                                    2,    0, 3, 0, 4, 0})})},
    {"account 4", PREF_LOCATION_ACCT, Cat({{4, 0}, Rec('z', {9})}), Cat({{8, 0}, Rec('z', {9})})},
    {"account 7", PREF_LOCATION_ACCT, {7, 0}, {8, 0}},
    {"account 0", PREF_LOCATION_ACCT, {0, 0}, {}},
    {"account 1, unknown record", PREF_LOCATION_ACCT, {1, 0, 's', 0}, {}},
    {"account 3, cut window", PREF_LOCATION_ACCT, {3, 0, 'w', 1, 1, 0x61, 1, 2}, {}},
    {"character 2", PREF_LOCATION_CHAR, {2, 0, 0x07, 1, 2}, Cat({{5, 0}, Rec('f', {2, 0x38, 0, 0x38, 0})})},
    {"character 3", PREF_LOCATION_CHAR, {3, 0, 'f', 0x81, 0, 'k', 0}, Cat({{5, 0}, Rec('f', {2, 0x81, 0, 0x81, 0})})},
    {"character 4",
     PREF_LOCATION_CHAR,
     {4, 0, 'k', 1, 1, 2, 'w', 1, 1, 0x60, 1, 2, 3, 4, 'f', 3, 0, 1, 0},
     Cat({{5, 0}, Rec('f', {2, 3, 0, 1, 0})})},
    {"character 1", PREF_LOCATION_CHAR, {1, 0}, {}},
    {"character 2, odd pairs", PREF_LOCATION_CHAR, {2, 0, 0x07, 1}, {}},
};

}  // namespace

TEST(Pref, OlderBlocksConvertThroughEveryVersion) {
    for (const ConvertCase& c : CONVERT_CASES) {
        SCOPED_TRACE(c.name);
        Array<uint8_t> out;
        // Conversion works on bytes alone, so no store is started. The output is looked at only on
        // success, and an empty expected block stands for a refusal.
        bool converted = PrDataConvertBlock(c.location, (uint32_t)c.in.size(), c.in.data(), &out);
        EXPECT_EQ(converted, !c.out.empty());
        if (converted) {
            EXPECT_EQ(Block(out.Ptr(), out.Ptr() + out.Count()), c.out);
        }
    }
}

namespace {

struct ResetCase {
    uint16_t version;
    std::vector<uint32_t> windows;
};
// Each row lists the windows of its own version, not those of the later ones: a version 4 block
// resets 19 and 59 but leaves 7, 58 and 76 where they were moved. Version 8 is current and resets
// none.
const ResetCase RESET_CASES[] = {{4, {19, 59}}, {5, {7}}, {6, {76}}, {7, {58}}, {8, {}}};

}  // namespace

TEST(Pref, OldAccountBlocksResetTheWindowsTheirVersionChanged) {
    // The blocks in the loop hold nothing but a version, so a window that returns to its default
    // can only have been reset because of that version.
    EXPECT_IN_CHILD({
        Start();
        // Version 1 flags: keys 3 and 6 set of 3 to 6; key 6 is a character flag.
        Load({1, 0, 'f', 0x08, 0x00, 'k', 1, 5, 77});
        EXPECT_EQ(PrGetFlag(23), 1u);  // key 3
        EXPECT_EQ(PrGetFlag(47), 0u);  // key 4, 1 by default
        EXPECT_EQ(PrGetFlag(48), 1u);  // key 6: not an account flag, untouched
        EXPECT_EQ(PrGetKeys()[5], 77u);
        for (const ResetCase& c : RESET_CASES) {
            SCOPED_TRACE(c.version);
            // Moving the five windows first takes away their default state; otherwise a window the
            // load had left alone would look as if it had been reset.
            for (uint32_t pref : {7u, 19u, 58u, 59u, 76u}) MoveWindow(pref, 5);
            Load({(uint8_t)c.version, 0});
            for (uint32_t pref : {7u, 19u, 58u, 59u, 76u}) {
                bool reset = std::find(c.windows.begin(), c.windows.end(), pref) != c.windows.end();
                EXPECT_EQ(PrIsWindowDefault(pref), reset) << "window " << pref;
                // Puts the window back to its default before the next version, so that the moves
                // do not add up.
                PrResetWindow(pref);
            }
        }
    });
}

TEST(Pref, AccountBlockStaysWithinWhatTheClientSends) {
    // Keys, string and windows are made as large as they can be, and the block is then built under
    // the normal limit and under a smaller one. Windows are the part that may be left out; the
    // keys, the string and the values have to arrive in both passes.
    EXPECT_IN_CHILD({
        Start();
        uint32_t keys[KEYS];
        for (uint32_t i = 0; i < KEYS; ++i) keys[i] = 1000 + i;
        PrSetKeys(keys, KEYS);
        std::u16string order(PREF_STRING_CHARS - 1, u'9');
        PrSetString(PREF_STRING_SLOT_ORDER, order.c_str());
        PrSetValue(28, 0xFFFFFFFF);
        for (uint32_t pref = 0; pref < PREF_WINDOWS; ++pref) {
            // Adding pref gives each window its own a, so a record restored to the wrong window is
            // noticed. Coordinates this large do not fit the single-byte form.
            PrWindow w = {PREF_WINDOW_VISIBLE, 1000.0f + pref, 2000, 3000, 4000};
            PrSetWindow(pref, &w);
        }
        // Everything at its largest still fits the 2048 bytes: all windows go.
        for (uint32_t limit : {0u, 1500u}) {
            SCOPED_TRACE(limit);
            // A limit of 0 selects the normal one, 2048 bytes.
            PrTestSetBlockLimit(limit);
            Block block = Build(PREF_LOCATION_ACCT);
            EXPECT_LE(block.size(), limit ? limit : 2048u);
            // A window in the wide form takes 9 bytes, one for its flags and four 16-bit numbers.
            // If 9 more bytes would still have fitted under the limit, a window was left out
            // without need.
            EXPECT_GT(block.size() + 9, limit ? limit : 1996u);  // as many windows as there is room for

            // Taken before the reset and the load, as neither of them may send anything back to
            // the server.
            uint32_t before = (uint32_t)g_fakeAuthSends.size();
            PrResetServerPrefs();
            Load(block);
            for (uint32_t i = 0; i < KEYS; ++i) EXPECT_EQ(PrGetKeys()[i], 1000 + i);
            // The record counts characters in a single byte with the terminator included, so 254
            // characters plus the terminator make the maximum of 255.
            EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_SLOT_ORDER)), order.substr(0, 254));
            EXPECT_EQ(PrGetValue(28), 0xFFFFFFFFu);
            uint32_t restored = 0, defaults = 0;
            for (uint32_t pref = 0; pref < PREF_WINDOWS; ++pref) {
                if (PrConstGetWindowInfo(pref).location != PREF_LOCATION_ACCT) continue;
                PrWindow w;
                PrGetWindow(pref, &w);
                if (PrIsWindowDefault(pref)) ++defaults;
                else if (w.a == 1000.0f + pref && w.flags == PREF_WINDOW_VISIBLE) ++restored;
            }
            // Each account window must be either fully restored or at its default. One that came
            // back with other numbers would fall into neither count.
            EXPECT_EQ(restored + defaults, PREF_WINDOWS - 2);
            // Only the windows gave way.
            EXPECT_EQ(defaults > 0, limit != 0);
            EXPECT_EQ(g_fakeAuthSends.size(), before);
            for (uint32_t pref = 0; pref < PREF_WINDOWS; ++pref) {
                // Sets the windows again for the second pass, since the reset and the load have
                // replaced them.
                PrWindow w = {PREF_WINDOW_VISIBLE, 1000.0f + pref, 2000, 3000, 4000};
                PrSetWindow(pref, &w);
            }
        }
    });
}

// --- The local profile ---------------------------------------------------------------------

namespace {

// Has to be constructed before Start(), which reads the profile from the default archive. The
// directory is a member, so it lasts as long as this object.
struct TempArchive {
    CTempDir dir;
    TempArchive() {
        uint32_t error;
        HArchive archive = ArchiveOpen(dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        EXPECT_TRUE(archive);
        ArchiveSetDefault(archive);  // kept open for the child's life
    }
};

// Writes the profile text as file 3 of the default archive, so a TempArchive must exist already.
// The text is stored as UTF-16 with a leading byte order mark, each unit low byte first.
void WriteLocalFile(const std::u16string& text) {
    char16_t path[3];
    MakeArchiveFilePath(3, path);
    uint32_t error;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    ASSERT_TRUE(file);
    std::vector<uint8_t> bytes;
    for (char16_t ch : u"\xFEFF" + text) {
        bytes.push_back((uint8_t)ch);
        bytes.push_back((uint8_t)(ch >> 8));
    }
    FileWrite(file, bytes.data(), (uint32_t)bytes.size());
    HandleClose(HandleOf(file));
}

}  // namespace

TEST(Pref, LocalProfileIsReadClampedAndWrittenBack) {
    // Enumerations are kept in the profile as indexes: UiScale=5 is read as the value 4 and
    // written back as 5. An index past the end becomes the last one, so FpsLimit=9 is rewritten as
    // 3. Entries that belong to the account, such as SlotOrder, are neither read nor written.
    // Reading Windowed and VerticalSync back with a fallback of 9 proves that the entries exist,
    // because a missing one would return 9.
    EXPECT_IN_CHILD({
        TempArchive archive;
        WriteLocalFile(
            u"[Prefs]\r\nWindowed=0\r\nSoundEax=1\r\nUiScale=5\r\nFpsLimit=9\r\nShaderQuality=4294967295\r\n"
            u"ScreenSizeX=320\r\nLanguage=7\r\nCameraFov=120\r\nPregameScene=2\r\nEmail=a@b.c\r\n"
            u"SlotOrder=not local\r\nChatTab=5\r\n");
        Start();
        EXPECT_EQ(PrGetFlag(PREF_FLAG_WINDOWED), 0u);
        EXPECT_EQ(PrGetFlag(PREF_FLAG_SOUND_EAX), 1u);
        EXPECT_EQ(PrGetEnum(PREF_ENUM_UI_SCALE), 4u);        // index 5
        EXPECT_EQ(PrGetEnum(PREF_ENUM_FPS_LIMIT), 3u);       // index 9 clamped to the table's last
        EXPECT_EQ(PrGetEnum(PREF_ENUM_SHADER_QUALITY), 3u);  // likewise
        EXPECT_EQ(PrGetValue(PREF_VALUE_SCREEN_SIZE_X), 640u);
        EXPECT_EQ(PrGetValue(PREF_VALUE_LANGUAGE), 0u);
        EXPECT_EQ(PrGetValue(PREF_VALUE_CAMERA_FOV), 50u);
        EXPECT_EQ(PrGetValue(43), 2u);
        EXPECT_EQ(PrGetValue(2), 5u);
        EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_EMAIL)), u"a@b.c");
        EXPECT_EQ(std::u16string(PrGetString(PREF_STRING_SLOT_ORDER)), u"");
        EXPECT_EQ(PrGetValue(PREF_VALUE_VOL_MUSIC), 75u);  // absent: the default stays

        PrSetValue(PREF_VALUE_VOL_MUSIC, 40);
        PrSetString(PREF_STRING_SECURITY_CHARACTER_NAME, u"Some One");
        PrFlushPending();
        HProfile profile = ProfileCreate();
        char16_t path[3];
        MakeArchiveFilePath(3, path);
        ASSERT_TRUE(ProfileAddFile(profile, path));
        EXPECT_EQ(ProfileGetUnsigned(profile, u"Prefs", u"VolMusic", 0, 0), 40u);
        EXPECT_EQ(ProfileGetUnsigned(profile, u"Prefs", u"FpsLimit", 0, 0), 3u);
        EXPECT_EQ(ProfileGetUnsigned(profile, u"Prefs", u"UiScale", 0, 0), 5u);
        EXPECT_EQ(ProfileGetUnsigned(profile, u"Prefs", u"Windowed", 9, 0), 0u);
        EXPECT_EQ(ProfileGetUnsigned(profile, u"Prefs", u"VerticalSync", 9, 0), 1u);
        EXPECT_EQ(CallLogUtf8(ProfileGetString(profile, u"Prefs", u"SecurityCharacterName", u"", 0)), "Some One");
        EXPECT_EQ(ProfileGetValueCount(profile, u"Prefs", u"SlotOrder"), 0u);  // an account string
        EXPECT_EQ(ProfileGetValueCount(profile, u"Prefs", u"Vote"), 0u);       // an account value
        HandleClose(HandleOf(profile));
    });
}

TEST(Pref, LocalProfileWithoutAnArchive) {
    // Without an archive the read quietly leaves the defaults, while the failed write logs one
    // error. Lines are picked by their leading "2 ", the level in front of the message. The value
    // set before the failed write must still be held in memory.
    EXPECT_IN_CHILD({
        CLogCapture log;
        Start();  // nothing to read: the defaults stay
        EXPECT_EQ(PrGetValue(PREF_VALUE_SCREEN_SIZE_X), 1024u);
        PrSetValue(PREF_VALUE_VOL_MUSIC, 40);
        PrFlushPending();
        std::vector<std::string> errors;
        for (const std::string& line : log.Lines())
            if (line.rfind("2 ", 0) == 0) errors.push_back(line);
        EXPECT_EQ(errors, std::vector<std::string>{"2 Failed to write preferences file to archive."});
        EXPECT_EQ(PrGetValue(PREF_VALUE_VOL_MUSIC), 40u);
    });
}

// --- The frame-rate cap ----------------------------------------------------------------------

namespace {

struct FpsCase {
    uint32_t fpsLimit;  // the enumeration's value
    uint32_t fps;
    bool device;
    uint32_t refresh, vsync;
    uint32_t want;
};
// The cap is held between 15 and 400, and a limit of 0 with no rate given means 400. Limits 1 and
// 2 mean 30 and 60. Limit 3 follows the display, 144 on a 144 Hz device, or 60 without a device.
// With vertical sync on, a cap equal to the refresh rate is dropped and becomes 0, while 60 on a
// 75 Hz display is below it and stays.
const FpsCase FPS_CASES[] = {
    {0, 0, false, 0, 0, 400},  {1, 0, false, 0, 0, 30},  {2, 0, false, 0, 0, 60},    {3, 0, false, 0, 0, 60},
    {3, 0, true, 144, 0, 144}, {0, 10, false, 0, 0, 15}, {0, 900, false, 0, 0, 400}, {3, 0, true, 75, 1, 0},
    {2, 0, true, 75, 1, 60},   {0, 60, true, 0, 1, 0},
};

}  // namespace

TEST(Pref, FrameRateFollowsTheFpsLimit) {
    EXPECT_IN_CHILD({
        Start();
        for (const FpsCase& c : FPS_CASES) {
            SCOPED_TRACE(testing::Message() << "limit " << c.fpsLimit << " fps " << c.fps << " refresh " << c.refresh);
            // The limit is read from the store when UiApplyFpsLimit() runs, so it is set first;
            // the rate asked for is passed as the argument.
            PrSetEnum(PREF_ENUM_FPS_LIMIT, c.fpsLimit);
            g_fakePref.device = c.device;
            g_fakePref.metrics[22] = c.refresh;
            g_fakePref.metrics[15] = c.vsync;
            UiApplyFpsLimit(c.fps);
            EXPECT_EQ(g_fakePref.frameRate, c.want);
        }
    });
}
