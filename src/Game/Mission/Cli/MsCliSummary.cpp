// The character summary codec as the screens reach it through the mission client.
#include "Game/Mission/CharSummary.h"
#include "Game/Mission/Cli/MissionCli.h"

void MissionCliCharSummaryEncode(const CharSummary& summary, Array<uint8_t>* bytes) {
    CharSummaryEncode(summary, bytes);
}

bool MissionCliCharSummaryDecode(uint32_t bytes, const uint8_t* data, CharSummary* summary, uint32_t* upgraded) {
    return CharSummaryDecode(bytes, data, summary, upgraded);
}
