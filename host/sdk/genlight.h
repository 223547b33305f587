#pragma once
// GenLight: the standard lights' settings as numbered slots, each addressed by its bit: twelve
// on/off settings, one on/off setting whose setter takes a second argument (the host's "notify"
// switch, 1 as plug-ins pass it), one integer used as on/off, two integers, and the projector
// map, held as a reference. kGenLightSlots maps the slots to the script properties (the host's
// names where they are known; the two integers carry the stand-in's names). A setting change
// sends REFMSG_CHANGE with part PART_LIGHT_SETTINGS, except castShadows (slot 0x0004), which
// sends it with PART_ALL; a new projector map sends 258. Setting changes are undoable (undo
// sends the message again); the map through its reference.

#include "sdk/object.h"

class Texmap;

constexpr PartID PART_LIGHT_SETTINGS = 3;
constexpr int GENLIGHT_MAP_SLOT = 0x10000;

enum class GenLightSlotKind { Switch, SwitchWithSecond, IntSwitch, Int };

struct GenLightSlot {
    int bit;
    const wchar_t* scriptName;
    GenLightSlotKind kind;
};

inline constexpr GenLightSlot kGenLightSlots[] = {
    {0x0001, L"on", GenLightSlotKind::Switch},
    {0x0002, L"useNearAtten", GenLightSlotKind::Switch},
    {0x0004, L"castShadows", GenLightSlotKind::Switch},
    {0x0008, L"useFarAtten", GenLightSlotKind::Switch},
    {0x0010, L"showCone", GenLightSlotKind::Switch},
    {0x0020, L"overShoot", GenLightSlotKind::Switch},
    {0x0040, L"affectDiffuse", GenLightSlotKind::Switch},
    {0x0080, L"affectSpecular", GenLightSlotKind::SwitchWithSecond},
    {0x0100, L"ambientOnly", GenLightSlotKind::Switch},
    {0x0200, L"projector", GenLightSlotKind::IntSwitch},
    {0x0400, L"showNearAtten", GenLightSlotKind::Switch},
    {0x0800, L"showFarAtten", GenLightSlotKind::Switch},
    {0x1000, L"atmosShadows", GenLightSlotKind::Switch},
    {0x2000, L"lightAffectsShadow", GenLightSlotKind::Switch},
    {0x4000, L"decaySetting", GenLightSlotKind::Int},
    {0x8000, L"shadowSetting", GenLightSlotKind::Int},
};

class GenLight : public LightObject {
public:
    // The slot's value (switches 0 or 1); 0 for an unknown slot.
    virtual int GetLightSetting(int slot) = 0;
    // Unknown slots are ignored; an unchanged value sends nothing.
    virtual void SetLightSetting(int slot, int value, int second = 0) = 0;
    virtual Texmap* GetProjMap() = 0;
    virtual void SetProjMap(Texmap* map) = 0;
};

// The standard light classes: (0x1011, 0) to (0x1015, 0), (0x32375fcc, 0x0b025cf0) and
// (0x658d4f97, 0x72cd4259).
inline bool IsStandardLightClass(const Class_ID& id) {
    return (id.PartB() == 0 && id.PartA() >= 0x1011 && id.PartA() <= 0x1015) ||
           id == Class_ID(0x32375fcc, 0x0b025cf0) || id == Class_ID(0x658d4f97, 0x72cd4259);
}

// The light's GenLight interface, or null for other objects.
inline GenLight* AsGenLight(Animatable* anim) {
    return anim && anim->SuperClassID() == SCLASS_LIGHT && IsStandardLightClass(anim->ClassID())
               ? dynamic_cast<GenLight*>(anim)
               : nullptr;
}
