// Test knobs of the map front end.
#pragma once

// The next off-map position logs again at once, whatever the last line's time.
void MapTestResetLogThrottle();
