// Install actions: one change of an installation, with the step that makes it and the step
// that takes it back. A plan is a list of actions run in order and undone in reverse.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Str.h"

// Action flags.
constexpr uint32_t IN_ACTION_MACHINE = 1;   // belongs to an installation for every user
constexpr uint32_t IN_ACTION_USER = 2;      // belongs to an installation for this user
constexpr uint32_t IN_ACTION_OPTIONAL = 4;  // a failure does not stop the installation
constexpr uint32_t IN_ACTION_NOTIFY = 8;    // desktops watch their folders here: nothing to do
constexpr uint32_t IN_ACTION_SCOPES = IN_ACTION_MACHINE | IN_ACTION_USER;

class CInAction {
public:
    explicit CInAction(uint32_t flags) : m_flags(flags) {}
    virtual ~CInAction() = default;
    // Makes the change; false when it could not be made (what the failed step made is not
    // undone later).
    virtual bool Do() { return true; }
    virtual void Undo() {}
    uint32_t Flags() const { return m_flags; }

private:
    uint32_t m_flags;
};

// A folder with its missing parents. Undo removes it when empty, with the parents this
// action created that become empty; a shortcut place's folder is never removed.
class CInActionFolder : public CInAction {
public:
    CInActionFolder(uint32_t flags, const char16_t* path, bool keep);
    bool Do() override;
    void Undo() override;

private:
    char16_t m_path[PATH_MAX_CHARS];
    char16_t m_createdTop[PATH_MAX_CHARS] = u"";
    bool m_keep;
};

// A file of the given bytes (copied).
class CInActionFile : public CInAction {
public:
    CInActionFile(uint32_t flags, const char16_t* path, const void* data, uint32_t bytes);
    bool Do() override;
    void Undo() override;

private:
    char16_t m_path[PATH_MAX_CHARS];
    Array<uint8_t> m_data;
};

// The program's executable. A downloaded image is never written here: the step is logged
// and leaves nothing to undo. Undo (uninstalling) deletes the installed executable.
class CInActionExe : public CInAction {
public:
    CInActionExe(uint32_t flags, const char16_t* path, const void* image, uint32_t size);
    bool Do() override;
    void Undo() override;

private:
    char16_t m_path[PATH_MAX_CHARS];
    uint32_t m_size;
};

// A desktop entry (".desktop" file) named `name` in folder: a program entry starting
// target, or, with a URL, a link entry opening it.
class CInActionLink : public CInAction {
public:
    CInActionLink(uint32_t flags, const char16_t* folder, const char16_t* name, const char16_t* target,
                  const char* url);
    bool Do() override;
    void Undo() override;

private:
    char16_t m_path[PATH_MAX_CHARS];
    char16_t m_target[PATH_MAX_CHARS];
    char m_url[PATH_MAX_CHARS * 3];
    char m_name[PATH_MAX_CHARS * 3];
};

class CInActionShellLink : public CInActionLink {
public:
    CInActionShellLink(uint32_t flags, const char16_t* folder, const char16_t* name, const char16_t* target)
        : CInActionLink(flags, folder, name, target, nullptr) {}
};

class CInActionUrlLink : public CInActionLink {
public:
    CInActionUrlLink(uint32_t flags, const char16_t* folder, const char16_t* name, const char* url)
        : CInActionLink(flags, folder, name, nullptr, url) {}
};

// A registry key (root by the flags) with a text or number value, or without a value when
// no value name is given. Undo deletes the value, then the key.
class CInActionReg : public CInAction {
public:
    CInActionReg(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, const char16_t* text);
    CInActionReg(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, uint32_t number);
    bool Do() override;
    void Undo() override;

private:
    HOsRegKey Root() const;
    char16_t m_keyPath[PATH_MAX_CHARS];
    char16_t m_valueName[PATH_MAX_CHARS];
    char16_t m_text[PATH_MAX_CHARS];
    uint32_t m_number;
    bool m_isNumber;
};

class CInActionRegString : public CInActionReg {
public:
    CInActionRegString(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, const char16_t* text)
        : CInActionReg(flags, keyPath, valueName, text) {}
};

class CInActionRegDword : public CInActionReg {
public:
    CInActionRegDword(uint32_t flags, const char16_t* keyPath, const char16_t* valueName, uint32_t number)
        : CInActionReg(flags, keyPath, valueName, number) {}
};

// Nothing to do; undo deletes every file matching a pattern (a folder and a name with '*').
class CInActionDeleteFiles : public CInAction {
public:
    CInActionDeleteFiles(uint32_t flags, const char16_t* pattern);
    void Undo() override;

private:
    char16_t m_pattern[PATH_MAX_CHARS];
};

// Game Explorer does not exist here; undo logs what it would have removed.
class CInActionGameExplorer : public CInAction {
public:
    CInActionGameExplorer(uint32_t flags, const char16_t* guid);
    void Undo() override;

private:
    char16_t m_guid[64];
};
