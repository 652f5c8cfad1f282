// The model of character creation: the appearance word of every race, sex and profession,
// the chosen chapter, race, sex and profession, the creation flags, the current page and the
// nine starting-equipment slots with their colours. It is the only part of creation that talks
// to the game server (the provisional character's chapter and profession, the starting items'
// dyes), paced so that at most one request is outstanding; every change is announced on the
// frame bus with a creation-local code. The creation root owns the one context and hands it
// to every page as the creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Game/Const/ConstChar.h"

struct CrContext;

// --- Construction and flow ---------------------------------------------------------------------

CrContext* CrContextCreate();
void CrContextDelete(CrContext* context);
// Clears the record, sets the creation preferences and draws a random sex, appearances and
// starting colour (the current context's generator).
void CrContextInit(CrContext* context, uint32_t pregameFrame);
void CrContextStartPve(CrContext* context);
void CrContextStartPvp(CrContext* context);
uint32_t CrContextGetState(const CrContext* context);
void CrContextSetState(CrContext* context, uint32_t state);  // fatal past CREATE_STATES
// Once per frame: sends the held profession or colour (one per frame), and mends a request
// whose answer never came (CR_REQUEST_TIMEOUT_MS): the wish is held again and re-sent.
void CrContextTick(CrContext* context);
void CrContextSetCreated(CrContext* context);
bool CrContextCanCreate(const CrContext* context);
void CrContextSetNameValid(CrContext* context, bool valid);
uint32_t CrContextGetPregameFrame(const CrContext* context);

// --- Appearance --------------------------------------------------------------------------------

uint32_t CrContextGetCurrentAppearance(const CrContext* context);
uint32_t CrContextGetAppearance(const CrContext* context, uint32_t sex);  // current race and profession
uint32_t CrContextGetProperty(const CrContext* context, uint32_t property);
// Stores the value of a choice index; race, sex and profession are not properties the pages set
// (fatal).
void CrContextSetProperty(CrContext* context, uint32_t property, uint32_t choice);
uint32_t CrContextGetRace(const CrContext* context);
uint32_t CrContextGetSex(const CrContext* context);
uint32_t CrContextGetProfession(const CrContext* context);
uint32_t CrContextGetChapter(const CrContext* context);
void CrContextSetSex(CrContext* context, uint32_t sex);
bool CrContextIsSexAllowed(uint32_t sex);
void CrContextSetChapter(CrContext* context, uint32_t chapter);  // 1..3; 4 is fatal
bool CrContextIsProfessionValid(const CrContext* context, uint32_t profession);
// The professions the chapter offers (CrContextIsProfessionValid), 1..10 in order, into
// `professions` (room for CHAR_PROFESSIONS); their count.
uint32_t CrContextListProfessions(const CrContext* context, uint32_t* professions);
void CrContextRequestProfession(CrContext* context, uint32_t profession);
// The server's confirmation of the profession. An answer that comes when no profession request
// is outstanding (it timed out and was sent again) is logged and ignored.
void CrContextSetProfession(CrContext* context, uint32_t profession);

// --- Flags -------------------------------------------------------------------------------------

void CrContextSetFlags(CrContext* context, uint32_t bits);
void CrContextClearFlags(CrContext* context, uint32_t bits);
uint32_t CrContextTestFlags(const CrContext* context, uint32_t bits);
uint32_t CrContextIsPvp(const CrContext* context);

// --- Starting-equipment slots ------------------------------------------------------------------

uint32_t CrSlotGetEquipSlot(uint32_t slot);  // the item equipment slot; 9 none
uint32_t CrSlotGetItem(uint32_t slot);       // equipped in the player's inventory, else 0
uint32_t CrContextGetSlotColour(const CrContext* context, uint32_t slot);
uint32_t CrContextGetSlotItem(const CrContext* context, uint32_t slot);
bool CrContextIsSlotBusy(const CrContext* context, uint32_t slot);
void CrContextSetSlotColour(CrContext* context, uint32_t slot, uint32_t colour);
// The item client's notifications. Item ids come from the server: an unknown item is logged
// and dropped.
void CrContextOnItemAdded(CrContext* context, uint32_t item);
void CrContextOnItemRemoved(CrContext* context, uint32_t item);
void CrContextOnItemChanged(CrContext* context, uint32_t item);

// --- Choice mapping (shared with the appearance picker) ----------------------------------------

uint32_t CrChoiceCount(uint32_t race, uint32_t sex, uint32_t profession, uint32_t property);
uint32_t CrChoiceToValue(uint32_t property, uint32_t choice, uint32_t race, uint32_t sex, uint32_t profession);
uint32_t CrValueToChoice(uint32_t property, uint32_t value, uint32_t race, uint32_t sex, uint32_t profession);
// A random word for (race, sex, profession) from the current context's generator; 0 when the
// combination has no faces, styles or colours.
uint32_t CrContextRandomAppearance(uint32_t race, uint32_t sex, uint32_t profession);
uint32_t CrItemColorRandom();

// --- Constants ---------------------------------------------------------------------------------

enum : uint32_t {
    CREATE_STATE_CHAPTER_SELECTION = 0,
    CREATE_STATE_PROFESSION = 1,
    CREATE_STATE_SEX = 2,
    CREATE_STATE_APPEARANCE = 3,
    CREATE_STATE_BODY = 4,
    CREATE_STATE_NAME = 5,
    CREATE_STATES = 6,  // also: no page yet
};

enum : uint32_t {
    CHAR_APPEARANCE_FACE = 0,
    CHAR_APPEARANCE_HAIR_COLOR = 1,
    CHAR_APPEARANCE_HAIR_STYLE = 2,
    CHAR_APPEARANCE_PROFESSION = 3,
    CHAR_APPEARANCE_RACE = 4,
    CHAR_APPEARANCE_HEIGHT = 5,
    CHAR_APPEARANCE_SEX = 6,
    CHAR_APPEARANCE_SKIN_COLOR = 7,
};

constexpr uint32_t EQUIPMENT_SLOTS = 9;

enum : uint32_t {
    CR_FLAG_SHOW_HEADGEAR = 0x1,
    CR_FLAG_PVP = 0x2,
    CR_FLAG_MODE_ICON0 = 0x4,
    CR_FLAG_MODE_ICON3 = 0x8,
    CR_FLAG_SELF_FOUND = 0x10,
};

// Creation-local bus codes (p2 always 0). The in-game store uses the same range with other
// meanings; the two never exist at once.
enum : uint32_t {
    CR_MSG_APPEARANCE = 0x20000000,  // p1 = property
    CR_MSG_SEX = 0x20000001,
    CR_MSG_CHAPTER = 0x20000002,  // p1 = chapter
    CR_MSG_CAN_CREATE = 0x20000003,
    CR_MSG_SLOT_ITEM = 0x20000004,  // p1 = creation slot
    CR_MSG_FLAGS = 0x20000005,
    CR_MSG_PROFESSION = 0x20000006,
    CR_MSG_STATE = 0x20000008,
};

// Request pacing (ms): a profession at most every 50, colours at most every 500.
constexpr uint32_t CR_PROFESSION_INTERVAL_MS = 50;
constexpr uint32_t CR_COLOUR_INTERVAL_MS = 500;
// An answer that has not come after this long is taken as lost: without it creation would be
// held for good (Create stays off and every later wish waits behind it).
constexpr uint32_t CR_REQUEST_TIMEOUT_MS = 5000;
