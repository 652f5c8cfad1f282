// Font range files from outside: the bytes are a range file of up to 64 characters (the
// first byte picks the count and whether the ramp levels come from the glyphs). Every
// character of the range is measured and rendered into glyph pages, which reads each
// record's spans, profile and histogram, and blits it into bands. The file layer is the
// in-memory fake; there is no device.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrFontModel.h"
#include "support/fakes/FakeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 16)) return 0;
    static bool s_interactive = (PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE)), true);
    (void)s_interactive;
    uint32_t count = data[0] % 64 + 1;
    bool derive = data[0] & 0x80;
    FakeFileSet(u"range.fnt", std::vector<uint8_t>(data + 1, data + size));
    HGrFont font = GrFontCreate(derive, {18, 21});
    GrFontAddRange(font, 0x100, 0x100 + count, u"range.fnt");
    std::u16string text;
    for (uint32_t i = 0; i < count; ++i) text += (char16_t)(0x100 + i);
    text += u" _x";
    uint32_t chars;
    float width;
    GrFontMeasureText(font, text.c_str(), (uint32_t)text.size(), 300, 21, GR_FONT_TEXT_HOTKEY, &chars, &width);
    const float origin[3] = {0, 0, 0}, clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const uint32_t color = 0xFFFFFFFF;
    {
        GrTextPages pages;
        IGrFontBuildPages(IGrFontResolve(font), text.c_str(), text.c_str() + text.size(), 21, origin, clip, &color,
                          GR_FONT_TEXT_HOTKEY | GR_FONT_TEXT_UNDERLINE, &pages);
    }
    HandleClose(HandleOf(font));
    FakeFileReset();
    return 0;
}
