/*
 * Turns an executable's path into an ordered list of actions and carries it out or takes it back.
 * InInstall runs the list forward with the scope undecided at first, undoes what it did when a
 * required action fails, and hands the image to OsPatchApply only after the plan has succeeded.
 * InUninstall builds the list again from the registered path, without an image, and undoes the
 * part that belongs to the root where the path was found. Both rely on BuildInstallPlan giving the
 * same names and order each time.
 */
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InAction.h"
#include "Base/Os/Win32/Install/InInternal.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// The plan: the same list of actions installs (each do, in order) and uninstalls (each
// undo, in reverse). Where the installation lives is decided while installing by the first
// action of a machine / user pair that succeeds.

namespace {

typedef Array<CInAction*> Plan;

template <typename T, typename... Args>
void Add(Plan* plan, Args... args) {
    // The texts passed in are often local buffers of BuildInstallPlan that are reused or gone
    // before the plan runs, so an action has to keep its own copy of them.
    plan->Add(new (MEM_ALLOC(sizeof(T))) T(args...));
}

void DestroyPlan(Plan* plan) {
    for (uint32_t i = 0; i < plan->Count(); ++i) {
        CInAction* action = (*plan)[i];
        // Counterpart of the placement new in Add: the memory came from MEM_ALLOC, so delete must
        // not be used here.
        action->~CInAction();
        MemFree(action);
    }
    plan->SetCount(0);
}

// Whether an action belongs to the installation's scope (actions without one always do).
bool InScope(const CInAction* action, uint32_t scope) {
    uint32_t own = action->Flags() & IN_ACTION_SCOPES;
    // Scope 0 means undecided and admits everything; once it is IN_ACTION_USER, an action flagged
    // only IN_ACTION_MACHINE is passed over.
    return !own || !scope || (own & scope);
}

struct ShortcutPlace {
    uint32_t folderId;
    uint32_t flags;
    bool productFolder;
    bool webEntries;
};
// Every place is optional, so a shortcut that cannot be made does not fail the installation.
constexpr ShortcutPlace SHORTCUT_PLACES[] = {
    {IN_FOLDER_COMMON_PROGRAMS, IN_ACTION_MACHINE | IN_ACTION_OPTIONAL, true, true},
    {IN_FOLDER_PROGRAMS, IN_ACTION_USER | IN_ACTION_OPTIONAL, true, true},
    {IN_FOLDER_COMMON_DESKTOP, IN_ACTION_MACHINE | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY, false, false},
    {IN_FOLDER_DESKTOP, IN_ACTION_USER | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY, false, false},
};

constexpr char16_t UNINSTALL_KEY[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Both roots of one registry value: the machine's, then the user's.
void AddRegPair(Plan* plan, const char16_t* key, const char16_t* valueName, const char16_t* text) {
    Add<CInActionRegString>(plan, IN_ACTION_MACHINE, key, valueName, text);
    Add<CInActionRegString>(plan, IN_ACTION_USER, key, valueName, text);
}

void BuildInstallPlan(Plan* plan, const char16_t* exePath, const char16_t* writePath, const void* image,
                      uint32_t size) {
    char16_t folder[PATH_MAX_CHARS], path[PATH_MAX_CHARS];
    PathRemoveFileName(folder, exePath, arrsize(folder));
    // Added first and therefore undone last, after the actions for the files inside the folder.
    Add<CInActionFolder>(plan, 0u, (const char16_t*)folder, false);
    Add<CInActionExe>(plan, 0u, writePath, image, size);

    const char16_t* productKey = IIn::RegistryFolder();
    // The first actions in the plan that carry a scope: while installing, this pair settles
    // whether the machine's or the user's half of all later pairs is used.
    AddRegPair(plan, productKey, nullptr, nullptr);
    // InUninstall finds the installation through this value, so the name must match the one it
    // reads.
    AddRegPair(plan, productKey, u"Path", exePath);
    char16_t running[PATH_MAX_CHARS];
    IIn::GetExePath(arrsize(running), running);
    AddRegPair(plan, productKey, u"Src", running);

    if (!size) {
        // Game Explorer is absent here, and with it the task folders and links it reads:
        // its part of the plan only records the removal.
        char16_t guid[64];
        IIn::GameIdText(guid, arrsize(guid));
        Add<CInActionGameExplorer>(plan, IN_ACTION_MACHINE | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY,
                                   (const char16_t*)guid);
        Add<CInActionGameExplorer>(plan, IN_ACTION_USER | IN_ACTION_OPTIONAL | IN_ACTION_NOTIFY, (const char16_t*)guid);
    }

    const char16_t* name = IInStrGetLocalizedGameName();
    char16_t webName[PATH_MAX_CHARS], supportName[PATH_MAX_CHARS];
    InStrGetW(IN_STR_WEB_SITE, arrsize(webName), webName);
    InStrGetW(IN_STR_SUPPORT_SITE, arrsize(supportName), supportName);
    for (const ShortcutPlace& place : SHORTCUT_PLACES) {
        if (!InGetFolderPath(place.folderId, arrsize(path), path)) continue;
        if (place.productFolder) {
            char16_t sub[PATH_MAX_CHARS];
            // Keeps the product's name to a single folder level: "A/B" becomes "A-B". A name with
            // nothing usable left skips the whole place.
            if (!IIn::SafeFileName(name, sub, arrsize(sub))) continue;
            PathCombine(path, path, sub, arrsize(path));
        }
        Add<CInActionFolder>(plan, place.flags, (const char16_t*)path, true);
        Add<CInActionShellLink>(plan, place.flags, (const char16_t*)path, name, exePath);
        if (!place.webEntries) continue;
        Add<CInActionUrlLink>(plan, place.flags, (const char16_t*)path, (const char16_t*)webName,
                              InStrGet(IN_STR_WEB_SITE_URL));
        Add<CInActionUrlLink>(plan, place.flags, (const char16_t*)path, (const char16_t*)supportName,
                              InStrGet(IN_STR_SUPPORT_URL));
    }

    char16_t uninstallKey[PATH_MAX_CHARS], command[PATH_MAX_CHARS * 2];
    StrPrintf(uninstallKey, arrsize(uninstallKey), u"%s%s", UNINSTALL_KEY, ProductGetName());
    AddRegPair(plan, uninstallKey, nullptr, nullptr);
    AddRegPair(plan, uninstallKey, u"DisplayName", name);
    // The quotes keep a path with spaces in one piece, as in "/opt/My Game/Tv" -uninstall.
    StrPrintf(command, arrsize(command), u"\"%s\" -uninstall", exePath);
    AddRegPair(plan, uninstallKey, u"UninstallString", command);

    if (!image || !size) {
        // These come last and so are undone first, before the folder's own action. For
        // /opt/Game/Tv.exe they name Tv.dat, Tv.tmp and *.log in /opt/Game.
        PathSetExtension(path, exePath, u".dat", arrsize(path));
        Add<CInActionDeleteFiles>(plan, 0u, (const char16_t*)path);
        PathSetExtension(path, exePath, u".tmp", arrsize(path));
        Add<CInActionDeleteFiles>(plan, 0u, (const char16_t*)path);
        PathCombine(path, folder, u"*.log", arrsize(path));
        Add<CInActionDeleteFiles>(plan, 0u, (const char16_t*)path);
    }
}

// Undoes actions [0, end) in reverse order, those of the scope only.
void UndoPlan(Plan* plan, uint32_t end, uint32_t scope) {
    for (uint32_t i = end; i-- > 0;) {
        CInAction* action = (*plan)[i];
        if (InScope(action, scope)) action->Undo();
    }
}

}  // namespace

bool InInstall(const void* image, uint32_t size, const char16_t* exePath, uint32_t withImageSwitch) {
    // When exePath is the running program itself, the image is written beside it under .tmp, while
    // the registry and the shortcuts still name exePath.
    char16_t running[PATH_MAX_CHARS], writePath[PATH_MAX_CHARS];
    IIn::GetExePath(arrsize(running), running);
    // File names compare exactly on this system.
    if (!StrCmp(running, exePath)) PathSetExtension(writePath, exePath, u".tmp", arrsize(writePath));
    else StrCopy(writePath, exePath, arrsize(writePath));

    Plan plan(16);
    BuildInstallPlan(&plan, exePath, writePath, image, size);
    uint32_t scope = 0, i = 0;
    bool failed = false;
    for (; i < plan.Count(); ++i) {
        CInAction* action = plan[i];
        if (!InScope(action, scope)) continue;
        if (action->Do()) {
            scope |= action->Flags() & IN_ACTION_SCOPES;
            continue;
        }
        // While no scope is set, a failed half of a pair is forgiven and the other half's scope
        // taken: a refused machine key lets the user key run next. If that fails too, the scope is
        // already set and the action is not optional, so the installation fails.
        uint32_t own = action->Flags() & IN_ACTION_SCOPES;
        if (!scope && own == IN_ACTION_MACHINE) scope = IN_ACTION_USER;
        else if (!scope && own == IN_ACTION_USER) scope = IN_ACTION_MACHINE;
        else if (!(action->Flags() & IN_ACTION_OPTIONAL)) {
            failed = true;
            break;
        }
    }
    if (failed) {
        // i + 1 takes in the action that failed, so Undo must cope with work that was done only in
        // part or not at all.
        UndoPlan(&plan, i + 1, scope);
        DestroyPlan(&plan);
        return false;
    }
    DestroyPlan(&plan);
    OsPatchApply(image, size, writePath, withImageSwitch);
    return true;
}

void InUninstall() {
    char16_t found[PATH_MAX_CHARS], exePath[PATH_MAX_CHARS];
    uint32_t root = InReadRegString(u"Path", arrsize(found), found);
    // Without a registered path nothing is touched and no message appears.
    if (root == IIn::ROOT_NONE || !PathFromString(exePath, found, arrsize(exePath))) return;
    Plan plan(16);
    BuildInstallPlan(&plan, exePath, exePath, nullptr, 0);
    // The root that held the path gives the scope, so the other root's actions are left out;
    // actions without a scope are undone either way.
    UndoPlan(&plan, plan.Count(), root == IIn::ROOT_USER ? IN_ACTION_USER : IN_ACTION_MACHINE);
    DestroyPlan(&plan);
    OsRegDeleteKey(OS_REG_LOCAL_MACHINE, IIn::RegistryFolder());
    OsRegDeleteKey(OS_REG_CURRENT_USER, IIn::RegistryFolder());
    OsWindowMessageBox(OsGetMainWindow(), InStrGet(IN_STR_PRODUCT), InStrGet(IN_STR_UNINSTALLED));
}
