// The store's two account forms (sign-up and login) with their field rules. They stand behind
// the store's account states, which nothing in the running game enters: no store account
// service exists, so what the forms gather is wiped once the store has read it. Interactive
// thread only; the rules are pure.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// What the forms fill on STORE_PAGE_MSG_RESULT (Store.h); the store zeroes it first.
struct StoreSignUpRecord {
    uint32_t birthYear, birthMonth, birthDay;
    uint32_t signUpOption;
    char16_t accountName[36];
    char16_t password[16];
    char16_t loginField5[256];
    char16_t loginField6[32];
    char16_t firstName[28];
    char16_t lastName[28];
    char16_t address1[32];
    char16_t address2[32];
    char16_t city[28];
    char16_t stateCode[2];
    char16_t otherRegion[32];
    char16_t countryCode[3];
    char16_t postalCode[12];
    char16_t phone[20];
    char16_t email[64];
    uint32_t loginOption;
};

// --- The sign-up form (StoreSignUp.cpp) ---------------------------------------------------------

// Notifies its parent STORE_FORM_NOTIFY_COMPLETE (p1 1 when every rule holds, else 0) each
// time it checks its fields.
void StoreSignUpFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_FORM_NOTIFY_COMPLETE = 7;
enum : uint32_t {
    STORE_SIGN_UP_CHILD_COUNTRY = 1,
    STORE_SIGN_UP_CHILD_MONTH = 2,
    STORE_SIGN_UP_CHILD_DAY = 3,
    STORE_SIGN_UP_CHILD_YEAR = 4,
    STORE_SIGN_UP_CHILD_STATE = 5,
    STORE_SIGN_UP_CHILD_OPTION = 6,
    STORE_SIGN_UP_CHILD_FIRST_NAME = 8,
    STORE_SIGN_UP_CHILD_LAST_NAME = 9,
    STORE_SIGN_UP_CHILD_ADDRESS1 = 10,
    STORE_SIGN_UP_CHILD_ADDRESS2 = 11,
    STORE_SIGN_UP_CHILD_CITY = 12,
    STORE_SIGN_UP_CHILD_POSTAL = 13,
    STORE_SIGN_UP_CHILD_OTHER_REGION = 14,
    STORE_SIGN_UP_CHILD_PHONE = 15,
    STORE_SIGN_UP_CHILD_EMAIL = 16,
    STORE_SIGN_UP_CHILD_STATE_LABEL = 22,
    STORE_SIGN_UP_CHILD_MARKER = 23,  // 23 to 27, one per rule
};
constexpr uint32_t STORE_SIGN_UP_RULES = 5;

// --- The login form (StoreLogin.cpp) ------------------------------------------------------------

void StoreLoginFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_LOGIN_CHILD_OPTION = 1,
    STORE_LOGIN_CHILD_NAME = 2,
    STORE_LOGIN_CHILD_PASSWORD = 3,
    STORE_LOGIN_CHILD_PASSWORD_AGAIN = 4,
    STORE_LOGIN_CHILD_FIELD5 = 5,
    STORE_LOGIN_CHILD_FIELD6 = 6,
    STORE_LOGIN_CHILD_MARKER = 11,  // 11 to 13
};
constexpr uint32_t STORE_LOGIN_RULES = 3;

// --- The rules (StoreAccountRules.cpp) ----------------------------------------------------------

// At least 13 years old on the given date; a birthday on that date counts as reached.
bool StoreAgeReached(uint32_t birthYear, uint32_t birthMonth, uint32_t birthDay, uint32_t year, uint32_t month,
                     uint32_t day);
// Today's UTC date from the context's clock.
void StoreTodayUtc(uint32_t* year, uint32_t* month, uint32_t* day);
// Keeps digits and " ()+-/X\x" of at most 20 units of in; returns the digits kept and
// whether anything was dropped. out holds at least 21 units.
uint32_t StorePhoneClean(const char16_t* in, char16_t* out, bool* changed);
// The country list's order: nonzero when item A sorts after item B. The leading codes keep
// their fixed order ahead of every other; the rest follow by name, ASCII letters folded.
int StoreCountryAfter(const char16_t* codeA, const char16_t* nameA, const char16_t* codeB, const char16_t* nameB);
// The login rules: a name of 5 or more starting with an ASCII letter; a password of 8 or more
// starting with one, holding something else after it, and typed the same twice.
bool StoreAccountNameValid(const char16_t* name);
bool StorePasswordValid(const char16_t* password, const char16_t* again);
// The e-mail rule of the name rules, on at most 64 units.
bool StoreEmailValid(const char16_t* email);
// Zeroes a buffer that held a secret in a way the compiler keeps.
void StoreWipe(void* buffer, size_t bytes);
