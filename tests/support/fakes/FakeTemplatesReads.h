// Knobs for what the template windows read of the mission, character and item clients
// (FakeTemplatesReads.cpp, linked in place of the templates module's TemplatesReads.cpp),
// and a record of the requests they send in the call log: "Secondary(agent,prof)",
// "Attribs(agent,[ids],[ranks])", "Bar(agent,[skills])",
// "PvpItem(inventory,row,[unlocks],color,slot,value)".
// The store's folder tree is the stored templates' folders and the folder table; its
// changes post the store's notifications to the frames as the store does and log
// "Scan(type)", "Forget(type)", "EquipSpec(inventory)", "Save(type,name)", "Rename(id,name)", "Delete(id)".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct FakeTemplatesAgent {
    uint32_t primary = 11;  // the character client's "unknown"
    uint32_t secondary = 11;
    uint32_t unlocked = 0;  // bit p: profession p open as the secondary one
    std::u16string name;    // coded
    uint32_t bar[8] = {};
    std::vector<std::pair<uint32_t, uint32_t>> attribs;  // (id, own rank) in the client's order
    uint32_t inventory = 0;
};

struct FakeTemplatesItem {
    bool pvp = false;
    uint32_t row = 0;
};

// A template of the store: a name and the data of its type, or the store's error.
struct FakeTemplatesStored {
    std::u16string name;
    std::u16string folder;  // relative folder with a trailing backslash; "" at the top
    uint32_t type = 0;
    uint32_t error = 3;  // ACCT_TEMPLATE_ERR_NONE: readable
    uint32_t words[50] = {};  // the record of its type
};

struct FakeTemplatesKnobs {
    bool observer = false;
    uint32_t map = 0;  // an outpost
    uint32_t controlled = 0;
    bool pvpCharacter = false;
    std::map<uint32_t, FakeTemplatesAgent> agents;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> equipped;  // (inventory, slot) -> item
    std::map<uint32_t, FakeTemplatesItem> items;
    uint32_t missionFlags = 0, missionKind = 0, missionId = 0;
    std::map<uint32_t, FakeTemplatesStored> stored;  // by template id
    std::map<uint32_t, std::pair<uint32_t, std::u16string>> folders;  // id -> (type, path without trailing '\\')
    bool ready[2] = {true, true};
    bool readyOnScan = true;     // a scan finds the type ready at once and posts so
    uint32_t writeError = 3;     // the error saving, renaming and deleting give
    bool partyLocked = false;
    std::map<uint32_t, std::vector<uint32_t>> equipSpecs;  // inventory -> the record's 50 words, once arrived
    std::vector<std::u16string> chat;  // coded result lines, oldest first
};
extern FakeTemplatesKnobs g_fakeTemplates;
void FakeTemplatesReset();
