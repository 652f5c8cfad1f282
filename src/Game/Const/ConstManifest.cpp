#include "Base/Rtl/Err.h"
#include "Game/Const/Const.h"

// The start-up manifests: base ids of the content every start needs. The sets are authored
// for this build's content numbering: consecutive base ids from the first one above the
// reserved range, list 1 continuing list 0 and list 2 continuing list 1.

namespace {

constexpr uint32_t MANIFEST_FIRST_BASE = 0x2000;
constexpr uint32_t MANIFEST_COUNTS[CONST_MANIFESTS] = {4940, 5640, 109};

template <uint32_t N>
struct ManifestList {
    uint32_t ids[N];
    constexpr explicit ManifestList(uint32_t first) : ids() {
        for (uint32_t i = 0; i < N; ++i) ids[i] = first + i;
    }
};

constexpr ManifestList<MANIFEST_COUNTS[0]> s_manifest0(MANIFEST_FIRST_BASE);
constexpr ManifestList<MANIFEST_COUNTS[1]> s_manifest1(MANIFEST_FIRST_BASE + MANIFEST_COUNTS[0]);
constexpr ManifestList<MANIFEST_COUNTS[2]> s_manifest2(MANIFEST_FIRST_BASE + MANIFEST_COUNTS[0] + MANIFEST_COUNTS[1]);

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
