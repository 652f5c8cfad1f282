// Template files as a player's folder may hold them: the input is written as a skill and as an
// equipment template into a temporary user-data folder, listed and read through the account
// client's store, then checked for the own character and a hero, applied, and written back
// when it lies inside the tables. Whatever the bytes, nothing may end the process: a file the
// store accepts but whose ids lie outside the tables is never applied or encoded.
//
// The character and item clients are the tests' knobs (support/fakes/FakeTemplatesReads.h),
// broadcasts their recording fakes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Prop.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Account/Cli/AcctCliTemplate.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTemplatesReads.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t OWN = 10, HERO = 20;

fs::path s_root;

void FuzzSetUp() {
    GameMsgRegister(AcctCliGetMsgTable());
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    std::string pattern = (fs::temp_directory_path() / "tv-fuzz-templates-XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    s_root = pattern;
    OsSetUserDataDir(s_root.u16string().c_str());
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(s_root, ignored);
    });
    FakeTemplatesReset();
    g_fakeTemplates.controlled = OWN;
    g_fakeTemplates.pvpCharacter = true;
    for (uint32_t agent : {OWN, HERO}) {
        g_fakeTemplates.agents[agent].primary = 1;
        g_fakeTemplates.agents[agent].secondary = 2;
        g_fakeTemplates.agents[agent].unlocked = 0x7FE;
        g_fakeTemplates.agents[agent].inventory = agent + 1;
    }
}

void Write(const fs::path& file, const uint8_t* data, size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write((const char*)data, (std::streamsize)size);
}

void CheckSkills(uint32_t id) {
    AccountTemplateDataSkill data = {};
    uint32_t error = 9;
    if (!AccountCliTemplateGetSkillData(id, &data, &error)) {
        if (error == ACCT_TEMPLATE_ERR_NONE) abort();
        return;
    }
    const bool valid = TemplatesSkillsIsValid(data);
    for (uint32_t agent : {OWN, HERO}) {
        uint32_t flags = 0;
        const uint32_t can = TemplatesSkillsCanApply(agent, data, &flags);
        if (can && !valid) abort();
        if (can) TemplatesSkillsApply(agent, data);
    }
    if (!valid) return;
    Array<char16_t> code;
    AcctTemplateEncodeSkillsText(data, &code);
    AccountTemplateDataSkill back = {};
    if (!AcctTemplateDecodeSkills(code.Ptr(), &back, &error)) abort();
}

void CheckEquipment(uint32_t id) {
    AccountTemplateDataEquip data = {};
    uint32_t error = 9;
    if (!AccountCliTemplateGetEquipData(id, &data, &error)) {
        if (error == ACCT_TEMPLATE_ERR_NONE) abort();
        return;
    }
    const bool valid = TemplatesEquipmentIsValid(data);
    for (uint32_t agent : {OWN, HERO}) {
        uint32_t flags = 0, profession = 0;
        const uint32_t can = TemplatesEquipmentCanApply(agent, data, &flags, &profession);
        if (can && !valid) abort();
        if (can) TemplatesEquipmentApply(agent, data);
    }
    AccountTemplateDataEquip kept = {};
    TemplatesEquipmentFromDescription(data, &kept);
    if (!valid) return;
    Array<char16_t> code;
    AcctTemplateEncodeEquipment(data, &code);
    AccountTemplateDataEquip back = {};
    if (!AcctTemplateDecodeEquipment(code.Ptr(), &back, &error)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    if (size > 8192) return 0;  // template files are a line of code text
    std::error_code ignored;
    fs::remove_all(s_root / "Templates", ignored);
    Write(s_root / "Templates" / "Skills" / "Build.txt", data, size);
    Write(s_root / "Templates" / "Equipment" / "Set.txt", data, size);
    PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
    for (uint32_t type : {ACCOUNT_TEMPLATE_TYPE_SKILL, ACCOUNT_TEMPLATE_TYPE_EQUIP}) {
        AccountCliTemplateLoad(type);
        for (uint32_t id = 0; AccountCliTemplateNext(type, u"", &id);)
            type == ACCOUNT_TEMPLATE_TYPE_SKILL ? CheckSkills(id) : CheckEquipment(id);
    }
    AcctCliDestroy((AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT));
    PropSetSlot(PROP_SLOT_ACCOUNT, nullptr);
    CallLogTake();
    return 0;
}
