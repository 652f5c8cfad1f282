#include "Platform/Window/WindowCanvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <iterator>
#include <string>
#include <thread>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowCanvasTestHooks.h"
#include "support/InChild.h"

// Canvas dialogs on SDL's dummy video driver, with the user's clicks and keys pushed as SDL
// events. SDL's state lives once per process, so each test runs in a child.

namespace {

enum : uint32_t { ID_TEXT = 10, ID_OK = 11, ID_CHECK = 12, ID_NOTES = 13, ID_VIEW = 14, ID_HIDDEN = 15 };

HWindowCanvas MakeCanvas() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    HWindowCanvas canvas = WindowCanvasCreate("Test", 300, 200);
    if (!canvas) return nullptr;
    const WindowCanvasItem items[] = {
        {ID_TEXT, WINDOW_CANVAS_TEXT, 10, 10, 120, 30, 0, 0},
        {ID_OK, WINDOW_CANVAS_BUTTON, 200, 10, 80, 20, WINDOW_CANVAS_DEFAULT, 0},
        {ID_CHECK, WINDOW_CANVAS_CHECK, 200, 40, 90, 12, WINDOW_CANVAS_CHECKED, 0},
        {ID_NOTES, WINDOW_CANVAS_EDIT, 10, 60, 280, 40, 0, 8},
        {ID_VIEW, WINDOW_CANVAS_VIEW, 10, 110, 280, 80, 0, 0},
        {ID_HIDDEN, WINDOW_CANVAS_BUTTON, 150, 10, 40, 20, WINDOW_CANVAS_HIDDEN, 0},
    };
    const char* texts[] = {"Hello there", "&OK", "Tick", "", "line 1\r\nline 2", "&Hidden"};
    for (size_t i = 0; i < std::size(items); ++i) WindowCanvasSetItem(canvas, &items[i], texts[i]);
    return canvas;
}

void Click(HWindowCanvas canvas, int32_t x, int32_t y) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowCanvasTestSdlWindowId(canvas);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void Key(HWindowCanvas canvas, SDL_Keycode key) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_KEYDOWN;
    e.key.windowID = WindowCanvasTestSdlWindowId(canvas);
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

void Type(HWindowCanvas canvas, const char* text) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowCanvasTestSdlWindowId(canvas);
    strncpy(e.text.text, text, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

std::string Text(HWindowCanvas canvas, uint32_t id) {
    char text[256];
    WindowCanvasGetText(canvas, id, text, sizeof(text));
    return text;
}

TEST(WindowCanvas, ClicksPressButtonsAndToggleCheckBoxes) {
    EXPECT_IN_CHILD({
        HWindowCanvas canvas = MakeCanvas();
        ASSERT_NE(canvas, nullptr);
        EXPECT_FALSE(WindowCanvasCanShow());  // the dummy driver shows nobody anything
        uint32_t id = 0;
        EXPECT_EQ(WindowCanvasWait(canvas, 0, &id), (uint32_t)WINDOW_CANVAS_TIMEOUT);
        Click(canvas, 160, 15);  // the hidden button's place: nothing
        Click(canvas, 240, 20);
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_PRESSED);
        EXPECT_EQ(id, (uint32_t)ID_OK);
        Click(canvas, 203, 45);
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_PRESSED);
        EXPECT_EQ(id, (uint32_t)ID_CHECK);
        EXPECT_EQ(WindowCanvasGetFlags(canvas, ID_CHECK) & WINDOW_CANVAS_CHECKED, 0u);
        WindowCanvasSetFlags(canvas, ID_OK, WINDOW_CANVAS_DISABLED, 0);
        Click(canvas, 240, 20);  // a disabled button takes no click
        Key(canvas, SDLK_ESCAPE);
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_CLOSED);
        WindowCanvasDestroy(canvas);
    });
}

TEST(WindowCanvas, TypingGoesToTheFocusedTextBoxWithinItsRoom) {
    EXPECT_IN_CHILD({
        HWindowCanvas canvas = MakeCanvas();
        ASSERT_NE(canvas, nullptr);
        uint32_t id = 0;
        Type(canvas, "no");  // no text box has the focus yet
        Click(canvas, 20, 70);
        Type(canvas, "ab");
        Key(canvas, SDLK_RETURN);  // a line end in a text box, not the default button
        Type(canvas, "\xC3\xA9z");
        Type(canvas, "xyzw");  // past the room of 8 units: refused whole
        Key(canvas, SDLK_BACKSPACE);
        Key(canvas, SDLK_ESCAPE);
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_CLOSED);
        EXPECT_EQ(Text(canvas, ID_NOTES), "ab\r\n\xC3\xA9");
        WindowCanvasSetFocus(canvas, ID_VIEW + 100);  // no such item: typing goes nowhere
        Key(canvas, SDLK_RETURN);                     // and Enter presses the default button
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_PRESSED);
        EXPECT_EQ(id, (uint32_t)ID_OK);
        char cut[6];
        EXPECT_EQ(WindowCanvasGetText(canvas, ID_NOTES, cut, 6), 4u);  // never half a character
        EXPECT_STREQ(cut, "ab\r\n");
        WindowCanvasDestroy(canvas);
    });
}

TEST(WindowCanvas, TheSystemsQuitClosesEachCanvasOnce) {
    EXPECT_IN_CHILD({
        HWindowCanvas canvas = MakeCanvas();
        ASSERT_NE(canvas, nullptr);
        uint32_t id = 0;
        std::thread other([] { WindowRequestQuit(); });
        EXPECT_EQ(WindowCanvasWait(canvas, 0x7FFFFFFF, &id), (uint32_t)WINDOW_CANVAS_CLOSED);
        other.join();
        // Once: a dialog that waits for something after its close does not spin.
        for (int i = 0; i < 10 && WindowCanvasWait(canvas, 0, &id) != WINDOW_CANVAS_TIMEOUT; ++i) {
            // the pushed quit event, if it is still queued
        }
        EXPECT_EQ(WindowCanvasWait(canvas, 10, &id), (uint32_t)WINDOW_CANVAS_TIMEOUT);
        // A canvas made afterwards (the crash dialog's message box) is closed too.
        HWindowCanvas later = WindowCanvasCreate("Later", 100, 100);
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(WindowCanvasWait(later, 0x7FFFFFFF, &id), (uint32_t)WINDOW_CANVAS_CLOSED);
        WindowCanvasDestroy(later);
        WindowCanvasDestroy(canvas);
    });
}

// Pixels of a rectangle that are not the background: all of them, and those between black
// and the background, which only a smoothed font draws.
struct Ink {
    uint32_t any = 0;
    uint32_t grey = 0;
};
Ink InkIn(HWindowCanvas canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const uint32_t background = 0xF0F0F0;
    Ink ink;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            uint32_t pixel = WindowCanvasTestPixel(canvas, x, y);
            if (pixel == background) continue;
            ++ink.any;
            if (pixel != 0) ++ink.grey;
        }
    }
    return ink;
}

TEST(WindowCanvas, ItemsArePaintedWhereTheyLie) {
    EXPECT_IN_CHILD({
        HWindowCanvas canvas = MakeCanvas();
        ASSERT_NE(canvas, nullptr);
        // The text is in its rectangle, drawn with the system's smoothed DejaVu face, as
        // the other plain windows are; above it the background is untouched.
        Ink text = InkIn(canvas, 10, 10, 130, 40);
        EXPECT_GT(text.any, 40u);
        EXPECT_GT(text.grey, 0u);
        EXPECT_EQ(InkIn(canvas, 0, 0, 300, 10).any, 0u);
        // A hidden item leaves the background; a text box is white inside its border.
        EXPECT_EQ(InkIn(canvas, 150, 10, 190, 30).any, 0u);
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 285, 95), 0xFFFFFFu);
        WindowCanvasSetFlags(canvas, ID_TEXT, WINDOW_CANVAS_HIDDEN, 0);
        EXPECT_EQ(InkIn(canvas, 10, 10, 130, 40).any, 0u);
        WindowCanvasDestroy(canvas);
    });
}

TEST(WindowCanvas, LongTextWrapsAtSpacesWithinItsWidth) {
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        HWindowCanvas canvas = WindowCanvasCreate("Test", 300, 200);
        ASSERT_NE(canvas, nullptr);
        const WindowCanvasItem wide = {ID_TEXT, WINDOW_CANVAS_TEXT, 10, 10, 120, 100, 0, 0};
        WindowCanvasSetItem(canvas, &wide, "one two three four five six seven eight nine ten");
        // Nothing spills past the right edge, and the words go down to further lines.
        EXPECT_EQ(InkIn(canvas, 130, 10, 200, 110).any, 0u);
        EXPECT_GT(InkIn(canvas, 10, 10 + 13, 130, 10 + 26).any, 0u);
        EXPECT_GT(InkIn(canvas, 10, 10 + 26, 130, 10 + 39).any, 0u);
        WindowCanvasDestroy(canvas);
    });
}

}  // namespace
