// The template windows' reads as knobs and their requests as calls (FakeTemplatesReads.h).
#include "support/fakes/FakeTemplatesReads.h"

#include <algorithm>
#include <cstring>

#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Engine/Frame/Frame.h"
#include "support/CallLog.h"

FakeTemplatesKnobs g_fakeTemplates;

void FakeTemplatesReset() { g_fakeTemplates = {}; }

namespace {

// Ids 3 and 5 give "[3,5]"; a count of 0 gives "[]" without touching the pointer.
std::string Ids(uint32_t count, const uint32_t* ids) {
    std::string s = "[";
    for (uint32_t i = 0; i < count; ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "]";
}

// Null for an agent the test has not set up; the reads below turn that into their own default.
const FakeTemplatesAgent* Agent(uint32_t agent) {
    auto it = g_fakeTemplates.agents.find(agent);
    return it == g_fakeTemplates.agents.end() ? nullptr : &it->second;
}

// Lowers A to Z only; other letters compare exactly. The text is taken by value, so the caller's
// string keeps its case.
std::u16string Folded(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    return text;
}

std::string Utf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The number travels in the pointer itself, so a receiver must cast it back and not read through
// it.
void Post(uint32_t code, uint32_t payload) { FrameBroadcastMsg(code, (void*)(uintptr_t)payload, nullptr); }

// Compares the whole relative path without regard to case, so folder "Sub\" with name "Fire" is
// found as "sub\fire". 0 means not found, which is why ids start at 1.
uint32_t FindStored(uint32_t type, const std::u16string& name) {
    for (const auto& [id, t] : g_fakeTemplates.stored)
        if (t.type == type && Folded(t.folder + t.name) == Folded(name)) return id;
    return 0;
}

// A new record under a relative name, posted as added.
uint32_t AddStored(uint32_t type, const std::u16string& name, const FakeTemplatesStored& from) {
    // One above the highest id in use: ids 1 and 4 give 5. The map's order makes its last key the
    // highest.
    const uint32_t id = g_fakeTemplates.stored.empty() ? 1 : g_fakeTemplates.stored.rbegin()->first + 1;
    FakeTemplatesStored& t = g_fakeTemplates.stored[id] = from;
    // Splits after the last backslash: "Sub\Fire" gives folder "Sub\" and name "Fire", while
    // "Fire" gives an empty folder. The backslash stays on the folder because StoreNextTemplate
    // compares it with the path exactly.
    const size_t cut = name.rfind(u'\\');
    t.folder = cut == std::u16string::npos ? u"" : name.substr(0, cut + 1);
    t.name = name.substr(cut == std::u16string::npos ? 0 : cut + 1);
    t.type = type;
    Post(0x10000002, id);
    return id;
}

// Shared by both template types. The attempt is logged first, then writeError decides: any value
// but 3 fails with the store unchanged and no notification. Data is copied as raw bytes, so it
// must be a plain record that fits in words, which ReadStored asserts for the same two types.
template <typename Data>
bool SaveStored(uint32_t type, const char16_t* name, const Data& data, uint32_t* error) {
    CallLogAdd("Save(" + std::to_string(type) + "," + Utf8(name) + ")");
    *error = g_fakeTemplates.writeError;
    if (*error != 3) return false;
    FakeTemplatesStored record;
    std::memcpy(record.words, &data, sizeof(Data));
    if (const uint32_t id = FindStored(type, name)) {
        // Saving over an existing template replaces only its data. Its id, folder and the stored
        // spelling of its name stay, and the notification is the one for a change, not for an
        // addition.
        std::memcpy(g_fakeTemplates.stored[id].words, &data, sizeof(Data));
        Post(0x10000005, id);
    } else {
        AddStored(type, name, record);
    }
    return true;
}

}  // namespace

namespace ITemplatesReads {

bool ReadObserver() { return g_fakeTemplates.observer; }
uint32_t ReadMap() { return g_fakeTemplates.map; }
uint32_t ReadControlledAgent() { return g_fakeTemplates.controlled; }
bool ReadPvpCharacter() { return g_fakeTemplates.pvpCharacter; }

// 11 is also the default in FakeTemplatesAgent, so a missing agent and one without professions set
// read alike.
uint32_t ReadPrimaryProfession(uint32_t agent) { return Agent(agent) ? Agent(agent)->primary : 11; }
uint32_t ReadSecondaryProfession(uint32_t agent) { return Agent(agent) ? Agent(agent)->secondary : 11; }
uint32_t ReadUnlockedProfessions(uint32_t agent) { return Agent(agent) ? Agent(agent)->unlocked : 0; }
const char16_t* ReadAgentName(uint32_t agent) { return Agent(agent) ? Agent(agent)->name.c_str() : nullptr; }

// The slot must be 0 to 7, as it indexes the array directly.
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) { return Agent(agent) ? Agent(agent)->bar[slot] : 0; }

// The cursor is the position of the next attribute and starts at 0. At the end, or for an unknown
// agent, it returns false and leaves the cursor and both outputs as they were.
bool ReadNextAttribute(uint32_t agent, uint32_t* cursor, uint32_t* attrib, uint32_t* rank) {
    const FakeTemplatesAgent* a = Agent(agent);
    if (!a || *cursor >= a->attribs.size()) return false;
    *attrib = a->attribs[*cursor].first;
    *rank = a->attribs[*cursor].second;
    ++*cursor;
    return true;
}

uint32_t ReadAgentInventory(uint32_t agent) { return Agent(agent) ? Agent(agent)->inventory : 0; }

uint32_t ReadEquippedItem(uint32_t inventory, uint32_t slot) {
    auto it = g_fakeTemplates.equipped.find({inventory, slot});
    return it == g_fakeTemplates.equipped.end() ? 0 : it->second;
}

// The count check comes first because operator[] would otherwise add an entry for an unknown item.
bool ReadItemIsPvp(uint32_t item) { return g_fakeTemplates.items.count(item) && g_fakeTemplates.items[item].pvp; }
uint32_t ReadItemPvpRow(uint32_t item) { return g_fakeTemplates.items.count(item) ? g_fakeTemplates.items[item].row : 0; }

uint32_t ReadMissionFlags() { return g_fakeTemplates.missionFlags; }
uint32_t ReadMissionKind() { return g_fakeTemplates.missionKind; }
uint32_t ReadMissionId() { return g_fakeTemplates.missionId; }

const char16_t* ReadTemplateName(uint32_t templateId) {
    auto it = g_fakeTemplates.stored.find(templateId);
    return it == g_fakeTemplates.stored.end() ? u"" : it->second.name.c_str();
}

uint32_t ReadTemplateType(uint32_t templateId) {
    auto it = g_fakeTemplates.stored.find(templateId);
    return it == g_fakeTemplates.stored.end() ? 0 : it->second.type;
}

// A missing id or a template of the other type gives error 2; otherwise the record's own error is
// passed on. Data is written only when that error is 3, so a test can make a single template
// unreadable through its error field.
template <typename Data>
bool ReadStored(uint32_t templateId, uint32_t type, Data* data, uint32_t* error) {
    static_assert(sizeof(Data) <= sizeof(FakeTemplatesStored::words));
    auto it = g_fakeTemplates.stored.find(templateId);
    *error = it == g_fakeTemplates.stored.end() || it->second.type != type ? 2 : it->second.error;
    if (*error != 3) return false;
    std::memcpy(data, it->second.words, sizeof(Data));
    return true;
}

bool ReadTemplateSkills(uint32_t templateId, AccountTemplateDataSkill* data, uint32_t* error) {
    return ReadStored(templateId, ACCOUNT_TEMPLATE_TYPE_SKILL, data, error);
}

bool ReadTemplateEquipment(uint32_t templateId, AccountTemplateDataEquip* data, uint32_t* error) {
    return ReadStored(templateId, ACCOUNT_TEMPLATE_TYPE_EQUIP, data, error);
}

uint32_t ReadTemplateStore(uint32_t) { return 0; }

void StoreScan(uint32_t type) {
    CallLogAdd("Scan(" + std::to_string(type) + ")");
    // The ready notification is posted only when the type turns from not ready to ready. As both
    // types start ready, a test that wants the post must clear the flag first, by hand or through
    // StoreForget. With readyOnScan off, the scan is only logged and the test completes it itself.
    if (!g_fakeTemplates.readyOnScan || g_fakeTemplates.ready[type]) return;
    g_fakeTemplates.ready[type] = true;
    Post(0x10000004, type);
}

void StoreForget(uint32_t type) {
    CallLogAdd("Forget(" + std::to_string(type) + ")");
    // Clearing the flag lets the next StoreScan post its notification again.
    g_fakeTemplates.ready[type] = false;
}

bool StoreIsReady(uint32_t type) { return g_fakeTemplates.ready[type]; }

bool StoreNextFolder(uint32_t type, const char16_t* path, uint32_t* id) {
    // The id doubles as the cursor: 0 starts the walk, and each call resumes after the id last
    // returned, in ascending order. It is set back to 0 at the end, so a further call would start
    // over.
    for (auto it = g_fakeTemplates.folders.upper_bound(*id); it != g_fakeTemplates.folders.end(); ++it) {
        const std::u16string& name = it->second.second;
        const size_t cut = name.rfind(u'\\');
        // Matches direct children only, by comparing the parent part with its backslash: folder
        // "A\B" belongs to path "A\", and "A" to the empty path. Unlike the find functions, this
        // comparison is case-sensitive.
        if (it->second.first == type && (cut == std::u16string::npos ? u"" : name.substr(0, cut + 1)) == path) {
            *id = it->first;
            return true;
        }
    }
    *id = 0;
    return false;
}

bool StoreNextTemplate(uint32_t type, const char16_t* path, uint32_t* id) {
    // Walks like StoreNextFolder, with the same cursor rule, over the folder kept in each record.
    for (auto it = g_fakeTemplates.stored.upper_bound(*id); it != g_fakeTemplates.stored.end(); ++it) {
        if (it->second.type == type && it->second.folder == path) {
            *id = it->first;
            return true;
        }
    }
    *id = 0;
    return false;
}

// The id must exist, since at() throws for an unknown one. The pointer is valid until that folder
// entry changes.
const char16_t* StoreFolderPath(uint32_t folderId) { return g_fakeTemplates.folders.at(folderId).second.c_str(); }

void StoreRootPath(uint32_t type, char16_t* path) {
    const std::u16string root = type ? u"/data/Templates/Equipment" : u"/data/Templates/Skills";
    // The extra character copies the terminator. The caller's buffer must hold at least 26
    // characters for the equipment path, the longer of the two.
    std::memcpy(path, root.c_str(), (root.size() + 1) * sizeof(char16_t));
}

uint32_t StoreFindTemplate(uint32_t type, const char16_t* name) { return FindStored(type, name); }

// Folder paths are stored without a trailing backslash, so the name must come without one too.
uint32_t StoreFindFolder(uint32_t type, const char16_t* name) {
    for (const auto& [id, folder] : g_fakeTemplates.folders)
        if (folder.first == type && Folded(folder.second) == Folded(name)) return id;
    return 0;
}

bool StoreSaveSkills(const char16_t* name, const AccountTemplateDataSkill& data, uint32_t* error) {
    return SaveStored(ACCOUNT_TEMPLATE_TYPE_SKILL, name, data, error);
}

bool StoreSaveEquipment(const char16_t* name, const AccountTemplateDataEquip& data, uint32_t* error) {
    return SaveStored(ACCOUNT_TEMPLATE_TYPE_EQUIP, name, data, error);
}

void StoreRename(uint32_t templateId, const char16_t* name, uint32_t* error) {
    CallLogAdd("Rename(" + std::to_string(templateId) + "," + Utf8(name) + ")");
    *error = g_fakeTemplates.writeError;
    // A copy, as the original entry is erased below after its data has gone into the new record.
    const FakeTemplatesStored old = g_fakeTemplates.stored.at(templateId);
    if (*error == 3 && FindStored(old.type, name)) *error = 2;  // never over an existing file
    if (*error != 3) return;
    // A rename gives the template a new id and posts its addition before the removal of the old
    // one. Adding first also keeps the ids apart: with ids 1 and 2, renaming 2 gives 3, but
    // erasing first would hand out 2 again and the removal would then name the new record.
    AddStored(old.type, name, old);
    g_fakeTemplates.stored.erase(templateId);
    Post(0x10000003, templateId);
}

bool StoreDelete(uint32_t templateId, uint32_t* error) {
    CallLogAdd("Delete(" + std::to_string(templateId) + ")");
    *error = g_fakeTemplates.writeError;
    // A refused delete leaves the record in place and posts nothing; the error output tells the
    // caller why.
    if (*error != 3) return false;
    g_fakeTemplates.stored.erase(templateId);
    Post(0x10000003, templateId);
    return true;
}

bool ReadPartyLocked() { return g_fakeTemplates.partyLocked; }

// Only logs the request. The answer arrives when the test fills equipSpecs for that inventory;
// until then ReadEquipSpec returns false.
void RequestEquipSpec(uint32_t inventory) { CallLogAdd("EquipSpec(" + std::to_string(inventory) + ")"); }

bool ReadEquipSpec(uint32_t inventory, AccountTemplateDataEquip* data) {
    auto it = g_fakeTemplates.equipSpecs.find(inventory);
    if (it == g_fakeTemplates.equipSpecs.end()) return false;
    *data = {};
    // Copies the smaller of the two sizes, so a test may give a short record: three words fill 12
    // bytes and the rest keeps the zeros set above.
    std::memcpy(data, it->second.data(), std::min(sizeof(*data), it->second.size() * sizeof(uint32_t)));
    return true;
}

// Kept as a string copy, so the text need not outlive the call. These lines go to the chat knob,
// not the call log.
void ShowChat(const char16_t* codedText) { g_fakeTemplates.chat.push_back(codedText); }

void SendSecondaryProfession(uint32_t agent, uint32_t profession) {
    CallLogAdd("Secondary(" + std::to_string(agent) + "," + std::to_string(profession) + ")");
}

void SendAttributes(uint32_t agent, uint32_t count, const uint32_t* attribs, const uint32_t* ranks) {
    // The two arrays run in parallel and must both hold count entries: agent 5 with ids 17 and 20
    // at ranks 9 and 12 logs "Attribs(5,[17,20],[9,12])".
    CallLogAdd("Attribs(" + std::to_string(agent) + "," + Ids(count, attribs) + "," + Ids(count, ranks) + ")");
}

void SendSkillBar(uint32_t agent, uint32_t count, const uint32_t* skills) {
    CallLogAdd("Bar(" + std::to_string(agent) + "," + Ids(count, skills) + ")");
}

void SendPvpItem(uint32_t inventory, uint32_t row, uint32_t unlockCount, const uint32_t* unlocks, uint32_t color,
                 uint32_t slot, uint32_t value) {
    // The unlocks keep their own brackets, so the fields after them can be told apart whatever the
    // list's length, even when it is empty.
    CallLogAdd("PvpItem(" + std::to_string(inventory) + "," + std::to_string(row) + "," + Ids(unlockCount, unlocks) +
               "," + std::to_string(color) + "," + std::to_string(slot) + "," + std::to_string(value) + ")");
}

}  // namespace ITemplatesReads
