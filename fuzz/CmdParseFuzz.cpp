// The command-line parser over arbitrary UTF-16LE text: any input parses or reports an
// error, never a crash. '@' is taken out so the fuzzer never opens files or devices
// named by its input.
#include <cstdint>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Services/Cmd.h"

static const CmdDef FUZZ_TABLE[] = {
    {CMD_TYPE_FLAG, u"windowed", 1},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"sound", 2},
    {CMD_TYPE_UNSIGNED, u"fps", 3},
    {CMD_TYPE_STRING, u"character", 4},
    {CMD_TYPE_INT, u"offset", 5},
    {CMD_TYPE_FLOAT, u"scale", 6},
    {CMD_TYPE_FLAG, u"sndasio", 7},
    {CMD_TYPE_FLAG | CMD_FLAG_CASE_SENSITIVE, u"Log", 8},
    {CMD_KIND_OPTIONAL | CMD_TYPE_STRING, nullptr, 9},
    {CMD_KIND_REQUIRED | CMD_TYPE_UNSIGNED, nullptr, 10},
};

static void FuzzIgnoreError(const char16_t*, uint32_t, const char16_t*, const char16_t*, void*) {}
static int FuzzTakeExtra(const char16_t*, void* user) { return (*(int*)user)++ & 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> text(size / 2 + 1);
    for (size_t i = 0; i < size / 2; ++i) {
        text[i] = (char16_t)(data[2 * i] | data[2 * i + 1] << 8);
        if (text[i] == u'@') text[i] = u'#';
    }
    text[size / 2] = 0;
    HCmdParser parser = CmdParserCreate(FUZZ_TABLE, arrsize(FUZZ_TABLE));
    int extraCalls = 0;
    CmdParse(parser, FuzzTakeExtra, FuzzIgnoreError, text.data(), &extraCalls);
    for (const CmdDef& def : FUZZ_TABLE) CmdGetValue(parser, def.id);
    HandleClose(HandleOf(parser));
    return 0;
}
