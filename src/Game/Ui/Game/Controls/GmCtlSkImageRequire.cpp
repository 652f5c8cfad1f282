// The requirement rules of a skill image: which combo link the skill provides, which link and
// weapon it requires of the target and the wielder, and whether they are met now.
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

namespace IGmCtlSkImage {

namespace {

uint32_t ProvidedLink(const RequirementInput& in) {
    if (!in.hasSkill) return LINK_NONE;
    switch (in.skill.combo) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 0;
    default: break;
    }
    switch (in.skill.type) {
    case 4: return 4;
    case 6: return 3;
    case 25: return 5;
    default: return LINK_NONE;
    }
}

// The target's state that meets each requirement bit; only hostile-or-neutral targets
// (allegiance 2 or 3) can meet any.
uint32_t MetBits(uint32_t r, const TargetState& target) {
    if (!target.agent || (target.allegiance != 2 && target.allegiance != 3)) return 0;
    uint32_t met = 0;
    if ((r & 0x1) && target.comboState == 3) met |= 0x1;
    if ((r & 0x2) && target.comboState == 1) met |= 0x2;
    if ((r & 0x4) && target.comboState == 2) met |= 0x4;
    if ((r & 0x8) && (target.flags & 0x80)) met |= 0x8;
    if ((r & 0x10) && (target.flags & 0x800)) met |= 0x10;
    return met;
}

uint32_t LinkOfBits(uint32_t r) {
    if (r & 0x2) return 1;
    if (r & 0x4) return 2;
    if (r & 0x1) return 0;
    if (r & 0x8) return 3;
    return 4;
}

// Which weapon the bits ask for; bit 0x04 alone names none (it only completes the two sets).
uint32_t WeaponOfBits(uint32_t w) {
    if ((w & 0xB9) == 0xB9) return 4;
    if ((w & 0x46) == 0x46) return 5;
    static constexpr struct {
        uint32_t bit, type;
    } ORDER[] = {{0x01, 0}, {0x02, 1}, {0x08, 2}, {0x10, 3}, {0x20, 6}, {0x40, 7}, {0x80, 8}};
    for (const auto& o : ORDER)
        if (w & o.bit) return o.type;
    return WEAPON_NONE;
}

}  // namespace

uint32_t RequirementWeaponBit(uint32_t itemType) {
    switch (itemType) {
    case 2: return 0x01;
    case 5: return 0x02;
    case 15: return 0x10;
    case 22:
    case 26: return 0x04;
    case 27: return 0x80;
    case 32: return 0x08;
    case 35: return 0x20;
    case 36: return 0x40;
    default: return 0;
    }
}

RequirementMarks RequirementCompute(const RequirementInput& in) {
    RequirementMarks out{ProvidedLink(in), LINK_NONE, WEAPON_NONE, 0};

    uint32_t required = LINK_NONE;
    bool targetFailed = false;
    uint32_t r = in.skill.targetBits & 0x1F;
    if (in.hasSkill && in.controlled && r) {
        required = LinkOfBits(r);
        targetFailed = (r & ~MetBits(r, in.target)) != 0;
    }

    uint32_t weapon = WEAPON_NONE;
    bool weaponFailed = false;
    if (in.hasSkill && in.hasAgent && in.skill.weaponBits) {
        weapon = WeaponOfBits(in.skill.weaponBits);
        if (weapon != WEAPON_NONE && !in.observer)
            weaponFailed = (in.skill.weaponBits & RequirementWeaponBit(in.equippedItemType)) == 0;
    }

    if (in.warnStyle) {
        out.required = targetFailed ? required : LINK_NONE;
        out.weapon = weaponFailed ? weapon : WEAPON_NONE;
        out.failed = targetFailed || weaponFailed;
    } else {
        out.required = required;
    }
    return out;
}

uint32_t OverlayMask(bool has4, bool has12, bool has9, bool has1) {
    uint32_t shown = 0;
    if (has4) shown = 2;
    if (has12 && !shown) shown = 8;
    if (has9 && !shown) shown = 4;
    // The adrenaline fill goes beside the recharge sweep, never beside the veil or the swirl.
    if (has1 && !(shown & ~8u)) shown |= 1;
    return shown;
}

}  // namespace IGmCtlSkImage
