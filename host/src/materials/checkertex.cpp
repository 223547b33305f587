// The checker texture map: two colours, each of which a map may replace, and a softening.

#include <atomic>

#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"
#include "src/materials/mtlbase_block_owner.h"

namespace host {
namespace {

enum : ParamID { kColor1, kColor2, kMap1, kMap2, kMap1On, kMap2On, kSoften };

class CheckerTex : public MtlBaseBlockOwner<Texmap, CheckerTex> {
public:
    CheckerTex() {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Map #%d", ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return CHECKER_TEXMAP_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Checker"; }

    int NumSubTexmaps() override { return 2; }
    Texmap* GetSubTexmap(int i) override {
        return (i == 0 || i == 1) && Block() ? Block()->GetTexmap(i == 0 ? kMap1 : kMap2) : nullptr;
    }
    void SetSubTexmap(int i, Texmap* m) override {
        if ((i == 0 || i == 1) && Block()) Block()->SetValue(i == 0 ? kMap1 : kMap2, 0, m);
    }
    WStr GetSubTexmapSlotName(int i) override {
        return i == 0 ? L"Color 1" : i == 1 ? L"Color 2" : L"";
    }
};

BuiltinClassDesc theCheckerTexClass(
    L"Checker", SCLASS_TEXMAP, CHECKER_TEXMAP_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* map = new CheckerTex;
        if (!loading) MakeAutoParamBlocks(&theCheckerTexClass, map);
        return static_cast<Animatable*>(map);
    },
    L"Maps");

ParamBlockDesc2 theCheckerTexParams(
    0, L"checkerParameters", 0, &theCheckerTexClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(kColor1, L"color1", TYPE_RGBA, P_ANIMATABLE).Default(Color(0.0f, 0.0f, 0.0f)),
        ParamDef(kColor2, L"color2", TYPE_RGBA, P_ANIMATABLE).Default(Color(1.0f, 1.0f, 1.0f)),
        ParamDef(kMap1, L"map1", TYPE_TEXMAP, P_SUBANIM),
        ParamDef(kMap2, L"map2", TYPE_TEXMAP, P_SUBANIM),
        ParamDef(kMap1On, L"map1Enabled", TYPE_BOOL).Default(1),
        ParamDef(kMap2On, L"map2Enabled", TYPE_BOOL).Default(1),
        ParamDef(kSoften, L"soften", TYPE_FLOAT, P_ANIMATABLE).Default(0.0f).Range(0.0f, 100.0f),
    });

} // namespace
} // namespace host
