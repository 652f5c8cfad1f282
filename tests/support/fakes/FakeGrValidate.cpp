// A link-time fake of the device front end's validation, for tests that compile the event
// module from its sources: it logs "GrDeviceValidate" and answers g_fakeGrValidate.
#include "Engine/Gr/Gr.h"
#include "support/CallLog.h"

bool g_fakeGrValidate = true;

bool GrDeviceValidate(HGrDevice) {
    CallLogAdd("GrDeviceValidate");
    return g_fakeGrValidate;
}
