// Whether a build uses its secondary profession: the template window drops one it does not
// use before it saves or shows the build.
#include "Game/Account/AcctTemplate.h"

#include "Base/Rtl/Err.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"

bool AcctTemplateIsSecondaryUsed(const AccountTemplateDataSkill& data) {
    if (!data.profSecondary) return false;
    ASSERT(data.attribCount <= arrsize(data.attrib));
    for (uint32_t index = data.attribCount; index--;) {
        if (data.attrib[index] >= CHAR_ATTRIBS) continue;
        if (ConstAttribGetProfession(data.attrib[index]) == data.profSecondary) return true;
    }
    for (uint32_t index = arrsize(data.skill); index--;) {
        if (data.skill[index] >= SKILLS) continue;
        if (ConstSkillGet(data.skill[index])->profession == data.profSecondary) return true;
    }
    return false;
}

void AcctTemplateClearUnusedSecondary(AccountTemplateDataSkill* data) {
    ASSERT(data);
    if (!AcctTemplateIsSecondaryUsed(*data)) data->profSecondary = 0;
}
