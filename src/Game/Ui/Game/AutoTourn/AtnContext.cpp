// The instance each tournament was last looked at in, for the game view's lifetime. Keyed by
// tournament id: ids are the server's and need not be small or dense.
#include <map>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace {

std::map<uint32_t, uint32_t>* s_context;

}  // namespace

void AtnContextCreate() {
    ASSERT_TEXT(!s_context, "!s_context");
    s_context = new std::map<uint32_t, uint32_t>();
}

void AtnContextDestroy() {
    ASSERT_TEXT(s_context, "s_context");
    delete s_context;
    s_context = nullptr;
}

void AtnContextReset() {
    ASSERT_TEXT(s_context, "s_context");
    s_context->clear();
}

uint32_t AtnContextGetInstance(uint32_t tournId) {
    ASSERT_TEXT(s_context, "s_context");
    const auto found = s_context->find(tournId);
    return found == s_context->end() ? 0 : found->second;
}

void AtnContextSetInstance(uint32_t tournId, uint32_t instance) {
    ASSERT_TEXT(s_context, "s_context");
    (*s_context)[tournId] = instance;
}
