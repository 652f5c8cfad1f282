/*
 * Stands in for the skill dialogs' client access, with g_fakeSkDlg as the one shared state. Reads
 * look up its maps and sets, and a missing entry gives an empty or zero answer. Sends change none
 * of the knobs that reads use; they only append a line of text to the sent list, in call order.
 */
#include "support/fakes/FakeSkDlgReads.h"

#include "Game/Ui/Game/GmSkDlgReads.h"

FakeSkDlgKnobs g_fakeSkDlg;

void FakeSkDlgReset() { g_fakeSkDlg = FakeSkDlgKnobs{}; }

namespace {
// Builds one line per request, with commas between arguments and none before the first: "UseTome"
// with 7 and 9 gives "UseTome(7,9)".
void Log(const char* name, std::initializer_list<uint32_t> args) {
    std::string line = std::string(name) + "(";
    bool first = true;
    for (uint32_t a : args) {
        if (!first) line += ",";
        line += a == 0xFFFFFFFF ? "-1" : std::to_string(a);
        first = false;
    }
    g_fakeSkDlg.sent.push_back(line + ")");
}
}  // namespace

namespace IGmSkDlg {

uint32_t ReadControlledAgent() { return g_fakeSkDlg.controlled; }
uint32_t ReadPlayerPrimary() { return g_fakeSkDlg.playerPrimary; }
uint32_t ReadPlayerSecondary() { return g_fakeSkDlg.playerSecondary; }
const char16_t* ReadAgentName(uint32_t agent) {
    auto it = g_fakeSkDlg.names.find(agent);
    // An unnamed agent reads as an empty string, while ReadItemName gives null for an item not
    // held. The pointer leads into the map's string, so a reset ends its validity.
    return it == g_fakeSkDlg.names.end() ? u"" : it->second.c_str();
}
bool ReadSkillKnown(uint32_t skill) { return g_fakeSkDlg.known.count(skill) != 0; }
bool ReadSkillUnlocked(uint32_t skill) { return g_fakeSkDlg.unlocked.count(skill) != 0; }
bool ReadItemValid(uint32_t item) { return g_fakeSkDlg.items.count(item) != 0; }
const char16_t* ReadItemName(uint32_t item) {
    auto it = g_fakeSkDlg.items.find(item);
    return it == g_fakeSkDlg.items.end() ? nullptr : it->second.c_str();
}
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) {
    // The bar knob has no agent key, so an agent other than the controlled one must read as having
    // empty slots.
    if (agent != g_fakeSkDlg.controlled) return 0;
    auto it = g_fakeSkDlg.bar.find(slot);
    return it == g_fakeSkDlg.bar.end() ? 0 : it->second;
}

void SendSkillCapture(uint32_t skill) { Log("Capture", {skill}); }
void SendSkillCaptureCancel() { Log("CaptureCancel", {}); }
void SendSkillPlace(uint32_t position) { Log("Place", {position}); }
void SendUseTome(uint32_t item, uint32_t skill) { Log("UseTome", {item, skill}); }

}  // namespace IGmSkDlg
