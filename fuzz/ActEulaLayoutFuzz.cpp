// Agreement files laid out as the agreement dialog does at a width change: the file's UTF-16
// text (its byte-order mark left out, as the dialog does) broken into line items of a frame
// list at a client width the input chooses. Each input is {u16 width, UTF-16 text}; an odd
// last byte is dropped. Whatever the text (unpaired surrogates, control characters, no
// break opportunity), the lines stay inside the text and the list holds one item per line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Ui/Account/ActEula.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const float width = (float)(data[0] | data[1] << 8);
    // The dialog lays out only a text it holds: never a null one.
    std::vector<char16_t> text((size - 2) / 2 + 1, 0);
    memcpy(text.data(), data + 2, (text.size() - 1) * sizeof(char16_t));
    FrameTestCoreStart();
    const uint32_t page = FrameCreate(0, 0, 0, CtlFrameListProc, nullptr, nullptr);
    const uint32_t lines = ActDlgEulaLayOutLines(page, text.data(), (uint32_t)text.size() - 1, width);
    uint32_t items = 0;
    while (CtlFrameListGetItemFrameId(page, items)) ++items;
    if (items != lines) __builtin_trap();
    FrameTestCoreStop();
    return 0;
}
