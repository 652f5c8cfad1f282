#include "Game/AgentView/AvSessionWorld.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvView.h"
#include "TvContentIds.h"
#include "support/ModelFilesMade.h"

namespace {

// The notifications the session tests read, with the words of their records (0: p1 is the
// word itself; a negative count: pointer-sized words).
struct NoteShape {
    uint32_t id;
    int32_t words;
};
constexpr NoteShape NOTE_SHAPES[] = {
    {0x10000007, 0},    // view created {agent}
    {0x10000008, 0},    // view destroyed {agent}
    {0x10000009, 3},    // status {agent, status & 0x80008892, changed}
    {0x1000000B, 2},    // damage taken {amount, skill}
    {0x1000000D, -6},   // floating text {agent, kind, text, colour, a, b}
    {0x1000000F, -11},  // floating number or skill (word 2: the skill's name)
    {0x10000011, -10},  // floating icon (word 2: its text)
    {0x10000014, 2},    // level {agent, level}
    {0x1000001F, 2},    // hidden change {colour, 1}
    {0x10000020, 6},    // targets {shown, changed, auto, changed, manual, changed}
    {0x10000024, 2},    // skill hit {agent, skill}
    {0x10000073, 3},    // effect note
    {0x1000008D, 1},    // died {agent}
    {0x1000008E, 1},    // resurrected {agent}
};

constexpr float EYE[3] = {0, -600, -400}, TARGET[3] = {0, 0, 0};

std::vector<AvSessionNote> s_notes;
std::vector<AvSessionSound> s_sounds;
// The sounds the views hold for their script parameters, until committed.
std::vector<std::pair<HSound, size_t>> s_held;

constexpr uint32_t LABEL_NOTES[2] = {AV_NOTIFY_LABEL_ADDED, AV_NOTIFY_LABEL_CHANGED};

void RecordNote(const FrameMsgHdr* hdr, void* p1, void*) {
    if (hdr->msgId == AV_NOTIFY_LABEL_ADDED || hdr->msgId == AV_NOTIFY_LABEL_CHANGED) {
        const IAgentView::LabelNote* label = (const IAgentView::LabelNote*)p1;
        AvSessionNote note = {
            hdr->msgId,
            {label->agent, label->full, label->style, label->color, label->highlight, label->secondaryColor},
            label->text ? label->text : u"",
            label->secondaryText ? label->secondaryText : u""};
        s_notes.push_back(note);
        return;
    }
    for (const NoteShape& shape : NOTE_SHAPES) {
        if (shape.id != hdr->msgId) continue;
        AvSessionNote note = {hdr->msgId, {}};
        if (shape.words == 0) {
            note.words.push_back((uintptr_t)p1);
        } else if (shape.words < 0) {
            for (int32_t i = 0; i < -shape.words; ++i) note.words.push_back(((const uintptr_t*)p1)[i]);
            // The floating records' text word.
            if (shape.id != 0x1000000D && note.words[2]) note.text = (const char16_t*)(uintptr_t)note.words[2];
        } else {
            for (int32_t i = 0; i < shape.words; ++i) note.words.push_back(((const uint32_t*)p1)[i]);
        }
        s_notes.push_back(note);
        return;
    }
}

}  // namespace

// The sound system's entries as the agent views reach them (the binary links with
// --wrap for both): each start and parameter is recorded, then passed on. The models made from
// files are recorded by support/ModelFilesMade.h.
extern "C" {
HSound __real__Z9SndPlay3dPKDsjPKff(const char16_t* name, uint32_t flags, const float position[3], float distance);
void __real__Z17SndScriptSetParamP8HSound__ji(HSound sound, uint32_t key, int32_t value);

HSound __wrap__Z9SndPlay3dPKDsjPKff(const char16_t* name, uint32_t flags, const float position[3], float distance) {
    uint32_t stream = 0;
    AvSessionSound sound = {ExtractArchiveFileId(name, &stream), name, {}};
    s_sounds.push_back(sound);
    HSound handle = __real__Z9SndPlay3dPKDsjPKff(name, flags, position, distance);
    if (handle) s_held.push_back({handle, s_sounds.size() - 1});
    return handle;
}

void __wrap__Z17SndScriptSetParamP8HSound__ji(HSound sound, uint32_t key, int32_t value) {
    for (auto it = s_held.rbegin(); it != s_held.rend(); ++it) {
        if (it->first != sound) continue;
        s_sounds[it->second].params.push_back({key, value});
        break;
    }
    __real__Z17SndScriptSetParamP8HSound__ji(sound, key, value);
}
}

CAvSession::CAvSession() {
    s_notes.clear();
    s_sounds.clear();
    s_held.clear();
    ModelFilesMadeTake();
    m_server = std::make_unique<FakeGameServer>();
    // After the server's own empty archive: the views read their models from the content.
    m_archive = std::make_unique<CTestArchive>(TV_CONTENT_ARCHIVE);
    m_sound = std::make_unique<CFrameSound>();
    FrameTestCoreStart();
    uint32_t recorder = FrameCreate(0, 0, 0, RecordNote, nullptr, nullptr);
    for (const NoteShape& shape : NOTE_SHAPES) FrameSubscribeMsg(recorder, shape.id);
    for (uint32_t id : LABEL_NOTES) FrameSubscribeMsg(recorder, id);
    EXPECT_TRUE(m_server->Connect());
    // The test map: the rings and the ground the views stand on.
    EXPECT_TRUE(MapLoad(CTestArchive::Path(TvContent::MAP_TEST_MAP).c_str(), nullptr, nullptr));
    // No device draws here, so the map's frame, which casts what the camera sees, never runs:
    // the camera sees everything.
    MapVisSetAll();
    const MathRect world = {-5000.0f, -5000.0f, 5000.0f, 5000.0f};
    AgentSetWorldRect(&world);
}

void CAvSession::EnterMap() {
    AvInit();
    AvSetCamera(EYE, TARGET);
    m_entered = true;
}

CAvSession::~CAvSession() {
    if (m_entered) AvShutdown();
    MapUnload();
    FrameTestCoreStop();
    s_held.clear();
    m_sound.reset();
    m_archive.reset();
    m_server.reset();
}

void CAvSession::Frame(float elapsed) {
    m_server->Frame();
    AvUpdate(elapsed);
    Array<HModel> models;
    uint32_t first = 0, count = 0;
    Array<HGrModel> ground;
    AvCollectModels(elapsed, &models, &first, &count, &ground);
    for (uint32_t i = 0; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
    m_ground.assign(ground.Ptr(), ground.Ptr() + ground.Count());
    ground.Free();
}

void CAvSession::Run(float seconds, float step) {
    for (float t = 0; t < seconds - step / 2; t += step) Frame(step);
}

std::vector<AvSessionNote> CAvSession::TakeNotes() {
    std::vector<AvSessionNote> notes;
    notes.swap(s_notes);
    return notes;
}

std::vector<AvSessionNote> CAvSession::TakeNotes(uint32_t id) {
    std::vector<AvSessionNote> notes, rest;
    for (const AvSessionNote& note : s_notes) (note.id == id ? notes : rest).push_back(note);
    s_notes.swap(rest);
    return notes;
}

std::vector<uint32_t> CAvSession::TakeModelFiles() { return ModelFilesMadeTake(); }

std::vector<AvSessionSound> CAvSession::TakeSounds() {
    std::vector<AvSessionSound> sounds;
    sounds.swap(s_sounds);
    s_held.clear();
    return sounds;
}

void AvSessionMeet(CAvSession& session, uint32_t map) {
    constexpr uint32_t MISSION = 0;
    FakeGameServer& server = session.Server();
    // The views start once the instance names the map, as the game frame builds them.
    ASSERT_TRUE(FakeGameFightInstance(server, AV_SESSION_PLAYER_ID, MISSION, map));
    ASSERT_TRUE(server.Sync());
    session.EnterMap();
    ASSERT_TRUE(FakeGameFightCreature(server, 1, TvContent::MODEL_CHARACTER_ANIM, u"Brute"));
    ASSERT_TRUE(FakeGameFightPlayer(server, AV_SESSION_PLAYER_ID, AV_SESSION_HERO, u"Thorn"));
    ASSERT_TRUE(FakeGameFightAgent(server, AV_SESSION_HERO, 0x30000000 + AV_SESSION_PLAYER_ID, -60, 0));
    ASSERT_TRUE(FakeGameFightAgent(server, AV_SESSION_BRUTE, 0x20000001, 60, 0));
    ASSERT_TRUE(FakeGameFightValue(server, FIGHT_VALUE_HEALTH_MAXIMUM, AV_SESSION_BRUTE, 200));
    ASSERT_TRUE(server.Sync());
    session.Run(0.1f);
    ASSERT_TRUE(AvCharFind(AV_SESSION_HERO));
    ASSERT_TRUE(AvCharFind(AV_SESSION_BRUTE));
}
