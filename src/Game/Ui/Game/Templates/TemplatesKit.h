// What the load, save, manage and code windows share: their buttons, the browser list's
// selection and folder, joining a typed name onto the folder within what the store's paths
// hold, the chat result line, the notice that a hero left, and the button-row layout.
// Interactive thread only.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/Templates/TemplatesList.h"

constexpr uint32_t TEMPLATES_BUTTON_STYLE = 0x40100;
constexpr uint32_t TEMPLATES_TEXT_LITERAL = 8;

// Texts of the windows.
enum : uint32_t {
    TEMPLATES_TEXT_CLOSE = 24,
    TEMPLATES_TEXT_UP = 27,
    TEMPLATES_TEXT_OPEN = 59775,
    TEMPLATES_TEXT_REFRESH = 59046,
    TEMPLATES_TEXT_LOAD = 50491,
    TEMPLATES_TEXT_SAVE = 50492,
};

uint32_t TemplatesKitButton(uint32_t parent, uint32_t style, uint32_t code, uint32_t textId);
void TemplatesKitLabel(uint32_t button, uint32_t textId);
void TemplatesKitClick(uint32_t button);  // as a click, when it is enabled

TemplatesListSelection TemplatesKitSelection(uint32_t list);
std::u16string TemplatesKitPath(uint32_t list);  // "\" or "\a\b\"
// The store's relative name of `typed` inside the list's folder; false when the joined name
// would not fit the store's paths (the store's bad-name error then stands).
bool TemplatesKitJoin(const std::u16string& path, const std::u16string& typed, std::u16string* name);
// The selected folder's button text: 27 for "..", else 59775.
uint32_t TemplatesKitOpenText(const TemplatesListSelection& s);

std::u16string TemplatesKitEditText(uint32_t edit);
// Literal text, never markup.
const char16_t* TemplatesKitLiteral(const std::u16string& text);

// The red notice over a window that its hero left (child code, coded text).
void TemplatesKitHeroNotice(uint32_t parent, uint32_t code, const char16_t* codedText);

// Layout: a row of buttons along the bottom (left ones from the left, one from the right),
// an optional row above them (label and box), the summary at the right and the list in the
// rest; a notice covers the top. Codes of absent parts are ~0u.
struct TemplatesKitParts {
    const uint32_t* left;
    uint32_t leftCount;
    uint32_t right;
    uint32_t label, box;
    uint32_t summary, list, notice;
};
void TemplatesKitLayout(uint32_t frame, const TemplatesKitParts& parts, float width, float height);
// A window's default size: room for a row of four buttons and a list beside the summary's
// measured size.
void TemplatesKitDefaultSize(uint32_t frame, uint32_t summaryCode);
