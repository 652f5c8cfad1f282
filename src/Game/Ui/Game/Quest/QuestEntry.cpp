/*
 * Runs one row of a quest group: it creates the name text, colours it by selection and answers the
 * group's queries. What differs between kinds comes from the virtual Tag, CodedName and IsGuide,
 * which a subclass must override. A click does not select the row by itself; it notifies the
 * parent list, and the colour changes when the selected or deselected message reaches HandleMsg.
 */
#include "Game/Ui/Game/Quest/QuestEntry.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"

namespace {

constexpr uint32_t NAME_STYLE = 8192, NAME_TEXT_FLAGS = 64, ENTRY_GAMEPAD_FLAGS = 48;
constexpr uint32_t COLOR_NORMAL = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8;
// Notification to the group: the name was laid out, so the entry may have to move.
constexpr uint32_t ENTRY_NOTIFY_NAME_RESOLVED = 9;

}  // namespace

void CQuestEntry::OnCreate(void*, uint32_t) {
    const uint32_t name = FrameCreate(m_frameId, NAME_STYLE, QUEST_ENTRY_CHILD_NAME, CtlTextMlProc, nullptr, u"TxtName");
    CtlTextMlSetFlags(name, NAME_TEXT_FLAGS);
    FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
    FrameSetGamepadFlags(m_frameId, ENTRY_GAMEPAD_FLAGS, 0);
    FrameApplyForm(m_frameId, u"GmQuestLog-Entry");
    CtlTextMlSetColor(name, &COLOR_NORMAL);
    // This calls the subclass's CodedName, so a subclass must have set its own data before it
    // calls this OnCreate.
    Refresh();
}

void CQuestEntry::OnMouseDown(void* p1) {
    const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
    if (m && m->button == 0 && m->source != 0) FrameNotifyParent(m_frameId, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
}

// Passes on that the name is laid out, since only then can the group sort the row by how it reads.
// The notification number must match the constant of the same name in QuestList.cpp.
void CQuestEntry::OnNotify(void* p1) {
    const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
    if (n && n->childCode == QUEST_ENTRY_CHILD_NAME && n->notifyId == CTL_TEXTML_NOTIFY_RESOLVED && !n->p1)
        FrameNotifyParent(m_frameId, ENTRY_NOTIFY_NAME_RESOLVED, nullptr, nullptr);
}

QuestTag CQuestEntry::Tag() const {
    ErrAssertFailed("Must be handled by a subclass.", __FILE__, __LINE__);
    return QUEST_TAG_NONE;
}
void CQuestEntry::CodedName(Array<char16_t>*) const { ErrAssertFailed("Must be handled by a subclass.", __FILE__, __LINE__); }
uint32_t CQuestEntry::IsGuide() const {
    ErrAssertFailed("Must be handled by a subclass.", __FILE__, __LINE__);
    return 0;
}

void CQuestEntry::Refresh() {
    Array<char16_t> coded(128);
    CodedName(&coded);
    // An empty array is replaced by an empty string, so the control gets a terminated text in
    // either case.
    CtlTextMlSetCodedText(FrameGetChild(m_frameId, QUEST_ENTRY_CHILD_NAME), coded.Count() ? coded.Ptr() : u"");
}

// Queries write their answer through p2, which must not be null. False means the message is not
// one of the entry's own.
bool CQuestEntry::HandleMsg(uint32_t msgId, void*, void* p2) {
    const uint32_t name = FrameGetChild(m_frameId, QUEST_ENTRY_CHILD_NAME);
    switch (msgId) {
        case QUEST_ENTRY_MSG_DESELECTED: CtlTextMlSetColor(name, &COLOR_NORMAL); return true;
        case QUEST_ENTRY_MSG_SELECTED: CtlTextMlSetColor(name, &COLOR_SELECTED); return true;
        case QUEST_ENTRY_MSG_GET_GUIDE:
        case QUEST_ENTRY_MSG_IS_GUIDE:
            ASSERT_TEXT(p2, "isGuide");
            *(uint32_t*)p2 = IsGuide();
            return true;
        case QUEST_ENTRY_MSG_GET_NAME:
            ASSERT_TEXT(p2, "decodedName");
            // This gives the name as the text control holds it, which sorting compares; the
            // coded-name query gives the source text instead.
            CtlTextMlGetText(name, (Array<char16_t>*)p2);
            return true;
        case QUEST_ENTRY_MSG_GET_TAG:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = Tag();
            return true;
        case QUEST_ENTRY_MSG_GET_CODED_NAME:
            ASSERT_TEXT(p2, "codedName");
            CodedName((Array<char16_t>*)p2);
            return true;
        case QUEST_ENTRY_MSG_REFRESH: Refresh(); return true;
        default: return false;
    }
}
