#include "Game/Ui/Pregame/UiPregame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Ui.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Ui/UiChSummary.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeModel.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The pre-game screen under a recording parent, fed by its children's notifications as the
// select window and the play-style choice send them; the composites, models and files below
// as the UI neighbours' fakes (FakeUiNeighbours.h, FakeModel.h).

using Lines = std::vector<std::string>;

namespace {

constexpr float PI = 3.1415927f;

// --- The camera alone ------------------------------------------------------------------------

struct ModeCase {
    uint32_t mode;
    float pitch, distance, fov, yaw;  // targets entered from the overview, yaw from 0.5
    // Expected bit mask of what the player may move: 0 in the overview, where drags and wheel do
    // nothing, and the yaw flag alone in the wide mode.
    uint32_t control;
};
const ModeCase MODE_CASES[] = {
    {PREGAME_CAMERA_OVERVIEW, 0.0f, 100.0f, 1.3089970f, 0.5f, 0},
    {PREGAME_CAMERA_WIDE, 0.0190058f, 120.00001f, 1.3089970f, 0.5f, PREGAME_CAMERA_YAW_DRAG},
    {PREGAME_CAMERA_CLOSE, 0.0190058f, 85.0f, 0.8726647f, 0.0f, 7},
    {PREGAME_CAMERA_CHARACTER, 0.0190058f, 100.0f, 1.3089970f, 0.0f, 7},
};

TEST(UiPregameCamera, ModeTableTargets) {
    for (const ModeCase& c : MODE_CASES) {
        SCOPED_TRACE(c.mode);
        UiPregameCamera cam;
        UiPregameCameraInit(&cam);
        // A yaw other than 0 tells modes that leave it alone (overview, wide) from those that turn
        // it back to 0 (close, character).
        cam.yaw.target = 0.5f;
        UiPregameCameraSetTargets(&cam, c.mode, true);
        EXPECT_FLOAT_EQ(cam.pitch.target, c.pitch);
        EXPECT_FLOAT_EQ(cam.distance.target, c.distance);
        EXPECT_FLOAT_EQ(cam.fov.target, c.fov);
        EXPECT_FLOAT_EQ(cam.yaw.target, c.yaw);
        EXPECT_EQ(UiPregameCameraControl(c.mode), c.control);
    }
    // EXPECT_FLOAT_EQ lets a few neighbouring floats pass, so it would take 120.0 for 120.00001.
    // Comparing the bits pins the exact constant: 120.0 is 0x42F00000, and the expected value is
    // the next float up.
    uint32_t bits;
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    UiPregameCameraSetTargets(&cam, PREGAME_CAMERA_WIDE, true);
    memcpy(&bits, &cam.distance.target, 4);
    EXPECT_EQ(bits, 0x42F00001u);
    memcpy(&bits, &cam.pitch.target, 4);
    EXPECT_EQ(bits, 0x3C9BB20Du);
    // The character mode entered from another mode keeps the player's pitch, distance, turn.
    cam.pitch.target = 0.3f;
    cam.distance.target = 200.0f;
    cam.yaw.target = 1.0f;
    // With true, the same mode gave pitch 0.0190058, distance 100 and yaw 0 in the table above;
    // with false the three targets must stay as set.
    UiPregameCameraSetTargets(&cam, PREGAME_CAMERA_CHARACTER, false);
    EXPECT_FLOAT_EQ(cam.pitch.target, 0.3f);
    EXPECT_FLOAT_EQ(cam.distance.target, 200.0f);
    EXPECT_FLOAT_EQ(cam.yaw.target, 1.0f);
}

TEST(UiPregameCamera, PitchAndZoomStayWithinTheirLimits) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    cam.mode = PREGAME_CAMERA_CLOSE;
    // Far more than the range whatever the drag's scale, so the result is the limit itself. Value
    // and target are both clamped; a target left outside would pull the value past the limit in
    // later steps.
    UiPregameCameraDrag(&cam, 0.0f, -100000.0f, true, false);
    EXPECT_FLOAT_EQ(cam.pitch.value, PREGAME_PITCH_MAX);
    EXPECT_FLOAT_EQ(cam.pitch.target, PREGAME_PITCH_MAX);
    UiPregameCameraDrag(&cam, 0.0f, 100000.0f, true, false);
    EXPECT_FLOAT_EQ(cam.pitch.value, PREGAME_PITCH_MIN);
    UiPregameCameraWheel(&cam, -120.0f * 100);
    EXPECT_FLOAT_EQ(cam.distance.value, PREGAME_DISTANCE_MAX);
    UiPregameCameraDrag(&cam, 0.0f, 1.0f, false, true);  // right drag: -dy x 750
    EXPECT_FLOAT_EQ(cam.distance.value, PREGAME_DISTANCE_MIN);
    // The right drag asked for -750 and stopped at the minimum, 85. One notch from there gives
    // 98.75, and value and target move together, so nothing is left to ease.
    UiPregameCameraWheel(&cam, -120.0f);  // one notch out: 13.75
    EXPECT_FLOAT_EQ(cam.distance.value, 85.0f + 13.75f);
    EXPECT_FLOAT_EQ(cam.distance.target, 85.0f + 13.75f);
}

TEST(UiPregameCamera, OverviewYawWrapsAbovePi) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    // 0.2 s at 0.01 rad a second adds 0.002, which ends 0.001 above pi and must come back as about
    // -pi + 0.001.
    cam.yaw.value = cam.yaw.target = PI - 0.001f;
    UiPregameCameraStep(&cam, 0.2f);  // 0.01 rad a second
    EXPECT_LT(cam.yaw.value, -PI + 0.01f);
    EXPECT_GT(cam.yaw.value, -PI);
    // The target has to wrap along with the value; otherwise the two would lie a whole turn apart
    // and the camera would swing round to close the gap.
    EXPECT_FLOAT_EQ(cam.yaw.value, cam.yaw.target);
}

TEST(UiPregameCamera, DragsIgnoredInOverviewAndTurnOnlyInWide) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    UiPregameCameraDrag(&cam, 50.0f, 50.0f, true, false);
    UiPregameCameraDrag(&cam, 0.0f, 50.0f, false, true);
    UiPregameCameraWheel(&cam, 120.0f);
    // Exact comparisons: these are the values UiPregameCameraInit set, and ignored input must not
    // touch them.
    EXPECT_EQ(cam.yaw.value, 0.0f);
    EXPECT_EQ(cam.pitch.value, 0.0f);
    EXPECT_EQ(cam.distance.value, 100.0f);
    cam.mode = PREGAME_CAMERA_WIDE;
    UiPregameCameraDrag(&cam, 100.0f, 50.0f, true, false);
    UiPregameCameraWheel(&cam, 120.0f);
    // Only the horizontal 100 counts, at 0.0013962634 rad a unit: 0.1396 rad. The vertical 50 and
    // the wheel notch leave pitch and distance alone.
    EXPECT_FLOAT_EQ(cam.yaw.value, 100.0f * 0.0013962634f);
    EXPECT_EQ(cam.pitch.value, 0.0f);
    EXPECT_EQ(cam.distance.value, 100.0f);
    // A turn past pi comes back from -pi.
    UiPregameCameraDrag(&cam, 2300.0f, 0.0f, true, false);
    EXPECT_LE(cam.yaw.value, PI);
    EXPECT_GE(cam.yaw.value, -PI);
}

TEST(UiPregameCamera, ModelWithoutSizeIsFramedAtSeventy) {
    // Height and references go in and come out: a 0 is replaced by 70 and written back, so the
    // later calls start from a height of 70. With 40 visible, the look-at height is 70 less half
    // of 40, which is 50.
    float height = 0.0f, refs[2] = {0.0f, 0.0f};
    EXPECT_FLOAT_EQ(UiPregameCameraFrameHeight(PREGAME_CAMERA_CHARACTER, 40.0f, &height, refs), 70.0f - 20.0f);
    EXPECT_EQ(height, 70.0f);
    EXPECT_EQ(refs[0], 70.0f);
    EXPECT_EQ(refs[1], 70.0f);
    // Everything visible: half the height. The wide mode frames the second reference with
    // 0.8 of the visible height.
    EXPECT_FLOAT_EQ(UiPregameCameraFrameHeight(PREGAME_CAMERA_CHARACTER, 500.0f, &height, refs), 35.0f);
    // Wide mode takes the second reference, 90, and 0.8 x 50 = 40 of visible height; half of that
    // is 20, so the result is 70.
    float tall[2] = {60.0f, 90.0f};
    EXPECT_FLOAT_EQ(UiPregameCameraFrameHeight(PREGAME_CAMERA_WIDE, 50.0f, &height, tall), 90.0f - 20.0f);
}

TEST(UiPregameCamera, PlacesTheEyeBehindTheLookAtPoint) {
    UiPregameCamera cam;
    UiPregameCameraInit(&cam);
    cam.offset.value = {0.0f, 10.0f};
    MathVec3 eye, target;
    // The second offset component raises the look-at point, so z goes from 3 to -7. With yaw and
    // pitch 0, the starting distance of 100 lies wholly along +y, which puts the eye at y = 102.
    UiPregameCameraPlace(&cam, {1.0f, 2.0f, 3.0f}, false, &eye, &target);
    EXPECT_FLOAT_EQ(target.x, 1.0f);
    EXPECT_FLOAT_EQ(target.z, 3.0f - 10.0f);  // up is -z
    EXPECT_FLOAT_EQ(eye.y, target.y + 100.0f);
    EXPECT_FLOAT_EQ(eye.z, target.z);
}

// --- The screen ----------------------------------------------------------------------------------

uint32_t Look(uint32_t profession) { return CharCliAppearancePack(3, profession); }

// A character entry with its summary written by the shared codec, as the server holds it.
NetCharacterEntry Entry(const char16_t* name, uint32_t appearance, uint32_t item = 0) {
    NetCharacterEntry e = {};
    // The bound is tested before name[i] is read. A name of NET_CHARACTER_NAME_CHARS units fills
    // the field and leaves no terminator; shorter ones end in the zeros from e = {}.
    for (uint32_t i = 0; i < NET_CHARACTER_NAME_CHARS && name[i]; ++i) e.name[i] = name[i];
    CharSummary summary = {};
    summary.slot[CHAR_SUMMARY_APPEARANCE] = appearance;
    summary.slot[CHAR_SUMMARY_CHAPTER] = 1;
    // Item 0 means a figure without items, and the count slot stays 0. The value 7 comes back as
    // the second number of the CpsEquip log line.
    if (item) {
        summary.slot[CHAR_SUMMARY_ITEM_COUNT] = 1;
        summary.slot[CHAR_SUMMARY_ITEM_ID] = item;
        summary.slot[CHAR_SUMMARY_ITEM_VALUE] = 7;
    }
    Array<uint8_t> bytes;
    CharSummaryEncode(summary, &bytes);
    e.summaryBytes = bytes.Count();
    memcpy(e.summary, bytes.Ptr(), bytes.Count());
    return e;
}

// The content archive the screen's files are looked up in; a figure's item whose file is
// not in it is held back until the test writes it.
constexpr uint32_t HELD_BACK_ITEM = 0x7F01;

struct Screen {
    // Declared ahead of the harness, so the archive is open before the driver starts and closes
    // after it has gone.
    CTestArchive files{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t parent = 0, pregame = 0;
    // Ids below FRAME_NOTIFY_EX are left out, so a test can compare the whole list with the
    // notifications it expects.
    std::vector<uint32_t> notified;
    // Without a parameter the select child is there from the start; a string opens the screen at
    // the login state instead.
    explicit Screen(const char16_t* loginParam = nullptr) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeModel = {};
        // The scene chapter the screen reads when created, so this has to be set before the frame
        // is made; UiPregameGetSceneChapter then gives 1.
        g_fakeUiPrefs.values[43] = 1;
        parent = FrameCreate(0, 0, 5, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t id = ((const FrameNotifyMsg*)p1)->notifyId;
            if (id >= FRAME_NOTIFY_EX) notified.push_back(id);
        });
        // The select screen lists the account's characters itself (an account without any goes
        // straight to creation): one character keeps it on the list, and a stand-in whose
        // notifications the tests send replaces it.
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.characters = {Entry(u"Stand", Look(1))};
        pregame = FrameCreate(parent, FRAME_STYLE_FILL, 5, UiPregameProc, (void*)loginParam, nullptr);
        if (uint32_t select = Child(PREGAME_CHILD_SELECT)) {
            FrameDestroy(select);
            FrameCreate(pregame, FRAME_STYLE_FILL, PREGAME_CHILD_SELECT, CFrameHarness::Proc(1), nullptr, nullptr);
            // Drops the slot the real select window filled for "Stand", so tests start with no
            // slots. The log is emptied next, which keeps the lines of this setup out of their
            // counts.
            Select(PREGAME_SELECT_NOTIFY_CLEAR, nullptr);
        }
        CallLogTake();
    }
    ~Screen() {
        // The frames go before the fakes are reset, so their teardown still finds this test's
        // values.
        FrameDestroy(parent);
        g_fakeUi = {};
        g_fakeUiPrefs = {};
    }
    uint32_t Child(uint32_t code) const {
        uint32_t c = FrameGetChild(pregame, code);
        // A child already being destroyed counts as absent.
        return c && !FrameIsDestroying(c) ? c : 0;
    }
    uint32_t State() {
        uint32_t state = 0;
        FrameSendMsg(pregame, PREGAME_MSG_GET_STATE, nullptr, &state);
        return state;
    }
    void Select(uint32_t id, void* p1) { FrameNotifyParent(Child(PREGAME_CHILD_SELECT), id, p1, nullptr); }
    // Acts as the select window adding a slot; a null entry adds an empty one without a figure.
    // The extra reference holds the model through the notification. After Release the slot alone
    // keeps it, so FakeModelLiveCount shows whether slots let their figures go.
    void Add(const NetCharacterEntry* entry) {
        UiChModel* model = entry ? UiChModel::Create() : nullptr;
        UiPregameSlotAdd add = {entry, model};
        if (model) model->AddRef();  // the select window's own reference
        Select(PREGAME_SELECT_NOTIFY_ADD, &add);
        if (model) model->Release();
    }
    // One bracket per slot, with a star when it has a figure: "[Ann*]" is a character, "[]" an
    // empty slot and "[*]" one in creation, with a figure but no name yet. The cast to char suits
    // plain ASCII names.
    std::string Names() const {
        std::string out;
        for (uint32_t i = 0; i < UiPregameGetSlotCount(); ++i) {
            const char16_t* n = UiPregameGetSlotName(i);
            out += "[";
            for (; *n; ++n) out += (char)*n;
            out += UiPregameGetSlotModel(i) ? "*]" : "]";
        }
        return out;
    }
};

TEST(UiPregame, SlotsFollowTheSelectWindow) {
    Screen s;
    ASSERT_NE(s.Child(PREGAME_CHILD_SELECT), 0u);
    NetCharacterEntry ann = Entry(u"Ann", Look(1)), bob = Entry(u"Bob", Look(2)), cy = Entry(u"Cy", Look(3));
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* slots;
        uint32_t focus;
    };
    UiPregameRename unknown = {{u'Z', u'o', u'e'}, u"Max"};
    UiPregameRename known = {{u'B', u'o', u'b'}, u"Robert"};
    // The steps run in order on one screen, each building on the last. Renames and deletes find
    // their slot by name, so "Bob" is unknown once he is "Robert". A delete empties the slot
    // without moving the others: Cy stays in the fourth place, and the focus goes to -1 because
    // its slot was the one emptied.
    const Step steps[] = {
        {"add", [&] { s.Add(&ann); }, "[Ann*]", (uint32_t)-1},
        {"empty entry", [&] { s.Add(nullptr); }, "[Ann*][]", (uint32_t)-1},
        {"add two more", [&] { s.Add(&bob), s.Add(&cy); }, "[Ann*][][Bob*][Cy*]", (uint32_t)-1},
        {"focus", [&] { s.Select(PREGAME_SELECT_NOTIFY_FOCUS, (void*)(uintptr_t)2); }, "[Ann*][][Bob*][Cy*]", 2},
        {"focus past the slots", [&] { s.Select(PREGAME_SELECT_NOTIFY_FOCUS, (void*)(uintptr_t)9); },
         "[Ann*][][Bob*][Cy*]", 2},
        {"rename unknown", [&] { s.Select(PREGAME_SELECT_NOTIFY_RENAMED, &unknown); }, "[Ann*][][Bob*][Cy*]", 2},
        {"rename", [&] { s.Select(PREGAME_SELECT_NOTIFY_RENAMED, &known); }, "[Ann*][][Robert*][Cy*]", 2},
        {"delete unknown", [&] { s.Select(PREGAME_SELECT_NOTIFY_DELETED, (void*)u"Bob"); }, "[Ann*][][Robert*][Cy*]",
         2},
        {"delete the focused", [&] { s.Select(PREGAME_SELECT_NOTIFY_DELETED, (void*)u"Robert"); }, "[Ann*][][][Cy*]",
         (uint32_t)-1},
        {"delete a null name", [&] { s.Select(PREGAME_SELECT_NOTIFY_DELETED, nullptr); }, "[Ann*][][][Cy*]",
         (uint32_t)-1},
        {"clear", [&] { s.Select(PREGAME_SELECT_NOTIFY_CLEAR, nullptr); }, "", (uint32_t)-1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(s.Names(), step.slots);
        EXPECT_EQ(UiPregameGetFocusSlot(), step.focus);
    }
    EXPECT_EQ(FakeModelLiveCount(), 0u);  // every figure released
}

TEST(UiPregame, NamesAreBoundedAndSummariesThatFailDecodeGetTheDefault) {
    Screen s;
    NetCharacterEntry longName = Entry(u"ABCDEFGHIJKLMNOPQRST", Look(1));  // 20 units, no terminator
    s.Add(&longName);
    // Names() reads up to a zero, so this also shows that the slot's copy is terminated although
    // the entry's name is not.
    EXPECT_EQ(s.Names(), "[ABCDEFGHIJKLMNOPQRST*]");
    CLogCapture log;
    NetCharacterEntry bad = Entry(u"Bad", Look(5));
    bad.summaryBytes = 200;  // past the record
    s.Add(&bad);
    EXPECT_TRUE(log.Contains("Character summary invalid for 'Bad'"));
    const UiChSummary* summary = UiPregameGetSlotSummary(1);
    ASSERT_NE(summary, nullptr);
    // A freshly initialised summary is the yardstick, so the test follows the defaults if Init
    // changes.
    UiChSummary fresh;
    fresh.Init();
    EXPECT_EQ(summary->appearance, fresh.appearance);
    EXPECT_EQ(summary->campaign, fresh.campaign);
    EXPECT_NE(UiPregameGetSlotModel(1), nullptr);  // the slot still gets its figure
}

TEST(UiPregame, CreateBeginOnAnOccupiedSlotTakesTheFirstEmpty) {
    Screen s;
    NetCharacterEntry ann = Entry(u"Ann", Look(1));
    s.Add(&ann);
    s.Add(nullptr);
    s.Add(nullptr);
    // Choosing a slot opens the play style; the figure is made when PREGAME_MSG_CREATE_BEGIN
    // arrives. Slot 0 is Ann's by then, so the creation moves to slot 1, the first without a
    // character.
    s.Select(PREGAME_SELECT_NOTIFY_CREATE, (void*)(uintptr_t)0);
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_PREGAME_CHAR_CREATE_PREPARE);
    FrameSendMsg(s.pregame, PREGAME_MSG_CREATE_BEGIN, nullptr, nullptr);
    uint32_t slot = 0;
    FrameSendMsg(s.pregame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, 1u);
    EXPECT_EQ(s.Names(), "[Ann*][*][]");
    EXPECT_EQ(UiPregameGetFocusSlot(), (uint32_t)-1);
    // Creation left while the play style is up: the figure goes, the slot stays empty.
    FrameSendMsg(s.pregame, PREGAME_MSG_CREATE_END, nullptr, nullptr);
    FrameSendMsg(s.pregame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, (uint32_t)-1);
    EXPECT_EQ(s.Names(), "[Ann*][][]");
}

// The character list sent again with fewer slots after a slot was chosen: beginning the
// creation is logged and dropped; the rebuilt list stands.
TEST(UiPregame, CreateBeginOnASlotTheRebuiltListLacksIsLoggedAndDropped) {
    Screen s;
    NetCharacterEntry ann = Entry(u"Ann", Look(1));
    s.Add(&ann);
    s.Add(nullptr);
    s.Add(nullptr);
    // Slot 2 is valid in the list of three and is remembered. The rebuilt list has slots 0 and 1,
    // so the remembered index lies one past its end when the creation begins.
    s.Select(PREGAME_SELECT_NOTIFY_CREATE, (void*)(uintptr_t)2);
    s.Select(PREGAME_SELECT_NOTIFY_CLEAR, nullptr);
    s.Add(&ann);
    s.Add(nullptr);
    CLogCapture log;
    FrameSendMsg(s.pregame, PREGAME_MSG_CREATE_BEGIN, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("UiPregame: creation slot 2 of 2 slots is gone; creation not begun"));
    // Starts at 0 so that the -1 expected below has to come from the screen's answer.
    uint32_t slot = 0;
    FrameSendMsg(s.pregame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, (uint32_t)-1);
    EXPECT_EQ(s.Names(), "[Ann*][]");  // the rebuilt list stands as it came
}

// Every slot taken: the chosen slot is made over for the new character, its old figure let go.
TEST(UiPregame, CreateBeginWithEverySlotTakenRemakesTheChosenOne) {
    Screen s;
    NetCharacterEntry ann = Entry(u"Ann", Look(1)), bob = Entry(u"Bob", Look(2));
    s.Add(&ann);
    s.Add(&bob);
    EXPECT_EQ(FakeModelLiveCount(), 2u);
    s.Select(PREGAME_SELECT_NOTIFY_CREATE, (void*)(uintptr_t)1);
    FrameSendMsg(s.pregame, PREGAME_MSG_CREATE_BEGIN, nullptr, nullptr);
    uint32_t slot = 0;
    FrameSendMsg(s.pregame, PREGAME_MSG_GET_CREATE_SLOT, nullptr, &slot);
    EXPECT_EQ(slot, 1u);
    // The star means slot 1 has its UiChModel again; the live count below counts the models
    // inside, so it can be 1 while both slots show a figure.
    EXPECT_EQ(s.Names(), "[Ann*][*]");
    // Bob's figure went with his slot; the new one has no model until creation gives it an
    // appearance.
    EXPECT_EQ(FakeModelLiveCount(), 1u);
}

TEST(UiPregame, HeldBackFilesDressTheFigureWhenTheyArrive) {
    Screen s;
    // The log line to wait for, CpsEquip(32513,7,0): the item's file id and the value 7 that Entry
    // writes. It must not appear while the file is held back.
    const std::string EQUIP = "CpsEquip(" + std::to_string(HELD_BACK_ITEM) + ",7,0)";
    NetCharacterEntry ann = Entry(u"Ann", Look(1), HELD_BACK_ITEM);
    s.Add(&ann);
    Lines lines = CallLogTake();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Download(" + std::to_string(HELD_BACK_ITEM) + ")"), lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), EQUIP), 0);
    s.h.Run(1100);  // polled: still held back
    lines = CallLogTake();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), EQUIP), 0);
    // Makes sure the two empty counts above came from a missing file; had the archive held it, the
    // wait would prove nothing.
    ASSERT_FALSE(s.files.Has(HELD_BACK_ITEM, 0));
    s.files.Write(HELD_BACK_ITEM, 0, {1, 2, 3, 4});
    s.h.Run(1100);
    lines = CallLogTake();
    // The arrival dresses the figure afresh: items are cleared once, then the item is put on once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CpsClearItems"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), EQUIP), 1);
    s.h.Run(1100);  // no more polls
    lines = CallLogTake();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), EQUIP), 0);
}

TEST(UiPregame, StateThroughLoginSelectPlayStyleAndBack) {
    Screen s(u"ann@example.org");
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_LOGIN);
    EXPECT_NE(s.Child(PREGAME_CHILD_STATUS), 0u);
    FrameSendMsg(s.pregame, PREGAME_MSG_LOGIN_DONE, nullptr, nullptr);
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_CHAR_SELECT);
    EXPECT_EQ(UiPregameGetCamera()->mode, (uint32_t)PREGAME_CAMERA_CHARACTER);
    s.Add(nullptr);
    s.Select(PREGAME_SELECT_NOTIFY_CREATE, (void*)(uintptr_t)0);
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_PREGAME_CHAR_CREATE_PREPARE);
    EXPECT_FALSE(FrameIsShown(s.Child(PREGAME_CHILD_SELECT)));
    EXPECT_EQ(UiPregameGetCamera()->mode, (uint32_t)PREGAME_CAMERA_OVERVIEW);
    // Choosing a style leaves the play-style child in place and passes one PREGAME_NOTIFY_CREATE
    // to the parent, so Back can still be sent from the same child and return to the list.
    FrameNotifyParent(s.Child(PREGAME_CHILD_PLAY_STYLE), PREGAME_STYLE_NOTIFY_CHOSEN, (void*)(uintptr_t)1, nullptr);
    EXPECT_EQ(s.notified, std::vector<uint32_t>{PREGAME_NOTIFY_CREATE});
    FrameNotifyParent(s.Child(PREGAME_CHILD_PLAY_STYLE), PREGAME_STYLE_NOTIFY_BACK, nullptr, nullptr);
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_CHAR_SELECT);
    EXPECT_TRUE(FrameIsShown(s.Child(PREGAME_CHILD_SELECT)));
    // Logging out closes the connection and drops the slots as well as changing the state, so a
    // later login starts from an empty list.
    s.Select(PREGAME_SELECT_NOTIFY_LOG_OUT, nullptr);
    EXPECT_EQ(s.State(), (uint32_t)UI_STATE_LOGIN);
    EXPECT_EQ(UiPregameGetSlotCount(), 0u);
    Lines lines = CallLogTake();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "NetDisconnect"), lines.end());
    EXPECT_EQ(g_fakeUiPrefs.values[42], 0u);
}

TEST(UiPregame, ScenePreferenceWaitsForThePlayStyleToClose) {
    Screen s;
    s.Add(nullptr);
    s.Select(PREGAME_SELECT_NOTIFY_CREATE, (void*)(uintptr_t)0);
    // The new chapter is kept waiting while the play style is up: the scene stays at 1, the value
    // the constructor stored, and changes to 2 when Back closes it.
    PrSetValue(43, 2);
    EXPECT_EQ(UiPregameGetSceneChapter(), 1u);
    FrameNotifyParent(s.Child(PREGAME_CHILD_PLAY_STYLE), PREGAME_STYLE_NOTIFY_BACK, nullptr, nullptr);
    EXPECT_EQ(UiPregameGetSceneChapter(), 2u);
    PrSetValue(43, 3);  // no play style: at once
    EXPECT_EQ(UiPregameGetSceneChapter(), 3u);
}

}  // namespace
