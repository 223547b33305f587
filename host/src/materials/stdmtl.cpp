// The standard material: a parameter block (diffuse colour, opacity, diffuse map, and the tables
// of the map channels: maps, their switches and amounts) as reference 0; its twelve map slots
// are the channels of the maps rollout (the diffuse slot is the diffuse-map parameter).
// Assigning or clearing a map (the diffuse map or an item of the maps table) changes the
// material's sub-animatables: the material then also sends REFMSG_SUBANIM_STRUCTURE_CHANGED.

#include <atomic>
#include <cstdint>
#include <vector>

#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"
#include "src/materials/mtlbase_block_owner.h"

namespace host {
namespace {

constexpr BlockID kStdMtlBlock = 0;

class StdMtl : public MtlBaseBlockOwner<Mtl, StdMtl> {
public:
    StdMtl() {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Material #%d", ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return STANDARD_MATERIAL_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Standardmaterial"; }

    Color GetDiffuse(int, BOOL) override {
        return Block() ? Block()->GetColor(STDMTL_DIFFUSE) : Color(0.5f, 0.5f, 0.5f);
    }

    // The host's map slots, in the maps rollout's order; the diffuse slot is the block's
    // diffuse-map parameter, every other slot the item of the maps table with its number.
    int NumSubTexmaps() override { return STDMTL_NUM_MAP_CHANNELS; }
    Texmap* GetSubTexmap(int i) override {
        if (!Block() || i < 0 || i >= STDMTL_NUM_MAP_CHANNELS) return nullptr;
        return i == ID_DI ? Block()->GetTexmap(STDMTL_DIFFUSE_MAP)
                          : Block()->GetTexmap(STDMTL_MAPS, 0, i);
    }
    void SetSubTexmap(int i, Texmap* m) override {
        if (!Block() || i < 0 || i >= STDMTL_NUM_MAP_CHANNELS) return;
        if (i == ID_DI)
            Block()->SetValue(STDMTL_DIFFUSE_MAP, 0, m);
        else
            Block()->SetValue(STDMTL_MAPS, 0, m, i);
    }
    WStr GetSubTexmapSlotName(int i) override {
        static const wchar_t* const names[STDMTL_NUM_MAP_CHANNELS] = {
            L"Ambient Color", L"Diffuse Color",     L"Specular Color", L"Specular Level",
            L"Glossiness",    L"Self-Illumination", L"Opacity",        L"Filter Color",
            L"Bump",          L"Reflection",        L"Refraction",     L"Displacement"};
        return i >= 0 && i < STDMTL_NUM_MAP_CHANNELS ? WStr(names[i]) : WStr();
    }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle target, PartID&, RefMessage message,
                               BOOL) override {
        if (message == REFMSG_CHANGE && target == Block() && MapsChanged())
            NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return REF_SUCCEED;
    }

    // The maps of the slots, by serial (a map's own change keeps them); the first look of a
    // loaded or cloned material only notes them.
    std::vector<std::uint64_t> SlotMaps() {
        IParamBlock2* pb = Block();
        std::vector<std::uint64_t> now;
        if (!pb) return now;
        auto note = [&now](Texmap* m) { now.push_back(m ? m->HostSerial() : 0); };
        note(pb->GetTexmap(STDMTL_DIFFUSE_MAP));
        for (int i = 0; i < pb->Count(STDMTL_MAPS); ++i)
            note(pb->GetTexmap(STDMTL_MAPS, 0, i));
        return now;
    }
    void NoteMaps() {
        maps_ = SlotMaps();
        seen_ = true;
    }

private:
    bool MapsChanged() {
        std::vector<std::uint64_t> now = SlotMaps();
        const bool changed = seen_ && now != maps_;
        maps_ = std::move(now);
        seen_ = true;
        return changed;
    }
    std::vector<std::uint64_t> maps_;
    bool seen_ = false;
};

BuiltinClassDesc theStdMtlClass(
    L"Standardmaterial", SCLASS_MATERIAL, STANDARD_MATERIAL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* mtl = new StdMtl;
        if (!loading) {
            MakeAutoParamBlocks(&theStdMtlClass, mtl);
            mtl->NoteMaps();
        }
        return static_cast<Animatable*>(mtl);
    },
    L"Materials");

ParamBlockDesc2 theStdMtlParams(
    kStdMtlBlock, L"shaderParameters", 0, &theStdMtlClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(STDMTL_DIFFUSE, L"diffuse", TYPE_RGBA, P_ANIMATABLE)
            .Default(Color(0.588f, 0.588f, 0.588f)),
        ParamDef(STDMTL_OPACITY, L"opacity", TYPE_PCNT_FRAC, P_ANIMATABLE)
            .Default(100.0f)
            .Range(0.0f, 100.0f),
        ParamDef(STDMTL_DIFFUSE_MAP, L"diffuseMap", TYPE_TEXMAP, P_SUBANIM),
        ParamDef(STDMTL_MAPS, L"maps", TYPE_TEXMAP_TAB, P_SUBANIM)
            .TableSize(STDMTL_NUM_MAP_CHANNELS),
        ParamDef(STDMTL_MAP_ENABLES, L"mapEnables", TYPE_BOOL | TYPE_TAB)
            .Default(1)
            .TableSize(STDMTL_NUM_MAP_CHANNELS),
        ParamDef(STDMTL_MAP_AMOUNTS, L"mapAmounts", TYPE_PCNT_FRAC_TAB, P_ANIMATABLE)
            .Default(100.0f)
            .Range(0.0f, 100.0f)
            .TableSize(STDMTL_NUM_MAP_CHANNELS),
    });

} // namespace
} // namespace host
