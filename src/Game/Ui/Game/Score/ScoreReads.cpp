// The score windows' reads of the mission and character clients.
#include "Base/Rtl/Array.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Score/ScoreInternal.h"

namespace IScore {

uint32_t ReadTimer(uint32_t boxId) { return MissionCliScoreGetTimer(boxId); }

bool NextSeries(uint32_t* cursor, uint32_t* series) {
    // The client answers 0 both for series 0 and at the end; the cursor, one past the series
    // found, tells them apart.
    *series = CharCliScoreEnum(cursor);
    return *cursor > 0 && *series == *cursor - 1;
}

void ReadSamples(uint32_t series, uint32_t scoreType, std::vector<uint32_t>* out) {
    Array<uint32_t> column(64);
    CharCliScoreGetColumn(series, scoreType, &column);
    out->assign(column.Ptr(), column.Ptr() + column.Count());
}

}  // namespace IScore
