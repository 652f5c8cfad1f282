/*
 * Turns a team type code into a text id through one switch, in which 5 and 6 share 2577.
 */
#include "Game/Ui/UiTeamType.h"

uint32_t UiGetTeamTypeText(int32_t teamType) {
    switch (teamType) {
        case 0: return 2576;
        case 1: return 2580;
        case 2: return 2578;
        case 3: return 2581;
        case 4: return 2579;
        case 5:
        case 6: return 2577;
        case -2: return 2575;
        default: return 100298;
    }
}
