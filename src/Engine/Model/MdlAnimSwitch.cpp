// Named animation switches of an instance: the game sets them, the sequences read them.
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

// Overwrites the first entry with this hash in place and appends only when none matches, so
// repeated sets of one name leave a single entry.
void ModelAnimSetFlag(HModel handle, uint32_t nameHash, uint32_t value) {
    CModel* model = ModelFromHandle(HandleOf(handle));
    Array<ModelAnimSwitch>& switches = model->m_animSwitches;
    for (uint32_t i = 0; i < switches.Count(); ++i) {
        if (switches[i].name != nameHash) continue;
        switches[i].value = value;
        return;
    }
    switches.Add({nameHash, value});
}

uint32_t ModelAnimGetFlag(HModel handle, uint32_t nameHash) {
    const CModel* model = ModelFromHandle(HandleOf(handle));
    const Array<ModelAnimSwitch>& switches = model->m_animSwitches;
    for (uint32_t i = 0; i < switches.Count(); ++i)
        if (switches[i].name == nameHash) return switches[i].value;
    // A name that was never set reads as 0, just like one set to 0.
    return 0;
}
