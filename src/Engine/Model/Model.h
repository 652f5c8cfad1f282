// The model layer's process-wide switches and its end. Game thread.
#pragma once

void ModelForceAnimate(int push);     // 1 push, 0 pop: every update recomputes its animation
void ModelForceFullDetail(int push);  // 1 push, 0 pop: always full detail
void ModelSetKeepCache(bool on);      // models stay cached after their last use
void ModelShutdown();
