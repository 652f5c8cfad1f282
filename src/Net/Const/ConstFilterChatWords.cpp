// The built-in chat filter list: common vulgar words in the languages the game's players
// write, normalised as the matcher reads them (lower case, hiragana). Actions per level, in
// order 1, 2, 3: 1 whole word, 2 word start, 3 inside one word, 4 anywhere, 0 not masked.
// Short words that hide inside ordinary ones ("class", "cockpit") are masked only as whole
// words; Japanese and Korean are written without spaces, so their words match anywhere.
#include "Net/Const/ConstFilterChat.h"

#include "Base/Rtl/Err.h"

// clang-format off
const ChatFilterWord CHAT_FILTER_WORDS[] = {
    // English
    {u"fuck",      {4, 4, 4}},
    {u"shit",      {3, 3, 3}},
    {u"cunt",      {2, 2, 2}},
    {u"ass",       {0, 1, 1}},
    {u"asshole",   {3, 3, 3}},
    {u"arsehole",  {3, 3, 3}},
    {u"bitch",     {2, 2, 2}},
    {u"bastard",   {2, 2, 2}},
    {u"dick",      {1, 1, 1}},
    {u"cock",      {1, 1, 1}},
    {u"pussy",     {1, 1, 1}},
    {u"whore",     {2, 2, 2}},
    {u"slut",      {2, 2, 2}},
    {u"wanker",    {2, 2, 2}},
    {u"twat",      {1, 1, 1}},
    {u"piss",      {0, 2, 2}},
    {u"bollocks",  {2, 2, 2}},
    {u"damn",      {0, 1, 1}},
    {u"crap",      {0, 1, 1}},
    // German
    {u"scheisse",  {2, 2, 2}},
    {u"scheiße",   {2, 2, 2}},
    {u"arschloch", {3, 3, 3}},
    {u"fotze",     {2, 2, 2}},
    {u"wichser",   {2, 2, 2}},
    // French
    {u"merde",     {1, 1, 1}},
    {u"putain",    {2, 2, 2}},
    {u"connard",   {2, 2, 2}},
    {u"salope",    {2, 2, 2}},
    // Spanish
    {u"puta",      {1, 1, 1}},
    {u"mierda",    {2, 2, 2}},
    {u"cabron",    {2, 2, 2}},
    {u"cabrón",    {2, 2, 2}},
    // Russian
    {u"хуй",       {3, 3, 3}},
    {u"пизда",     {3, 3, 3}},
    {u"блядь",     {2, 2, 2}},
    {u"сука",      {1, 1, 1}},
    // Japanese
    {u"ちんこ",    {4, 4, 4}},
    {u"まんこ",    {4, 4, 4}},
    {u"くそったれ", {4, 4, 4}},
    // Korean
    {u"씨발",      {4, 4, 4}},
    {u"개새끼",    {4, 4, 4}},
    {u"병신",      {4, 4, 4}},
    {u"존나",      {4, 4, 4}},
};
// clang-format on
const uint32_t CHAT_FILTER_WORD_COUNT = arrsize(CHAT_FILTER_WORDS);
