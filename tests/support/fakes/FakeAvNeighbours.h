// The agent views' neighbours for their tests, beside the scripted agent world and map of
// FakeAgentWorld.h (link both in place of the agent engine, the map, the model engine, the
// frame bus and the character and mission clients):
// - UI notifications broadcast on the frame bus are recorded (label records copied);
// - models are scripted records: a file name, sequence ids in model order, action point ids,
//   and per-sequence lengths and tags; an HModel is the address of a FakeAvModel;
// - the map's two visibility sets are scripted (none by default: everything is seen) and
//   overlays record their alpha, scale and visibility;
// - the character and mission clients answer from knobs.
// Game thread; FakeAvReset forgets everything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Map/MapOverlay.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AvView.h"

struct FakeAvNote {
    uint32_t id;
    uint32_t agent;               // the agent of the record, or the word p1 carried
    IAgentView::LabelNote label;  // for labels added or changed
    std::u16string text;          // the label's or floating text's text, copied
    std::vector<uint32_t> words;  // a character notification's record, copied; a floating
                                  // text's {kind, colour, a, b}
};

struct FakeAvModel {
    std::u16string fileName = {};
    std::vector<uint32_t> sequences = {};  // ids in model order (sorted)
    std::vector<uint32_t> points = {};     // action point ids
    std::vector<float> lengths = {};       // seconds per sequence index; missing: 0
    std::vector<std::vector<ModelSequenceTag>> tags = {};
    uint32_t fileFlags = 0;
    // A real handle on this script (made on first use, the same one after), as views duplicate
    // and close the models they draw; the fakes read the script back through it. Every such
    // handle closes at FakeAvReset and FakeAvCloseModelHandles.
    HModel Handle();
    HModel handle = nullptr;
};
void FakeAvCloseModelHandles();

// A model that a view draws and picking may hit: reached through a real handle (the manager
// duplicates and closes the frame's models), met by every ray hitAt units on (never when
// negative).
struct FakeAvPickModel : CRefObj {
    float hitAt = -1;
};
// A new handle on a new pick model; the caller closes it.
HModel FakeAvPickModelCreate(float hitAt);

struct FakeAvOverlay {
    int alpha = -1;  // -1 until set
    float scale = -1;
    int shown = -1;  // 1 shown, 0 hidden, -1 untouched
    bool closed = false;
    HMapOverlay Handle() { return (HMapOverlay)(void*)this; }
};

struct FakeAvKnobs {
    uint32_t mapType = 1;
    uint32_t missionId = 880;  // none
    bool loginKindSpecial = false;  // the effects' alternative files are asked for
    uint32_t playerId = 0;
    uint32_t ownAgent = 0;
    uint32_t allegiance = 1;
    const uint32_t* visibility[2] = {};
    uint32_t markerId = 0;  // the one marker the character client knows, 0 none
    uint32_t marker[9] = {};
    float cylinderBottom = 0;  // of every model's pick cylinder (1): radius 36, top 72
};

extern FakeAvKnobs g_fakeAv;

// What the model library was given as sequence fallbacks, over the whole process (it takes
// them once).
struct FakeAvModelFallbacks {
    std::vector<ModelSequenceFallback> pairs;
    uint32_t calls = 0;
};
extern FakeAvModelFallbacks g_fakeAvModelFallbacks;

void FakeAvReset();
std::vector<FakeAvNote> FakeAvTakeNotes();
// The ids of the notes taken, in order, as "0x10000019:5" (id:agent).
std::vector<std::string> FakeAvTakeNoteIds();

// One frame as the game view runs it: update, camera, model collection; returns the views'
// share of the render list.
uint32_t FakeAvFrame(float elapsed, const float* eye, const float* target);
