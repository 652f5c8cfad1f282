// A recording fake of the character client's message handlers: each writes its call with its
// arguments to the call log (see FakeCallArgs.h; a position as {x,y,plane,reserved}, signed
// pairs as [x y ...]) and answers g_fakeCharCliRecv.answer. Link it in place of the character
// client to test the protocol's stubs alone.
#include "support/fakes/FakeCharCliRecv.h"

#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

// One answer shared by all handlers. Each logs its call first and returns this value afterwards,
// so a test that sets it to false still finds the call in the log.
FakeCharCliRecvKnobs g_fakeCharCliRecv;

namespace {

// Reads through the pointer without a null test, unlike the text and list helpers, so each handler
// that takes a position needs a real one. A point 1, 2 on plane 0 with reserved 0 becomes
// {1,2,0,0}.
std::string Point(const AgentPoint* p) {
    return "{" + Arg(p->x) + "," + Arg(p->y) + "," + Arg(p->plane) + "," + Arg(p->reserved) + "}";
}

// The signed counterpart of Words: -5 stays -5 here, where Words would print 4294967295 minus 4,
// that is 4294967291. There is no null test, so values must hold count numbers; a count of 0 reads
// nothing and gives [].
std::string Ints(const int32_t* values, uint32_t count) {
    std::string out = "[";
    // The space goes before each number but the first, which keeps list items apart from
    // arguments, since Call separates those with commas.
    for (uint32_t i = 0; i < count; ++i) out += (i ? " " : "") + Arg(values[i]);
    return out + "]";
}

}  // namespace

// clang-format off
bool CharCliRecv30(const char16_t* p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t p5, uint32_t p6, uint32_t p7) {
    Call("CharCliRecv30", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6), Arg(p7));
    return g_fakeCharCliRecv.answer;
}
// The text is converted to UTF-8 while the call runs, so the log keeps its own copy and the
// caller's buffer may change or go away afterwards.
bool CharCliRecv31(const char16_t* p1) {
    Call("CharCliRecv31", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// Arguments are logged in parameter order, so two swapped fields in a stub show up as two swapped
// numbers as long as the test gives each field a different value.
bool CharCliRecv32(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t p5, uint32_t p6) {
    Call("CharCliRecv32", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv33(const char16_t* p1) {
    Call("CharCliRecv33", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv34(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv34", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// Nine significant digits are enough to tell any two floats apart, so the exact value can be
// compared: 0.1f is logged as 0.100000001, while 0.25f is simply 0.25.
bool CharCliRecv35(uint32_t p1, float p2, float p3) {
    Call("CharCliRecv35", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv36(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv36", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv37(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv37", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv38(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv38", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv39(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv39", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// These numbers are unsigned, so a field with all bits set reads as 4294967295 and not as -1.
bool CharCliRecv3B(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecv3B", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv3C(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv3C", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// A null text is written as the word null and keeps its place, so the numbers after it do not move
// up: two null texts with 5 and 6 give CharCliRecv3D(null,null,5,6).
bool CharCliRecv3D(const char16_t* p1, const char16_t* p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecv3D", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv3E(uint32_t p1) {
    Call("CharCliRecv3E", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv3F(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t p5) {
    Call("CharCliRecv3F", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv40(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv40", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv41(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t p5) {
    Call("CharCliRecv41", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
// The float parameter picks the float overload of Arg. A stub that passed the raw bits of 1.0f as
// a number converted to float would log about 1.06535322e+09 instead of 1.
bool CharCliRecv42(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, float p5) {
    Call("CharCliRecv42", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
// From ten digits on the float format turns to an exponent, so 1000000000.0f is logged as 1e+09,
// while the integers beside it are written out in full.
bool CharCliRecv43(uint32_t p1, uint32_t p2, uint32_t p3, float p4) {
    Call("CharCliRecv43", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv44(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv44", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// A whole float has no decimal point, so 2.0f and 3.0f give CharCliRecv45(2,3). The sign of zero
// is kept: -0.0f reads as -0, because Arg does not fold it the way Fixed3 does.
bool CharCliRecv45(float p1, float p2) {
    Call("CharCliRecv45", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv46(float p1, float p2, uint32_t p3) {
    Call("CharCliRecv46", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// The position is one argument although it holds commas of its own; the braces mark where it
// begins and ends, as in CharCliRecv47(1,2,{3,4,0,0}).
bool CharCliRecv47(float p1, float p2, const AgentPoint* p3) {
    Call("CharCliRecv47", Arg(p1), Arg(p2), Point(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv48(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv48", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// The position is read even when the answer is false, so p2 must not be null. Each of the three
// texts may be null on its own.
bool CharCliRecv49(uint32_t p1, const AgentPoint* p2, uint32_t p3, uint32_t p4, const char16_t* p5, const char16_t* p6, const char16_t* p7, uint32_t p8) {
    Call("CharCliRecv49", Arg(p1), Point(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6), Arg(p7), Arg(p8));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv4A(uint32_t p1) {
    Call("CharCliRecv4A", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// p1 is a size in bytes and the list holds 4-byte words, hence the division: 12 with the words 7,
// 8, 9 gives CharCliRecv4B(12,[7 8 9]). A size that is not a multiple of 4 is rounded down, so 10
// prints two words.
bool CharCliRecv4B(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecv4B", Arg(p1), Words(p2, p1 / 4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv4C(uint32_t p1, const char16_t* p2, const char16_t* p3) {
    Call("CharCliRecv4C", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// Only the position's values reach the log, not its address, so two calls with equal points at
// different addresses write the same line.
bool CharCliRecv4D(uint32_t p1, const AgentPoint* p2, uint32_t p3) {
    Call("CharCliRecv4D", Arg(p1), Point(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv4E(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv4E", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// Three texts in a row stand between numbers; distinct texts in a test are what reveals a stub
// that passes them in the wrong order.
bool CharCliRecv50(uint32_t p1, uint32_t p2, const char16_t* p3, const char16_t* p4, const char16_t* p5, uint32_t p6) {
    Call("CharCliRecv50", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv51(uint32_t p1, const AgentPoint* p2, uint32_t p3) {
    Call("CharCliRecv51", Arg(p1), Point(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv52(uint32_t p1) {
    Call("CharCliRecv52", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv53(uint32_t p1, const AgentPoint* p2, uint32_t p3) {
    Call("CharCliRecv53", Arg(p1), Point(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv54(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecv54", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv58(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecv58", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv5A(uint32_t p1) {
    Call("CharCliRecv5A", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv5B(uint32_t p1) {
    Call("CharCliRecv5B", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv5C(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv5C", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv5D(const char16_t* p1) {
    Call("CharCliRecv5D", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv5E(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv5E", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// The text sits between two numbers, so a null one leaves a visible middle argument:
// CharCliRecv5F(1,null,2).
bool CharCliRecv5F(uint32_t p1, const char16_t* p2, uint32_t p3) {
    Call("CharCliRecv5F", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv60(const char16_t* p1, const char16_t* p2, uint32_t p3) {
    Call("CharCliRecv60", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv61(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv61", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv62(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv62", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv63(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv63", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv64(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv64", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv65(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv65", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv66(uint32_t p1, const AgentPoint* p2) {
    Call("CharCliRecv66", Arg(p1), Point(p2));
    return g_fakeCharCliRecv.answer;
}
// With the position as the only argument the line has both kinds of bracket, as in
// CharCliRecv67({1,2,0,0}).
bool CharCliRecv67(const AgentPoint* p1) {
    Call("CharCliRecv67", Point(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv68(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv68", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv69(uint32_t p1) {
    Call("CharCliRecv69", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv6A(uint32_t p1) {
    Call("CharCliRecv6A", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv6B(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv6B", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv6C(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv6C", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// The list has two words whatever p1 is; p1 is logged as a plain value and does not give the
// length. Passing the pointer to Arg would write only "ptr", so the values need Words.
bool CharCliRecv6D(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecv6D", Arg(p1), Words(p2, 2));
    return g_fakeCharCliRecv.answer;
}
// Nine words are read regardless of p1, so a non-null p2 must have at least that many behind it.
bool CharCliRecv6E(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecv6E", Arg(p1), Words(p2, 9));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv6F(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecv6F", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv70(uint32_t p1) {
    Call("CharCliRecv70", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv71(uint32_t p1) {
    Call("CharCliRecv71", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv72(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecv72", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv75(uint32_t p1) {
    Call("CharCliRecv75", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv76(uint32_t p1) {
    Call("CharCliRecv76", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv77(uint32_t p1) {
    Call("CharCliRecv77", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv79(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv79", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// Nine arguments with the texts in places two to four. Call takes any number of already formatted
// strings, so a handler this long needs no special form.
bool CharCliRecv7A(uint32_t p1, const char16_t* p2, const char16_t* p3, const char16_t* p4, uint32_t p5, uint32_t p6, uint32_t p7, uint32_t p8, uint32_t p9) {
    Call("CharCliRecv7A", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6), Arg(p7), Arg(p8), Arg(p9));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv7B(uint32_t p1) {
    Call("CharCliRecv7B", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv7C(uint32_t p1) {
    Call("CharCliRecv7C", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv7D(uint32_t p1) {
    Call("CharCliRecv7D", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv80(const char16_t* p1) {
    Call("CharCliRecv80", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv81(uint32_t p1) {
    Call("CharCliRecv81", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv82(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv82", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// The length of three is fixed here, as no count comes with the pointer. A null pointer is caught
// by Words and gives CharCliRecv83(null).
bool CharCliRecv83(const uint32_t* p1) {
    Call("CharCliRecv83", Words(p1, 3));
    return g_fakeCharCliRecv.answer;
}
// Here p1 counts words, not bytes as in CharCliRecv4B, so it is used undivided: 2 with the words 7
// and 8 gives CharCliRecv84(2,[7 8]).
bool CharCliRecv84(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecv84", Arg(p1), Words(p2, p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv85(uint32_t p1) {
    Call("CharCliRecv85", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv86(uint32_t p1) {
    Call("CharCliRecv86", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// Three separate lists of five words each. Every list has its own brackets, so a value that
// slipped from one to the next would be seen, and a null list does not hide the other two.
bool CharCliRecv87(uint32_t p1, uint32_t p2, uint32_t p3, const uint32_t* p4, const uint32_t* p5, const uint32_t* p6) {
    Call("CharCliRecv87", Arg(p1), Arg(p2), Arg(p3), Words(p4, 5), Words(p5, 5), Words(p6, 5));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv88(uint32_t p1) {
    Call("CharCliRecv88", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// Words are in square brackets with spaces and floats in braces with commas, which keeps the two
// groups apart: CharCliRecv89(1,[2 3 4],{0.5,1}).
bool CharCliRecv89(uint32_t p1, const uint32_t* p2, const float* p3) {
    Call("CharCliRecv89", Arg(p1), Words(p2, 3), Floats(p3, 2));
    return g_fakeCharCliRecv.answer;
}
// An empty list and a missing one read differently: a count of 0 gives [] with a valid pointer and
// null with a null pointer.
bool CharCliRecv8A(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecv8A", Arg(p1), Words(p2, p1));
    return g_fakeCharCliRecv.answer;
}
// The two-word list comes before the number, in the order of the parameters: CharCliRecv8B([1
// 2],3).
bool CharCliRecv8B(const uint32_t* p1, uint32_t p2) {
    Call("CharCliRecv8B", Words(p1, 2), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv8C(const uint32_t* p1) {
    Call("CharCliRecv8C", Words(p1, 2));
    return g_fakeCharCliRecv.answer;
}
// p2 must point to a position, while the text at the end may be null.
bool CharCliRecv8D(uint32_t p1, const AgentPoint* p2, uint32_t p3, uint32_t p4, uint32_t p5, const char16_t* p6) {
    Call("CharCliRecv8D", Arg(p1), Point(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv8E(uint32_t p1) {
    Call("CharCliRecv8E", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv8F(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv8F", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv90(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv90", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv93(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv93", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// Five pairs of a byte size and its words, each list sized by the number just before it. Sizes 8,
// 0, 4, 0, 0 with valid pointers give (8,[1 2],0,[],4,[3],0,[],0,[]), so a size paired with the
// wrong list changes the line.
bool CharCliRecv94(uint32_t p1, const uint32_t* p2, uint32_t p3, const uint32_t* p4, uint32_t p5, const uint32_t* p6, uint32_t p7, const uint32_t* p8, uint32_t p9, const uint32_t* p10) {
    Call("CharCliRecv94", Arg(p1), Words(p2, p1 / 4), Arg(p3), Words(p4, p3 / 4), Arg(p5), Words(p6, p5 / 4), Arg(p7), Words(p8, p7 / 4), Arg(p9), Words(p10, p9 / 4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv95(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv95", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv96(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, uint32_t p5) {
    Call("CharCliRecv96", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv97(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecv97", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv98(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecv98", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv99(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv99", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv9A(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv9A", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv9B(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecv9B", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv9C(uint32_t p1, uint32_t p2) {
    Call("CharCliRecv9C", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv9D(uint32_t p1, float p2, float p3) {
    Call("CharCliRecv9D", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// Both texts are logged even when they are equal, so a test needs two different ones to prove
// their order.
bool CharCliRecv9E(uint32_t p1, const char16_t* p2, const char16_t* p3, uint32_t p4) {
    Call("CharCliRecv9E", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv9F(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecv9F", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA2(uint32_t p1, uint32_t p2, uint32_t p3, float p4) {
    Call("CharCliRecvA2", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA5(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecvA5", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA6(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvA6", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA7(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvA7", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// The position comes first here, so the line opens with its braces: CharCliRecvA8({1,2,0,0},3).
bool CharCliRecvA8(const AgentPoint* p1, uint32_t p2) {
    Call("CharCliRecvA8", Point(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA9(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvA9", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvAA(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvAA", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// With no arguments the loop over them in Call expands to nothing, and the line is the name with
// empty brackets: CharCliRecvAB().
bool CharCliRecvAB() {
    Call("CharCliRecvAB");
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvAC(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvAC", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvAD(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvAD", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvAE(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvAE", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvAF(const char16_t* p1) {
    Call("CharCliRecvAF", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB0(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvB0", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB1(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvB1", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB2(uint32_t p1, uint32_t p2, const char16_t* p3, uint32_t p4, uint32_t p5, uint32_t p6) {
    Call("CharCliRecvB2", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5), Arg(p6));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB3(uint32_t p1) {
    Call("CharCliRecvB3", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB4(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecvB4", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// p1 is the number of bytes and is used as it is. Each byte takes two lower-case hex digits
// without a gap, so 2 with the bytes 10 and 11 gives CharCliRecvB5(2,[0a0b]).
bool CharCliRecvB5(uint32_t p1, const uint8_t* p2) {
    Call("CharCliRecvB5", Arg(p1), Bytes(p2, p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB6(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvB6", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB7(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecvB7", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB8() {
    Call("CharCliRecvB8");
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvB9(const char16_t* p1, uint32_t p2) {
    Call("CharCliRecvB9", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvBA() {
    Call("CharCliRecvBA");
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvBB(uint32_t p1, uint32_t p2, const char16_t* p3) {
    Call("CharCliRecvBB", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvBC(uint32_t p1) {
    Call("CharCliRecvBC", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvBD(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecvBD", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvBE(uint32_t p1) {
    Call("CharCliRecvBE", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// A word count, so nothing is divided. Words tests the pointer before the count, so a null list is
// logged as null even when p1 is not 0.
bool CharCliRecvBF(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecvBF", Arg(p1), Words(p2, p1));
    return g_fakeCharCliRecv.answer;
}
// Texts and numbers alternate, and a null in either text place leaves the others where they are:
// CharCliRecvC0(1,null,2,null,3).
bool CharCliRecvC0(uint32_t p1, const char16_t* p2, uint32_t p3, const char16_t* p4, uint32_t p5) {
    Call("CharCliRecvC0", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC1(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvC1", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC2(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvC2", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC3(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvC3", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC4(uint32_t p1) {
    Call("CharCliRecvC4", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC5(uint32_t p1, const char16_t* p2) {
    Call("CharCliRecvC5", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC6(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvC6", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// The length is p3, the number directly before the list, and not p1 as in most list handlers here:
// CharCliRecvC7(1,2,3,[4 5 6]).
bool CharCliRecvC7(uint32_t p1, uint32_t p2, uint32_t p3, const uint32_t* p4) {
    Call("CharCliRecvC7", Arg(p1), Arg(p2), Arg(p3), Words(p4, p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC8(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvC8", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvC9(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvC9", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCA(uint32_t p1, float p2) {
    Call("CharCliRecvCA", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCB(uint32_t p1) {
    Call("CharCliRecvCB", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCC(uint32_t p1) {
    Call("CharCliRecvCC", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCD(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecvCD", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCE(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvCE", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvCF(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvCF", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD0(uint32_t p1) {
    Call("CharCliRecvD0", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD1(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecvD1", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD2(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvD2", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// A byte size again: 4 prints one word, and a size below 4 prints [] because the division gives 0.
bool CharCliRecvD3(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecvD3", Arg(p1), Words(p2, p1 / 4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD4() {
    Call("CharCliRecvD4");
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD5() {
    Call("CharCliRecvD5");
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD6(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvD6", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// A count of words. The list is logged beside its count, so a stub that passes the right count
// with the wrong pointer is still noticed.
bool CharCliRecvD8(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecvD8", Arg(p1), Words(p2, p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvD9(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecvD9", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
// p2 is the length of both lists, which therefore need the same number of words; p1 and p5 are
// plain values. For p2 of 2 the line can read CharCliRecvDA(9,2,[1 2],[3 4],5).
bool CharCliRecvDA(uint32_t p1, uint32_t p2, const uint32_t* p3, const uint32_t* p4, uint32_t p5) {
    Call("CharCliRecvDA", Arg(p1), Arg(p2), Words(p3, p2), Words(p4, p2), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvDB(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecvDB", Arg(p1), Words(p2, p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvDC(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvDC", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvDD(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvDD", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvDE(uint32_t p1) {
    Call("CharCliRecvDE", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvDF(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvDF", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE1(uint32_t p1) {
    Call("CharCliRecvE1", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE2(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvE2", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE4(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvE4", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE5(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
    Call("CharCliRecvE5", Arg(p1), Arg(p2), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE6(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvE6", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvE7(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvE7", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
// Four unsigned numbers and then a float: passing 0.5f last gives CharCliRecvE8(1,2,3,4,0.5).
bool CharCliRecvE8(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4, float p5) {
    Call("CharCliRecvE8", Arg(p1), Arg(p2), Arg(p3), Arg(p4), Arg(p5));
    return g_fakeCharCliRecv.answer;
}
// Fifteen words are read with no count to limit them, so a non-null pointer must have all fifteen
// behind it, even where a test cares about only one.
bool CharCliRecvE9(const uint32_t* p1) {
    Call("CharCliRecvE9", Words(p1, 15));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvEA(uint32_t p1) {
    Call("CharCliRecvEA", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvEB(uint32_t p1) {
    Call("CharCliRecvEB", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvEC(uint32_t p1) {
    Call("CharCliRecvEC", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvED(uint32_t p1) {
    Call("CharCliRecvED", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvEE(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvEE", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvEF(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvEF", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF0(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvF0", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF1(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvF1", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF2(uint32_t p1) {
    Call("CharCliRecvF2", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// The list is two words long whatever p1 is; list and text may each be null independently.
bool CharCliRecvF3(uint32_t p1, const uint32_t* p2, const char16_t* p3) {
    Call("CharCliRecvF3", Arg(p1), Words(p2, 2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF4(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvF4", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF5(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvF5", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// Nine words, fixed as in CharCliRecv6E, followed by two texts; p1 has no part in the length.
bool CharCliRecvF6(uint32_t p1, const uint32_t* p2, const char16_t* p3, const char16_t* p4) {
    Call("CharCliRecvF6", Arg(p1), Words(p2, 9), Arg(p3), Arg(p4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF7(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvF7", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvF8(uint32_t p1) {
    Call("CharCliRecvF8", Arg(p1));
    return g_fakeCharCliRecv.answer;
}
// p1 is in bytes, so 8 prints two words. Used undivided it would read four times as many words as
// the size covers.
bool CharCliRecvFA(uint32_t p1, const uint32_t* p2) {
    Call("CharCliRecvFA", Arg(p1), Words(p2, p1 / 4));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvFB(uint32_t p1, uint32_t p2, uint32_t p3) {
    Call("CharCliRecvFB", Arg(p1), Arg(p2), Arg(p3));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvFC(uint32_t p1, uint32_t p2) {
    Call("CharCliRecvFC", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvFD(const char16_t* p1, uint32_t p2) {
    Call("CharCliRecvFD", Arg(p1), Arg(p2));
    return g_fakeCharCliRecv.answer;
}
// The handlers from here on stand outside the numeric run above. One count sizes all three lists,
// which must be equally long: agent 9 and count 2 can give CharCliRecv3A(9,2,[1 2],[3 4],[5 6]).
bool CharCliRecv3A(uint32_t agent, uint32_t count, const uint32_t* a, const uint32_t* b, const uint32_t* c) {
    Call("CharCliRecv3A", Arg(agent), Arg(count), Words(a, count), Words(b, count), Words(c, count));
    return g_fakeCharCliRecv.answer;
}
// Eight words are read whatever value holds, as the parameter's name says.
bool CharCliRecv56(uint32_t value, const uint32_t* words8, const char16_t* text) {
    Call("CharCliRecv56", Arg(value), Words(words8, 8), Arg(text));
    return g_fakeCharCliRecv.answer;
}
// The second number is the length and the first is only logged: CharCliRecv57(7,2,[3 4]).
bool CharCliRecv57(uint32_t value, uint32_t count, const uint32_t* words) {
    Call("CharCliRecv57", Arg(value), Arg(count), Words(words, count));
    return g_fakeCharCliRecv.answer;
}
// The eight words are fixed, and a null name is logged as null after them.
bool CharCliRecv59(uint32_t value, uint32_t agent, const uint32_t* words8, const char16_t* name) {
    Call("CharCliRecv59", Arg(value), Arg(agent), Words(words8, 8), Arg(name));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv73(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t count,
                   const uint32_t* words, uint32_t g, uint32_t h, uint32_t i, const uint32_t* recordA,
                   const uint32_t* recordB, const char16_t* name) {
    // Only the first list has a length of its own, in count; the two records are five words each.
    // The order must follow the parameters, with the list between count and g, for the line to
    // match the message.
    Call("CharCliRecv73", Arg(a), Arg(b), Arg(c), Arg(d), Arg(e), Arg(f), Arg(count), Words(words, count), Arg(g), Arg(h),
         Arg(i), Words(recordA, 5), Words(recordB, 5), Arg(name));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecv78(uint32_t value, uint32_t count, const uint32_t* records) {
    // The records are printed as one flat list of count times the record size, with no mark
    // between them, so a test finds record n at word n * CHAR_MSG_78_RECORD_WORDS, counting from
    // 0.
    Call("CharCliRecv78", Arg(value), Arg(count), Words(records, count * CHAR_MSG_78_RECORD_WORDS));
    return g_fakeCharCliRecv.answer;
}
// The record is opened up into four plain arguments, so the line does not show that they came by
// pointer. It must not be null, but its text may be.
bool CharCliRecv7E(const CharCliTextRecord* record) {
    Call("CharCliRecv7E", Arg(record->value), Arg(record->text), Arg(record->a), Arg(record->b));
    return g_fakeCharCliRecv.answer;
}
// count is the number of pairs, hence twice as many numbers: 2 with the pairs 1, -2 and 3, 4 gives
// a list [1 -2 3 4]. Signed output keeps negative coordinates readable.
bool CharCliRecv91(uint32_t value, uint32_t id, uint32_t count, const int32_t* points) {
    Call("CharCliRecv91", Arg(value), Arg(id), Arg(count), Ints(points, 2 * count));
    return g_fakeCharCliRecv.answer;
}
// A single pair with no count, so the length is the fixed 2: CharCliRecv92([-1 5],7).
bool CharCliRecv92(const int32_t* point, uint32_t value) {
    Call("CharCliRecv92", Ints(point, 2), Arg(value));
    return g_fakeCharCliRecv.answer;
}
bool CharCliRecvA1(const AgentPoint* point, uint32_t agent, uint32_t a, uint32_t b, uint32_t c) {
    Call("CharCliRecvA1", Point(point), Arg(agent), Arg(a), Arg(b), Arg(c));
    return g_fakeCharCliRecv.answer;
}
// The position is second and the float third; 1.5f among the numbers reads as 1.5, which tells it
// from the integers around it.
bool CharCliRecvA4(uint32_t agent, const AgentPoint* point, float a, uint32_t b, uint32_t c, uint32_t d) {
    Call("CharCliRecvA4", Arg(agent), Point(point), Arg(a), Arg(b), Arg(c), Arg(d));
    return g_fakeCharCliRecv.answer;
}
// The cast selects the unsigned overload, so the flag is logged as 1 or 0. The list length comes
// from count alone: true with no words and a valid pointer gives CharCliRecvE0(1,0,[]).
bool CharCliRecvE0(bool isTwo, uint32_t count, const uint32_t* words) {
    Call("CharCliRecvE0", Arg((uint32_t)isTwo), Arg(count), Words(words, count));
    return g_fakeCharCliRecv.answer;
}
// clang-format on
