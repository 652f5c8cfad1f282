#include "Game/Ui/Game/GmHelpGuide.h"

#include "Base/Rtl/Err.h"

namespace {

bool s_context;

}  // namespace

void HelpGuideCreate() {
    ASSERT_TEXT(!s_context, "!HelpGuide::s_context");
    s_context = true;
}

void HelpGuideDestroy() {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    s_context = false;
}

void HelpGuideReset() { ASSERT_TEXT(s_context, "HelpGuide::s_context"); }
