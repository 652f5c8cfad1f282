/*
 * Checks the rules behind the store's account forms, first as plain functions and then through a
 * live sign-up form. The function tests run small tables or single calls for age, phone, country
 * order, login name and password. The SignUp helper creates the form under the rig's store frame,
 * changes a field and then sends the parent the notification that goes with the change. The form's
 * reaction is read from which fields are shown, from the icon of a rule's marker and from the
 * record it fills on request.
 */
#include "Game/Ui/Store/StoreAccount.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Store/StoreError.h"
#include "StoreRig.h"

// The account forms' rules (age, phone, country order, name and password) and the sign-up
// form's fields that show and hide by country and state.

TEST(StoreAccount, ThirteenYearsOldOnTheDayCounts) {
    struct AgeCase {
        uint32_t year, month, day;
        bool reached;
    };
    // Today: 2026-12-16.
    const AgeCase cases[] = {
        {2013, 12, 16, true}, {2013, 12, 17, false}, {2013, 12, 15, true},
        {2014, 1, 1, false},  {2013, 11, 30, true},  {2027, 1, 1, false},
    };
    // The year decides first, then the month, then the day: 2013-11-30 counts although 30 is
    // greater than 16, because November is already past. A birth year after today's must not count
    // either, which an unsigned subtraction of the years would get wrong by wrapping.
    for (const AgeCase& c : cases)
        EXPECT_EQ(StoreAgeReached(c.year, c.month, c.day, 2026, 12, 16), c.reached)
            << c.year << "-" << c.month << "-" << c.day;
    // A birthday on 29 February has no matching day in 2013, so the thirteenth year is reached on
    // 1 March and not yet on 28 February.
    EXPECT_TRUE(StoreAgeReached(2000, 2, 29, 2013, 3, 1));
    EXPECT_FALSE(StoreAgeReached(2000, 2, 29, 2013, 2, 28));
}

TEST(StoreAccount, ThePhoneKeepsDigitsAndItsSigns) {
    struct PhoneCase {
        const char16_t* typed;
        const char16_t* kept;
        bool changed, enough;
    };
    // In the second row the letters, the dots and the # are dropped, leaving 123456-789 with nine
    // digits, which is just enough. The first row keeps all its characters, x included, but has
    // only eight digits.
    const PhoneCase cases[] = {
        {u"(123) 456-78x", u"(123) 456-78x", false, false},
        {u"12ab34..56-78#9", u"123456-789", true, true},
        {u"+1/555\\123X4567", u"+1/555\\123X4567", false, true},
        {u"abc", u"", true, false},
    };
    for (const PhoneCase& c : cases) {
        // Room for 20 characters and the terminator.
        char16_t out[21];
        bool changed = false;
        const uint32_t digits = StorePhoneClean(c.typed, out, &changed);
        EXPECT_EQ(std::u16string(out), std::u16string(c.kept));
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(digits >= 9, c.enough);
    }
}

TEST(StoreAccount, TheLeadingCountriesComeFirstAndTheRestByName) {
    // The result is true when the first country belongs after the second. The placeholder "__"
    // stands ahead of the real countries compared with it here, and GB and US stand ahead of
    // Austria although their names sort later.
    EXPECT_TRUE(StoreCountryAfter(u"CA", u"Canada", u"__", u"-"));
    EXPECT_FALSE(StoreCountryAfter(u"__", u"-", u"US", u"United States"));
    EXPECT_TRUE(StoreCountryAfter(u"US", u"United States", u"GB", u"United Kingdom"));
    EXPECT_TRUE(StoreCountryAfter(u"AT", u"Austria", u"US", u"United States"));
    // Case must not matter: by raw character values a lowercase "austria" would sort after
    // "Belgium".
    EXPECT_FALSE(StoreCountryAfter(u"AT", u"austria", u"BE", u"Belgium"));
    EXPECT_TRUE(StoreCountryAfter(u"BE", u"belgium", u"AT", u"Austria"));
    // Equal entries are not after each other, as a strict ordering for a sort requires.
    EXPECT_FALSE(StoreCountryAfter(u"AT", u"Austria", u"AT", u"austria"));
}

TEST(StoreAccount, LoginNameAndPasswordRules) {
    // Five characters are enough and four are not; a leading digit is refused even when the length
    // is sufficient.
    EXPECT_TRUE(StoreAccountNameValid(u"abcde"));
    EXPECT_FALSE(StoreAccountNameValid(u"abcd"));
    EXPECT_FALSE(StoreAccountNameValid(u"1abcde"));
    // This pair meets all the rules at once: eight characters, a letter first, a digit among them
    // and an identical confirmation. The refusals below each break one of these.
    EXPECT_TRUE(StorePasswordValid(u"Abcdefg1", u"Abcdefg1"));
    EXPECT_FALSE(StorePasswordValid(u"Abcdefg1", u"aBCDEFG1"));  // the confirmation is the same text
    EXPECT_FALSE(StorePasswordValid(u"Abcdefgh", u"Abcdefgh"));  // letters only
    EXPECT_FALSE(StorePasswordValid(u"1bcdefgh", u"1bcdefgh"));  // a digit first
    EXPECT_FALSE(StorePasswordValid(u"Abcdef1", u"Abcdef1"));    // seven
    EXPECT_FALSE(StorePasswordValid(u"Abcdefg1", u"Abcdefg2"));
}

namespace {

// The sign-up form under the store stand-in, and its fields driven as the player would.
class SignUp {
public:
    SignUp() { form = FrameCreate(rig.store, 0, 9, StoreSignUpFormProc, nullptr, nullptr); }

    uint32_t Child(uint32_t code) const { return FrameGetChild(form, code); }
    // The list gets the index first and the form is notified second, so the form's handler runs
    // with the list already on the new row.
    void Choose(uint32_t code, uint32_t index) {
        CtlSendMsg96(Child(code), index);
        FrameNotifyParent(Child(code), CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)index, nullptr);
    }
    // Rows are searched by the code behind their value, because a row's position need not match
    // its value. If no row matches, the test is marked as failed but goes on.
    void ChooseCode(uint32_t code, const char16_t* value) {
        const uint32_t list = Child(code);
        for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i) {
            const uint32_t v = CtlDropListGetItemValue(list, i);
            // Country values are shifted by one: 0 is the placeholder row and v stands for country
            // v - 1. Without the check for 0 the subtraction would wrap. Region values are used
            // unshifted.
            const char16_t* c = code == STORE_SIGN_UP_CHILD_COUNTRY ? (v ? ConstCountryGetCode(v - 1) : u"__")
                                                                     : ConstRegionGetCode(v);
            if (std::u16string(c) == value) return Choose(code, i);
        }
        ADD_FAILURE() << "no such item";
    }
    // Works in the same order as Choose: the text is in place before the form hears of the change.
    void Type(uint32_t code, const char16_t* text) {
        CtlEditSetText(Child(code), text);
        FrameNotifyParent(Child(code), CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    }
    // The markers' child codes run on from STORE_SIGN_UP_CHILD_MARKER, one per rule, so rule 2 is
    // found at that code plus 2. A rule counts as met when its icon shows the OK image.
    bool Met(uint32_t rule) const {
        return CtlImageListGetIndex(FrameGetChild(Child(STORE_SIGN_UP_CHILD_MARKER + rule), STORE_ERROR_CHILD_ICON)) ==
               STORE_ERROR_IMAGE_OK;
    }

    CStoreRig rig;
    uint32_t form = 0;
};

}  // namespace

TEST(StoreAccount, TheUsShowsItsStatesAndOtherNeedsItsRegion) {
    SignUp s;
    EXPECT_FALSE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_STATE)));
    s.Type(STORE_SIGN_UP_CHILD_ADDRESS1, u"1 Main Street");
    s.Type(STORE_SIGN_UP_CHILD_POSTAL, u"12345");
    s.Type(STORE_SIGN_UP_CHILD_CITY, u"Springfield");
    EXPECT_FALSE(s.Met(2));  // no country yet
    s.ChooseCode(STORE_SIGN_UP_CHILD_COUNTRY, u"US");
    EXPECT_TRUE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_STATE)));
    EXPECT_TRUE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_STATE_LABEL)));
    // The address, postal code and city were typed before the country, so choosing the country
    // must check the rule again without another edit to them.
    EXPECT_TRUE(s.Met(2));
    // This choice brings up the free region field and makes it part of rule 2, which stays unmet
    // until that field has text.
    s.ChooseCode(STORE_SIGN_UP_CHILD_STATE, u"Ot");
    EXPECT_TRUE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_OTHER_REGION)));
    EXPECT_FALSE(s.Met(2));
    s.Type(STORE_SIGN_UP_CHILD_OTHER_REGION, u"Elsewhere");
    EXPECT_TRUE(s.Met(2));
    s.ChooseCode(STORE_SIGN_UP_CHILD_COUNTRY, u"CA");
    EXPECT_FALSE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_STATE)));
    EXPECT_FALSE(FrameIsShown(s.Child(STORE_SIGN_UP_CHILD_OTHER_REGION)));

    StoreSignUpRecord record = {};
    // The form fills the record through the last argument. The record starts zeroed, so a text the
    // form leaves alone reads as empty.
    FrameSendMsg(s.form, 85, nullptr, &record);
    EXPECT_EQ(std::u16string(record.countryCode), u"CA");
    // The state list keeps its choice while hidden, and the code is still sent. It is read with an
    // explicit length of two, so no terminator is needed after it.
    EXPECT_EQ(std::u16string(record.stateCode, 2), u"Ot");
    EXPECT_EQ(std::u16string(record.otherRegion), u"");  // hidden, so not sent
    EXPECT_EQ(std::u16string(record.city), u"Springfield");
}

TEST(StoreAccount, MarkupCannotBeTypedIntoAField) {
    SignUp s;
    const uint32_t field = s.Child(STORE_SIGN_UP_CHILD_FIRST_NAME);
    FrameSetKeyFocus(field);
    // The characters go in one at a time through the field's character message, not through
    // CtlEditSetText as Type does, so the filter on typed input is what gets exercised.
    for (char16_t c : std::u16string(u"A<b>")) {
        FrameCharMsg msg = {c, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(field), FRAME_MSG_CHAR, &msg, nullptr);
    }
    // The buffer is large enough for the unfiltered "A<b>", so a character that slipped through
    // would show in the comparison.
    char16_t text[8] = {};
    CtlEditGetText(field, 8, text);
    EXPECT_EQ(std::u16string(text), u"Ab");
}
