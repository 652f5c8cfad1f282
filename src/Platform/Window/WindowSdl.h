// SDL2 as the window stand-in reaches it: loaded with dlopen when first called, not linked.
// A program that never opens a window, a canvas or a controller (the tools) then never
// loads SDL2 and the dozens of libraries behind it. Every SDL function the stand-in calls
// is on the list below; after this header, a call such as SDL_CreateWindow(...) goes
// through the loaded table. Where SDL2 cannot be loaded, the table holds stand-ins that
// report what SDL reports with no subsystem started (no events, no windows, and
// SDL_InitSubSystem failing), and one line on standard error says why.
// Included by WindowInternal.h after <SDL.h>; no SDL header may come after it.
#pragma once

#include <SDL.h>

// SDL_GetWindowWMInfo is declared by <SDL_syswm.h>, which brings the X11 headers and their
// macros into every file that includes this one; its declaration is repeated here so the
// table can name its type.
struct SDL_SysWMinfo;
// Only the function's type is needed, so a forward-declared SDL_SysWMinfo is enough. The C linkage
// matches SDL's own declaration, so a source file that also sees the SDL one gets a harmless
// repeat and not a conflict.
extern "C" SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);

// SDL_BlitSurface is a macro for SDL_UpperBlit, so the list names the function.
#define WINDOW_SDL_FUNCTIONS(X)                                                                                         \
    X(SDL_CaptureMouse)                                                                                                 \
    X(SDL_CreateColorCursor)                                                                                            \
    X(SDL_CreateRGBSurfaceWithFormat)                                                                                   \
    X(SDL_CreateRGBSurfaceWithFormatFrom)                                                                               \
    X(SDL_CreateWindow)                                                                                                 \
    X(SDL_Delay)                                                                                                        \
    X(SDL_DestroyWindow)                                                                                                \
    X(SDL_FillRect)                                                                                                     \
    X(SDL_free)                                                                                                         \
    X(SDL_FreeCursor)                                                                                                   \
    X(SDL_FreeSurface)                                                                                                  \
    X(SDL_GameControllerClose)                                                                                          \
    X(SDL_GameControllerGetAttached)                                                                                    \
    X(SDL_GameControllerGetAxis)                                                                                        \
    X(SDL_GameControllerGetButton)                                                                                      \
    X(SDL_GameControllerOpen)                                                                                           \
    X(SDL_GetClipboardText)                                                                                             \
    X(SDL_GetCurrentVideoDriver)                                                                                        \
    X(SDL_GetCursor)                                                                                                    \
    X(SDL_GetDefaultCursor)                                                                                             \
    X(SDL_GetDesktopDisplayMode)                                                                                        \
    X(SDL_GetDisplayBounds)                                                                                             \
    X(SDL_GetDisplayDPI)                                                                                                \
    X(SDL_GetDisplayUsableBounds)                                                                                       \
    X(SDL_getenv)                                                                                                       \
    X(SDL_GetError)                                                                                                     \
    X(SDL_GetGlobalMouseState)                                                                                          \
    X(SDL_GetGrabbedWindow)                                                                                             \
    X(SDL_GetKeyFromScancode)                                                                                           \
    X(SDL_GetMouseFocus)                                                                                                \
    X(SDL_GetNumVideoDisplays)                                                                                          \
    X(SDL_GetRGB)                                                                                                       \
    X(SDL_GetTicks64)                                                                                                   \
    X(SDL_GetWindowBordersSize)                                                                                         \
    X(SDL_GetWindowDisplayIndex)                                                                                        \
    X(SDL_GetWindowFlags)                                                                                               \
    X(SDL_GetWindowID)                                                                                                  \
    X(SDL_GetWindowPosition)                                                                                            \
    X(SDL_GetWindowSize)                                                                                                \
    X(SDL_GetWindowSurface)                                                                                             \
    X(SDL_GetWindowTitle)                                                                                               \
    X(SDL_GetWindowWMInfo)                                                                                              \
    X(SDL_HideWindow)                                                                                                   \
    X(SDL_InitSubSystem)                                                                                                \
    X(SDL_IntersectRect)                                                                                                \
    X(SDL_IsGameController)                                                                                             \
    X(SDL_IsTextInputActive)                                                                                            \
    X(SDL_JoystickGetDeviceInstanceID)                                                                                  \
    X(SDL_LockSurface)                                                                                                  \
    X(SDL_MapRGB)                                                                                                       \
    X(SDL_MinimizeWindow)                                                                                               \
    X(SDL_NumJoysticks)                                                                                                 \
    X(SDL_PollEvent)                                                                                                    \
    X(SDL_PushEvent)                                                                                                    \
    X(SDL_RaiseWindow)                                                                                                  \
    X(SDL_RestoreWindow)                                                                                                \
    X(SDL_SetClipboardText)                                                                                             \
    X(SDL_SetCursor)                                                                                                    \
    X(SDL_SetHint)                                                                                                      \
    X(SDL_SetMainReady)                                                                                                 \
    X(SDL_SetRelativeMouseMode)                                                                                         \
    X(SDL_SetTextInputRect)                                                                                             \
    X(SDL_SetWindowAlwaysOnTop)                                                                                         \
    X(SDL_SetWindowBordered)                                                                                            \
    X(SDL_SetWindowFullscreen)                                                                                          \
    X(SDL_SetWindowMouseGrab)                                                                                           \
    X(SDL_SetWindowPosition)                                                                                            \
    X(SDL_SetWindowSize)                                                                                                \
    X(SDL_SetWindowTitle)                                                                                               \
    X(SDL_ShowCursor)                                                                                                   \
    X(SDL_ShowWindow)                                                                                                   \
    X(SDL_StartTextInput)                                                                                               \
    X(SDL_StopTextInput)                                                                                                \
    X(SDL_strchr)                                                                                                       \
    X(SDL_strcmp)                                                                                                       \
    X(SDL_strlcpy)                                                                                                      \
    X(SDL_strlen)                                                                                                       \
    X(SDL_strncasecmp)                                                                                                  \
    X(SDL_UnlockSurface)                                                                                                \
    X(SDL_UpdateWindowSurface)                                                                                          \
    X(SDL_UpperBlit)                                                                                                    \
    X(SDL_WaitEvent)                                                                                                    \
    X(SDL_WaitEventTimeout)                                                                                             \
    X(SDL_WarpMouseGlobal)                                                                                              \
    X(SDL_WasInit)

namespace IWindow {

struct SdlApi {
// The leading :: picks the global SDL function and not the field of the same name being declared.
// decltype does not evaluate its operand, so naming the function here creates no link dependency
// on SDL2. For SDL_Delay the field becomes void (*SDL_Delay)(Uint32).
#define WINDOW_SDL_FIELD(name) decltype(&::name) name;
    // This expands while the SDL names are still plain, which is why the redirect macros come
    // after the struct.
    WINDOW_SDL_FUNCTIONS(WINDOW_SDL_FIELD)
#undef WINDOW_SDL_FIELD
};

// The table, loaded on the first call; any thread.
const SdlApi& Sdl();

}  // namespace IWindow

#ifndef WINDOW_SDL_LOADER
#define SDL_CaptureMouse (IWindow::Sdl().SDL_CaptureMouse)
#define SDL_CreateColorCursor (IWindow::Sdl().SDL_CreateColorCursor)
// Allocates its own pixels, unlike the From variant below; SDL_FreeSurface releases both kinds of
// surface.
#define SDL_CreateRGBSurfaceWithFormat (IWindow::Sdl().SDL_CreateRGBSurfaceWithFormat)
// Borrows the caller's pixel memory, which must outlive the surface and is left alone by
// SDL_FreeSurface. WindowPresentBgr relies on this to wrap its input without a copy.
#define SDL_CreateRGBSurfaceWithFormatFrom (IWindow::Sdl().SDL_CreateRGBSurfaceWithFormatFrom)
#define SDL_CreateWindow (IWindow::Sdl().SDL_CreateWindow)
#define SDL_Delay (IWindow::Sdl().SDL_Delay)
#define SDL_DestroyWindow (IWindow::Sdl().SDL_DestroyWindow)
#define SDL_FillRect (IWindow::Sdl().SDL_FillRect)
// Memory that SDL allocated, such as clipboard text, has to go back through this function and not
// through free(), since SDL may use its own allocator.
#define SDL_free (IWindow::Sdl().SDL_free)
#define SDL_FreeCursor (IWindow::Sdl().SDL_FreeCursor)
// For surfaces the program created. The one from SDL_GetWindowSurface belongs to its window and
// must not be freed.
#define SDL_FreeSurface (IWindow::Sdl().SDL_FreeSurface)
// SDL counts opens of the same controller, so each successful SDL_GameControllerOpen needs one
// close.
#define SDL_GameControllerClose (IWindow::Sdl().SDL_GameControllerClose)
#define SDL_GameControllerGetAttached (IWindow::Sdl().SDL_GameControllerGetAttached)
// Sticks range from -32768 to 32767 and triggers from 0 to 32767. 0 is also the answer on failure,
// so it cannot tell a centred stick from a missing controller.
#define SDL_GameControllerGetAxis (IWindow::Sdl().SDL_GameControllerGetAxis)
#define SDL_GameControllerGetButton (IWindow::Sdl().SDL_GameControllerGetButton)
// Takes a device index, from 0 to SDL_NumJoysticks() - 1, and not the instance ID that later
// events carry.
#define SDL_GameControllerOpen (IWindow::Sdl().SDL_GameControllerOpen)
#define SDL_GetClipboardText (IWindow::Sdl().SDL_GetClipboardText)
// Null until the video subsystem has started, which is why WindowVideoHasDisplay calls VideoReady
// first and still tests the pointer.
#define SDL_GetCurrentVideoDriver (IWindow::Sdl().SDL_GetCurrentVideoDriver)
#define SDL_GetCursor (IWindow::Sdl().SDL_GetCursor)
#define SDL_GetDefaultCursor (IWindow::Sdl().SDL_GetDefaultCursor)
#define SDL_GetDesktopDisplayMode (IWindow::Sdl().SDL_GetDesktopDisplayMode)
#define SDL_GetDisplayBounds (IWindow::Sdl().SDL_GetDisplayBounds)
// The three figures are diagonal, horizontal and vertical, and a null pointer skips one.
// WindowGetDpi starts its variable at 0 and demands a positive result, so an unwritten output is
// not mistaken for a density.
#define SDL_GetDisplayDPI (IWindow::Sdl().SDL_GetDisplayDPI)
#define SDL_GetDisplayUsableBounds (IWindow::Sdl().SDL_GetDisplayUsableBounds)
#define SDL_getenv (IWindow::Sdl().SDL_getenv)
// The text describes the latest SDL error on the calling thread, so fetch it before another SDL
// call can replace it.
#define SDL_GetError (IWindow::Sdl().SDL_GetError)
#define SDL_GetGlobalMouseState (IWindow::Sdl().SDL_GetGlobalMouseState)
#define SDL_GetGrabbedWindow (IWindow::Sdl().SDL_GetGrabbedWindow)
#define SDL_GetKeyFromScancode (IWindow::Sdl().SDL_GetKeyFromScancode)
#define SDL_GetMouseFocus (IWindow::Sdl().SDL_GetMouseFocus)
#define SDL_GetNumVideoDisplays (IWindow::Sdl().SDL_GetNumVideoDisplays)
#define SDL_GetRGB (IWindow::Sdl().SDL_GetRGB)
#define SDL_GetTicks64 (IWindow::Sdl().SDL_GetTicks64)
// The outputs come in the order top, left, bottom, right, not left first.
#define SDL_GetWindowBordersSize (IWindow::Sdl().SDL_GetWindowBordersSize)
#define SDL_GetWindowDisplayIndex (IWindow::Sdl().SDL_GetWindowDisplayIndex)
#define SDL_GetWindowFlags (IWindow::Sdl().SDL_GetWindowFlags)
#define SDL_GetWindowID (IWindow::Sdl().SDL_GetWindowID)
#define SDL_GetWindowPosition (IWindow::Sdl().SDL_GetWindowPosition)
#define SDL_GetWindowSize (IWindow::Sdl().SDL_GetWindowSize)
// The surface belongs to the window and becomes invalid when the window is resized, so fetch it
// again for each use and do not keep the pointer.
#define SDL_GetWindowSurface (IWindow::Sdl().SDL_GetWindowSurface)
#define SDL_GetWindowTitle (IWindow::Sdl().SDL_GetWindowTitle)
// SDL reads the version field of the info struct first, so the caller must fill it with
// SDL_VERSION before the call.
#define SDL_GetWindowWMInfo (IWindow::Sdl().SDL_GetWindowWMInfo)
#define SDL_HideWindow (IWindow::Sdl().SDL_HideWindow)
#define SDL_InitSubSystem (IWindow::Sdl().SDL_InitSubSystem)
#define SDL_IntersectRect (IWindow::Sdl().SDL_IntersectRect)
#define SDL_IsGameController (IWindow::Sdl().SDL_IsGameController)
#define SDL_IsTextInputActive (IWindow::Sdl().SDL_IsTextInputActive)
#define SDL_JoystickGetDeviceInstanceID (IWindow::Sdl().SDL_JoystickGetDeviceInstanceID)
// Direct access to a surface's pixels belongs between this call and SDL_UnlockSurface, as in
// SurfacePixel.
#define SDL_LockSurface (IWindow::Sdl().SDL_LockSurface)
#define SDL_MapRGB (IWindow::Sdl().SDL_MapRGB)
#define SDL_MinimizeWindow (IWindow::Sdl().SDL_MinimizeWindow)
#define SDL_NumJoysticks (IWindow::Sdl().SDL_NumJoysticks)
#define SDL_PollEvent (IWindow::Sdl().SDL_PollEvent)
#define SDL_PushEvent (IWindow::Sdl().SDL_PushEvent)
#define SDL_RaiseWindow (IWindow::Sdl().SDL_RaiseWindow)
#define SDL_RestoreWindow (IWindow::Sdl().SDL_RestoreWindow)
#define SDL_SetClipboardText (IWindow::Sdl().SDL_SetClipboardText)
#define SDL_SetCursor (IWindow::Sdl().SDL_SetCursor)
// Many hints are read when a subsystem or window is created, so they have to be set before that
// point.
#define SDL_SetHint (IWindow::Sdl().SDL_SetHint)
// Tells SDL that the program has its own main and not SDL's replacement; it belongs before the
// first subsystem start.
#define SDL_SetMainReady (IWindow::Sdl().SDL_SetMainReady)
#define SDL_SetRelativeMouseMode (IWindow::Sdl().SDL_SetRelativeMouseMode)
#define SDL_SetTextInputRect (IWindow::Sdl().SDL_SetTextInputRect)
#define SDL_SetWindowAlwaysOnTop (IWindow::Sdl().SDL_SetWindowAlwaysOnTop)
#define SDL_SetWindowBordered (IWindow::Sdl().SDL_SetWindowBordered)
#define SDL_SetWindowFullscreen (IWindow::Sdl().SDL_SetWindowFullscreen)
#define SDL_SetWindowMouseGrab (IWindow::Sdl().SDL_SetWindowMouseGrab)
#define SDL_SetWindowPosition (IWindow::Sdl().SDL_SetWindowPosition)
#define SDL_SetWindowSize (IWindow::Sdl().SDL_SetWindowSize)
#define SDL_SetWindowTitle (IWindow::Sdl().SDL_SetWindowTitle)
#define SDL_ShowCursor (IWindow::Sdl().SDL_ShowCursor)
#define SDL_ShowWindow (IWindow::Sdl().SDL_ShowWindow)
#define SDL_StartTextInput (IWindow::Sdl().SDL_StartTextInput)
#define SDL_StopTextInput (IWindow::Sdl().SDL_StopTextInput)
#define SDL_strchr (IWindow::Sdl().SDL_strchr)
#define SDL_strcmp (IWindow::Sdl().SDL_strcmp)
#define SDL_strlcpy (IWindow::Sdl().SDL_strlcpy)
#define SDL_strlen (IWindow::Sdl().SDL_strlen)
#define SDL_strncasecmp (IWindow::Sdl().SDL_strncasecmp)
#define SDL_UnlockSurface (IWindow::Sdl().SDL_UnlockSurface)
// Pixels written to the window surface reach the screen only through this call.
#define SDL_UpdateWindowSurface (IWindow::Sdl().SDL_UpdateWindowSurface)
// SDL_BlitSurface expands to SDL_UpperBlit, which then expands to this, so code that writes
// SDL_BlitSurface goes through the table too.
#define SDL_UpperBlit (IWindow::Sdl().SDL_UpperBlit)
#define SDL_WaitEvent (IWindow::Sdl().SDL_WaitEvent)
#define SDL_WaitEventTimeout (IWindow::Sdl().SDL_WaitEventTimeout)
#define SDL_WarpMouseGlobal (IWindow::Sdl().SDL_WarpMouseGlobal)
#define SDL_WasInit (IWindow::Sdl().SDL_WasInit)
#endif
