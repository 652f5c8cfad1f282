#include <iterator>

#include "Base/Rtl/Err.h"
#include "Game/Const/Const.h"

// The start-up manifests: base ids of the content every start needs. The sets are authored
// for this build's content numbering: list 0 first holds the files the game start opens
// before it can wait for a download, then consecutive base ids from the first one above the
// reserved range; list 1 continues that run and list 2 continues list 1, each passing over
// the files list 0 already holds, so no id is in two lists.

namespace {

constexpr uint32_t MANIFEST_FIRST_BASE = 0x2000;
constexpr uint32_t MANIFEST_COUNTS[CONST_MANIFESTS] = {4940, 5640, 109};
// Opened at the game start, before anything can wait for a download: a file missing there is
// not fetched later but logged and gone for the whole run (a missing composite data file ends
// the program). The composite data file (its id fixed by the composite layer's file format);
// the model effects; the sound categories and reverb presets; the interface's message-box
// art, cursors 0-5, markup image, gamepad settings and their cursor art, and form file; the
// pre-game screen's opening sound, played as the screen opens.
constexpr uint32_t MANIFEST_START_FILES[] = {13290,  206255, 175192, 175191, 144535, 8957,   134682, 134688,
                                             134690, 134692, 134694, 192402, 382125, 382127, 96337,  96693};

constexpr bool ManifestIsStartFile(uint32_t id) {
    for (uint32_t start : MANIFEST_START_FILES)
        if (start == id) return true;
    return false;
}

// The base id the run of list `manifest` begins at.
constexpr uint32_t ManifestRunStart(uint32_t manifest) {
    uint32_t id = MANIFEST_FIRST_BASE;
    for (uint32_t list = 0; list < manifest; ++list) {
        uint32_t left = MANIFEST_COUNTS[list] - (list == 0 ? (uint32_t)std::size(MANIFEST_START_FILES) : 0);
        for (; left; ++id) left -= !ManifestIsStartFile(id);
    }
    return id;
}

template <uint32_t N>
struct ManifestList {
    uint32_t ids[N];
    constexpr explicit ManifestList(uint32_t manifest) : ids() {
        uint32_t at = 0;
        if (manifest == 0)
            for (uint32_t start : MANIFEST_START_FILES) ids[at++] = start;
        for (uint32_t id = ManifestRunStart(manifest); at < N; ++id)
            if (!ManifestIsStartFile(id)) ids[at++] = id;
    }
};

constexpr ManifestList<MANIFEST_COUNTS[0]> s_manifest0(0);
constexpr ManifestList<MANIFEST_COUNTS[1]> s_manifest1(1);
constexpr ManifestList<MANIFEST_COUNTS[2]> s_manifest2(2);

}  // namespace

const uint32_t* ConstManifestGet(uint32_t manifest, uint32_t* count) {
    switch (manifest) {
        case 0: *count = MANIFEST_COUNTS[0]; return s_manifest0.ids;
        case 1: *count = MANIFEST_COUNTS[1]; return s_manifest1.ids;
        case 2: *count = MANIFEST_COUNTS[2]; return s_manifest2.ids;
        default: FATAL_SWITCH(manifest);
    }
}

// This build's executable as the file servers number it.
uint32_t ConstProgramFileId() { return 0x00095D0C; }

// The data version of this build's content, as its file servers report it.
uint32_t ConstManifestGetVersion() { return 387013; }
