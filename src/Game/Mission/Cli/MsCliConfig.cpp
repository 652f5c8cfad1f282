// The server's named values: integers (tables A and B) and texts (table C) by an 8-bit name.
// Only table B is read; A and C are kept so that the protocol is handled whole. The tables
// survive the reset and live as long as the context.
#include <string>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Str.h"
#include "Game/Mission/Cli/MissionCliInt.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t MS_NAME_UNITS = 128;  // the messages' name field
constexpr uint32_t MS_TEXT_UNITS = 256;  // the text field, terminator included

// The name as the server spelled it in the system's 8-bit code page, at most 127 bytes.
std::string MsCliReadName(CMsCliIn* in) {
    char16_t wide[MS_NAME_UNITS];
    in->Str(wide, MS_NAME_UNITS, MS_NAME_UNITS);
    char name[MS_NAME_UNITS];
    OsStrToAnsi(name, wide, MS_NAME_UNITS);
    return name;
}

}  // namespace

bool IMissionCli::OnNamedValue(const void* record) {
    MissionCliContext* context = Get();
    CMsCliIn in(record);
    uint32_t id = ByteLoadLe32(record);
    std::string name = MsCliReadName(&in);
    (id == 0x185 ? context->valuesB : context->valuesA)[name] = in.U32();
    return true;
}

bool IMissionCli::OnNamedText(const void* record) {
    CMsCliIn in(record);
    std::string name = MsCliReadName(&in);
    Get()->textsC[name] = in.Str(MS_TEXT_UNITS);
    return true;
}

uint32_t MissionCliGetFeatureValue(const char* name, uint32_t defaultValue) {
    // Parts of the program without a game context (and their tests) see the defaults.
    MissionCliContext* context = Find();
    if (!context) return defaultValue;
    auto found = context->valuesB.find(name);
    return found == context->valuesB.end() ? defaultValue : found->second;
}

uint32_t MissionCliGetFeatureFlag(const char* name, uint32_t defaultValue) {
    return MissionCliGetFeatureValue(name, defaultValue ? 1 : 0) != 0;
}
