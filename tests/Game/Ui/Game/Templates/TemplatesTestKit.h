// What the template window tests share: the own character and a hero as knobs, stored
// templates and folders, a browser list read back in order ("name/" a folder, "name!" a
// greyed template), and the labels buttons were given.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/AcctTemplate.h"
#include "Game/Ui/Game/Templates/TemplatesList.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeTemplatesReads.h"

constexpr uint32_t TEMPLATES_KIT_OWN = 10, TEMPLATES_KIT_HERO = 20;

// Call this before opening a window. The fake's state is wiped first, then both agents are filled
// in with the same primary profession, 1. The closing CallLogTake drops whatever was logged up to
// here, so a test's first read of the log holds only its own requests.
inline void TemplatesKitStart() {
    FakeTemplatesReset();
    for (uint32_t agent : {TEMPLATES_KIT_OWN, TEMPLATES_KIT_HERO}) {
        FakeTemplatesAgent& a = g_fakeTemplates.agents[agent];
        a.primary = 1;
        // The name is coded text, string 8 with the plain name as its parameter, which is why chat
        // expectations show it as 8{"Own"}.
        a.name = TextCodeFormat(8, TEXT_PARAM_STR1, agent == TEMPLATES_KIT_OWN ? u"Own" : u"Hero", TEXT_PARAM_END);
        // Agent 10 gets inventory 11 and agent 20 gets 21, so a logged request such as
        // EquipSpec(11) tells whose inventory was asked for.
        a.inventory = agent + 1;
    }
    g_fakeTemplates.controlled = TEMPLATES_KIT_OWN;
    g_fakeTemplates.pvpCharacter = true;
    CallLogTake();
}

// The path has no trailing backslash, unlike a template's folder: folder "a" holds the templates
// stored with folder "a\".
inline void TemplatesKitFolder(uint32_t id, uint32_t type, const std::u16string& path) {
    g_fakeTemplates.folders[id] = {type, path};
}

// Everything but the primary profession stays zero, so applying this build logs empty attribute
// lists and eight zero skills.
inline AccountTemplateDataSkill TemplatesKitBuild(uint32_t primary) {
    AccountTemplateDataSkill data = {};
    data.profPrimary = primary;
    return data;
}

// Data is copied as raw bytes, so it must be trivially copyable and fit into the record's words.
// An error of 3 lets a template load, while 2 makes the read fail.
template <typename Data>
void TemplatesKitStore(uint32_t id, uint32_t type, const std::u16string& folder, const std::u16string& name,
                       const Data& data, uint32_t error = 3) {
    FakeTemplatesStored& t = g_fakeTemplates.stored[id];
    t.name = name;
    t.folder = folder;
    t.type = type;
    t.error = error;
    std::memcpy(t.words, &data, sizeof(Data));
}

inline void TemplatesKitSkill(uint32_t id, const std::u16string& folder, const std::u16string& name, uint32_t primary,
                              uint32_t error = 3) {
    TemplatesKitStore(id, ACCOUNT_TEMPLATE_TYPE_SKILL, folder, name, TemplatesKitBuild(primary), error);
}

// Each UTF-16 unit is narrowed to one char with no encoding step, so names in these tests must be
// ASCII.
inline std::string TemplatesKitUtf8(const std::u16string& text) { return std::string(text.begin(), text.end()); }

inline std::string TemplatesKitEntries(uint32_t list) {
    const uint32_t entries = TemplatesListEntries(list);
    std::string out;
    for (uint32_t entry = FrameGetRelated(entries, FRAME_RELATION_CHILD_FIRST, 0); entry;
         entry = FrameGetRelated(entries, FRAME_RELATION_CHILD_NEXT, entry)) {
        std::u16string text;
        uint32_t folder = 0, error = 0;
        FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_GET_DECODED, nullptr, &text);
        FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_IS_DIRECTORY, nullptr, &folder);
        FrameSendMsg(entry, TEMPLATES_ENTRY_MSG_GET_ERROR, nullptr, &error);
        // A folder answers with its path, so only the last part is kept: "Pvp\a" is listed as
        // "a/". A template's text is left whole.
        const size_t cut = text.rfind(u'\\');
        if (folder && cut != std::u16string::npos) text = text.substr(cut + 1);
        out += (out.empty() ? "" : " ") + TemplatesKitUtf8(text) + (folder ? "/" : error ? "!" : "");
    }
    return out;
}

inline std::string TemplatesKitSelected(uint32_t list) {
    // Neither 9 is a selection the tests use, so a list that does not answer shows up as "9,9"
    // instead of passing for "0,0".
    TemplatesListSelection s = {9, 9};
    FrameSendMsg(list, TEMPLATES_LIST_MSG_GET_SELECTION, nullptr, &s);
    return std::to_string(s.id) + "," + std::to_string(s.isTemplate);
}

// A double-click on the entry of that code.
inline void TemplatesKitActivate(uint32_t list, uint32_t code) {
    const uint32_t entry = CtlFrameListGetItemFrameId(TemplatesListEntries(list), code);
    // A failed assertion returns from this helper only; the calling test runs on.
    ASSERT_NE(entry, 0u);
    // Selection comes before activation, the order in which a real double-click reports them.
    FrameNotifyParent(entry, CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
    FrameNotifyParent(entry, TEMPLATES_ENTRY_NOTIFY_ACTIVATE, nullptr, nullptr);
}

// The requests logged since the last call, without the harness frames' messages ("A ...").
inline std::vector<std::string> TemplatesKitCalls() {
    std::vector<std::string> out;
    // Taking the log empties it, so a bare call also serves to discard earlier requests. The rfind
    // at position 0 is a prefix test.
    for (std::string& call : CallLogTake())
        if (call.rfind("A ", 0) != 0) out.push_back(std::move(call));
    return out;
}

// The chat lines shown since the last call, readable.
inline std::string TemplatesKitChat() {
    std::string out;
    for (const std::u16string& line : g_fakeTemplates.chat)
        out += (out.empty() ? "" : " | ") + FrameTestReadableText(line.c_str());
    // Without this, the next call would repeat the lines already returned.
    g_fakeTemplates.chat.clear();
    return out;
}

// Buttons' coded labels, caught on their way in.
inline std::map<uint32_t, std::string>& TemplatesKitLabels() {
    // One map serves the whole process, keyed by frame id; TemplatesKitStart does not empty it.
    static std::map<uint32_t, std::string> s_labels;
    return s_labels;
}
inline void TemplatesKitLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The label is recorded first and the message then passed on, so the button still receives its
    // text. A null text leaves the last label in place.
    if (hdr->msgId == CTL_BTN_MSG_SET_CODED_TEXT && p1)
        TemplatesKitLabels()[hdr->frameId] = FrameTestReadableText((const char16_t*)p1);
    FrameDefProc(hdr, p1, p2);
}
// Labels set before this call are not seen, so watch the button before the step that changes its
// label.
inline void TemplatesKitWatchLabel(uint32_t button) { FramePushClass(button, TemplatesKitLabelProc, 0); }
inline std::string TemplatesKitLabel(uint32_t button) {
    // Looking up with find keeps a query from adding an entry; a button with no caught label gives
    // an empty string.
    auto it = TemplatesKitLabels().find(button);
    return it == TemplatesKitLabels().end() ? "" : it->second;
}
