/*
 * Describes the character protocol as constant data and hands it out through one function. Each
 * message has a layout array: its code first, then its field codes in order. The layouts are
 * gathered into a send list and a receive list, and the receive list also pairs each layout with
 * the stub that takes the message. One table joins both lists, their lengths and the protocol's
 * name, and callers get its address. A protocol change is therefore an edit to a layout, its list
 * entry and, for a received message, its stub.
 */
#include "Game/Char/CharMsg.h"

#include "Game/Char/CharMsgInt.h"
#include "Game/Msg/GameMsg.h"

// The character protocol: send 0x0e-0x62 without 0x2d, and 0xc0, 0xc1; receive 0x30-0xfd
// without 0x4f, 0x55 and 0x7f.
// Every received message goes to its stub (CharMsgRecv*.cpp, CharMsgReshape.cpp), which
// calls the character client's handler.

namespace {

using namespace GameMsgCode;

// clang-format off
const uint32_t S_0E[] = {0x0e, ID, U32, U32};
// The fields are those of 0x0e, yet the array can't be shared, because the code is its first word.
// The hex suffix of the name repeats that word, so a copied line needs both changed. Every element
// is a 32-bit code, even one that names a narrower field such as U8.
const uint32_t S_0F[] = {0x0f, ID, U32, U32};
// In every layout here a WORDS or OCTETS entry is followed at once by its own VAR, so these two
// lists take four entries. Keep each pair together when fields are added or moved. STR entries
// stand alone.
const uint32_t S_10[] = {0x10, ID, WORDS(16), VAR, WORDS(16), VAR};
const uint32_t S_11[] = {0x11, U32};
const uint32_t S_12[] = {0x12, U32};
// A message without fields is still an array of one word, its code. 0x28, 0x2e, 0x59 and 0x5a are
// sent the same way.
const uint32_t S_13[] = {0x13};
const uint32_t S_14[] = {0x14, U32, U8};
const uint32_t S_15[] = {0x15, ID, U32};
const uint32_t S_16[] = {0x16, ID, ID};
const uint32_t S_17[] = {0x17, ID};
const uint32_t S_18[] = {0x18, U32};
const uint32_t S_19[] = {0x19, ID, U32};
// Each VEC2 in a send layout has a U32 right behind it. Receive layouts put a U16 in that place,
// so a run of fields can't be copied from one direction to the other.
const uint32_t S_1A[] = {0x1a, ID, VEC2, U32};
// The fields of 0x1a without the ID. 0x3e, 0x47 and 0x48 have this same shape, so only the code
// tells these four apart.
const uint32_t S_1B[] = {0x1b, VEC2, U32};
const uint32_t S_1C[] = {0x1c, ID, U32, U32, ID};
const uint32_t S_1D[] = {0x1d, ID, U32, U32};
const uint32_t S_1E[] = {0x1e, U16};
const uint32_t S_1F[] = {0x1f, U16};
const uint32_t S_20[] = {0x20, U8};
const uint32_t S_21[] = {0x21, ID, U32};
const uint32_t S_22[] = {0x22, ID, U32};
const uint32_t S_23[] = {0x23, U8, ID};
const uint32_t S_24[] = {0x24, ID, U32};
const uint32_t S_25[] = {0x25, ID, U32, U32};
const uint32_t S_26[] = {0x26, ID, U8};
const uint32_t S_27[] = {0x27, ID, U32, U32, U8};
const uint32_t S_28[] = {0x28};
const uint32_t S_29[] = {0x29, U32};
const uint32_t S_2A[] = {0x2a, U32};
const uint32_t S_2B[] = {0x2b, U32, WORDS(16), VAR};
const uint32_t S_2C[] = {0x2c, U32, U8};
// With 0x2d skipped, a message's place in SEND is from here its code less 15, no longer less 14:
// 0x2c is entry 30 and 0x2e is entry 31. A position in the list must not be taken for a code.
const uint32_t S_2E[] = {0x2e};
const uint32_t S_2F[] = {0x2f, U32};
// From 0x30 on, both directions use the same numbers for different messages: sent 0x30 is one U32,
// received 0x30 is a string and six U32. A code has a meaning only together with its direction,
// which the S_ and R_ prefixes keep apart.
const uint32_t S_30[] = {0x30, U32};
const uint32_t S_31[] = {0x31, ID, U32};
const uint32_t S_32[] = {0x32, U8};
const uint32_t S_33[] = {0x33, ID};
// The U8 stands between the U32 and the list. 0x37 and 0x3a have the same list limit of 4 but no
// U8.
const uint32_t S_34[] = {0x34, U32, U8, WORDS(4), VAR};
const uint32_t S_35[] = {0x35, U32, U8, U32};
// Received 0x60 has the same two string limits, 32 and 6, but begins with a U8 where this begins
// with a U32.
const uint32_t S_36[] = {0x36, U32, STR(32), STR(6)};
const uint32_t S_37[] = {0x37, U32, WORDS(4), VAR};
// The fields are not sorted by width: the U16 sits between the fifth and the sixth U8. Grouping
// the U8 entries would keep the same set of fields and yet describe a different message.
const uint32_t S_38[] = {0x38, U32, U8, U8, U8, U8, U8, U16, U8};
const uint32_t S_39[] = {0x39, ID, U8};
const uint32_t S_3A[] = {0x3a, U32, WORDS(4), VAR};
const uint32_t S_3B[] = {0x3b, U32};
const uint32_t S_3C[] = {0x3c, U32};
// The body of 0x3e twice over: two pairs of VEC2 and U32, in which each U32 belongs behind its own
// VEC2.
const uint32_t S_3D[] = {0x3d, VEC2, U32, VEC2, U32};
const uint32_t S_3E[] = {0x3e, VEC2, U32};
const uint32_t S_3F[] = {0x3f, ID, U8};
const uint32_t S_40[] = {0x40, U32, U32};
const uint32_t S_41[] = {0x41, ID, U8};
const uint32_t S_42[] = {0x42, ID};
const uint32_t S_43[] = {0x43, U8};
const uint32_t S_44[] = {0x44, U32};
// Received 0xb5 has the same body, one OCTETS list with a limit of 256.
const uint32_t S_45[] = {0x45, OCTETS(256), VAR};
const uint32_t S_46[] = {0x46, U32, U32, ID, U8};
const uint32_t S_47[] = {0x47, VEC2, U32};
const uint32_t S_48[] = {0x48, VEC2, U32};
const uint32_t S_49[] = {0x49, ID};
// After the U8 come two halves of equal shape, each a U32 and a list of its own with a limit of
// 16. 0x4c and 0x4d are built on the same two halves.
const uint32_t S_4A[] = {0x4a, U8, U32, WORDS(16), VAR, U32, WORDS(16), VAR};
const uint32_t S_4B[] = {0x4b, U8};
// The body of 0x4a with one more U8 in front, which moves every later field back by one place.
const uint32_t S_4C[] = {0x4c, U8, U8, U32, WORDS(16), VAR, U32, WORDS(16), VAR};
// The body of 0x4a with an OCTETS list added to each half. Both lists of a half have the limit 16,
// and the added one comes before the second U32, not at the end of the message.
const uint32_t S_4D[] = {0x4d, U8, U32, WORDS(16), VAR, OCTETS(16), VAR, U32, WORDS(16), VAR, OCTETS(16), VAR};
const uint32_t S_4E[] = {0x4e, U8, STR(122)};
// 0x4f exists in this direction only, as does 0x55 below. A missing number on the receive side
// therefore says nothing about the send side.
const uint32_t S_4F[] = {0x4f, U8, U16, U8};
// The fields of 0x4f behind an ID.
const uint32_t S_50[] = {0x50, ID, U8, U16, U8};
const uint32_t S_51[] = {0x51, ID, U8};
const uint32_t S_52[] = {0x52, ID, U32};
const uint32_t S_53[] = {0x53, U32};
const uint32_t S_54[] = {0x54, U32, U32, U8, U8, U8, U8, U8};
const uint32_t S_55[] = {0x55, U32};
const uint32_t S_56[] = {0x56, U16, U32};
const uint32_t S_57[] = {0x57, U32, U32};
const uint32_t S_58[] = {0x58, U32};
const uint32_t S_59[] = {0x59};
const uint32_t S_5A[] = {0x5a};
const uint32_t S_5B[] = {0x5b, U32};
const uint32_t S_5C[] = {0x5c, ID, U32, U32, U32};
const uint32_t S_5D[] = {0x5d, ID, WORDS(8), VAR};
const uint32_t S_5E[] = {0x5e, ID, U32, U32, U32, U32};
const uint32_t S_5F[] = {0x5f, ID, U32, U32, U32};
const uint32_t S_60[] = {0x60, U8, U8};
const uint32_t S_61[] = {0x61, STR(32)};
// 0x61 with a U8 added. Sent 0xc0 and received 0xfd have this body too, so the four string limits
// of 32 are separate entries to be changed one by one.
const uint32_t S_62[] = {0x62, STR(32), U8};
// The send codes jump from 0x62 to 0xc0 here, while the list has no gap: 0x62 is entry 83 and 0xc0
// is entry 84.
const uint32_t S_C0[] = {0xc0, STR(32), U8};
const uint32_t S_C1[] = {0xc1, ID, ID};

// The fields of the next two messages joined: the string of 0x31, then the six U32 of 0x32. A
// field added to one of those does not appear here by itself.
const uint32_t R_30[] = {0x30, STR(32), U32, U32, U32, U32, U32, U32};
const uint32_t R_31[] = {0x31, STR(32)};
const uint32_t R_32[] = {0x32, U32, U32, U32, U32, U32, U32};
const uint32_t R_33[] = {0x33, STR(64)};
const uint32_t R_34[] = {0x34, U16, ID};
const uint32_t R_35[] = {0x35, ID, U32, U32};
const uint32_t R_36[] = {0x36, ID, U32};
const uint32_t R_37[] = {0x37, ID, U8, U8};
const uint32_t R_38[] = {0x38, ID, U8};
const uint32_t R_39[] = {0x39, ID, U8};
// This is the one list with a limit of 48; the other WORDS limits in use are 4, 8, 16, 32, 64 and
// 128.
const uint32_t R_3A[] = {0x3a, ID, WORDS(48), VAR};
const uint32_t R_3B[] = {0x3b, ID, U8, U8, U8};
const uint32_t R_3C[] = {0x3c, U16, U32, U32};
const uint32_t R_3D[] = {0x3d, STR(8), STR(128), U8, U32};
const uint32_t R_3E[] = {0x3e, ID};
// 0x41 repeats this body exactly. 0x42 between them in purpose of layout only differs by one ID
// fewer and one U32 more.
const uint32_t R_3F[] = {0x3f, ID, ID, U16, U32, U32};
const uint32_t R_40[] = {0x40, ID, U32};
const uint32_t R_41[] = {0x41, ID, ID, U16, U32, U32};
const uint32_t R_42[] = {0x42, ID, U16, U32, U32, U32};
const uint32_t R_43[] = {0x43, ID, U32, U32, U32};
const uint32_t R_44[] = {0x44, ID, U32};
const uint32_t R_45[] = {0x45, U32, U32};
const uint32_t R_46[] = {0x46, U32, U32, ID};
// On the receive side each VEC2 is followed by a U16, except in 0x89, where the VEC2 comes last.
const uint32_t R_47[] = {0x47, U32, U32, VEC2, U16};
const uint32_t R_48[] = {0x48, ID, U8};
// Two smaller bodies in a row: the four fields of 0x4d, then those of 0x50 without its first U32.
// The leading U32 thus stands once here, where the two separate messages each begin with one.
const uint32_t R_49[] = {0x49, U32, VEC2, U16, U16, U32, STR(8), STR(8), STR(8), U16};
const uint32_t R_4A[] = {0x4a, U32};
const uint32_t R_4B[] = {0x4b, WORDS(64), VAR};
const uint32_t R_4C[] = {0x4c, U32, STR(128), STR(128)};
// 0x51 and 0x53 have the same four fields. Their stubs differ, so the code alone decides which one
// gets the message.
const uint32_t R_4D[] = {0x4d, U32, VEC2, U16, U16};
const uint32_t R_4E[] = {0x4e, U32, U32, U32};
// 0x4f is skipped, which shifts the places in RECV: 0x4e is entry 30 and 0x50 is entry 31, its
// code less 49.
const uint32_t R_50[] = {0x50, U32, U32, STR(8), STR(8), STR(8), U16};
const uint32_t R_51[] = {0x51, U32, VEC2, U16, U16};
const uint32_t R_52[] = {0x52, U32};
const uint32_t R_53[] = {0x53, U32, VEC2, U16, U16};
const uint32_t R_54[] = {0x54, U32, STR(128)};
// After the second gap, at 0x55, the place in RECV is the code less 50, which makes this entry 36.
const uint32_t R_56[] = {0x56, U32, U32, U32, U32, U32, U32, U8, U8, STR(8)};
const uint32_t R_57[] = {0x57, U32, WORDS(8), VAR};
const uint32_t R_58[] = {0x58, U32, STR(32)};
const uint32_t R_59[] = {0x59, U32, ID, U32, U8, U32, U32, STR(32)};
const uint32_t R_5A[] = {0x5a, U32};
const uint32_t R_5B[] = {0x5b, U32};
const uint32_t R_5C[] = {0x5c, ID, ID, U32};
const uint32_t R_5D[] = {0x5d, STR(122)};
const uint32_t R_5E[] = {0x5e, U16, U8};
const uint32_t R_5F[] = {0x5f, ID, U8, STR(8)};
const uint32_t R_60[] = {0x60, U8, STR(32), STR(6)};
const uint32_t R_61[] = {0x61, U16, U8};
const uint32_t R_62[] = {0x62, ID, U32};
const uint32_t R_63[] = {0x63, ID, ID};
const uint32_t R_64[] = {0x64, ID, U8, U8};
const uint32_t R_65[] = {0x65, ID, U8};
const uint32_t R_66[] = {0x66, ID, VEC2, U16};
const uint32_t R_67[] = {0x67, VEC2, U16};
const uint32_t R_68[] = {0x68, ID, U16, U32};
const uint32_t R_69[] = {0x69, ID};
const uint32_t R_6A[] = {0x6a, U32};
const uint32_t R_6B[] = {0x6b, U8, U32};
const uint32_t R_6C[] = {0x6c, U32, U32, U32};
const uint32_t R_6D[] = {0x6d, ID, U32, U32};
// Nine U32 follow the ID, where the neighbours 0x6d and 0x6f have two. With so many equal entries
// a dropped one is easy to miss, so count them after an edit.
const uint32_t R_6E[] = {0x6e, ID, U32, U32, U32, U32, U32, U32, U32, U32, U32};
const uint32_t R_6F[] = {0x6f, ID, U32, U32};
const uint32_t R_70[] = {0x70, U8};
const uint32_t R_71[] = {0x71, ID};
const uint32_t R_72[] = {0x72, U16, ID, U32, U32};
// The first six fields are those of 0x74. Then a list with a limit of 8 comes before the two
// closing U8, so fields may follow a variable list.
const uint32_t R_73[] = {0x73, U16, U8, U8, U8, U32, U32, WORDS(8), VAR, U8, U8};
// Starts like 0x73 but has no list: the two U8 follow the second U32 directly, then come a run of
// U32 and a string.
const uint32_t R_74[] = {0x74, U16, U8, U8, U8, U32, U32, U8, U8, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, STR(32)};
const uint32_t R_75[] = {0x75, ID};
const uint32_t R_76[] = {0x76, U16};
const uint32_t R_77[] = {0x77, U16};
// The single use of ARRAY. It has no VAR behind it, unlike WORDS and OCTETS, so the pairing rule
// of those lists must not be applied to it.
const uint32_t R_78[] = {0x78, U8, ARRAY(32), U16, U8, U32, U32, U8};
const uint32_t R_79[] = {0x79, U16, U32};
const uint32_t R_7A[] = {0x7a, U32, STR(8), STR(8), STR(8), U32, U32, U32, U32, U32};
const uint32_t R_7B[] = {0x7b, U32};
const uint32_t R_7C[] = {0x7c, U32};
const uint32_t R_7D[] = {0x7d, U32};
const uint32_t R_7E[] = {0x7e, U8, STR(128), U32, U32};
// 0x7f is the last gap. From here to the end the place in RECV is the code less 51, so 0x80 is
// entry 77 and 0xfd is entry 202.
const uint32_t R_80[] = {0x80, STR(122)};
const uint32_t R_81[] = {0x81, ID};
const uint32_t R_82[] = {0x82, ID, U16};
const uint32_t R_83[] = {0x83, ID, U8, U32};
const uint32_t R_84[] = {0x84, WORDS(16), VAR};
const uint32_t R_85[] = {0x85, U8};
const uint32_t R_86[] = {0x86, U8};
// After the first U8 the fields run in groups of falling width: seven U32, five U16, five U8. A
// new field put at the end of its group would still shift all the groups behind it.
const uint32_t R_87[] = {0x87, U8, U32, U32, U32, U32, U32, U32, U32, U16, U16, U16, U16, U16, U8, U8, U8, U8, U8};
const uint32_t R_88[] = {0x88, U8};
// The one layout with a VEC3, and the one received VEC2 that has no U16 behind it.
const uint32_t R_89[] = {0x89, U8, VEC3, VEC2};
const uint32_t R_8A[] = {0x8a, WORDS(64), VAR};
const uint32_t R_8B[] = {0x8b, U32, U32, U32};
const uint32_t R_8C[] = {0x8c, U32, U32};
const uint32_t R_8D[] = {0x8d, U32, VEC2, U16, U8, U32, U32, STR(8)};
const uint32_t R_8E[] = {0x8e, U32};
const uint32_t R_8F[] = {0x8f, U32, U8};
const uint32_t R_90[] = {0x90, U32, U32};
const uint32_t R_91[] = {0x91, U16, U32, WORDS(16), VAR};
const uint32_t R_92[] = {0x92, U32, U32};
const uint32_t R_93[] = {0x93, ID, U32};
// Five separate lists, each with its own VAR and its own limit of 32. This is not one list of 160:
// a single list can't use the room that another leaves.
const uint32_t R_94[] = {0x94, WORDS(32), VAR, WORDS(32), VAR, WORDS(32), VAR, WORDS(32), VAR, WORDS(32), VAR};
const uint32_t R_95[] = {0x95, U16, U32};
const uint32_t R_96[] = {0x96, U32, U32, U32, U32, U32};
const uint32_t R_97[] = {0x97, U8, STR(128)};
const uint32_t R_98[] = {0x98, U8, U32, U32, U32};
const uint32_t R_99[] = {0x99, U16, U8};
const uint32_t R_9A[] = {0x9a, ID, U32};
const uint32_t R_9B[] = {0x9b, ID, STR(32)};
const uint32_t R_9C[] = {0x9c, ID, U32};
const uint32_t R_9D[] = {0x9d, ID, U32, U32};
// Two strings with different limits, 32 and 122, with a U8 between them. The limit 122 also stands
// in received 0x5d, 0x80, 0xa5 and 0xc5 and in sent 0x4e, written out in each.
const uint32_t R_9E[] = {0x9e, ID, STR(32), U8, STR(122)};
const uint32_t R_9F[] = {0x9f, U32, ID, U32};
const uint32_t R_A0[] = {0xa0, U32, ID, ID, U32};
// An ID need not come first: here it follows the VEC2 and its U16.
const uint32_t R_A1[] = {0xa1, VEC2, U16, ID, U16, U8, U8};
const uint32_t R_A2[] = {0xa2, U32, ID, U32};
const uint32_t R_A3[] = {0xa3, U32, ID, ID, U32};
const uint32_t R_A4[] = {0xa4, ID, VEC2, U16, U32, U32, U32, U8};
const uint32_t R_A5[] = {0xa5, ID, STR(122)};
const uint32_t R_A6[] = {0xa6, ID, U8, U8};
const uint32_t R_A7[] = {0xa7, ID, U32, U32};
const uint32_t R_A8[] = {0xa8, VEC2, U16, U32};
const uint32_t R_A9[] = {0xa9, ID, U32};
const uint32_t R_AA[] = {0xaa, ID, U32, U32};
// No fields, but a stub all the same, since each RECV entry names one. 0xb8, 0xba, 0xd4 and 0xd5
// are alike in this.
const uint32_t R_AB[] = {0xab};
const uint32_t R_AC[] = {0xac, ID, U8};
const uint32_t R_AD[] = {0xad, U32, U8};
const uint32_t R_AE[] = {0xae, ID, U32};
const uint32_t R_AF[] = {0xaf, STR(32)};
const uint32_t R_B0[] = {0xb0, U16, U8};
const uint32_t R_B1[] = {0xb1, U16, U16};
const uint32_t R_B2[] = {0xb2, ID, ID, STR(32), U32, U32, U32};
const uint32_t R_B3[] = {0xb3, ID};
const uint32_t R_B4[] = {0xb4, ID, STR(32)};
const uint32_t R_B5[] = {0xb5, OCTETS(256), VAR};
const uint32_t R_B6[] = {0xb6, ID, U32};
const uint32_t R_B7[] = {0xb7, ID, U8, U8, U8};
const uint32_t R_B8[] = {0xb8};
const uint32_t R_B9[] = {0xb9, STR(128), U32};
const uint32_t R_BA[] = {0xba};
const uint32_t R_BB[] = {0xbb, U32, U32, STR(128)};
const uint32_t R_BC[] = {0xbc, U32};
const uint32_t R_BD[] = {0xbd, U32, STR(128)};
const uint32_t R_BE[] = {0xbe, ID};
const uint32_t R_BF[] = {0xbf, WORDS(64), VAR};
const uint32_t R_C0[] = {0xc0, U32, U32, U32, STR(128), STR(128)};
const uint32_t R_C1[] = {0xc1, U32, U32};
const uint32_t R_C2[] = {0xc2, U32, U32};
const uint32_t R_C3[] = {0xc3, U8, U32};
const uint32_t R_C4[] = {0xc4, ID};
const uint32_t R_C5[] = {0xc5, U8, STR(122)};
const uint32_t R_C6[] = {0xc6, U8, U32};
const uint32_t R_C7[] = {0xc7, U8, U32, WORDS(16), VAR};
const uint32_t R_C8[] = {0xc8, U8, U32, U32};
const uint32_t R_C9[] = {0xc9, U8, U8};
const uint32_t R_CA[] = {0xca, U8, U32};
const uint32_t R_CB[] = {0xcb, U8};
const uint32_t R_CC[] = {0xcc, U8};
const uint32_t R_CD[] = {0xcd, U8, U32, U8, U8};
const uint32_t R_CE[] = {0xce, U32, U32};
const uint32_t R_CF[] = {0xcf, ID, U32};
const uint32_t R_D0[] = {0xd0, ID};
const uint32_t R_D1[] = {0xd1, ID, U16, U32, U32};
const uint32_t R_D2[] = {0xd2, ID, U16, U32};
const uint32_t R_D3[] = {0xd3, WORDS(128), VAR};
const uint32_t R_D4[] = {0xd4};
const uint32_t R_D5[] = {0xd5};
const uint32_t R_D6[] = {0xd6, U16, U16, U32};
const uint32_t R_D7[] = {0xd7, WORDS(8), VAR};
const uint32_t R_D8[] = {0xd8, WORDS(4), VAR};
const uint32_t R_D9[] = {0xd9, ID, U8, U16, U32};
// Two lists with a limit of 8 each, then a single U8 that belongs to the message and not to the
// second list.
const uint32_t R_DA[] = {0xda, ID, WORDS(8), VAR, WORDS(8), VAR, U8};
const uint32_t R_DB[] = {0xdb, WORDS(128), VAR};
const uint32_t R_DC[] = {0xdc, U16, U32};
const uint32_t R_DD[] = {0xdd, U16, U32};
const uint32_t R_DE[] = {0xde, U16};
const uint32_t R_DF[] = {0xdf, ID, U32};
const uint32_t R_E0[] = {0xe0, U8, WORDS(16), VAR};
const uint32_t R_E1[] = {0xe1, U8};
// 0xe2, 0xe3, 0xe4, 0xe6 and 0xe7 share this body. 0xe5 adds one U32 at the end and 0xe8 adds two,
// so the seven lines are not interchangeable.
const uint32_t R_E2[] = {0xe2, ID, U16, U32};
const uint32_t R_E3[] = {0xe3, ID, U16, U32};
const uint32_t R_E4[] = {0xe4, ID, U16, U32};
const uint32_t R_E5[] = {0xe5, ID, U16, U32, U32};
const uint32_t R_E6[] = {0xe6, ID, U16, U32};
const uint32_t R_E7[] = {0xe7, ID, U16, U32};
const uint32_t R_E8[] = {0xe8, ID, U16, U32, U32, U32};
const uint32_t R_E9[] = {0xe9, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32};
const uint32_t R_EA[] = {0xea, U32};
const uint32_t R_EB[] = {0xeb, U32};
const uint32_t R_EC[] = {0xec, U32};
const uint32_t R_ED[] = {0xed, U32};
const uint32_t R_EE[] = {0xee, U32, U32};
const uint32_t R_EF[] = {0xef, U32, U32};
const uint32_t R_F0[] = {0xf0, ID, U32};
const uint32_t R_F1[] = {0xf1, ID, U32};
const uint32_t R_F2[] = {0xf2, U32};
const uint32_t R_F3[] = {0xf3, U32, U32, U32, STR(8)};
const uint32_t R_F4[] = {0xf4, U16, U32};
const uint32_t R_F5[] = {0xf5, U32, U32};
// Ten U32 come before the two strings, each of which has its own limit of 8.
const uint32_t R_F6[] = {0xf6, U32, U32, U32, U32, U32, U32, U32, U32, U32, U32, STR(8), STR(8)};
const uint32_t R_F7[] = {0xf7, U32, U32};
const uint32_t R_F8[] = {0xf8, ID};
const uint32_t R_F9[] = {0xf9, WORDS(16), VAR};
const uint32_t R_FA[] = {0xfa, WORDS(32), VAR};
const uint32_t R_FB[] = {0xfb, U16, U32, U32};
const uint32_t R_FC[] = {0xfc, U32, U32};
const uint32_t R_FD[] = {0xfd, STR(32), U8};

// The entries follow the layouts above in ascending order of code. A layout that is defined but
// not listed here does not become part of the table. The length is taken from the array itself, so
// a new entry needs no count changed.
const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_0E),
    GAME_MSG_SEND(S_0F),
    GAME_MSG_SEND(S_10),
    GAME_MSG_SEND(S_11),
    GAME_MSG_SEND(S_12),
    GAME_MSG_SEND(S_13),
    GAME_MSG_SEND(S_14),
    GAME_MSG_SEND(S_15),
    GAME_MSG_SEND(S_16),
    GAME_MSG_SEND(S_17),
    GAME_MSG_SEND(S_18),
    GAME_MSG_SEND(S_19),
    GAME_MSG_SEND(S_1A),
    GAME_MSG_SEND(S_1B),
    GAME_MSG_SEND(S_1C),
    GAME_MSG_SEND(S_1D),
    GAME_MSG_SEND(S_1E),
    GAME_MSG_SEND(S_1F),
    GAME_MSG_SEND(S_20),
    GAME_MSG_SEND(S_21),
    GAME_MSG_SEND(S_22),
    GAME_MSG_SEND(S_23),
    GAME_MSG_SEND(S_24),
    GAME_MSG_SEND(S_25),
    GAME_MSG_SEND(S_26),
    GAME_MSG_SEND(S_27),
    GAME_MSG_SEND(S_28),
    GAME_MSG_SEND(S_29),
    GAME_MSG_SEND(S_2A),
    GAME_MSG_SEND(S_2B),
    GAME_MSG_SEND(S_2C),
    GAME_MSG_SEND(S_2E),
    GAME_MSG_SEND(S_2F),
    GAME_MSG_SEND(S_30),
    GAME_MSG_SEND(S_31),
    GAME_MSG_SEND(S_32),
    GAME_MSG_SEND(S_33),
    GAME_MSG_SEND(S_34),
    GAME_MSG_SEND(S_35),
    GAME_MSG_SEND(S_36),
    GAME_MSG_SEND(S_37),
    GAME_MSG_SEND(S_38),
    GAME_MSG_SEND(S_39),
    GAME_MSG_SEND(S_3A),
    GAME_MSG_SEND(S_3B),
    GAME_MSG_SEND(S_3C),
    GAME_MSG_SEND(S_3D),
    GAME_MSG_SEND(S_3E),
    GAME_MSG_SEND(S_3F),
    GAME_MSG_SEND(S_40),
    GAME_MSG_SEND(S_41),
    GAME_MSG_SEND(S_42),
    GAME_MSG_SEND(S_43),
    GAME_MSG_SEND(S_44),
    GAME_MSG_SEND(S_45),
    GAME_MSG_SEND(S_46),
    GAME_MSG_SEND(S_47),
    GAME_MSG_SEND(S_48),
    GAME_MSG_SEND(S_49),
    GAME_MSG_SEND(S_4A),
    GAME_MSG_SEND(S_4B),
    GAME_MSG_SEND(S_4C),
    GAME_MSG_SEND(S_4D),
    GAME_MSG_SEND(S_4E),
    GAME_MSG_SEND(S_4F),
    GAME_MSG_SEND(S_50),
    GAME_MSG_SEND(S_51),
    GAME_MSG_SEND(S_52),
    GAME_MSG_SEND(S_53),
    GAME_MSG_SEND(S_54),
    GAME_MSG_SEND(S_55),
    GAME_MSG_SEND(S_56),
    GAME_MSG_SEND(S_57),
    GAME_MSG_SEND(S_58),
    GAME_MSG_SEND(S_59),
    GAME_MSG_SEND(S_5A),
    GAME_MSG_SEND(S_5B),
    GAME_MSG_SEND(S_5C),
    GAME_MSG_SEND(S_5D),
    GAME_MSG_SEND(S_5E),
    GAME_MSG_SEND(S_5F),
    GAME_MSG_SEND(S_60),
    GAME_MSG_SEND(S_61),
    GAME_MSG_SEND(S_62),
    GAME_MSG_SEND(S_C0),
    GAME_MSG_SEND(S_C1),
};
// Each entry ties a layout to its stub, and the two hex suffixes have to agree: R_4D goes with
// CharMsgRecv4D. Several layouts have equal fields, as 0x4d, 0x51 and 0x53 do, so a swapped stub
// would not show in the shape of the message. When a layout changes, look at the stub named beside
// it as well.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_30, CharMsgRecv30),
    GAME_MSG_RECV(R_31, CharMsgRecv31),
    GAME_MSG_RECV(R_32, CharMsgRecv32),
    GAME_MSG_RECV(R_33, CharMsgRecv33),
    GAME_MSG_RECV(R_34, CharMsgRecv34),
    GAME_MSG_RECV(R_35, CharMsgRecv35),
    GAME_MSG_RECV(R_36, CharMsgRecv36),
    GAME_MSG_RECV(R_37, CharMsgRecv37),
    GAME_MSG_RECV(R_38, CharMsgRecv38),
    GAME_MSG_RECV(R_39, CharMsgRecv39),
    GAME_MSG_RECV(R_3A, CharMsgRecv3A),
    GAME_MSG_RECV(R_3B, CharMsgRecv3B),
    GAME_MSG_RECV(R_3C, CharMsgRecv3C),
    GAME_MSG_RECV(R_3D, CharMsgRecv3D),
    GAME_MSG_RECV(R_3E, CharMsgRecv3E),
    GAME_MSG_RECV(R_3F, CharMsgRecv3F),
    GAME_MSG_RECV(R_40, CharMsgRecv40),
    GAME_MSG_RECV(R_41, CharMsgRecv41),
    GAME_MSG_RECV(R_42, CharMsgRecv42),
    GAME_MSG_RECV(R_43, CharMsgRecv43),
    GAME_MSG_RECV(R_44, CharMsgRecv44),
    GAME_MSG_RECV(R_45, CharMsgRecv45),
    GAME_MSG_RECV(R_46, CharMsgRecv46),
    GAME_MSG_RECV(R_47, CharMsgRecv47),
    GAME_MSG_RECV(R_48, CharMsgRecv48),
    GAME_MSG_RECV(R_49, CharMsgRecv49),
    GAME_MSG_RECV(R_4A, CharMsgRecv4A),
    GAME_MSG_RECV(R_4B, CharMsgRecv4B),
    GAME_MSG_RECV(R_4C, CharMsgRecv4C),
    GAME_MSG_RECV(R_4D, CharMsgRecv4D),
    GAME_MSG_RECV(R_4E, CharMsgRecv4E),
    GAME_MSG_RECV(R_50, CharMsgRecv50),
    GAME_MSG_RECV(R_51, CharMsgRecv51),
    GAME_MSG_RECV(R_52, CharMsgRecv52),
    GAME_MSG_RECV(R_53, CharMsgRecv53),
    GAME_MSG_RECV(R_54, CharMsgRecv54),
    GAME_MSG_RECV(R_56, CharMsgRecv56),
    GAME_MSG_RECV(R_57, CharMsgRecv57),
    GAME_MSG_RECV(R_58, CharMsgRecv58),
    GAME_MSG_RECV(R_59, CharMsgRecv59),
    GAME_MSG_RECV(R_5A, CharMsgRecv5A),
    GAME_MSG_RECV(R_5B, CharMsgRecv5B),
    GAME_MSG_RECV(R_5C, CharMsgRecv5C),
    GAME_MSG_RECV(R_5D, CharMsgRecv5D),
    GAME_MSG_RECV(R_5E, CharMsgRecv5E),
    GAME_MSG_RECV(R_5F, CharMsgRecv5F),
    GAME_MSG_RECV(R_60, CharMsgRecv60),
    GAME_MSG_RECV(R_61, CharMsgRecv61),
    GAME_MSG_RECV(R_62, CharMsgRecv62),
    GAME_MSG_RECV(R_63, CharMsgRecv63),
    GAME_MSG_RECV(R_64, CharMsgRecv64),
    GAME_MSG_RECV(R_65, CharMsgRecv65),
    GAME_MSG_RECV(R_66, CharMsgRecv66),
    GAME_MSG_RECV(R_67, CharMsgRecv67),
    GAME_MSG_RECV(R_68, CharMsgRecv68),
    GAME_MSG_RECV(R_69, CharMsgRecv69),
    GAME_MSG_RECV(R_6A, CharMsgRecv6A),
    GAME_MSG_RECV(R_6B, CharMsgRecv6B),
    GAME_MSG_RECV(R_6C, CharMsgRecv6C),
    GAME_MSG_RECV(R_6D, CharMsgRecv6D),
    GAME_MSG_RECV(R_6E, CharMsgRecv6E),
    GAME_MSG_RECV(R_6F, CharMsgRecv6F),
    GAME_MSG_RECV(R_70, CharMsgRecv70),
    GAME_MSG_RECV(R_71, CharMsgRecv71),
    GAME_MSG_RECV(R_72, CharMsgRecv72),
    GAME_MSG_RECV(R_73, CharMsgRecv73),
    GAME_MSG_RECV(R_74, CharMsgRecv74),
    GAME_MSG_RECV(R_75, CharMsgRecv75),
    GAME_MSG_RECV(R_76, CharMsgRecv76),
    GAME_MSG_RECV(R_77, CharMsgRecv77),
    GAME_MSG_RECV(R_78, CharMsgRecv78),
    GAME_MSG_RECV(R_79, CharMsgRecv79),
    GAME_MSG_RECV(R_7A, CharMsgRecv7A),
    GAME_MSG_RECV(R_7B, CharMsgRecv7B),
    GAME_MSG_RECV(R_7C, CharMsgRecv7C),
    GAME_MSG_RECV(R_7D, CharMsgRecv7D),
    GAME_MSG_RECV(R_7E, CharMsgRecv7E),
    GAME_MSG_RECV(R_80, CharMsgRecv80),
    GAME_MSG_RECV(R_81, CharMsgRecv81),
    GAME_MSG_RECV(R_82, CharMsgRecv82),
    GAME_MSG_RECV(R_83, CharMsgRecv83),
    GAME_MSG_RECV(R_84, CharMsgRecv84),
    GAME_MSG_RECV(R_85, CharMsgRecv85),
    GAME_MSG_RECV(R_86, CharMsgRecv86),
    GAME_MSG_RECV(R_87, CharMsgRecv87),
    GAME_MSG_RECV(R_88, CharMsgRecv88),
    GAME_MSG_RECV(R_89, CharMsgRecv89),
    GAME_MSG_RECV(R_8A, CharMsgRecv8A),
    GAME_MSG_RECV(R_8B, CharMsgRecv8B),
    GAME_MSG_RECV(R_8C, CharMsgRecv8C),
    GAME_MSG_RECV(R_8D, CharMsgRecv8D),
    GAME_MSG_RECV(R_8E, CharMsgRecv8E),
    GAME_MSG_RECV(R_8F, CharMsgRecv8F),
    GAME_MSG_RECV(R_90, CharMsgRecv90),
    GAME_MSG_RECV(R_91, CharMsgRecv91),
    GAME_MSG_RECV(R_92, CharMsgRecv92),
    GAME_MSG_RECV(R_93, CharMsgRecv93),
    GAME_MSG_RECV(R_94, CharMsgRecv94),
    GAME_MSG_RECV(R_95, CharMsgRecv95),
    GAME_MSG_RECV(R_96, CharMsgRecv96),
    GAME_MSG_RECV(R_97, CharMsgRecv97),
    GAME_MSG_RECV(R_98, CharMsgRecv98),
    GAME_MSG_RECV(R_99, CharMsgRecv99),
    GAME_MSG_RECV(R_9A, CharMsgRecv9A),
    GAME_MSG_RECV(R_9B, CharMsgRecv9B),
    GAME_MSG_RECV(R_9C, CharMsgRecv9C),
    GAME_MSG_RECV(R_9D, CharMsgRecv9D),
    GAME_MSG_RECV(R_9E, CharMsgRecv9E),
    GAME_MSG_RECV(R_9F, CharMsgRecv9F),
    GAME_MSG_RECV(R_A0, CharMsgRecvA0),
    GAME_MSG_RECV(R_A1, CharMsgRecvA1),
    GAME_MSG_RECV(R_A2, CharMsgRecvA2),
    GAME_MSG_RECV(R_A3, CharMsgRecvA3),
    GAME_MSG_RECV(R_A4, CharMsgRecvA4),
    GAME_MSG_RECV(R_A5, CharMsgRecvA5),
    GAME_MSG_RECV(R_A6, CharMsgRecvA6),
    GAME_MSG_RECV(R_A7, CharMsgRecvA7),
    GAME_MSG_RECV(R_A8, CharMsgRecvA8),
    GAME_MSG_RECV(R_A9, CharMsgRecvA9),
    GAME_MSG_RECV(R_AA, CharMsgRecvAA),
    GAME_MSG_RECV(R_AB, CharMsgRecvAB),
    GAME_MSG_RECV(R_AC, CharMsgRecvAC),
    GAME_MSG_RECV(R_AD, CharMsgRecvAD),
    GAME_MSG_RECV(R_AE, CharMsgRecvAE),
    GAME_MSG_RECV(R_AF, CharMsgRecvAF),
    GAME_MSG_RECV(R_B0, CharMsgRecvB0),
    GAME_MSG_RECV(R_B1, CharMsgRecvB1),
    GAME_MSG_RECV(R_B2, CharMsgRecvB2),
    GAME_MSG_RECV(R_B3, CharMsgRecvB3),
    GAME_MSG_RECV(R_B4, CharMsgRecvB4),
    GAME_MSG_RECV(R_B5, CharMsgRecvB5),
    GAME_MSG_RECV(R_B6, CharMsgRecvB6),
    GAME_MSG_RECV(R_B7, CharMsgRecvB7),
    GAME_MSG_RECV(R_B8, CharMsgRecvB8),
    GAME_MSG_RECV(R_B9, CharMsgRecvB9),
    GAME_MSG_RECV(R_BA, CharMsgRecvBA),
    GAME_MSG_RECV(R_BB, CharMsgRecvBB),
    GAME_MSG_RECV(R_BC, CharMsgRecvBC),
    GAME_MSG_RECV(R_BD, CharMsgRecvBD),
    GAME_MSG_RECV(R_BE, CharMsgRecvBE),
    GAME_MSG_RECV(R_BF, CharMsgRecvBF),
    GAME_MSG_RECV(R_C0, CharMsgRecvC0),
    GAME_MSG_RECV(R_C1, CharMsgRecvC1),
    GAME_MSG_RECV(R_C2, CharMsgRecvC2),
    GAME_MSG_RECV(R_C3, CharMsgRecvC3),
    GAME_MSG_RECV(R_C4, CharMsgRecvC4),
    GAME_MSG_RECV(R_C5, CharMsgRecvC5),
    GAME_MSG_RECV(R_C6, CharMsgRecvC6),
    GAME_MSG_RECV(R_C7, CharMsgRecvC7),
    GAME_MSG_RECV(R_C8, CharMsgRecvC8),
    GAME_MSG_RECV(R_C9, CharMsgRecvC9),
    GAME_MSG_RECV(R_CA, CharMsgRecvCA),
    GAME_MSG_RECV(R_CB, CharMsgRecvCB),
    GAME_MSG_RECV(R_CC, CharMsgRecvCC),
    GAME_MSG_RECV(R_CD, CharMsgRecvCD),
    GAME_MSG_RECV(R_CE, CharMsgRecvCE),
    GAME_MSG_RECV(R_CF, CharMsgRecvCF),
    GAME_MSG_RECV(R_D0, CharMsgRecvD0),
    GAME_MSG_RECV(R_D1, CharMsgRecvD1),
    GAME_MSG_RECV(R_D2, CharMsgRecvD2),
    GAME_MSG_RECV(R_D3, CharMsgRecvD3),
    GAME_MSG_RECV(R_D4, CharMsgRecvD4),
    GAME_MSG_RECV(R_D5, CharMsgRecvD5),
    GAME_MSG_RECV(R_D6, CharMsgRecvD6),
    GAME_MSG_RECV(R_D7, CharMsgRecvD7),
    GAME_MSG_RECV(R_D8, CharMsgRecvD8),
    GAME_MSG_RECV(R_D9, CharMsgRecvD9),
    GAME_MSG_RECV(R_DA, CharMsgRecvDA),
    GAME_MSG_RECV(R_DB, CharMsgRecvDB),
    GAME_MSG_RECV(R_DC, CharMsgRecvDC),
    GAME_MSG_RECV(R_DD, CharMsgRecvDD),
    GAME_MSG_RECV(R_DE, CharMsgRecvDE),
    GAME_MSG_RECV(R_DF, CharMsgRecvDF),
    GAME_MSG_RECV(R_E0, CharMsgRecvE0),
    GAME_MSG_RECV(R_E1, CharMsgRecvE1),
    GAME_MSG_RECV(R_E2, CharMsgRecvE2),
    GAME_MSG_RECV(R_E3, CharMsgRecvE3),
    GAME_MSG_RECV(R_E4, CharMsgRecvE4),
    GAME_MSG_RECV(R_E5, CharMsgRecvE5),
    GAME_MSG_RECV(R_E6, CharMsgRecvE6),
    GAME_MSG_RECV(R_E7, CharMsgRecvE7),
    GAME_MSG_RECV(R_E8, CharMsgRecvE8),
    GAME_MSG_RECV(R_E9, CharMsgRecvE9),
    GAME_MSG_RECV(R_EA, CharMsgRecvEA),
    GAME_MSG_RECV(R_EB, CharMsgRecvEB),
    GAME_MSG_RECV(R_EC, CharMsgRecvEC),
    GAME_MSG_RECV(R_ED, CharMsgRecvED),
    GAME_MSG_RECV(R_EE, CharMsgRecvEE),
    GAME_MSG_RECV(R_EF, CharMsgRecvEF),
    GAME_MSG_RECV(R_F0, CharMsgRecvF0),
    GAME_MSG_RECV(R_F1, CharMsgRecvF1),
    GAME_MSG_RECV(R_F2, CharMsgRecvF2),
    GAME_MSG_RECV(R_F3, CharMsgRecvF3),
    GAME_MSG_RECV(R_F4, CharMsgRecvF4),
    GAME_MSG_RECV(R_F5, CharMsgRecvF5),
    GAME_MSG_RECV(R_F6, CharMsgRecvF6),
    GAME_MSG_RECV(R_F7, CharMsgRecvF7),
    GAME_MSG_RECV(R_F8, CharMsgRecvF8),
    GAME_MSG_RECV(R_F9, CharMsgRecvF9),
    GAME_MSG_RECV(R_FA, CharMsgRecvFA),
    GAME_MSG_RECV(R_FB, CharMsgRecvFB),
    GAME_MSG_RECV(R_FC, CharMsgRecvFC),
    GAME_MSG_RECV(R_FD, CharMsgRecvFD),
};
// clang-format on

const GameMsgTable TABLE = {u"CharMsg", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

// Returns the address of the one constant table, the same on each call. It has static storage, so
// the pointer stays good for the life of the program and the caller must not free it. The lists
// inside have internal linkage, which makes this function the way to reach them from outside.
const GameMsgTable* CharMsgGetMsgTable() { return &TABLE; }
