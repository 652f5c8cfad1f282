#include "Game/Ui/Game/GmPerson.h"

#include "Base/Rtl/Err.h"

namespace {

bool s_context;

}  // namespace

void PersonCreate() {
    ASSERT_TEXT(!s_context, "!Person::s_context");
    s_context = true;
}

void PersonDestroy() {
    ASSERT_TEXT(s_context, "Person::s_context");
    s_context = false;
}

void PersonClear() { ASSERT_TEXT(s_context, "Person::s_context"); }
