// Test knobs of the texture files.
#pragma once

// Whether any 2-D or cube texture file is still being read (its pixels arrive over later
// frames, GrTextureFrameUpdate, as the file layer delivers them). Game thread.
bool GrTextureTestFilesPending();
// Reads every texture file pending now to its end, waiting for the file layer instead of
// for frames, so a picture taken next shows them whatever the machine's load; a file that
// is missing gets its placeholder, an archive file whose data has not arrived stays
// pending. Game thread.
void GrTextureTestFinishFiles();
