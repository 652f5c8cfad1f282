// The UI's error box for tests of windows that only report failures: each box goes to the
// call log as "ErrorBox(parent,child,text,modal)", the coded text as FrameHarnessText.h
// reads it, and its frame id is 0 (no frame is made). The account confirmation box goes as
// "ConfirmBox(parent,child)", and a failed request's box as "ErrorShow(parent,child,kind,code)".
#include "Game/Ui/UiError.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"

uint32_t UiErrorBoxCreate(uint32_t parent, uint32_t childCode, const char16_t* codedText, bool, bool modal) {
    CallLogAdd("ErrorBox(" + std::to_string(parent) + "," + std::to_string(childCode) + "," +
               FrameTestReadableText(codedText) + "," + (modal ? "modal" : "modeless") + ")");
    return 0;
}

uint32_t UiErrorConfirmCreate(uint32_t parent, uint32_t childCode) {
    CallLogAdd("ConfirmBox(" + std::to_string(parent) + "," + std::to_string(childCode) + ")");
    return 0;
}

uint32_t UiErrorShow(uint32_t parent, uint32_t childCode, uint32_t kind, const UiErrorRecord* record) {
    CallLogAdd("ErrorShow(" + std::to_string(parent) + "," + std::to_string(childCode) + "," + std::to_string(kind) +
               "," + std::to_string(record->code) + ")");
    return 0;
}
