// What the effect windows read below them (GmEffectInternal.h), as knobs, in place of
// GmEffectReads.cpp. Requests and tooltips are logged in order: "Announce(kind,agent)",
// "AnnounceEffect(agent,skill)", "AnnounceSkill(agent,skill)", "AnnounceUpkeep(agent,buff)", "DropUpkeep(buff)",
// "Select(agent)", "Seen(skill)", "NoticeSound()". A skill tooltip is a recording tip whose level is kept in
// `skillTips` by frame; a text tooltip's coded text in `textTips`.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/Game/GmEffectInternal.h"

struct FakeGmEffectKnobs {
    std::map<uint32_t, IGmEffect::SkillRow> skills;               // unknown ids: not in the table
    std::map<uint32_t, std::vector<CharCliBuffTarget>> effects;   // by agent
    std::map<uint32_t, std::vector<CharCliBuffSource>> upkeeps;   // by agent
    std::map<uint32_t, uint32_t> counters;
    std::map<uint32_t, int32_t> morale;  // 100 when missing
    uint32_t controlled = 0;
    uint32_t selected = 0, target = 0;  // the manual pick and the shown target
    std::map<uint32_t, std::u16string> names;
    std::set<uint32_t> characters, views;
    bool announceHeld = false;
    std::set<uint32_t> prefFlags;
    uint32_t timeMs = 1000000;
    bool deadInPlay = false;
    std::vector<std::pair<std::u16string, uint32_t>> blurbs;  // {text, flags}
    IGmEffect::MissionStatus mission;  // ReadMissionStatus
    std::vector<std::string> calls;
    std::map<uint32_t, uint32_t> skillTips;
    std::map<uint32_t, std::u16string> textTips;
};
extern FakeGmEffectKnobs g_fakeGmEffect;
void FakeGmEffectReset();
