// The install-folder choice: the folder proposed for an installation, the check of a folder
// the player typed (it must be creatable, writable and on a disk with enough free space),
// and a dialog where the player picks or types another one. The download window drives it
// before an installation. Game thread; the install strings must be set (InInstallInit).
#pragma once

#include <cstdint>

class COsWindow;

// The free space an installation needs, in MB (1,000,000 bytes).
constexpr uint32_t IN_FOLDER_REQUIRED_MB = 3600;

// The proposed folder: the registered installation's, else the executable's own (unless it
// is the setup program), else the first of /opt, the documents folder and the registered
// "ProgramFilesDir" where a folder for the product can be made, else the home folder; each
// joined with the product's name. Null out fails "directory", chars 0 "chars".
void InGetDefaultInstallFolder(uint32_t chars, char16_t* out);
// Checks the folder; on a refusal explains it in a message box owned by owner (null: the
// main dialog window) and returns false. A folder the check had to create is removed again.
bool InCheckInstallFolder(COsWindow* owner, uint32_t chars, char16_t* path);
// Lets the player pick a folder in a tree of the file system's folders (the product's
// folder inside it is proposed) or type one, starting from path; true with path replaced
// once a folder passed the check, false when the player cancelled or no window can be shown.
bool InFolderBrowse(uint32_t chars, char16_t* path);
