#include "pbfixture.h"

namespace pbtest {

void LoggingAccessor::Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue) {
    auto* o = dynamic_cast<Owner*>(owner);
    const bool isInt = id == kCount;
    calls.push_back({id, tabIndex, isInt ? v.i : 0, isInt && o ? o->block->GetInt(id) : 0});
}

LoggingAccessor& Accessor() {
    static LoggingAccessor accessor;
    return accessor;
}

Class_ID Owner::ClassID() {
    return Class_ID(0x7e57, 1);
}

void Owner::SetReference(int i, RefTargetHandle t) {
    setCalls.emplace_back(i, t);
    if (i == 0) block = dynamic_cast<IParamBlock2*>(t);
    if (i == 1) owned = t;
}

ClassDesc2& OwnerClass() {
    static host::BuiltinClassDesc cd(
        L"PBTestOwner", 0x100, Class_ID(0x7e57, 1),
        [](BOOL loading) -> void* {
            auto* o = new Owner;
            if (!loading) OwnerClass().MakeAutoParamBlocks(o);
            return static_cast<Animatable*>(o);
        },
        L"Tests");
    return cd;
}

ParamBlockDesc2& OwnerBlockDesc() {
    static ParamBlockDesc2 desc(
        0, L"testParams", 0, &OwnerClass(), P_AUTO_CONSTRUCT, 0,
        {
            ParamDef(kWidth, L"width", TYPE_WORLD, P_ANIMATABLE).Default(10.0f),
            ParamDef(kCount, L"count", TYPE_INT).Default(3).Accessor(&Accessor()),
            ParamDef(kLabel, L"label", TYPE_STRING).Accessor(&Accessor()),
            ParamDef(kMaps, L"maps", TYPE_TEXMAP_TAB).TableSize(2).Accessor(&Accessor()),
            ParamDef(kColour, L"colour", TYPE_RGBA, P_ANIMATABLE).Default(Color(1, 0, 0)),
            ParamDef(kWeights, L"weights", TYPE_FLOAT_TAB, P_ANIMATABLE).TableSize(3),
            ParamDef(kOwned, L"owned", TYPE_REFTARG).OwnersRef(1),
            ParamDef(kTemp, L"temp", TYPE_INT, P_TRANSIENT).Default(7),
            ParamDef(kTargets, L"", TYPE_REFTARG | TYPE_TAB),
            ParamDef(kNode, L"node", TYPE_INODE),
        });
    return desc;
}

Owner* NewOwner() {
    OwnerBlockDesc();
    return static_cast<Owner*>(static_cast<Animatable*>(OwnerClass().Create(FALSE)));
}

RefResult Listener::NotifyRefChanged(const Interval&, RefTargetHandle h, PartID& part, RefMessage m,
                                     BOOL) {
    auto* pb = dynamic_cast<IParamBlock2*>(h);
    int tab = -99;
    ParamID id = pb ? pb->LastNotifyParamID(tab) : -99;
    heard.push_back({m, part, id, tab});
    return REF_SUCCEED;
}

} // namespace pbtest
