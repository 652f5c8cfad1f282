/*
 * Decides at start whether this process goes on as the game, shows the installation dialog, or
 * gives way to the installed executable. MainInstCheck makes the decision from the registered
 * path, the files beside the executable and the uninstall flag, and keeps its finding in
 * s_installed for MainInstIsInstalled.
 */
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Download/Download.h"
#include "Game/Main/MainCli.h"
#include "Game/Param/Param.h"

// The product's game identifier, registered with the installation.
static const Guid MAININST_GAME_ID = {0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}};

static bool s_installed;

bool MainInstIsInstalled() { return s_installed; }

void MainInstSetTexts() {
    const char* strings[15];
    // The fifteen texts must have consecutive ids from TEXTEMB_INSTALLER_MESSAGES on.
    for (uint32_t i = 0; i < arrsize(strings); ++i) strings[i] = ConstTxtEmbGet(TEXTEMB_INSTALLER_MESSAGES + i);
    InInstallInit(strings, MAININST_GAME_ID);
}

static bool MainInstExeFileExists(const char16_t* extension) {
    char16_t path[PATH_MAX_CHARS];
    PathGetExeDir(path, arrsize(path));
    StrCat(path, ProductGetShortName(), arrsize(path));
    StrCat(path, extension, arrsize(path));
    return PathIsFile(path);
}

bool MainInstCheck(uint32_t patch) {
    char16_t installPath[PATH_MAX_CHARS];
    if (!InGetInstallPath(arrsize(installPath), installPath) || !installPath[0]) return true;
    // Tested before the uninstall flag is read, so with this file present that flag has no effect.
    if (MainInstExeFileExists(u".snapshot")) {
        s_installed = true;
        return true;
    }
    // The product's executable has no extension here; a program file that has one is a
    // developer's build and never asks to be installed.
    char16_t exePath[PATH_MAX_CHARS];
    PathGetExePath(exePath, arrsize(exePath));
    if (*PathFindExtension(exePath)) return true;

    bool uninstall = ParamGetFlag(PARAM_FLAG_UNINSTALL) != 0;
    if (!uninstall) {
        // StrCmp gives 0 for equal paths: this process is the installed copy. An uninstall skips
        // this test, or it would never reach the dialog.
        if (!StrCmp(exePath, installPath) || MainInstExeFileExists(u".dat")) {
            s_installed = true;
            return true;
        }
    }
    if (!InIsAdmin()) return false;

    uint32_t inst = DownloadShowInstallMenu(installPath, uninstall, patch);
    switch (inst) {
        case DOWNLOAD_INSTALL_RUN:
            // With no file at the path there is nothing to hand over to, so this process goes on
            // itself.
            if (!PathIsFile(installPath)) return true;
            OsPatchApply(nullptr, 0, installPath, patch);
            return false;
        case DOWNLOAD_INSTALL_REINSTALL: s_installed = false; return true;
        case DOWNLOAD_INSTALL_UNINSTALL: InUninstall(); return false;
        case DOWNLOAD_INSTALL_CLOSED: return false;
        default: FATAL_SWITCH(inst);
    }
}
