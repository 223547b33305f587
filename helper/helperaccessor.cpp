#include "helper/helperaccessor.h"

#include <algorithm>

#include "helper/TorvanesHelper.h"
#include "helper/loadreference.h"
#include "helper/reflayers.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"

namespace {

// Runs an operation with the accessor switched off for the helper, so that what the operation
// writes into the block causes no further reaction.
template <class Operation> void Quietly(TorvanesHelper* helper, Operation&& operation) {
    helper->SetAccessorEnabled(0);
    try {
        operation();
    } catch (...) {
        helper->SetAccessorEnabled(1);
        throw;
    }
    helper->SetAccessorEnabled(1);
}

class TorvanesPBAccessor : public PBAccessor {
public:
    void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override {
        auto* helper = dynamic_cast<TorvanesHelper*>(owner);
        if (!helper || !helper->GetBlock() || helper->GetAccessorEnabled() != 1) return;
        IParamBlock2* block = helper->GetBlock();
        switch (id) {
        case kHelperActive:
            if (block->GetInt(kHelperActive, t)) {
                LoadReference(helper);
            } else {
                helper->Unload();
                GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
            }
            break;
        // A switch to another file takes that file, whatever it holds.
        case kHelperFileName:
            helper->SetFileSwitched(true);
            Quietly(helper, [&] { helper->ReloadFile(); });
            break;
        case kHelperProxyFileName:
            if (block->GetInt(kHelperUseProxyInViewport, t)) {
                helper->SetFileSwitched(true);
                Quietly(helper, [&] { helper->ReloadFile(); });
            }
            break;
        case kHelperUseProxyInViewport:
            helper->SetFileSwitched(true);
            helper->ReloadFile();
            break;
        case kHelperUseNamePrefix:
            ApplyPrefixSwitch(helper);
            break;
        case kHelperReloadIfChanged:
            Quietly(helper, [&] { block->SetValue(kHelperPersistReloadType, t, v.i ? 1 : 0); });
            break;
        case kHelperPersistReloadType:
            // The three policies only: a value outside them is taken as the nearest one.
            v.i = std::clamp(v.i, kPersistReloadTypeMin, kPersistReloadTypeMax);
            Quietly(helper, [&] { block->SetValue(kHelperReloadIfChanged, t, v.i == 1 ? 1 : 0); });
            break;
        default:
            break;
        }
    }
};

} // namespace

PBAccessor* GetTorvanesPBAccessor() {
    static TorvanesPBAccessor accessor;
    return &accessor;
}
