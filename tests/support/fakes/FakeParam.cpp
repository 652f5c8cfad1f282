// The command-line parameters as the web login reads them: only the portal port is set.
#include "Game/Param/Param.h"
#include "support/fakes/FakeWebLogin.h"

uint32_t g_fakePortalPort;

uint32_t ParamGetValue(uint32_t id) { return id == PARAM_VALUE_PORTAL_PORT ? g_fakePortalPort : 0; }
