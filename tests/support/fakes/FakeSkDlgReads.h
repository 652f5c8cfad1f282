// Knobs for what the skill capture, placement and tome dialogs read of the clients, and a
// log of the requests they send (FakeSkDlgReads.cpp, linked in place of GmSkDlgReads.cpp):
// "Capture(skill)", "CaptureCancel()", "Place(position)", "UseTome(item,skill)", the
// position -1 printed as it is.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

struct FakeSkDlgKnobs {
    uint32_t controlled = 0;
    uint32_t playerPrimary = 0, playerSecondary = 0;
    std::map<uint32_t, std::u16string> names;  // agent -> coded name
    std::set<uint32_t> known;                  // skills the character knows
    std::set<uint32_t> unlocked;               // skills the account unlocked
    std::map<uint32_t, std::u16string> items;  // items the item client holds -> coded name
    std::map<uint32_t, uint32_t> bar;          // slot of the controlled agent's bar -> skill
    std::vector<std::string> sent;
};
extern FakeSkDlgKnobs g_fakeSkDlg;
void FakeSkDlgReset();
