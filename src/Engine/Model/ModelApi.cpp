/*
 * Counts nested requests to force animation and full detail, and stores a cache flag; shutdown
 * does nothing.
 */
#include "Engine/Model/Model.h"

static int s_forceAnimate;
static int s_forceFullDetail;
static bool s_keepCache;

void ModelForceAnimate(int push) { s_forceAnimate += push ? 1 : -1; }
void ModelForceFullDetail(int push) { s_forceFullDetail += push ? 1 : -1; }
void ModelSetKeepCache(bool on) { s_keepCache = on; }
void ModelShutdown() {}
