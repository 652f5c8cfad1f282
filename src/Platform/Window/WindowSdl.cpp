#define WINDOW_SDL_LOADER  // this file sees the real names
#include "Platform/Window/WindowSdl.h"

#include <dlfcn.h>

#include <cstdio>
#include <type_traits>

namespace {

// What each function gives with SDL2 missing: as SDL would with no subsystem started.
template <typename F>
struct SdlMissing;
template <typename R, typename... A>
struct SdlMissing<R (*)(A...)> {
    static R Call(A...) {
        if constexpr (!std::is_void_v<R>) return R();
    }
};
int SdlMissingInit(Uint32) { return -1; }  // every subsystem fails to start

IWindow::SdlApi SdlLoad() {
    IWindow::SdlApi api;
    // The run-time name Debian's libsdl2 package installs; a program that links SDL2 itself
    // (the tests) gets the copy it already has.
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    bool complete = library != nullptr;
#define WINDOW_SDL_RESOLVE(name)                                                 \
    api.name = library ? (decltype(api.name))dlsym(library, #name) : nullptr;    \
    complete = complete && api.name;
    WINDOW_SDL_FUNCTIONS(WINDOW_SDL_RESOLVE)
#undef WINDOW_SDL_RESOLVE
    if (complete) return api;
    fprintf(stderr, "SDL2 could not be loaded (%s): no windows, canvases or controllers\n",
            library ? "a function is missing" : dlerror());
#define WINDOW_SDL_MISSING(name) api.name = &SdlMissing<decltype(api.name)>::Call;
    WINDOW_SDL_FUNCTIONS(WINDOW_SDL_MISSING)
#undef WINDOW_SDL_MISSING
    api.SDL_InitSubSystem = SdlMissingInit;
    return api;
}

}  // namespace

const IWindow::SdlApi& IWindow::Sdl() {
    static const SdlApi api = SdlLoad();
    return api;
}
