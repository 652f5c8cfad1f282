/*
 * Draws small dialog windows in software and reports what the user does in them. A canvas holds
 * its items in one list that serves as lookup table, paint order and hit-test order; the setters
 * change that list and mark the picture dirty, but draw nothing themselves. WindowCanvasWait does
 * the work: each round it matches SDL's text input to the focused box, repaints if needed, takes
 * one event and gives it to Handle, which either changes items in place or names an event for the
 * caller. Painting goes to a picture in memory first, then to the window's surface. A change made
 * by a setter therefore shows at the next wait.
 */
#include "Platform/Window/WindowCanvas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Utf8/Utf8.h"
#include "Platform/Window/WindowCanvasInternal.h"
#include "Platform/Window/WindowCanvasTestHooks.h"
#include "Platform/Window/WindowFont.h"
#include "Platform/Window/WindowInternal.h"

// The canvas repaints everything after each change: its dialogs hold a few items, and the
// software surface makes a full repaint cheap.

namespace {

// Text is DejaVu Sans, as in the program's other plain windows, with a 13-pixel line (an
// 11-pixel em, the size of the dialog font the layouts are drawn for). Should the font file
// be missing, the built-in 5 x 7 glyphs keep the dialogs readable.
constexpr int32_t FONT_CELL = 13;
constexpr int32_t GLYPH_CELL_WIDTH = 6;  // built-in glyphs: one pixel between glyphs
constexpr int32_t GLYPH_LINE_HEIGHT = 10;
constexpr int32_t PAD = 3;  // inside a box's border
constexpr int32_t CHECK_BOX = 9;
constexpr int32_t WHEEL_LINES = 3;
constexpr int32_t MESSAGE_WIDTH = 360;

struct Color {
    uint8_t r, g, b;
};
constexpr Color BACKGROUND = {0xF0, 0xF0, 0xF0};
constexpr Color FACE = {0xE1, 0xE1, 0xE1};
constexpr Color WHITE = {0xFF, 0xFF, 0xFF};
constexpr Color TEXT = {0x00, 0x00, 0x00};
constexpr Color GREY = {0x80, 0x80, 0x80};
constexpr Color BORDER = {0x70, 0x70, 0x70};
constexpr Color FOCUS = {0x00, 0x78, 0xD7};

// The text is kept as it was given, with mnemonic marks and line ends; captions and wrapped lines
// are worked out anew at each paint, so nothing else has to be updated when it changes.
struct Item {
    WindowCanvasItem def;
    std::string text;
    int32_t scroll;  // a view's first line
};

}  // namespace

// WindowCanvasCreate fills this by position, so a field added or moved here has to be added or
// moved there too.
struct WindowCanvasObj {
    SDL_Window* window;
    uint32_t windowId;
    std::vector<Item> items;
    uint32_t focus;  // id of the text box typed into; items never have id ~0u
    // Whether this canvas has SDL's text input running. SDL keeps one such state for the process,
    // so it is started and stopped only when this flag changes.
    bool textInput;
    // The picture is out of date. Paint clears it only after the window was updated, so a paint
    // that could not run is tried again in a later round.
    bool dirty;
    bool quitSeen;     // the system's quit request was reported once
    HWindowFont font;  // null: the built-in glyphs
    std::vector<uint8_t> pixels;  // the picture, 24-bit rows as WindowFontDraw takes them
};

namespace {

// No item matches this id, so lookups and the focus test in PaintItem fail by themselves and need
// no extra check.
constexpr uint32_t NO_FOCUS = ~0u;

// The pointer leads into the items vector: it is good only until an item is added, which may move
// them all.
Item* FindItem(HWindowCanvas canvas, uint32_t id) {
    for (Item& item : canvas->items)
        if (item.def.id == id) return &item;
    return nullptr;
}

// --- Text --------------------------------------------------------------------------------------

// The next character of UTF-8 text at *p, or UTF8_NONE for a sequence the text's end cuts.
uint32_t NextCodePoint(const char** p) {
    // The length given is unbounded, so the callers' test for the terminator is what ends the
    // text; never call this with *p already at it.
    Utf8Step step = Utf8Decode(*p, SIZE_MAX, UTF8_RULE_STRICT);
    *p += step.bytes;
    return step.cp;
}

// The measure for maxChars: a letter counts 1, a character from 0x10000 up counts 2 (its surrogate
// pair), and a sequence cut by the text's end counts 0.
uint32_t Utf16Units(const std::string& text) {
    uint32_t units = 0;
    for (const char* p = text.c_str(); *p;) {
        uint32_t c = NextCodePoint(&p);
        units += c == UTF8_NONE ? 0 : c >= 0x10000 ? 2 : 1;
    }
    return units;
}

// A caption without its mnemonic marks.
std::string Caption(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skipping the mark and copying what follows also handles the doubled form: "&Open" gives
        // "Open", "A && B" gives "A & B". A mark at the very end has nothing to skip to and stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

int32_t LineHeight(HWindowCanvas canvas) {
    return canvas->font ? WindowFontLineHeight(canvas->font) : GLYPH_LINE_HEIGHT;
}

int32_t TextWidth(HWindowCanvas canvas, const std::string& text) {
    if (canvas->font) return WindowFontTextWidth(canvas->font, text.data(), (uint32_t)text.size());
    int32_t chars = 0;
    for (const char* p = text.c_str(); *p;)
        if (NextCodePoint(&p) != UTF8_NONE) ++chars;
    // The last glyph needs no gap after it: three characters take 3 * 6 - 1 = 17 pixels.
    return chars ? chars * GLYPH_CELL_WIDTH - 1 : 0;
}

// How many bytes of the text, in whole characters, fit in maxWidth pixels.
size_t Fit(HWindowCanvas canvas, const std::string& text, int32_t maxWidth) {
    if (canvas->font) return WindowFontFit(canvas->font, text.data(), (uint32_t)text.size(), maxWidth);
    const char* p = text.c_str();
    // width is what the text would take with one more character: 5, 11, 17 and so on. With
    // maxWidth 17 three characters pass and the fourth, at 23, stops the loop, in step with
    // TextWidth.
    for (int32_t width = GLYPH_CELL_WIDTH - 1; *p && width <= maxWidth; width += GLYPH_CELL_WIDTH) NextCodePoint(&p);
    return (size_t)(p - text.c_str());
}

// Lines of text at most `width` pixels wide, broken at spaces where a line allows and at
// line ends ("\n", with any "\r" before it dropped).
std::vector<std::string> Wrap(HWindowCanvas canvas, const std::string& text, int32_t width, bool wrap) {
    // There is at least one line in the result, an empty one for empty text, and callers rely on
    // it when they take element 0. Without wrap only line ends break the text and width is not
    // used.
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        size_t end = text.find('\n', at);
        std::string rest = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!rest.empty() && rest.back() == '\r') rest.pop_back();
        while (wrap && !rest.empty()) {
            size_t fit = Fit(canvas, rest, width);
            if (fit >= rest.size()) break;
            // The last word that fits goes down whole; a word longer than the line is cut.
            size_t cut = rest.rfind(' ', fit);
            // The search may find the space just after the text that fits: "hello world" with 5
            // bytes fitting breaks at index 5 and keeps "hello" whole. A space at index 0 is no
            // use as a break, since it would leave an empty line.
            if (cut == std::string::npos || cut == 0) {
                cut = fit;
                // Without this step a width too small for one character would remove nothing from
                // rest, and the loop would never end.
                if (!cut) {  // not even one character fits: it goes alone
                    const char* p = rest.c_str();
                    NextCodePoint(&p);
                    cut = (size_t)(p - rest.c_str());
                }
            }
            // The spaces at a break belong to neither line, so the next one starts with its word.
            // Spaces after a line end in the text are kept.
            size_t next = cut;
            while (next < rest.size() && rest[next] == ' ') ++next;
            std::string line = rest.substr(0, cut);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
            rest.erase(0, next);
        }
        lines.push_back(rest);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// --- Painting ----------------------------------------------------------------------------------

struct Painter {
    HWindowCanvas canvas;
    SDL_Surface* surface;  // over canvas->pixels
    // Kept here and not set on the SDL surface, because the font draws past SDL: Fill cuts against
    // it, and Line passes its edges to the font.
    SDL_Rect clip;

    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, Color color) {
        SDL_Rect rect = {x, y, w, h}, cut;
        // An empty intersection also covers a width or height of zero or less, so the inner frame
        // of a tiny button simply draws nothing.
        if (!SDL_IntersectRect(&rect, &clip, &cut)) return;
        SDL_FillRect(surface, &cut, SDL_MapRGB(surface->format, color.r, color.g, color.b));
    }
    void Frame(int32_t x, int32_t y, int32_t w, int32_t h, Color color) {
        Fill(x, y, w, 1, color);
        Fill(x, y + h - 1, w, 1, color);
        Fill(x, y, 1, h, color);
        // The edges lie inside the rectangle: x 10 with width 80 paints columns 10 and 89.
        Fill(x + w - 1, y, 1, h, color);
    }
    void Glyph(int32_t x, int32_t y, uint32_t c, Color color) {
        using namespace IWindowCanvas;
        if (c == ' ') return;
        // A character outside the table is drawn as '?', so text in other scripts still takes its
        // place in the line.
        uint32_t index = c >= CANVAS_FONT_FIRST && c < CANVAS_FONT_FIRST + CANVAS_FONT_GLYPHS ? c - CANVAS_FONT_FIRST
                                                                                              : '?' - CANVAS_FONT_FIRST;
        // A row is a bit mask with its leftmost pixel in bit 4: column 0 tests 0x10, column 4
        // tests 0x01.
        for (uint32_t row = 0; row < CANVAS_FONT_ROWS; ++row)
            for (uint32_t col = 0; col < CANVAS_FONT_COLUMNS; ++col)
                if (CANVAS_FONT[index][row] & (0x10 >> col)) Fill(x + (int32_t)col, y + (int32_t)row, 1, 1, color);
    }
    // One line with the top of its cell at y.
    void Line(int32_t x, int32_t y, const std::string& line, Color color) {
        if (canvas->font) {
            // The font writes into the same bytes the surface covers, so the target takes the
            // surface's size. The clip becomes edges: {10, 20, 80, 24} is passed as 10, 20, 90,
            // 44.
            WindowFontTarget target = {canvas->pixels.data(), surface->w, surface->h,
                                       clip.x, clip.y, clip.x + clip.w, clip.y + clip.h};
            WindowFontDraw(canvas->font, target, x, y, (uint32_t)color.r << 16 | (uint32_t)color.g << 8 | color.b,
                           false, line.data(), (uint32_t)line.size());
            return;
        }
        // A built-in glyph is 7 rows in a 10-row line: one row above, two below.
        int32_t i = 0;
        for (const char* p = line.c_str(); *p;) {
            uint32_t c = NextCodePoint(&p);
            // The position advances only for characters that are drawn, as TextWidth counts them,
            // so a cut sequence leaves no gap and centred captions stay centred.
            if (c != UTF8_NONE) Glyph(x + i++ * GLYPH_CELL_WIDTH, y + 1, c, color);
        }
    }
};
void PaintItem(Painter* p, const Item& item, bool focused) {
    HWindowCanvas canvas = p->canvas;
    const WindowCanvasItem& d = item.def;
    bool disabled = d.flags & WINDOW_CANVAS_DISABLED;
    Color ink = disabled ? GREY : TEXT;
    int32_t lineHeight = LineHeight(canvas);
    // The clip is narrowed to the item so long text cannot run over its neighbours, and put back
    // at the end for the next item. For an item outside the window it becomes empty.
    SDL_Rect whole = p->clip;
    p->clip = {d.x, d.y, d.width, d.height};
    SDL_IntersectRect(&p->clip, &whole, &p->clip);
    switch (d.kind) {
        case WINDOW_CANVAS_TEXT: {
            // Lines run from the top of the item; what does not fit its height is cut by the clip.
            std::vector<std::string> lines = Wrap(canvas, Caption(item.text), d.width, true);
            for (size_t i = 0; i < lines.size(); ++i) p->Line(d.x, d.y + (int32_t)i * lineHeight, lines[i], ink);
            break;
        }
        case WINDOW_CANVAS_BUTTON: {
            p->Fill(d.x, d.y, d.width, d.height, FACE);
            p->Frame(d.x, d.y, d.width, d.height, BORDER);
            if (d.flags & WINDOW_CANVAS_DEFAULT) p->Frame(d.x + 1, d.y + 1, d.width - 2, d.height - 2, FOCUS);
            // Only the first line of a caption is shown. The width of 0 has no effect because wrap
            // is off.
            std::string caption = Wrap(canvas, Caption(item.text), 0, false)[0];
            // A 20-pixel caption in an 80-pixel button starts 30 pixels in. One wider than the
            // button gets a negative offset and loses both ends to the clip.
            p->Line(d.x + (d.width - TextWidth(canvas, caption)) / 2, d.y + (d.height - lineHeight) / 2, caption, ink);
            break;
        }
        case WINDOW_CANVAS_CHECK: {
            int32_t top = d.y + (d.height - CHECK_BOX) / 2;
            p->Fill(d.x, top, CHECK_BOX, CHECK_BOX, WHITE);
            p->Frame(d.x, top, CHECK_BOX, CHECK_BOX, BORDER);
            // The mark is a 5 x 5 square, two pixels in from each side of the 9-pixel box.
            if (d.flags & WINDOW_CANVAS_CHECKED) p->Fill(d.x + 2, top + 2, CHECK_BOX - 4, CHECK_BOX - 4, ink);
            std::string caption = Wrap(canvas, Caption(item.text), 0, false)[0];
            p->Line(d.x + CHECK_BOX + 4, d.y + (d.height - lineHeight) / 2, caption, ink);
            break;
        }
        case WINDOW_CANVAS_EDIT:
        case WINDOW_CANVAS_VIEW: {
            bool edit = d.kind == WINDOW_CANVAS_EDIT;
            p->Fill(d.x, d.y, d.width, d.height, disabled && edit ? BACKGROUND : WHITE);
            p->Frame(d.x, d.y, d.width, d.height, focused ? FOCUS : BORDER);
            std::string text = item.text;
            // Added to a copy before wrapping, so the caret counts as text: it can move to a line
            // of its own and is still scrolled into view.
            if (edit && focused) text += '_';  // the caret
            // A text box wraps inside its padding; a view keeps its lines as they are and cuts the
            // long ones at the border.
            std::vector<std::string> lines = Wrap(canvas, text, d.width - 2 * PAD, edit);
            // Whole lines only: a height of 58 with 13-pixel lines gives (58 - 6) / 13 = 4 rows.
            // At least one is drawn, however low the box.
            int32_t rows = std::max<int32_t>(1, (d.height - 2 * PAD) / lineHeight);
            int32_t first = edit ? std::max<int32_t>(0, (int32_t)lines.size() - rows)
                                 : std::min<int32_t>(item.scroll, std::max<int32_t>(0, (int32_t)lines.size() - 1));
            // One pixel less on each side than the item, so text does not paint over the frame
            // drawn above.
            p->clip = {d.x + 1, d.y + 1, d.width - 2, d.height - 2};
            SDL_IntersectRect(&p->clip, &whole, &p->clip);
            for (int32_t i = 0; i < rows && first + i < (int32_t)lines.size(); ++i)
                p->Line(d.x + PAD, d.y + PAD + i * lineHeight, lines[(size_t)(first + i)], ink);
            break;
        }
        default: break;
    }
    p->clip = whole;
}

// The picture is drawn in memory, where the font draws too, and then handed to the window.
void Paint(HWindowCanvas canvas) {
    SDL_Surface* window = IWindow::Surface(canvas->window);
    // Leaves dirty set, so the picture is painted once the window has a surface and a size.
    if (!window || window->w <= 0 || window->h <= 0) return;
    // Rows are padded to a multiple of 4 bytes: a width of 361 needs 1083 and gets 1084.
    int32_t pitch = (window->w * 3 + 3) & ~3;
    canvas->pixels.assign((size_t)pitch * (size_t)window->h, 0);
    // The surface borrows the vector's memory and does not own it. The vector must not be resized
    // until the surface is freed, and the pixel format must stay the byte order the font writes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(canvas->pixels.data(), window->w, window->h, 24, pitch,
                                                              SDL_PIXELFORMAT_BGR24);
    if (!surface) return;
    Painter p = {canvas, surface, {0, 0, surface->w, surface->h}};
    p.Fill(0, 0, surface->w, surface->h, BACKGROUND);
    // List order, so a later item covers an earlier one; ItemAt searches the other way round to
    // match.
    for (const Item& item : canvas->items)
        if (!(item.def.flags & WINDOW_CANVAS_HIDDEN)) PaintItem(&p, item, item.def.id == canvas->focus);
    SDL_BlitSurface(surface, nullptr, window, nullptr);
    SDL_FreeSurface(surface);
    SDL_UpdateWindowSurface(canvas->window);
    canvas->dirty = false;
}

// --- Input -------------------------------------------------------------------------------------

bool Usable(const Item& item) { return !(item.def.flags & (WINDOW_CANVAS_HIDDEN | WINDOW_CANVAS_DISABLED)); }

// Searches from the last item back, so the one painted on top is found. A disabled item is
// returned too and shields what lies under it; callers that need a working item test Usable. Right
// and bottom edges are outside: x 20 with width 80 covers 20 to 99.
Item* ItemAt(HWindowCanvas canvas, int32_t x, int32_t y) {
    for (size_t i = canvas->items.size(); i-- > 0;) {
        Item& item = canvas->items[i];
        const WindowCanvasItem& d = item.def;
        if (!(d.flags & WINDOW_CANVAS_HIDDEN) && x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height)
            return &item;
    }
    return nullptr;
}

// The focus id is only a wish: its item may have been hidden, disabled or replaced by another kind
// since. Testing at each use lets the focus survive that, and typing works again once the box is
// usable.
Item* FocusedEdit(HWindowCanvas canvas) {
    Item* item = FindItem(canvas, canvas->focus);
    return item && item->def.kind == WINDOW_CANVAS_EDIT && Usable(*item) ? item : nullptr;
}

// Called after changes to items or focus and in each wait round, which picks up a focus moved by a
// click.
void SyncTextInput(HWindowCanvas canvas) {
    bool wanted = FocusedEdit(canvas) != nullptr;
    if (wanted == canvas->textInput) return;
    canvas->textInput = wanted;
    if (wanted) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void Type(HWindowCanvas canvas, const char* text) {
    Item* edit = FocusedEdit(canvas);
    if (!edit) return;
    std::string added = edit->text + text;
    // Text that would pass the limit is refused whole, not cut. With a limit of 5 and "abcd" in
    // the box, a surrogate-pair character makes 6 and is dropped. A limit of 0 means none, and
    // Enter's "\r\n" counts 2.
    if (edit->def.maxChars && Utf16Units(added) > edit->def.maxChars) return;
    edit->text = added;
    canvas->dirty = true;
}

void Backspace(HWindowCanvas canvas) {
    Item* edit = FocusedEdit(canvas);
    if (!edit || edit->text.empty()) return;
    std::string& t = edit->text;
    // Steps back over UTF-8 continuation bytes to the start of the last character: for C3 A9 it
    // moves from A9 to C3, and both go.
    size_t end = t.size() - 1;
    while (end && ((unsigned char)t[end] & 0xC0) == 0x80) --end;
    // "a\r\n" becomes "a". The test of end keeps the look at the byte before it inside the text.
    if (end && t[end] == '\n' && t[end - 1] == '\r') --end;  // a line end goes whole
    t.resize(end);
    canvas->dirty = true;
}

// One SDL event: true, with *event and *id set, when it is one to report.
bool Handle(HWindowCanvas canvas, const SDL_Event& e, uint32_t* event, uint32_t* id) {
    // *id is written only with WINDOW_CANVAS_PRESSED. A false return can still have changed the
    // canvas, which the next round of the wait then paints.
    switch (e.type) {
        case SDL_QUIT: *event = WINDOW_CANVAS_CLOSED; return true;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != canvas->windowId) return false;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                *event = WINDOW_CANVAS_CLOSED;
                return true;
            }
            canvas->dirty = true;  // exposed, resized, shown: paint again
            return false;
        case SDL_MOUSEBUTTONUP: {
            // The press counts on release, at the place where the pointer then is.
            if (e.button.windowID != canvas->windowId || e.button.button != SDL_BUTTON_LEFT) return false;
            Item* item = ItemAt(canvas, e.button.x, e.button.y);
            if (!item || !Usable(*item)) return false;
            // Moving the focus is the canvas's own business and is not reported; text input
            // follows in the next round's SyncTextInput.
            if (item->def.kind == WINDOW_CANVAS_EDIT) {
                canvas->focus = item->def.id;
                canvas->dirty = true;
                return false;
            }
            if (item->def.kind == WINDOW_CANVAS_CHECK) {
                // Switched before the press is reported, so the caller already reads the new state
                // from WindowCanvasGetFlags.
                item->def.flags ^= WINDOW_CANVAS_CHECKED;
                canvas->dirty = true;
            } else if (item->def.kind != WINDOW_CANVAS_BUTTON) {
                return false;
            }
            *event = WINDOW_CANVAS_PRESSED;
            *id = item->def.id;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.windowID != canvas->windowId) return false;
            Item* view = ItemAt(canvas, e.wheel.mouseX, e.wheel.mouseY);
            if (!view || view->def.kind != WINDOW_CANVAS_VIEW) return false;
            int32_t steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            view->scroll = std::max<int32_t>(0, view->scroll - steps * WHEEL_LINES);
            canvas->dirty = true;
            return false;
        }
        case SDL_TEXTINPUT:
            if (e.text.windowID == canvas->windowId) Type(canvas, e.text.text);
            return false;
        case SDL_KEYDOWN: {
            if (e.key.windowID != canvas->windowId) return false;
            SDL_Keycode key = e.key.keysym.sym;
            // Closes the canvas even while a text box has the focus.
            if (key == SDLK_ESCAPE) {
                *event = WINDOW_CANVAS_CLOSED;
                return true;
            }
            if (key == SDLK_BACKSPACE) Backspace(canvas);
            if (key != SDLK_RETURN && key != SDLK_KP_ENTER) return false;
            // The focused text box takes Enter as a line end, so the default button answers only
            // when no box is being typed into.
            if (FocusedEdit(canvas)) {
                Type(canvas, "\r\n");
                return false;
            }
            // The first default button that is neither hidden nor disabled wins; with none, Enter
            // does nothing.
            for (const Item& item : canvas->items) {
                if (item.def.kind == WINDOW_CANVAS_BUTTON && (item.def.flags & WINDOW_CANVAS_DEFAULT) && Usable(item)) {
                    *event = WINDOW_CANVAS_PRESSED;
                    *id = item.def.id;
                    return true;
                }
            }
            return false;
        }
        default: return false;
    }
}

}  // namespace

bool WindowCanvasCanShow() {
    if (!IWindow::VideoReady()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // These two drivers make windows nobody can see, so a dialog there would wait for an answer
    // that cannot come.
    return driver && strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0;
}

HWindowCanvas WindowCanvasCreate(const char* title, int32_t width, int32_t height) {
    if (!IWindow::VideoReady() || width <= 0 || height <= 0) return nullptr;
    SDL_Window* window;
    {
        IWindow::CLibraryThreadName name;
        window = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
    }
    if (!window) return nullptr;
    IWindow::WatchDisplay(window);
    // A dialog needs the pointer, also when the game had it hidden and held.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_RaiseWindow(window);
    // The fields in order: no focus, text input off, and dirty set so that the first wait paints.
    HWindowCanvas canvas = new WindowCanvasObj{
        window, SDL_GetWindowID(window), {}, NO_FOCUS, false, true, false, WindowFontCreate(FONT_CELL, false), {}};
    // SDL may have text input running already. The canvas's flag starts as false, and
    // SyncTextInput acts only on a difference from the flag, so SDL has to be brought to the same
    // state here.
    if (SDL_IsTextInputActive()) SDL_StopTextInput();
    return canvas;
}

void WindowCanvasDestroy(HWindowCanvas canvas) {
    if (!canvas) return;
    // Text input is stopped only if this canvas started it.
    if (canvas->textInput) SDL_StopTextInput();
    IWindow::DestroySdlWindow(canvas->window);
    WindowFontDestroy(canvas->font);
    delete canvas;
}

void WindowCanvasSetSize(HWindowCanvas canvas, int32_t width, int32_t height) {
    int x = 0, y = 0, w = 0, h = 0;
    // The old place and size are read before the change so the window can keep its centre: at y
    // 300, growing from height 100 to 200 moves it to 300 + (100 - 200) / 2 = 250.
    SDL_GetWindowPosition(canvas->window, &x, &y);
    SDL_GetWindowSize(canvas->window, &w, &h);
    SDL_SetWindowSize(canvas->window, width, height);
    SDL_SetWindowPosition(canvas->window, x + (w - width) / 2, y + (h - height) / 2);
    canvas->dirty = true;
}

// An item with a known id is replaced where it stands in the paint order, flags and all, and its
// scroll goes back to 0. A new one goes on top. The text is copied, null as empty.
void WindowCanvasSetItem(HWindowCanvas canvas, const WindowCanvasItem* item, const char* text) {
    Item* existing = FindItem(canvas, item->id);
    Item value = {*item, text ? text : "", 0};
    if (existing) *existing = value;
    else canvas->items.push_back(value);
    SyncTextInput(canvas);
    canvas->dirty = true;
}

// Keeps the item's flags and scroll, does not apply maxChars, and ignores an unknown id.
void WindowCanvasSetText(HWindowCanvas canvas, uint32_t id, const char* text) {
    if (Item* item = FindItem(canvas, id)) {
        item->text = text ? text : "";
        canvas->dirty = true;
    }
}

uint32_t WindowCanvasGetText(HWindowCanvas canvas, uint32_t id, char* dst, uint32_t dstBytes) {
    Item* item = FindItem(canvas, id);
    // dst is not written in this case, so the caller must go by the returned 0.
    if (!item || !dstBytes) return 0;
    // Room is kept for the terminator, and the step below backs out of a split character: a
    // two-byte character with dstBytes 2 first gives 1 byte, then 0, an empty string.
    uint32_t bytes = (uint32_t)std::min<size_t>(item->text.size(), dstBytes - 1);
    while (bytes && bytes < item->text.size() && ((unsigned char)item->text[bytes] & 0xC0) == 0x80) --bytes;
    memcpy(dst, item->text.data(), bytes);
    dst[bytes] = 0;
    return bytes;
}

void WindowCanvasSetFlags(HWindowCanvas canvas, uint32_t id, uint32_t set, uint32_t clear) {
    Item* item = FindItem(canvas, id);
    if (!item) return;
    // Clears first, so a flag named in both set and clear ends up set.
    item->def.flags = (item->def.flags & ~clear) | set;
    SyncTextInput(canvas);
    canvas->dirty = true;
}

uint32_t WindowCanvasGetFlags(HWindowCanvas canvas, uint32_t id) {
    Item* item = FindItem(canvas, id);
    // An unknown id looks the same as an item without flags.
    return item ? item->def.flags : 0;
}

void WindowCanvasSetFocus(HWindowCanvas canvas, uint32_t id) {
    // An unknown id takes the focus away. An item that is no text box can hold it, but receives no
    // typing.
    canvas->focus = FindItem(canvas, id) ? id : NO_FOCUS;
    SyncTextInput(canvas);
    canvas->dirty = true;
}

uint32_t WindowCanvasWait(HWindowCanvas canvas, uint32_t timeoutMs, uint32_t* id) {
    // A fixed end time, so events that are handled without a report do not lengthen the wait.
    uint64_t deadline = SDL_GetTicks64() + timeoutMs;
    for (;;) {
        // Comes before the quit test: the display-lost procedure may ask for the quit, and the
        // same round then reports it.
        IWindow::TakeLoss();
        // Once per canvas, so a dialog that must wait for something after its close (a
        // cancel that takes a moment) does not spin on it.
        if (!canvas->quitSeen && WindowQuitRequested()) {
            canvas->quitSeen = true;
            return WINDOW_CANVAS_CLOSED;
        }
        SyncTextInput(canvas);
        // A lost display takes no drawing: Xlib can hold its lock for ever after the loss.
        if (canvas->dirty && !IWindow::DisplayLost()) Paint(canvas);
        uint64_t now = SDL_GetTicks64();
        SDL_Event e;
        if (IWindow::DisplayLost()) {
            // Only the quit can still come (taken above); SDL's pump would read the dead display.
            if (now >= deadline) return WINDOW_CANVAS_TIMEOUT;
            // Sleeps in short slices, here and in the event wait below, so the loss and quit tests
            // at the top run again even when no event arrives.
            SDL_Delay((uint32_t)std::min<uint64_t>(deadline - now, IWindow::WAIT_SLICE_MS));
            continue;
        }
        // After the deadline the events already queued are still handled, one a round, and the
        // timeout is reported once none is left. A timeout of 0 thus works off the queue without
        // waiting.
        if (now >= deadline) {
            if (!SDL_PollEvent(&e)) return WINDOW_CANVAS_TIMEOUT;
        } else if (!SDL_WaitEventTimeout(&e, (int)std::min<uint64_t>(deadline - now, IWindow::WAIT_SLICE_MS))) {
            continue;
        }
        uint32_t event = WINDOW_CANVAS_TIMEOUT;
        if (Handle(canvas, e, &event, id)) {
            // The caller may be busy for a while before it waits again, so a check box just
            // switched is shown now.
            if (canvas->dirty && !IWindow::DisplayLost()) Paint(canvas);
            return event;
        }
    }
}

bool WindowCanvasMessageBox(const char* title, const char* text) {
    // Made at its final size: the text is measured with the box's own font first.
    HWindowCanvas box = WindowCanvasCreate(title, MESSAGE_WIDTH, 100);
    if (!box) return false;
    int32_t lineHeight = LineHeight(box);
    // Measured at 320 pixels, the width the text item gets below; the two must stay the same or
    // the height no longer fits the text.
    int32_t lines = (int32_t)Wrap(box, text ? text : "", MESSAGE_WIDTH - 40, true).size();
    // Top margin, text, gap, button, bottom margin. Two 13-pixel lines give 20 + 26 + 16 + 24 + 12
    // = 98, and the button at height - 36 = 62 lies 16 below the text.
    int32_t height = 20 + lines * lineHeight + 16 + 24 + 12;
    WindowCanvasSetSize(box, MESSAGE_WIDTH, height);
    const WindowCanvasItem message = {1, WINDOW_CANVAS_TEXT, 20, 20, MESSAGE_WIDTH - 40, lines * lineHeight, 0, 0};
    const WindowCanvasItem ok = {
        2, WINDOW_CANVAS_BUTTON, (MESSAGE_WIDTH - 80) / 2, height - 36, 80, 24, WINDOW_CANVAS_DEFAULT, 0};
    WindowCanvasSetItem(box, &message, text);
    WindowCanvasSetItem(box, &ok, "OK");
    uint32_t id = 0;
    // A timeout only starts another wait; the button, Enter, Escape, closing the window or a quit
    // request ends it. The result tells that the box was shown, not how it was closed.
    while (WindowCanvasWait(box, 0x7FFFFFFF, &id) == WINDOW_CANVAS_TIMEOUT) {
    }
    WindowCanvasDestroy(box);
    return true;
}

// Lets a test address SDL events to this canvas, since Handle compares window ids.
uint32_t WindowCanvasTestSdlWindowId(HWindowCanvas canvas) { return canvas->windowId; }

uint32_t WindowCanvasTestPixel(HWindowCanvas canvas, int32_t x, int32_t y) {
    // Paints a pending change first, so a test sees the current items without a wait.
    if (canvas->dirty) Paint(canvas);
    return IWindow::SurfacePixel(canvas->window, x, y);
}
