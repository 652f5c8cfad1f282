#include "Engine/Text/Text.h"

#include "Base/Rtl/Err.h"

static uint32_t s_strCount;
static const uint32_t* s_securityBits;

void TextSetStringCount(uint32_t count, const uint32_t* securityBits) {
    ASSERT_TEXT(!s_strCount || (s_strCount == count), "!context->strCount || (context->strCount == count)");
    s_strCount = count;
    s_securityBits = securityBits;
}
