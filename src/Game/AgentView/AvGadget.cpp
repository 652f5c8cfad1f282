#include "Game/AgentView/AvGadget.h"

int AvWorldObjectSelectStyle(int selected, IAgentView::SelectStyle* out) {
    out->art = 1;
    out->color = selected ? 0xFF00FF00 : 0x6000FF00;
    return 0;
}

int CGadgetData::GetSelectStyle(int selected, IAgentView::SelectStyle* out) {
    return AvWorldObjectSelectStyle(selected, out);
}

int CGadgetData::Animate(int skip, float, Array<HModel>*) {
    if (!skip) FadeByDistance();
    return 0;
}
