// The core interface "pluginManager": the loaded plug-ins as scripts see them. Indices are
// 1-based in scripts (index parameters), in load order.
#include "sdk/fp.h"
#include "sdk/plugin.h"

#include <vector>

namespace {

enum PluginManagerFunction : FunctionID {
    kDllCount = 0,
    kDllName = 1,
    kDllClassCount = 2,
};

class PluginManagerInterface : public FPInterfaceDesc {
public:
    PluginManagerInterface()
        : FPInterfaceDesc(
              Interface_ID(0x60c42b11, 0x3a2f59d4), L"pluginManager", 0, nullptr, FP_CORE,
              {
                  // The plug-in's description, as its LibDescription answered.
                  {kDllName, L"pluginDllName", TYPE_TSTR_BV, {{L"index", TYPE_INDEX}}},
                  // The number of classes the plug-in registered (the stand-in's).
                  {kDllClassCount, L"pluginDllClassCount", TYPE_INT, {{L"index", TYPE_INDEX}}},
              },
              {{kDllCount, FP_NO_FUNCTION, L"pluginDllCount", TYPE_INT}}) {}

    FPStatus _dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) override {
        const std::vector<host::LoadedPlugin> plugins = host::LoadedPlugins();
        switch (fid) {
        case kDllCount:
            result = FPValue::Int(static_cast<int>(plugins.size()));
            return FPS_OK;
        case kDllName:
            result = FPValue::TStr(WStr(At(plugins, p).description));
            return FPS_OK;
        case kDllClassCount:
            result = FPValue::Int(At(plugins, p).numClasses);
            return FPS_OK;
        default:
            return FPS_NO_SUCH_FUNCTION;
        }
    }

private:
    // The plug-in the index argument names; an index outside the list is a range error.
    static const host::LoadedPlugin& At(const std::vector<host::LoadedPlugin>& plugins,
                                        FPParams* p) {
        const int i = (*p)[0].i;
        if (i < 0 || i >= static_cast<int>(plugins.size())) throw host::OutOfRangeException();
        return plugins[static_cast<std::size_t>(i)];
    }
};

PluginManagerInterface thePluginManager;

} // namespace
