#include "Base/Rtl/Err.h"
#include "Game/Const/Const.h"

// The texts needed before the string files can be read. Only English exists so far, and
// the rows nobody shows yet are empty. 0-26: the download and update windows; 27-41: the installer.
static const char* const s_textEmb[TEXTEMBS] = {
    // 0
    "Torvane is currently installed at this location:",
    // 1
    "What would you like to do?",
    // 2
    "> Run Torvane from its current location",
    // 3
    "Internet Cafe Setup",
    // 4
    "> Patch Torvane",
    // 5
    "> Reinstall Torvane to its current location",
    // 6
    "> Uninstall Torvane",
    // 7
    "Repairing data archive...",
    // 8
    "Unable To Connect\n\nTorvane is unable to connect to the Ostrelan network. Please verify that your Internet "
    "connection is working, or try again in a few minutes.",
    // 9
    "Unable To Install\n\nThe installer could not write Torvane to the specified directory. Please check that you have "
    "administrative access, that you have permission to install programs in the specified directory, and that there is "
    "sufficient space available on the drive.",
    // 10
    "Unable To Open Archive File\n\nTorvane is unable to access its archive file %S. Please verify that this file is "
    "accessible and writeable, and that no other program is currently using it.",
    // 11
    "Already Running\n\nTorvane is unable to start because another copy is already running on this computer, or "
    "because the application has insufficient rights to successfully detect whether another copy is already running on "
    "this computer.",
    // 12
    "Change...",
    // 13
    "OK",
    // 14
    "Connecting to Ostrelan",
    // 15
    "Connecting to Ostrelan...",
    // 16
    "Downloading...",
    // 17
    "Downloading %u.%uMB (%uKB/sec)",
    // 18
    "Downloading %uKB (%uKB/sec)",
    // 19
    "Decompressing",
    // 20
    "Loading",
    // 21
    "Download failed!",
    // 22
    "%u file remaining",
    // 23
    "%u files remaining",
    // 24
    "Installing data archive...",
    // 25
    "Please insert disc %u.",
    // 26
    "Disable virus scanner if you experience installation issues.",
    // 27
    "Torvane",
    // 28
    "&Location",
    // 29
    "&Folders",
    // 30
    "Select installation folder",
    // 31
    "Invalid folder name",
    // 32
    "Error: unable to create folder.",
    // 33
    "OK",
    // 34
    "Cancel",
    // 35
    "C:\\Program Files",
    // 36
    "Torvane Web Site",
    // 37
    "Torvane Support Web Site",
    // 38
    "https://www.example.com/",
    // 39
    "https://support.example.com/",
    // 40
    "Not enough space.\n    Required:  %u MB\n    Available: %u MB",
    // 41
    "Uninstall Successful",
};

const char* ConstTxtEmbGet(uint32_t textEmb) {
    ASSERT(textEmb < TEXTEMBS);
    return s_textEmb[textEmb] ? s_textEmb[textEmb] : "";
}
