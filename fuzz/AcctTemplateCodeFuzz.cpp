// Template codes as players paste them: every input byte is one unit of the 16-bit code
// text. Both readers and the classifier reject or accept, never crash; an accepted record
// writes again without tripping the writer's checks and reads back the same; the secondary
// profession check takes any record a reader left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Base64.h"
#include "Base/Rtl/BitStream.h"
#include "Game/Account/AcctTemplate.h"

namespace {

template <typename Data, typename Decode, typename Encode>
void AcctTemplateFuzzKind(const char16_t* code, Decode decode, Encode encode) {
    Data data;
    memset(&data, 0, sizeof data);
    uint32_t error = 7;
    bool accepted = decode(code, &data, &error);
    if (error != (accepted ? 3u : 0u)) abort();
    if (!accepted) return;
    Array<char16_t> again;
    encode(data, &again);
    Data back;
    memset(&back, 0, sizeof back);
    if (!decode(again.Ptr(), &back, &error)) abort();
    if (memcmp(&data, &back, sizeof data) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // chat lines are far shorter
    std::vector<char16_t> code(data, data + size);
    code.push_back(0);
    AcctTemplateFuzzKind<AccountTemplateDataSkill>(code.data(), AcctTemplateDecodeSkills, AcctTemplateEncodeSkillsText);
    AcctTemplateFuzzKind<AccountTemplateDataEquip>(code.data(), AcctTemplateDecodeEquipment, AcctTemplateEncodeEquipment);

    std::vector<char> text(data, data + size);
    text.push_back(0);
    Array<uint8_t> bytes;
    Base64DecodeToBits(&bytes, text.data());
    BitReader reader;
    BitReaderInitArray(&reader, bytes);
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};
    uint32_t type = AcctTemplateDecodeAny(&reader, &skill, &equip);
    if (type > ACCOUNT_TEMPLATE_TYPES) abort();
    // The template window drops an unused secondary profession of whatever it holds.
    AcctTemplateClearUnusedSecondary(&skill);
    return 0;
}
