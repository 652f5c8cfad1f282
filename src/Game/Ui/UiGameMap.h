// The game root's share of the world: it loads the map the mission client offers, gives the
// agents and their views its ground, draws it once so the art of the first picture is in
// before the game view shows it, and lets it all go when the game is left. Interactive
// thread only.
#pragma once

#include <cstdint>

struct MissionCliMapLoad;

// The mission client's map load (its notification's record): stops every sound, loads the
// map, writes load->result (non-zero when the map was taken), hands the mission to the map
// and the music as the map's area and sets the music mode by the map's kind (1 in an
// outpost, else 0), then hands the agent engine
// the map's rectangle, restarts the agent views over it, places the camera at the spawn point
// and draws the map once. *connectFlags takes the load's connect flags when the map loaded.
// A map already up is left first. False when the map did not load.
bool UiGameMapLoad(MissionCliMapLoad* load, uint32_t* connectFlags);

// Leaving the map: when a map exists, the agent views, then the map, then the models nobody
// uses any more are released, in that order (the views' ground overlays lie on the map, and
// the map's props are unused only once it is gone). The views then start again empty, as at
// the game's start: their module lives as long as the game does.
void UiGameMapRelease();
