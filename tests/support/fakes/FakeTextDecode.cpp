/*
 * Holds text requests in a file-wide queue until FakeTextDeliverAll runs their callbacks;
 * cancelling matches on callback and param, since TextDecode returns no handle.
 */
#include "support/fakes/FakeTextDecode.h"

#include <string>
#include <vector>

#include "Engine/Text/Text.h"
#include "support/FrameHarnessText.h"

namespace {

struct Pending {
    TextResultFunc func;
    void* param;
    std::u16string text;
};

std::vector<Pending> s_pending;

}  // namespace

TextRequest* TextDecode(const char16_t* codedString, TextResultFunc resultFunc, void* param) {
    std::string readable = FrameTestReadableText(codedString);
    s_pending.push_back({resultFunc, param, std::u16string(readable.begin(), readable.end())});
    return nullptr;
}

void TextDecodeCancel(TextResultFunc resultFunc, void* param) {
    for (size_t i = 0; i < s_pending.size();)
        if (s_pending[i].func == resultFunc && s_pending[i].param == param) s_pending.erase(s_pending.begin() + i);
        else ++i;
}

uint32_t FakeTextDeliverAll() {
    std::vector<Pending> now;
    // Taking the queue first keeps the loop valid when a callback requests more text: the new
    // request joins the emptied queue and waits for the next delivery.
    now.swap(s_pending);
    for (const Pending& p : now) p.func(p.param, p.text.c_str());
    return (uint32_t)now.size();
}

uint32_t FakeTextPendingCount() { return (uint32_t)s_pending.size(); }
