// The sign-up form: personal and address data, checked as they change, each unmet rule shown
// by its marker.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreAccount.h"
#include "Game/Ui/Store/StoreError.h"
#include "Game/Ui/Store/StoreStart.h"

namespace {

// Collects a person's details in drop lists and edits and tells the parent, after each check,
// whether the whole form holds. A child's notification updates the stored country or state,
// adjusts which fields are shown and rechecks the rules it touches; the results are bits in one
// Form per frame. Visibility has to be settled before the address rule is checked, because a
// hidden field isn't required. A result request reads the controls into the caller's record
// through the same table that built the edits.
constexpr uint32_t DROP_STYLE = 0x1300, STATE_STYLE = 0x1301, CHECK_STYLE = 0x80300, CHILD_STYLE = 0x300;
constexpr uint32_t FORM_STYLE = 0x1000;
constexpr uint32_t PLACEHOLDER_TEXT = 79, NUMBER_TEXT = 4, YEAR_TEXT = 8, FIRST_YEAR = 1900, MIN_AGE = 13;
// One bit per rule, all set: five rules give 31.
constexpr uint32_t COMPLETE = (1u << STORE_SIGN_UP_RULES) - 1;
constexpr uint32_t PHONE_UNITS = 20, EMAIL_UNITS = 64;
// Two-unit codes in the form that Same compares. NONE stands for the placeholder row of the
// country list.
constexpr char16_t US[] = u"US", OTHER[] = u"Ot", NONE[] = u"__";

// Ties an edit to its field in the record, so Create and Fill both work from one table. The offset
// is in bytes, the size in char16_t units.
struct Edit {
    uint32_t code, label, style, maxChars, recordOffset, recordUnits;
};
// Expands to two initialisers, recordOffset and recordUnits, so a resized record field is followed
// without touching the table.
#define FIELD(f) offsetof(StoreSignUpRecord, f), (uint32_t)std::size(StoreSignUpRecord{}.f)
const Edit EDITS[] = {
    {STORE_SIGN_UP_CHILD_FIRST_NAME, 34867, CTL_EDIT_STYLE_ENABLE_IME, 28, FIELD(firstName)},
    {STORE_SIGN_UP_CHILD_LAST_NAME, 34868, CTL_EDIT_STYLE_ENABLE_IME, 28, FIELD(lastName)},
    {STORE_SIGN_UP_CHILD_ADDRESS1, 34872, CTL_EDIT_STYLE_ENABLE_IME, 32, FIELD(address1)},
    {STORE_SIGN_UP_CHILD_ADDRESS2, 1, CTL_EDIT_STYLE_ENABLE_IME, 32, FIELD(address2)},
    {STORE_SIGN_UP_CHILD_CITY, 36095, CTL_EDIT_STYLE_ENABLE_IME, 28, FIELD(city)},
    {STORE_SIGN_UP_CHILD_POSTAL, 34887, 0, 12, FIELD(postalCode)},
    {STORE_SIGN_UP_CHILD_OTHER_REGION, 40399, CTL_EDIT_STYLE_ENABLE_IME, 32, FIELD(otherRegion)},
    {STORE_SIGN_UP_CHILD_PHONE, 34874, 0, 18, FIELD(phone)},
    {STORE_SIGN_UP_CHILD_EMAIL, 34876, 0, 50, FIELD(email)},
};
#undef FIELD
struct Label {
    uint32_t text, style;
};
// Row i becomes child LABEL_FIRST + i, here codes 17 to 22, and the code also decides the label's
// place in the column.
constexpr Label LABELS[] = {{36097, 0x8300}, {34871, 0x8300}, {40398, 0x300},
                            {34873, 0x300},  {34875, 0x8300}, {36096, 0x8301}};
constexpr uint32_t LABEL_FIRST = 17;
// Indexed by the rule number that RuleHolds switches on.
constexpr uint32_t MARKER_TEXTS[STORE_SIGN_UP_RULES] = {41043, 44248, 41046, 41045, 41044};

// One per frame, held in the frame's param slot. The code pointers are borrowed and never freed
// here.
struct Form {
    uint32_t frameId;
    // Null until a country selection has been notified, which is different from NONE, the
    // placeholder being selected.
    const char16_t* country = nullptr;
    const char16_t* state = nullptr;
    // Bit n is the result of rule n when last checked. Starting at 0 counts every rule as unmet
    // until its first check.
    uint32_t flags = 0;

    uint32_t Child(uint32_t code) const { return FrameGetChild(frameId, code); }
};

// Null before Create has stored the state and after it was deleted.
Form* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Form*)*hdr->param : nullptr; }

// List values are the country index plus one, with 0 for the placeholder: value 5 is country 4.
const char16_t* CountryCode(uint32_t value) { return value ? ConstCountryGetCode(value - 1) : NONE; }
// True for two codes of exactly two equal units. A null equals nothing, not even another null, so
// an unset country matches no test.
bool Same(const char16_t* a, const char16_t* b) { return a && b && a[0] == b[0] && a[1] == b[1] && !a[2] && !b[2]; }

// Compares rows by code as well as by shown text, so the placeholder is sorted under its own code.
int CountrySort(const char16_t* textA, uint32_t valueA, const char16_t* textB, uint32_t valueB) {
    return StoreCountryAfter(CountryCode(valueA), textA, CountryCode(valueB), textB);
}
int StateSort(const char16_t* textA, uint32_t valueA, const char16_t* textB, uint32_t valueB) {
    return StoreCountryAfter(ConstRegionGetCode(valueA), textA, ConstRegionGetCode(valueB), textB);
}

// Returns the chosen row's value, not its position, as sorting makes the two differ. UINT32_MAX
// means nothing is chosen.
uint32_t Selected(uint32_t list) {
    const int32_t index = CtlDropListGetSelection(list);
    return index < 0 ? UINT32_MAX : CtlDropListGetItemValue(list, (uint32_t)index);
}

// Finds a row by its code, because the same country or state may sit at another position once the
// names are in another language.
void SelectValue(uint32_t list, const char16_t* code, bool countries) {
    const uint32_t count = CtlDropListGetCount(list);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = CtlDropListGetItemValue(list, i);
        if (Same(countries ? CountryCode(value) : ConstRegionGetCode(value), code)) {
            CtlSendMsg96(list, i);
            return;
        }
    }
    // No row has the code, so row 1 is taken instead.
    CtlSendMsg96(list, 1);
}

void FillCountries(uint32_t list, bool placeholder) {
    CtlDropListClear(list);
    if (placeholder) CtlDropListAddItem(list, TextCode(PLACEHOLDER_TEXT), 0);
    // The value is shifted by one to keep 0 free for the placeholder, even when that row is left
    // out.
    for (uint32_t i = 0; i < CONST_COUNTRIES; ++i) CtlDropListAddItem(list, ConstCountryGetName(i), i + 1);
}

void FillStates(uint32_t list) {
    CtlDropListClear(list);
    // States have no placeholder, so here the value is the plain index.
    for (uint32_t i = 0; i < CONST_REGIONS; ++i) CtlDropListAddItem(list, ConstRegionGetName(i), i);
}

void ReadEdit(const Form& f, uint32_t code, char16_t* out, uint32_t units) {
    // Ended before the call, so the text reads as empty even if the edit writes nothing.
    out[0] = 0;
    CtlEditGetText(f.Child(code), units, out);
}

bool EditEmpty(const Form& f, uint32_t code) {
    // Room for one unit and the terminator is enough to tell empty from filled.
    char16_t first[2];
    ReadEdit(f, code, first, 2);
    return !first[0];
}

// Shows the state fields for the US, and the free region field when the state is also "Ot". A new
// layout is requested because Layout leaves no room for hidden children.
void ApplyVisibility(const Form& f) {
    const bool us = Same(f.country, US);
    FrameShow(f.Child(STORE_SIGN_UP_CHILD_STATE), us);
    FrameShow(f.Child(STORE_SIGN_UP_CHILD_STATE_LABEL), us);
    FrameShow(f.Child(STORE_SIGN_UP_CHILD_OTHER_REGION), us && Same(f.state, OTHER));
    FrameRequestLayout(f.frameId);
}

// Answers one rule from what the controls hold now: 0 names, 1 birth date, 2 address, 3 phone, 4
// e-mail. Rule 3 may also rewrite the phone edit, so a call isn't free of side effects.
bool RuleHolds(const Form& f, uint32_t rule) {
    switch (rule) {
        case 0: return !EditEmpty(f, STORE_SIGN_UP_CHILD_FIRST_NAME) && !EditEmpty(f, STORE_SIGN_UP_CHILD_LAST_NAME);
        case 1: {
            const uint32_t month = Selected(f.Child(STORE_SIGN_UP_CHILD_MONTH)),
                           day = Selected(f.Child(STORE_SIGN_UP_CHILD_DAY)),
                           year = Selected(f.Child(STORE_SIGN_UP_CHILD_YEAR));
            // An unselected list gives UINT32_MAX, which must not reach the age computation.
            if (month == UINT32_MAX || day == UINT32_MAX || year == UINT32_MAX) return false;
            uint32_t y = 0, m = 0, d = 0;
            StoreTodayUtc(&y, &m, &d);
            return StoreAgeReached(year, month, day, y, m, d);
        }
        case 2: {
            // The region field counts only while shown, so callers that change country or state
            // run ApplyVisibility first.
            const uint32_t other = f.Child(STORE_SIGN_UP_CHILD_OTHER_REGION);
            return !EditEmpty(f, STORE_SIGN_UP_CHILD_ADDRESS1) && !EditEmpty(f, STORE_SIGN_UP_CHILD_POSTAL) &&
                   !EditEmpty(f, STORE_SIGN_UP_CHILD_CITY) &&
                   (!FrameIsShown(other) || !EditEmpty(f, STORE_SIGN_UP_CHILD_OTHER_REGION)) && f.country &&
                   !Same(f.country, NONE);
        }
        case 3: {
            char16_t phone[PHONE_UNITS + 1], cleaned[PHONE_UNITS + 1];
            ReadEdit(f, STORE_SIGN_UP_CHILD_PHONE, phone, PHONE_UNITS + 1);
            bool changed = false;
            const uint32_t digits = StorePhoneClean(phone, cleaned, &changed);
            // Written back only when cleaning altered something, so a phone number already in its
            // final form leaves the edit untouched.
            if (changed) CtlEditSetText(f.Child(STORE_SIGN_UP_CHILD_PHONE), cleaned);
            // Nine digits are the least accepted, by the count StorePhoneClean returns.
            return digits >= 9;
        }
        default: {
            char16_t email[EMAIL_UNITS + 1];
            ReadEdit(f, STORE_SIGN_UP_CHILD_EMAIL, email, EMAIL_UNITS + 1);
            return StoreEmailValid(email);
        }
    }
}

// Retests just the rules named, while the others keep their last result. All markers and the
// parent are then told, whether or not anything changed.
void Check(Form& f, std::initializer_list<uint32_t> rules) {
    for (uint32_t rule : rules) {
        if (RuleHolds(f, rule)) f.flags |= 1u << rule;
        else f.flags &= ~(1u << rule);
    }
    // A marker receives 1 when its rule is unmet. With flags 27 (binary 11011) rule 2's marker
    // gets 1, the others 0, and the parent hears "not complete".
    for (uint32_t rule = 0; rule < STORE_SIGN_UP_RULES; ++rule)
        FrameSendMsg(f.Child(STORE_SIGN_UP_CHILD_MARKER + rule), STORE_ERROR_MSG_SET,
                     (void*)(uintptr_t)!(f.flags >> rule & 1), nullptr);
    FrameNotifyParent(f.frameId, STORE_FORM_NOTIFY_COMPLETE, (void*)(uintptr_t)(f.flags == COMPLETE), nullptr);
}

uint32_t MakeDropList(uint32_t parent, uint32_t style, uint32_t code) {
    const uint32_t list = FrameCreate(parent, style, code, UiCtlDropListProc, nullptr, nullptr);
    return list;
}

void Create(const FrameMsgHdr* hdr) {
    // Stored before any child is made, so a notification sent while the lists are being filled
    // finds the state.
    Form* f = new Form{hdr->frameId};
    *hdr->param = (uintptr_t)f;
    const uint32_t id = hdr->frameId;
    // Child 0 is the art behind the form; Layout stretches it and leaves it out of the column.
    FrameSetMouseFlags(FrameCreate(id, CHILD_STYLE, 0, UiCtlFrameArtProc, nullptr, nullptr), 0, FRAME_MOUSE_DEFAULT);
    const uint32_t countries = MakeDropList(id, DROP_STYLE, STORE_SIGN_UP_CHILD_COUNTRY);
    // The comparing function is set before the rows are added.
    CtlSendMsg97(countries, (uintptr_t)CountrySort);
    FillCountries(countries, true);
    CtlSendMsg96(countries, 0);
    const uint32_t months = MakeDropList(id, DROP_STYLE, STORE_SIGN_UP_CHILD_MONTH);
    for (uint32_t m = 1; m <= 12; ++m)
        CtlDropListAddItem(months, TextCodeFormat(NUMBER_TEXT, TEXT_PARAM_NUM1, m, TEXT_PARAM_END), m);
    const uint32_t days = MakeDropList(id, DROP_STYLE, STORE_SIGN_UP_CHILD_DAY);
    for (uint32_t d = 1; d <= 31; ++d)
        CtlDropListAddItem(days, TextCodeFormat(NUMBER_TEXT, TEXT_PARAM_NUM1, d, TEXT_PARAM_END), d);
    const uint32_t years = MakeDropList(id, DROP_STYLE, STORE_SIGN_UP_CHILD_YEAR);
    uint32_t today = 0, month = 0, day = 0;
    StoreTodayUtc(&today, &month, &day);
    // Ends with the year that is 13 years back: in 2030 the last row is 2017. Adding on the left
    // avoids an unsigned wrap, so a year of 0 gives an empty list.
    for (uint32_t y = FIRST_YEAR; y + MIN_AGE <= today; ++y) {
        char narrow[12];
        snprintf(narrow, sizeof(narrow), "%u", y);
        // The digits are widened one by one; the zeroed array supplies the terminator, and 12
        // units hold the ten digits a uint32_t can have.
        char16_t text[12] = {};
        for (size_t i = 0; narrow[i]; ++i) text[i] = (char16_t)narrow[i];
        CtlDropListAddItem(years, TextCodeFormat(YEAR_TEXT, TEXT_PARAM_STR1, text, TEXT_PARAM_END), y);
    }
    const uint32_t states = MakeDropList(id, STATE_STYLE, STORE_SIGN_UP_CHILD_STATE);
    CtlSendMsg97(states, (uintptr_t)StateSort);
    FillStates(states);
    CtlSendMsg96(states, 1);
    // Read back from the row just chosen, since sorting decides which state sits there.
    f->state = ConstRegionGetCode(CtlDropListGetItemValue(states, 1));
    FrameCreate(id, CHECK_STYLE, STORE_SIGN_UP_CHILD_OPTION, UiCtlBtnProc, (void*)TextCode(420), nullptr);
    FrameCreate(id, CHECK_STYLE, STORE_SIGN_UP_CHILD_OPTION + 1, UiCtlBtnProc, (void*)TextCode(421), nullptr);
    // A field added to EDITS is created here and read in Fill without further code.
    for (const Edit& e : EDITS) {
        const uint32_t edit = FrameCreate(id, CHILD_STYLE | e.style, e.code, UiCtlEditProc, nullptr, nullptr);
        FramePushClass(edit, StoreSafeTextClassProc, 0);
        // The limit is sent with one unit more than the table states: 28 goes out as 29.
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(e.maxChars + 1), nullptr);
        // The label is shown as the edit's own hint.
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_HINT, (void*)TextCode(e.label), nullptr);
    }
    for (uint32_t i = 0; i < std::size(LABELS); ++i)
        FrameCreate(id, LABELS[i].style, LABEL_FIRST + i, CtlTextProc, (void*)TextCode(LABELS[i].text), nullptr);
    for (uint32_t rule = 0; rule < STORE_SIGN_UP_RULES; ++rule)
        FrameCreate(id, CHILD_STYLE, STORE_SIGN_UP_CHILD_MARKER + rule, StoreErrorLineProc, (void*)&MARKER_TEXTS[rule], nullptr);
    // No country is known yet, or not the US, unless a selection was already notified, so this
    // normally starts with the state fields hidden.
    ApplyVisibility(*f);
    FrameSubscribeMsg(id, FRAME_MSG_UI_SCALE);
}

// The lists are refilled in the new language and keep what was chosen.
void OnLanguage(Form& f) {
    const uint32_t countries = f.Child(STORE_SIGN_UP_CHILD_COUNTRY), states = f.Child(STORE_SIGN_UP_CHILD_STATE);
    if (f.country) {
        // Once a country was chosen the list is refilled without the placeholder, and the choice
        // is found again by its code.
        FillCountries(countries, false);
        SelectValue(countries, f.country, true);
    } else {
        CtlSendMsg96(countries, 1);
    }
    if (f.state) {
        // Refilling loses the selected row, so the stored code is looked up again right after.
        FillStates(states);
        SelectValue(states, f.state, false);
    } else {
        CtlSendMsg96(states, 1);
    }
}

// Keeps the stored codes in step with the lists and rechecks the rules a child belongs to.
// Notifications of other kinds are dropped.
void OnNotify(Form& f, const FrameNotifyMsg& n) {
    switch (n.childCode) {
        case STORE_SIGN_UP_CHILD_COUNTRY:
            if (n.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) return;
            f.country = CountryCode(Selected(f.Child(STORE_SIGN_UP_CHILD_COUNTRY)));
            // Has to come before the check, which asks whether the region field is shown.
            ApplyVisibility(f);
            Check(f, {2});
            return;
        case STORE_SIGN_UP_CHILD_MONTH:
        case STORE_SIGN_UP_CHILD_DAY:
        case STORE_SIGN_UP_CHILD_YEAR:
            // The date lists store nothing in the form; the rule reads them directly.
            if (n.notifyId == CTL_DROP_LIST_NOTIFY_SELECTION) Check(f, {1, 2});
            return;
        case STORE_SIGN_UP_CHILD_STATE:
            if (n.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION) return;
            f.state = ConstRegionGetCode(Selected(f.Child(STORE_SIGN_UP_CHILD_STATE)));
            ApplyVisibility(f);
            Check(f, {2});
            return;
        default: break;
    }
    // What remains are the edits. The address case below is a range test, so it depends on the
    // address fields' codes lying between ADDRESS1 and OTHER_REGION.
    if (n.notifyId != CTL_EDIT_NOTIFY_CHANGED) return;
    if (n.childCode == STORE_SIGN_UP_CHILD_FIRST_NAME || n.childCode == STORE_SIGN_UP_CHILD_LAST_NAME) Check(f, {0});
    else if (n.childCode >= STORE_SIGN_UP_CHILD_ADDRESS1 && n.childCode <= STORE_SIGN_UP_CHILD_OTHER_REGION) Check(f, {2});
    else if (n.childCode == STORE_SIGN_UP_CHILD_PHONE) Check(f, {3});
    else if (n.childCode == STORE_SIGN_UP_CHILD_EMAIL) Check(f, {4});
}

// Copies the form into the caller's record without checking it; the parent learns from the
// completion notice whether the rules hold.
void Fill(const Form& f, StoreSignUpRecord& r) {
    // A list with no choice gives UINT32_MAX here, a case in which rule 1 doesn't hold.
    r.birthYear = Selected(f.Child(STORE_SIGN_UP_CHILD_YEAR));
    r.birthMonth = Selected(f.Child(STORE_SIGN_UP_CHILD_MONTH));
    r.birthDay = Selected(f.Child(STORE_SIGN_UP_CHILD_DAY));
    uint32_t checked = 0;
    // The first option button alone is read, and its checked state is what the record keeps.
    FrameSendMsg(f.Child(STORE_SIGN_UP_CHILD_OPTION), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    r.signUpOption = checked;
    for (const Edit& e : EDITS) {
        char16_t* field = (char16_t*)((uint8_t*)&r + e.recordOffset);
        // A hidden edit leaves an empty field, so text typed before the field was hidden isn't
        // passed on.
        field[0] = 0;
        if (FrameIsShown(f.Child(e.code))) CtlEditGetText(f.Child(e.code), e.recordUnits, field);
    }
    // The chosen state is used for the US alone. Any other country gets "Ot", although the list
    // still has a row selected.
    const char16_t* state = Same(f.country, US) && f.state ? f.state : OTHER;
    r.stateCode[0] = state[0];
    r.stateCode[1] = state[1];
    // An unset country is written as the placeholder code, so the record gets two valid units.
    const char16_t* country = f.country ? f.country : NONE;
    r.countryCode[0] = country[0];
    r.countryCode[1] = country[1];
    r.countryCode[2] = 0;
}

// One column: each shown child under the one before, half a line apart.
void Layout(const Form& f, const FrameSizedMsg& m) {
    const float gap = FrameGetFontHeight(f.frameId) * 0.5f;
    // With a gap of 8 a form 400 wide gives a column from 8 to 392. The maximum keeps a very small
    // form from turning the rectangle inside out.
    MathRect rect = {gap, gap, std::max(m.clientW - gap, gap), std::max(m.clientH - gap, gap)};
    const MathRect all = {0.0f, 0.0f, m.clientW, m.clientH};
    MathRect back = all;
    FrameSetMargins(f.Child(0), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &back, nullptr);
    // Child codes double as the order from top to bottom, so renumbering a child moves it on the
    // form. The markers have the highest codes and end the column.
    for (uint32_t code = 1; code < STORE_SIGN_UP_CHILD_MARKER + STORE_SIGN_UP_RULES; ++code) {
        const uint32_t child = f.Child(code);
        // Skips codes without a child and hidden children, and places nothing more once the height
        // is used up.
        if (!child || !FrameIsShown(child) || rect.y1 <= rect.y0) continue;
        // Placing a child takes its height off the top of rect, so the next one goes below it.
        FrameSetMargins(child, FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_HEIGHT, &rect, nullptr);
        // The gap is cut to the height left: with 5 left and a gap of 8, 5 is taken and the
        // rectangle ends empty, not inverted.
        FrameInsetMargins(std::min(gap, rect.y1 - rect.y0), FRAME_PLACE_TOP, &rect);
    }
}

}  // namespace

void StoreSignUpFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Form* f = Get(hdr);
    switch (hdr->msgId) {
        // Makes the class a dialog on top of CtlDefDlgProc and adds FORM_STYLE to the styles
        // already asked for.
        case FRAME_MSG_CLASS_CREATE: {
            const FrameClassCreateMsg* m = (const FrameClassCreateMsg*)p1;
            *m->baseProc = CtlDefDlgProc;
            *m->style |= FORM_STYLE;
            return;
        }
        case FRAME_MSG_CREATE:
            // The second test keeps a repeated create message from leaking the first Form.
            if (hdr->param && !f) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete f;
            // With the slot cleared, later messages find no state and are skipped by the tests on
            // f.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_ENABLE:
            // A non-null p1 means the form is being enabled; what is shown is then set again from
            // the stored country and state.
            if (f && p1) ApplyVisibility(*f);
            break;
        case FRAME_MSG_UI_SCALE:
            if (f) OnLanguage(*f);
            return;
        case FRAME_MSG_NOTIFY:
            // Child notifications end here, including those OnNotify ignores.
            if (f && p1) {
                OnNotify(*f, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case STORE_PAGE_MSG_RESULT:
            // The caller owns the record behind p2 and finds it filled when the message returns.
            if (f && p2) Fill(*f, *(StoreSignUpRecord*)p2);
            return;
        case FRAME_MSG_SIZED:
            // Goes on to the default handling after the column is laid out.
            if (f && p1) Layout(*f, *(const FrameSizedMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
