// The hero picker's frame: its drop list starts with a prompt (value 0), then the account's
// heroes outside the party grouped by primary profession in the character client's order,
// each valued by its hero id; a hero the character client holds back is listed disabled.
// The list is refilled when a hero joins, leaves, is added to the account, or is held back or
// released, and hidden while the party or the player's hero slots are full.
#include "Game/Ui/Game/Party/PtHeroPicker.h"

#include <string>
#include <vector>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t LIST_STYLE = 0x2300;
constexpr uint32_t TEXT_PROMPT = 50539, TEXT_LABEL = 1222;
// Refill makes one pass for each value in this range, so a hero whose primary profession lies
// outside it is not listed.
constexpr uint32_t PROFESSION_FIRST = 1, PROFESSION_LAST = 10;
constexpr float LEFT_INSET = 20.0f;
constexpr float LIST_WIDTH = 150.0f;

// The first three can change both the rows and whether the list is offered; the last two change
// just which rows are disabled.
enum : uint32_t {
    NOTE_HERO_ACTIVATED = 0x10000038,
    NOTE_HERO_UNLOCKED = 0x10000039,
    NOTE_HERO_DEACTIVATED = 0x1000003B,
    NOTE_HERO_DISABLED = 0x1000003C,
    NOTE_HERO_ENABLED = 0x1000003D,
};

// A class over the drop list: its open list is 150 wide, whatever the box's width.
void ListWidthProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The default handling runs first, so the width set below has the last word.
    FrameDefProc(hdr, p1, p2);
    if (hdr->msgId != CTL_DROP_LIST_MSG_POPUP_CONFIG) return;
    CtlDropListPopupConfig* config = (CtlDropListPopupConfig*)p2;
    MathVec2 size{};
    FrameGetPlacement(hdr->frameId, nullptr, &size, nullptr, nullptr);
    // The adjustment is relative to the box's width less its inset. With an inset of 10, a box 180
    // wide gives 150 - 170 = -20 and one 120 wide gives 150 - 110 = 40.
    config->widthAdjust = LIST_WIDTH - (size.x - config->xInset);
}

const char16_t* Label(const IPtSearch::Hero& hero) {
    // A copy: the profession text is scratch that the label's formatting reuses.
    const std::u16string profession = IPtSearch::ReadProfessionText(hero.primary, hero.secondary, hero.level);
    // A hero with a name of its own shows it as a plain string; otherwise the name is looked up by
    // hero id and passed as coded text, which needs the other parameter kind.
    if (hero.name && hero.name[0])
        return TextCodeFormat(TEXT_LABEL, TEXT_PARAM_CODED1, profession.c_str(), TEXT_PARAM_STR1, hero.name,
                              TEXT_PARAM_END);
    return TextCodeFormat(TEXT_LABEL, TEXT_PARAM_CODED1, profession.c_str(), TEXT_PARAM_CODED2,
                          IPtSearch::ReadHeroNameText(hero.hero), TEXT_PARAM_END);
}

class CPtHeroPicker : public UiCtl {
public:
    // The list must exist before Refill and Evaluate, which both look it up as a child of this
    // frame.
    void OnCreate(void*, uint32_t) override {
        const uint32_t list =
            FrameCreate(m_frameId, LIST_STYLE, PT_HERO_PICKER_CHILD_LIST, UiCtlDropListProc, nullptr, nullptr);
        FramePushClass(list, ListWidthProc, 0);
        for (uint32_t code :
             {NOTE_HERO_ACTIVATED, NOTE_HERO_UNLOCKED, NOTE_HERO_DEACTIVATED, NOTE_HERO_DISABLED, NOTE_HERO_ENABLED})
            FrameSubscribeMsg(m_frameId, code);
        PtSubscribeRosterNotifications(m_frameId);
        Refill();
        Evaluate();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->childCode != PT_HERO_PICKER_CHILD_LIST || n->notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) return;
        const uint32_t index = (uint32_t)(uintptr_t)n->p1;
        // The selection arrives as an index in p1; one outside the list, such as -1 turned into a
        // large unsigned number, is ignored.
        if (index >= CtlDropListGetCount(List())) return;
        // The prompt's value is 0, so choosing it adds nobody.
        if (const uint32_t hero = CtlDropListGetItemValue(List(), index)) IPtSearch::HeroAdd(hero);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameInsetMargins(LEFT_INSET, FRAME_PLACE_LEFT, &rect);
        FrameSetMargins(List(), 0x60, &rect, nullptr);
    }

    // Receives the subscribed messages, which PtHeroPickerProc passes on after the normal
    // dispatch.
    void Handle(uint32_t msgId, const void* p1) {
        switch (msgId) {
            case NOTE_HERO_ACTIVATED:
            case NOTE_HERO_UNLOCKED:
            case NOTE_HERO_DEACTIVATED:
                Refill();
                Evaluate();
                return;
            case NOTE_HERO_DISABLED:
            // Holding back or releasing a hero changes no head count, so the list's visibility is
            // left alone.
            case NOTE_HERO_ENABLED: Refill(); return;
            default:
                // Roster changes alter the room in the party, not the rows, so the list is not
                // refilled. The payload starts with the party id, and p1 is checked before it is
                // read.
                if (PtIsRosterNotification(msgId) && p1 && IsOwnParty(*(const uint32_t*)p1)) Evaluate();
                return;
        }
    }

    void Measure(const FrameMeasureMsg& m) const {
        MathVec2 list = {0.0f, 0.0f};
        // The list gets what remains right of the inset, never less than 0. The picker itself asks
        // for 170 wide whatever is available, and for no height while the list is hidden.
        const MathVec2 limit = {m.availW > LEFT_INSET ? m.availW - LEFT_INSET : 0.0f, m.availH};
        if (FrameIsShown(List())) FrameGetDesiredSize(&list, List(), &limit);
        *m.result = {LEFT_INSET + LIST_WIDTH, list.y};
    }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, PT_HERO_PICKER_CHILD_LIST); }
    // Party id 0 also stands for the player's own party.
    static bool IsOwnParty(uint32_t partyId) { return partyId == 0 || partyId == PartyCliGetOwnPartyId(); }

    void Evaluate() {
        const bool shown = IPtHeroPicker::ListShown();
        // Leaving early when nothing changes spares a layout on each roster message.
        if (shown == FrameIsShown(List())) return;
        FrameShow(List(), shown);
        FrameInvalidateLayout(m_frameId);
    }

    // Rebuilds the list from nothing, the prompt first. Repeated passes over the heroes group them
    // while keeping their order inside a profession: A (3), B (1), C (3) come out as B, A, C.
    void Refill() {
        const uint32_t list = List();
        FrameSendMsg(list, CTL_DROP_LIST_MSG_CLEAR, nullptr, nullptr);
        CtlDropListAddItem(list, TextCode(TEXT_PROMPT), 0);
        const std::vector<IPtSearch::Hero> heroes = IPtSearch::ReadHeroes();
        for (uint32_t profession = PROFESSION_FIRST; profession <= PROFESSION_LAST; ++profession)
            for (const IPtSearch::Hero& hero : heroes) {
                if (hero.inParty || hero.primary != profession) continue;
                if (IPtSearch::ReadHeroDisabled(hero.hero)) CtlDropListAddDisabledItem(list, Label(hero), hero.hero);
                else CtlDropListAddItem(list, Label(hero), hero.hero);
            }
    }
};

}  // namespace

void PtHeroPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The slot behind hdr->param holds the instance; before one exists, measuring goes through the
    // normal dispatch instead.
    if (hdr->msgId == FRAME_MSG_MEASURE && hdr->param && *hdr->param) {
        static_cast<CPtHeroPicker*>(UiCtlInstanceGet(hdr))->Measure(*(const FrameMeasureMsg*)p1);
        return;
    }
    UiCtlInstance<CPtHeroPicker>(hdr, p1, p2);
    // The slot is read again because the dispatch above may have changed it.
    if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param)
        static_cast<CPtHeroPicker*>(UiCtlInstanceGet(hdr))->Handle(hdr->msgId, p1);
}
