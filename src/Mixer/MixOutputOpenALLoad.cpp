// The OpenAL output's entry-point loader: opens the library by name and resolves the 67
// entries in table order. Alone in its file so that a test can link a table of its own in
// its place (tests/support/fakes/FakeMixOpenALLoad.cpp).
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixOs.h"

namespace IMixer {

bool OpenALLoad(const char* library, OpenALApi* api, void** module) {
    *module = nullptr;
    if (OsLibraryLoad(library, module) != MIX_OK) return false;
    *api = OpenALApi{};
    static const char* const s_names[] = {
#define MIX_OPENAL_NAME(ret, name, args) #name,
        MIX_OPENAL_ENTRIES(MIX_OPENAL_NAME)
#undef MIX_OPENAL_NAME
    };
    static_assert(sizeof s_names / sizeof s_names[0] == 67);
    static_assert(sizeof(OpenALApi) == sizeof s_names / sizeof s_names[0] * sizeof(void*));
    void** slot = (void**)api;
    for (size_t i = 0; i < sizeof s_names / sizeof s_names[0]; ++i) {
        if (OsLibrarySymbol(*module, s_names[i], &slot[i]) != MIX_OK) {
            OsLibraryFree(*module);
            *module = nullptr;
            return false;
        }
    }
    return true;
}

void OpenALUnload(void* module) {
    if (module) OsLibraryFree(module);
}

}  // namespace IMixer
