// The tournament windows' rules over the table: a tournament's phase, where an instance's
// parties go in a category, and the texts that name and describe a tournament.
#include <set>

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"

namespace IAtn {

namespace {

// A tournament with period 1 has phase 0 whatever its progress numbers say; Phase tests this
// before it looks at them.
constexpr uint32_t PERIOD_NO_PHASES = 1;
constexpr uint32_t STATUS_WITHDRAWN = 5;  // a pair that both carry it is no match
constexpr uint32_t TEXT_NAME_LINE = 61756, TEXT_MONTH_LINE = 88057;
// These fill the type-0 description's three coded parameters in this order.
constexpr uint32_t TYPE0_PARAMS[3] = {76871, 76873, 76875};

// The type-1 description's words by the calendar month (UTC) of the second time: r, p, q, b, c.
constexpr uint32_t MONTH_WORDS[13][5] = {
    {10666, 10666, 10666, 10666, 10666},  // no month
    {10666, 10690, 10696, 41160, 39732}, {10696, 22078, 22072, 39738, 22084}, {10690, 39732, 41564, 10660, 10666},
    {39738, 22084, 22078, 10702, 41564}, {10666, 10690, 22072, 39738, 22078}, {39732, 22078, 10690, 22066, 22084},
    {39738, 41564, 39732, 10660, 22078}, {41160, 10666, 22072, 10702, 10690}, {39732, 22066, 41160, 41564, 10696},
    {41564, 10702, 22084, 22072, 39732}, {22084, 22072, 10678, 41160, 22078}, {39732, 10666, 10690, 10660, 10696},
};

}  // namespace

// Gives 0 for a tournament without phases, 1 before any progress, 2 while under way and 3 once the
// limit is reached. With a limit of 5, progress 0 gives 1, progress 3 gives 2 and progress 5 gives
// 3. Zero progress is tested first, so a limit of 0 with no progress still gives 1.
uint32_t Phase(const Tourn& tourn) {
    if (tourn.period == PERIOD_NO_PHASES) return 0;
    if (tourn.progressValue == 0) return 1;
    return tourn.progressValue >= tourn.progressLimit ? 3 : 2;
}

// A row holds a party's index within the instance and its slot. With pairings, the matched pairs
// come first and the lone parties after them in table order. If party 0 and party 2 name each
// other and party 1 names nobody, the rows are {0, 0}, {2, 1}, {1, ATN_SLOT_ALONE}.
std::vector<PlacedRow> PlaceParties(uint32_t tournId, uint32_t instance, uint32_t category, bool pairings) {
    std::vector<PlacedRow> rows;
    const uint32_t count = ReadPartyCount(tournId, instance);
    std::vector<Party> parties;
    for (uint32_t i = 0; i < count; ++i) {
        Party p{};
        // Reading stops at the first party that can't be read, so the code below goes by
        // parties.size() and not by count.
        if (!ReadParty(tournId, instance, i, &p)) break;
        parties.push_back(p);
    }
    const auto skipped = [&](uint32_t i) { return category == 1 && !parties[i].active; };
    if (!pairings) {
        for (uint32_t i = 0; i < parties.size(); ++i)
            if (!skipped(i)) rows.push_back({i, ATN_SLOT_ALONE});
        return rows;
    }
    // Holds both halves of a placed pair, so that the second half is passed over when its own turn
    // comes.
    std::set<uint32_t> placed;
    std::vector<uint32_t> alone;
    uint32_t slot = 0;
    for (uint32_t i = 0; i < parties.size(); ++i) {
        if (skipped(i) || placed.count(i)) continue;
        const int32_t e = parties[i].opponent;
        // The bounds test has to come before the next branch, which indexes parties with e. An
        // opponent of -1 means none and is not logged; a party naming itself is.
        if (e != -1 && ((uint32_t)e >= parties.size() || (uint32_t)e == i)) {
            // The server named an opponent the instance does not hold: the party plays alone.
            LogMsgA(LOG_ERROR, "Tournament %u instance %u: party %u names opponent %d of %u", tournId, instance, i, e,
                    (uint32_t)parties.size());
        } else if (e != -1 && parties[e].opponent == (int32_t)i && !placed.count((uint32_t)e) &&
                   !(parties[i].status == STATUS_WITHDRAWN && parties[e].status == STATUS_WITHDRAWN)) {
            rows.push_back({i, slot});
            rows.push_back({(uint32_t)e, slot + 1});
            placed.insert(i);
            placed.insert((uint32_t)e);
            // Flips between 0 and 2, so successive pairs take slots 0 and 1, then 2 and 3, then 0
            // and 1 again.
            slot ^= 2;
            continue;
        }
        // Reached without a mutual opponent, or when both halves carry STATUS_WITHDRAWN; then each
        // half lands here on its own turn.
        alone.push_back(i);
    }
    for (uint32_t i : alone) rows.push_back({i, ATN_SLOT_ALONE});
    return rows;
}

uint64_t FileTime(uint32_t serverSeconds) { return TimeToFileTime(serverSeconds); }

const char16_t* NameLine(const Tourn& tourn, Array<char16_t>* out) {
    return TextCodeFormatToBuffer(out, TEXT_NAME_LINE, TEXT_PARAM_CODED1, TextCode(tourn.nameText), TEXT_PARAM_CODED2,
                                  ConstTimeFormatDate(FileTime(tourn.start), 0), TEXT_PARAM_END);
}

// Type 0 uses fixed words, type 1 picks its words by month, and other types are logged and get
// ATN_NO_TEXT.
const char16_t* Description(const Tourn& tourn, Array<char16_t>* out) {
    if (tourn.type == 0)
        return TextCodeFormatToBuffer(out, tourn.descText, TEXT_PARAM_CODED1, TextCode(TYPE0_PARAMS[0]),
                                      TEXT_PARAM_CODED2, TextCode(TYPE0_PARAMS[1]), TEXT_PARAM_CODED3,
                                      TextCode(TYPE0_PARAMS[2]), TEXT_PARAM_END);
    if (tourn.type != 1) {
        LogMsgA(LOG_ERROR, "Tournament %u: type %u has no description form", tourn.id, tourn.type);
        return TextCodeToBuffer(out, ATN_NO_TEXT);
    }
    TimeDesc utc{};
    OsTimeToDesc(FileTime(tourn.second), &utc);
    // A month outside 1 to 12 falls back to row 0, which keeps the index inside the table. March
    // takes row 3, so r is 10690, p 39732, q 41564, b 10660 and c 10666.
    const uint32_t* w = MONTH_WORDS[utc.month >= 1 && utc.month <= 12 ? utc.month : 0];
    const uint32_t r = w[0], p = w[1], q = w[2], b = w[3], c = w[4];
    // The inner line takes c, q and p and must be built first, because it becomes the second
    // parameter of the description, between b and r.
    const char16_t* s = TextCodeFormat(TEXT_MONTH_LINE, TEXT_PARAM_CODED1, TextCode(c), TEXT_PARAM_CODED2, TextCode(q),
                                       TEXT_PARAM_CODED3, TextCode(p), TEXT_PARAM_END);
    return TextCodeFormatToBuffer(out, tourn.descText, TEXT_PARAM_CODED1, TextCode(b), TEXT_PARAM_CODED2, s,
                                  TEXT_PARAM_CODED3, TextCode(r), TEXT_PARAM_END);
}

}  // namespace IAtn
