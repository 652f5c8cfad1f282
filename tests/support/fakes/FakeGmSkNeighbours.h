// What the skill windows (descriptions, slots, the skill bar) read and drive below the UI:
// the character client's skill bars, attributes, heroes and target rules, and the agent
// views' selection. Every request is logged in order:
// "Use(agent,hotkey,target,announce)", "SetSlot(agent,hotkey,skill,copy)", "Swap(agent,a,b)",
// "SetManual(agent)", "SendUse(agent,hotkey)", "HeroUse(agent,hotkey,target)",
// "HeroCancel(agent,hotkey)", "Announce(kind,agent)"; the slot flag
// (CharCliSkillBarGetSlotFlag) is `disabled`. SetSlot and Swap change the bars as the
// character client does in an outpost. Every test that links the game view's skill bar links
// this (with no knob set the bars are empty).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Char/Cli/CharCliInt.h"

struct FakeGmSkSlot {
    uint32_t skill = 0, copy = 0;
    uint32_t rechargeMs = 0, adrenaline = 0;
    bool pending = false, disabled = false, activating = false;
};

struct FakeGmSkKnobs {
    std::map<uint32_t, std::array<FakeGmSkSlot, 8>> bars;  // by agent
    std::map<uint32_t, uint32_t> known;                    // CharCliSkillIsKnown: copies owned
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> attribs;  // {agent, attribute} -> level
    std::set<uint32_t> heroes;          // agents CharCliHeroFind finds
    std::vector<CharCliHeroActive> walked;  // the heroes CharCliHeroEnum walks (none by default)
    std::set<uint32_t> views;           // agents AvValidate accepts (FakeGmSkViews.cpp)
    std::set<uint32_t> targets;         // agents CharCliAgentMatchesTargetType accepts (any type)
    uint32_t manual = 0, automatic = 0;  // AvSelectGetManual / AvSelectGetAuto
    bool autoPreferred = false;          // AvSelectIsAutoPreferred
    bool chapterFive = false;            // MissionCliIsChapterFive
    uint32_t primaryProfession = 0;      // CharCliAgentGetPrimaryProfession
    std::vector<std::string> calls;
};
extern FakeGmSkKnobs g_fakeGmSk;

void FakeGmSkReset();
// The slot of an agent's bar (made empty on first use).
FakeGmSkSlot& FakeGmSkSlotOf(uint32_t agent, uint32_t hotkey);
