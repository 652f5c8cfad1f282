// Character views in a session with the scripted game server on loopback: the real network
// client, message layer, agent engine, character and mission clients deliver the server's
// messages to the real agent views, which run on the test archive's content. The UI
// notifications the views broadcast are recorded word by word by a frame of the real frame
// core; the sounds they start are recorded where they enter the sound system (the test binary
// wraps SndPlay3d and SndScriptSetParam at link time), which runs on its mute device.
// Runs inside a child process (the network client keeps per-process state).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Game/AgentView/AvChar.h"
#include "support/FakeGameServer.h"
#include "support/FakeGameServerFight.h"
#include "support/FrameHarnessSound.h"
#include "support/TestArchive.h"

// A UI notification: its id and its record's words (p1 itself for those that carry a word).
// A name label added or changed gives {agent, full, style, colour, highlight, secondary
// colour} with its two texts copied; a floating number, skill or icon its text word's text.
struct AvSessionNote {
    uint32_t id;
    std::vector<uint64_t> words;
    std::u16string text = {};
    std::u16string secondary = {};
};

// A sound the agent views started: its archive file id (0 for a named file) and the script
// parameters set on it before its commit, as {key, value}.
struct AvSessionSound {
    uint32_t fileId;
    std::u16string name;
    std::vector<std::pair<uint32_t, int32_t>> params;
};

class CAvSession {
public:
    // The server, the content archive, sound on the mute device, the frame core with the
    // recording frame, the connection and the world's rectangle, on the test map.
    CAvSession();
    ~CAvSession();
    // The agent views started for the map the instance named, with the camera at
    // (0, -600, -400) looking at the origin.
    void EnterMap();

    FakeGameServer& Server() { return *m_server; }
    // The agent views' frame: their update, then their model gathering.
    void Frame(float elapsed);
    // Frames of `step` seconds until `seconds` have passed.
    void Run(float seconds, float step = 0.02f);

    // Notifications and sounds since the last call.
    std::vector<AvSessionNote> TakeNotes();
    std::vector<AvSessionNote> TakeNotes(uint32_t id);
    std::vector<AvSessionSound> TakeSounds();
    // The archive files of the models made from files since the last call (0 for a named file).
    std::vector<uint32_t> TakeModelFiles();
    // The graphics models of the last frame's ground list (not owned; valid until the next
    // frame).
    const std::vector<HGrModel>& Ground() const { return m_ground; }

private:
    std::vector<HGrModel> m_ground;
    std::unique_ptr<FakeGameServer> m_server;
    std::unique_ptr<CTestArchive> m_archive;
    std::unique_ptr<CFrameSound> m_sound;
    bool m_entered = false;
};

// The cast of the fights: the local player's character (player id 9) and a creature of
// creature row 1, drawn with the test archive's animated character, 120 units apart in a
// map of that type (a game map unless said), both with views, the creature at 200 health
// points.
constexpr uint32_t AV_SESSION_PLAYER_ID = 9;
constexpr uint32_t AV_SESSION_HERO = 1;
constexpr uint32_t AV_SESSION_BRUTE = 2;
constexpr uint32_t AV_SESSION_MAP_OUTPOST = 0;
constexpr uint32_t AV_SESSION_MAP_GAME = 1;
void AvSessionMeet(CAvSession& session, uint32_t map = AV_SESSION_MAP_GAME);
