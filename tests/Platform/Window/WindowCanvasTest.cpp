#include "Platform/Window/WindowCanvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <iterator>
#include <string>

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

TEST(WindowCanvas, ItemsArePaintedWhereTheyLie) {
    EXPECT_IN_CHILD({
        HWindowCanvas canvas = MakeCanvas();
        ASSERT_NE(canvas, nullptr);
        const uint32_t background = 0xF0F0F0;
        // The 'H' of "Hello there" has its left column set from the top row down.
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 10, 10), 0x000000u);
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 11, 10), background);
        // A hidden item leaves the background; a text box is white inside its border.
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 170, 12), background);
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 285, 95), 0xFFFFFFu);
        WindowCanvasSetFlags(canvas, ID_TEXT, WINDOW_CANVAS_HIDDEN, 0);
        EXPECT_EQ(WindowCanvasTestPixel(canvas, 10, 10), background);
        WindowCanvasDestroy(canvas);
    });
}

}  // namespace
