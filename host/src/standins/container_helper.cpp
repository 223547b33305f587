// The container helper: a helper object with one parameter block and the container interface,
// whose calls go to a process-wide log (the stand-in has no nodes to load or unload for it).

#include "sdk/containerhelper.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

// The log is allocated on first use and never deleted, so it outlives static destruction; every
// container helper in the process appends to this one vector, and it is not stored per object.
std::vector<std::wstring>& CallLog() {
    static auto* log = new std::vector<std::wstring>();
    return *log;
}

// Declared ahead because GetDesc needs the interface descriptor, which is defined further down and
// itself points at theContainerClass.
FPInterfaceDesc* ContainerInterfaceDesc();

class ContainerHelper : public BlockOwner<HelperObject>, public FPMixinInterface {
public:
    Class_ID ClassID() override { return CONTAINER_HELPER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Container"; }

    using BlockOwner<HelperObject>::GetInterface;
    // Only CONTAINER_HELPER_INTERFACE is answered with the mixin; every other ID goes to
    // BlockOwner.
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == CONTAINER_HELPER_INTERFACE) return static_cast<FPMixinInterface*>(this);
        return BlockOwner<HelperObject>::GetInterface(id);
    }
    FPInterfaceDesc* GetDesc() override { return ContainerInterfaceDesc(); }

    // Each known function logs its name and the current setting, e.g. opB with setting 3 logs "opB
    // 3". Only queryC fills result, from queryAnswer (its default 1 gives true). Unknown ids
    // return FPS_NO_SUCH_FUNCTION and log nothing.
    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams*) override {
        const wchar_t* name = fid == CONTAINER_FN_OP_A      ? L"opA"
                              : fid == CONTAINER_FN_OP_B    ? L"opB"
                              : fid == CONTAINER_FN_QUERY_C ? L"queryC"
                                                            : nullptr;
        if (!name) return FPS_NO_SUCH_FUNCTION;
        CallLog().push_back(std::wstring(name) + L" " +
                            std::to_wstring(Param(CONTAINER_PARAM_SETTING)));
        if (fid == CONTAINER_FN_QUERY_C)
            result = FPValue::Bool(Param(CONTAINER_PARAM_QUERY_ANSWER) != 0);
        return FPS_OK;
    }

    // The copy gets its own block through CloneBlockInto; it shares the process-wide log with the
    // original.
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ContainerHelper;
        CloneBlockInto(copy, remap);
        return copy;
    }

private:
    // Reads at time 0. With no block it returns 0, so the log shows setting 0 and queryC answers
    // false.
    int Param(ParamID id) {
        IParamBlock2* pb = Block();
        return pb ? pb->GetInt(id, 0) : 0;
    }
};

// Blocks are auto-made only for new objects, not when loading. The double cast goes through
// HelperObject because the class also derives from FPMixinInterface.
BuiltinClassDesc theContainerClass(
    L"Container", SCLASS_HELPER, CONTAINER_HELPER_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* c = new ContainerHelper;
        if (!loading) MakeAutoParamBlocks(&theContainerClass, c);
        return static_cast<Animatable*>(static_cast<HelperObject*>(c));
    },
    L"Helpers");

ParamBlockDesc2 theContainerParams(
    0, L"params", 0, &theContainerClass, P_AUTO_CONSTRUCT, 0,
    {
        ParamDef(CONTAINER_PARAM_SETTING, L"setting", TYPE_INT).Default(0),
        ParamDef(CONTAINER_PARAM_QUERY_ANSWER, L"queryAnswer", TYPE_BOOL).Default(1),
    });

FPInterfaceDesc theContainerInterface(CONTAINER_HELPER_INTERFACE, L"ContainerOps", 0,
                                      &theContainerClass, FP_MIXIN,
                                      {FPFunctionDef(CONTAINER_FN_OP_A, L"opA", TYPE_VOID),
                                       FPFunctionDef(CONTAINER_FN_OP_B, L"opB", TYPE_VOID),
                                       FPFunctionDef(CONTAINER_FN_QUERY_C, L"queryC", TYPE_BOOL)});

FPInterfaceDesc* ContainerInterfaceDesc() {
    return &theContainerInterface;
}

} // namespace

namespace test {
// Clearing empties the one shared log for every container helper at once.
const std::vector<std::wstring>& ContainerHelperCalls() {
    return CallLog();
}
void ClearContainerHelperCalls() {
    CallLog().clear();
}
} // namespace test
} // namespace host
