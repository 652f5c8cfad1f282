/*
 * Runs two small windows with their own message loops: a menu that returns the action picked, and
 * a copy of the numbered discs of a set into the primary archive. The window classes only record
 * clicks and device arrivals in fields, which the loops read between message pumps. For each disc,
 * DownloadInstallFromDiscs reads its CDROM.ini, opens its archive and copies the files, prompting
 * again until the right disc is found. DnCopyProgress drives the bar and carries a closed window
 * back to the copy as a false result.
 */
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Profile.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnWindow.h"
#include "Game/Download/Download.h"

// The installer's menu and the copy of the data archive from the installation discs.

namespace {

constexpr uint32_t DN_PUMP_MS = 10;
constexpr uint32_t DN_DISC_BAR_MS = 500;  // the copy's bar changes at most this often

class CDnMenuWindow : public CDownloadWindow {
public:
    // DOWNLOAD_INSTALL_CHOICES stands for "nothing picked yet" and keeps the menu's loop running.
    uint32_t m_choice = DOWNLOAD_INSTALL_CHOICES;
    void OnCommand(uint32_t id) override {
        // Link ids 1 to 3 become choices 0 to 2, so the reinstall link, id 2, gives 1. Id 0 is
        // shared by the plain texts and must stay outside the range.
        if (id >= 1 && id <= 3) m_choice = id - 1;
    }
};

// The disc prompt and the copy's progress share one window.
class CDnDiscWindow : public CDownloadWindow {
public:
    // Both flags are cleared by DnDiscPrompt before it waits, so they mean something only during a
    // prompt.
    bool m_ok = false;
    bool m_device = false;
    void OnCommand(uint32_t id) override { m_ok = id == 1; }
    void OnDevice() override { m_device = true; }
};

// Context for DnCopyProgress. It lives on the stack of DownloadInstallFromDiscs for the copy of
// one disc, and the window is borrowed.
struct DnCopy {
    CDnDiscWindow* window;
    uint64_t start;     // bytes of the set copied before this disc
    uint64_t setBytes;  // of the whole set
    uint32_t shownAt;
};

// Pumps messages on every call, not just when the bar changes, so that the window can be closed in
// the middle of a copy.
bool DnCopyProgress(void* param, uint64_t done, uint64_t) {
    DnCopy* copy = (DnCopy*)param;
    uint32_t now = TimeGetMs();
    // The unsigned difference stays right when the millisecond counter wraps.
    if (now - copy->shownAt >= DN_DISC_BAR_MS) {
        copy->shownAt = now;
        // The bar covers the whole set: with 600 bytes from earlier discs, 100 done now and a set
        // of 1000 it shows 70. A set size of zero shows 100 instead of dividing by it.
        uint64_t percent = copy->setBytes ? (copy->start + done) * 100 / copy->setBytes : 100;
        // The sizes come from the disc's ini file and need not match what is really copied, so the
        // result can pass 100.
        DnDlgSetValue(copy->window, 1, percent > 100 ? 100 : (uint32_t)percent);
        DnDlgRedrawIfDirty(copy->window);
    }
    return OsWindowPumpMessages(false) && copy->window->IsOpen();
}

// Id 1 is the percent bar here and the OK button in the prompt. The two don't meet because each
// panel clears the window first.
void DnDiscPanel(CDnDiscWindow* window) {
    window->Clear();
    window->AddText(0, {24, 40, DN_SMALL_WIDTH - 24, 120}, DN_COLOUR_TEXT, DN_TEXT_WRAP | DN_TEXT_CENTER,
                    ConstTxtEmbGet(TEXTEMB_INSTALLING_ARCHIVE));
    window->AddText(0, {24, 130, DN_SMALL_WIDTH - 24, 180}, DN_COLOUR_GREY, DN_TEXT_WRAP | DN_TEXT_CENTER,
                    ConstTxtEmbGet(TEXTEMB_DISABLE_VIRUS_SCANNER));
    window->Add(DnCtlCreatePercentBar(1, {48, 200, DN_SMALL_WIDTH - 48, 228}, DN_COLOUR_BAR, DN_COLOUR_TEXT, 0));
    OsWindowRedraw(window);
}

// Asks for disc n until OK or a device arrival; false when the window was closed.
bool DnDiscPrompt(CDnDiscWindow* window, uint32_t disc) {
    char text[128];
    StrPrintfA(text, arrsize(text), ConstTxtEmbGet(TEXTEMB_INSERT_DISC), disc);
    window->Clear();
    window->AddText(0, {24, 100, DN_SMALL_WIDTH - 24, 180}, DN_COLOUR_TEXT, DN_TEXT_WRAP | DN_TEXT_CENTER, text);
    window->AddButton(1, {206, 300, 306, 328}, DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, ConstTxtEmbGet(TEXTEMB_OK));
    OsWindowRedraw(window);
    // A device arrival noted during an earlier copy would otherwise answer this prompt at once.
    window->m_ok = window->m_device = false;
    while (!window->m_ok && !window->m_device) {
        if (!OsWindowPumpMessages(false) || !window->IsOpen()) return false;
        IoSleep(DN_PUMP_MS);
    }
    // The progress panel returns before the caller tries the disc; if that fails, the prompt is
    // simply built again.
    DnDiscPanel(window);
    return true;
}

// The sizes are 32 bits wide, so sums over several discs are kept in 64 bits by the caller.
struct DnDiscInfo {
    uint32_t bytes, setBytes, number, discs, chapter;
};

// Reads "..\CDROM.ini" of the disc folder; false when it cannot be read.
bool DnDiscRead(const char16_t* source, DnDiscInfo* info) {
    char16_t path[PATH_MAX_CHARS];
    // The ini file lies one level above the disc folder, while the archives lie in the folder
    // itself.
    PathCombine(path, source, u"../CDROM.ini", arrsize(path));
    HProfile profile = ProfileCreate();
    bool ok = ProfileAddFile(profile, path);
    if (ok) {
        info->bytes = ProfileGetUnsigned(profile, u"CDROM", u"Bytes", 1, 0);
        info->setBytes = ProfileGetUnsigned(profile, u"CDROM", u"Bytes", 0, 1);
        info->number = ProfileGetUnsigned(profile, u"CDROM", u"Disc", 0, 0);
        info->discs = ProfileGetUnsigned(profile, u"CDROM", u"Disc", 0, 1);
        info->chapter = ProfileGetUnsigned(profile, u"CDROM", u"Chapter", 0, 0);
    }
    HandleClose(HandleOf(profile));
    return ok;
}

}  // namespace

// The patch link takes the place of the run link under the same id, so both return choice 0 and
// the caller tells them apart by the patch it passed. With noRun neither is offered, whatever
// patch says.
uint32_t DownloadShowInstallMenu(const char16_t* location, bool noRun, uint32_t patch) {
    CDnMenuWindow window;
    if (!window.CreateSmall(true)) return DOWNLOAD_INSTALL_CLOSED;
    // One UTF-16 unit needs at most three bytes in UTF-8.
    char folder[PATH_MAX_CHARS * 3];
    StrUnicodeToUtf8(folder, location ? location : u"", arrsize(folder));
    window.AddText(0, {24, 24, DN_SMALL_WIDTH - 24, 48}, DN_COLOUR_TEXT, DN_TEXT_BOLD,
                   ConstTxtEmbGet(TEXTEMB_INSTALLED_AT));
    window.AddText(0, {24, 52, DN_SMALL_WIDTH - 24, 100}, DN_COLOUR_TEXT, DN_TEXT_WRAP, folder);
    const uint32_t format = DN_TEXT_VCENTER | 0x80;
    if (noRun) {
        window.AddText(0, {24, 120, DN_SMALL_WIDTH - 24, 148}, DN_COLOUR_GREY, 0, ConstTxtEmbGet(TEXTEMB_WHAT_TO_DO));
    } else if (patch) {
        window.AddText(0, {24, 120, DN_SMALL_WIDTH - 24, 148}, DN_COLOUR_RED, 0, ConstTxtEmbGet(TEXTEMB_CAFE_SETUP));
        window.Add(DnCtlCreateLink(1, {40, 156, DN_SMALL_WIDTH - 24, 188}, 0, DN_COLOUR_TEXT, DN_COLOUR_BAR, format,
                                   ConstTxtEmbGet(TEXTEMB_PATCH)));
    } else {
        window.AddText(0, {24, 120, DN_SMALL_WIDTH - 24, 148}, DN_COLOUR_GREY, 0, ConstTxtEmbGet(TEXTEMB_WHAT_TO_DO));
        window.Add(DnCtlCreateLink(1, {40, 156, DN_SMALL_WIDTH - 24, 188}, 0, DN_COLOUR_TEXT, DN_COLOUR_BAR, format,
                                   ConstTxtEmbGet(TEXTEMB_RUN)));
    }
    window.Add(DnCtlCreateLink(2, {40, 196, DN_SMALL_WIDTH - 24, 228}, 0, DN_COLOUR_TEXT, DN_COLOUR_BAR, format,
                               ConstTxtEmbGet(TEXTEMB_REINSTALL)));
    window.Add(DnCtlCreateLink(3, {40, 236, DN_SMALL_WIDTH - 24, 268}, 0, DN_COLOUR_TEXT, DN_COLOUR_BAR, format,
                               ConstTxtEmbGet(TEXTEMB_UNINSTALL)));
    OsWindowRedraw(&window);
    while (window.m_choice == DOWNLOAD_INSTALL_CHOICES && window.IsOpen() && OsWindowPumpMessages(true)) {
    }
    uint32_t choice = window.m_choice == DOWNLOAD_INSTALL_CHOICES ? (uint32_t)DOWNLOAD_INSTALL_CLOSED : window.m_choice;
    window.Destroy();
    return choice;
}

bool DownloadInstallFromDiscs() {
    char16_t source[PATH_MAX_CHARS];
    InGetCdPath(source, arrsize(source));
    // No recorded disc folder counts as success, so the update loop goes on to the manifest.
    if (!source[0]) return true;
    CDnDiscWindow window;
    if (!window.CreateSmall(true)) return false;
    DnDiscPanel(&window);

    DnDiscInfo first{};
    uint64_t copied = 0;
    bool cancelled = false;
    for (uint32_t disc = 1; !cancelled; ++disc) {
        DnDiscInfo info{};
        ExeFileArchive* archive = nullptr;
        // Tries until the expected disc's archive is open. An unreadable ini, a wrong number,
        // another chapter or a missing archive all lead to the same prompt.
        for (;;) {
            if (DnDiscRead(source, &info)) {
                // Overwritten on each try for disc 1, so a wrong disc read earlier leaves nothing
                // behind once the right one is accepted.
                if (disc == 1) first = info;
                if (info.number == disc && info.chapter == first.chapter) {
                    char16_t name[32], path[PATH_MAX_CHARS];
                    StrCopy(name, ProductGetShortName(), arrsize(name));
                    // With a short name of Abc, disc 1 holds Abc.dat and disc 2 holds Abc2.dat.
                    if (disc > 1) StrPrintf(name + StrLen(name), arrsize(name) - StrLen(name), u"%u", disc);
                    StrCat(name, u".dat", arrsize(name));
                    PathCombine(path, source, name, arrsize(path));
                    uint32_t error = 0;
                    archive = ExeArchiveOpen(path, EXE_ARCHIVE_OPEN_READ_ONLY, &error, nullptr);
                    if (archive) break;
                }
            }
            if (!DnDiscPrompt(&window, disc)) {
                cancelled = true;
                break;
            }
        }
        if (cancelled) break;
        // The disc's own numbers come from outside: a set size that does not cover what
        // was copied is taken as this point's size, never as a reason to stop.
        uint64_t setBytes = first.setBytes > copied ? first.setBytes : copied + info.bytes;
        // The time is set back by one interval so that the first progress call already moves the
        // bar.
        DnCopy copy{&window, copied, setBytes, TimeGetMs() - DN_DISC_BAR_MS};
        Array<ArchiveFileRecord> files;
        ExeArchiveEnumFiles(archive, &files);
        bool stopped = false;
        ExeArchiveCopyFiles(archive, DownloadArchiveGetPrimary(), &files, DnCopyProgress, &copy, &stopped);
        ExeArchiveRelease(archive);
        // Advances by the size the ini states, which is where the next disc's share of the bar
        // begins.
        copied += info.bytes;
        // A stop counts even on the last disc. A disc count of 0 ends the set after disc 1.
        if (stopped) cancelled = true;
        else if (disc >= first.discs) break;
    }
    // The chapter is recorded after the last disc; a cancelled set is not, though the files
    // already copied are not removed here.
    if (!cancelled) InSetChapterInstalled(first.chapter);
    window.Destroy();
    return !cancelled;
}
