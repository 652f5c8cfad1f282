// The sound system of the agent sounds (FakeAvSound.h).
#include "support/fakes/FakeAvSound.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndPlay.h"
#include "support/fakes/FakeAvGhostModel.h"

FakeAvSoundKnobs g_fakeAvSound;

namespace {

// The call lines since the last FakeAvSoundTake or FakeAvSoundReset, in call order.
std::vector<std::string> s_lines;

// The attribute lets the compiler check each format against its arguments; it stands on a separate
// declaration because GCC does not accept it in this place on a definition.
void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
    // vsnprintf cuts a longer line to 199 characters and its terminator.
    char text[200];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_lines.push_back(text);
}

// An archive file as "#<id>", another name as it is.
std::string Narrow(const char16_t* name) {
    uint32_t stream = 0;
    // An id of 0 means the name is not an archive reference and falls through to the text form.
    if (uint32_t id = ExtractArchiveFileId(name, &stream)) {
        char text[16];
        snprintf(text, sizeof text, "#%u", id);
        return text;
    }
    std::string out;
    for (; *name; ++name) {
        char part[8];
        // Characters from 0x20 up to 0x7F stay as they are, others become a backslash and four hex
        // digits, so U+00E9 reads as \00e9.
        snprintf(part, sizeof part, *name < 0x80 && *name >= 0x20 ? "%c" : "\\%04x", (unsigned)*name);
        out += part;
    }
    return out;
}


}  // namespace

void FakeAvSoundReset() {
    g_fakeAvSound = FakeAvSoundKnobs{};
    s_lines.clear();
}

std::vector<std::string> FakeAvSoundTake() {
    std::vector<std::string> lines;
    // The swap empties the shared buffer, so a test sees each line in one take only.
    lines.swap(s_lines);
    return lines;
}

// SndPlay3d itself is FakeAvSnd.cpp's, which makes the sound objects; it notes each play here.
void FakeAvSoundNotePlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance) {
    Line("Play3d %s %#x %g %g %g %g", Narrow(name).c_str(), flags, position[0], position[1], position[2], distance);
}
void SndScriptSetParam(HSound, uint32_t key, int32_t value) { Line("Param %#x %d", key, value); }
void SndCommit(HSound) { Line("Commit"); }
int SndGetQuality() { return g_fakeAvSound.quality; }
void SndSetValue(uint32_t key, int32_t value) { Line("Value %#x %d", key, value); }
int32_t SndGetMusicMode() { return g_fakeAvSound.musicMode; }
void SndSetMusicMode(int32_t mode, int32_t track) {
    // Stored as well as logged, so a later SndGetMusicMode answers the mode just set.
    g_fakeAvSound.musicMode = mode;
    Line("MusicMode %d %#x", mode, (uint32_t)track);
}
void SndRegisterCallback(SndCallback fn, uint32_t, void*) { g_fakeAvSound.callback = fn; }
void SndUnregisterCallback(uint32_t) { g_fakeAvSound.callback = nullptr; }

void ModelGetSoundFiles(HModel model, uint32_t groupId, Array<const char16_t*>* files) {
    auto it = g_fakeAvSound.modelSounds.find({model, groupId});
    // A second handle on a model made from a file answers as the handle the test named.
    if (it == g_fakeAvSound.modelSounds.end() && FakeAvLinkModelOf(model)) {
        // The fallback compares the models behind both handles and still needs the same group.
        // Without a match the iterator ends at end(), and files is left untouched.
        for (it = g_fakeAvSound.modelSounds.begin(); it != g_fakeAvSound.modelSounds.end(); ++it)
            if (it->first.second == groupId && FakeAvLinkModelOf(it->first.first) == FakeAvLinkModelOf(model)) break;
    }
    if (it == g_fakeAvSound.modelSounds.end()) return;
    // The added pointers reach into the knob's own strings, so they last only until that table
    // entry changes or the fake is reset.
    for (const std::u16string& file : it->second) files->Add(file.c_str());
}
