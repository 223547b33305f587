// The LayerManager global of scripts.

#include "sdk/interface.h"
#include "sdk/layer.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

ILayerManager& Layers() {
    return *GetCOREInterface13()->GetLayerManager();
}

class LayerManagerObject : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"Interface"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"<Interface:LayerManager>"; }

    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(Layers().GetLayerCount());
        if (SameName(name, L"current")) return Wrap(Layers().GetCurrentLayer());
        return HostObject::GetProperty(name);
    }

    Value CallMethod(const std::wstring& name, const std::vector<Value>& args,
                     const maxscript::Keywords& keywords) override {
        auto expect = [&](std::size_t n) { maxscript::ExpectArgCount(name, args.size(), n); };
        if (SameName(name, L"newLayerFromName")) {
            expect(1);
            WStr layerName(args[0].ToString());
            // An existing name makes no layer.
            if (Layers().GetLayer(layerName)) return Value();
            return Wrap(Layers().CreateLayer(layerName));
        }
        if (SameName(name, L"newLayer")) {
            expect(0);
            return Wrap(Layers().CreateLayer(WStr()));
        }
        if (SameName(name, L"getLayerFromName")) {
            expect(1);
            return Wrap(Layers().GetLayer(WStr(args[0].ToString())));
        }
        if (SameName(name, L"getLayer")) {
            expect(1);
            return Wrap(Layers().GetLayer(args[0].ToInteger()));
        }
        if (SameName(name, L"deleteLayerByName")) {
            expect(1);
            return Value::Bool(Layers().DeleteLayer(WStr(args[0].ToString())));
        }
        if (SameName(name, L"GetDuplicateLayerWithoutSameHierarchyOnMerge")) {
            expect(0);
            return Value::Bool(Layers().GetDuplicateLayerWithoutSameHierarchyOnMerge());
        }
        if (SameName(name, L"setDuplicateLayerWithoutSameHierarchyOnMerge")) {
            expect(1);
            // persist: only decides whether the host remembers the option across sessions.
            (void)keywords;
            Layers().SetDuplicateLayerWithoutSameHierarchyOnMerge(args[0].ToBool());
            return Value::Ok();
        }
        return HostObject::CallMethod(name, args, keywords);
    }
};

} // namespace

void InstallLayerManagerGlobal() {
    SetSceneGlobal(L"LayerManager", Value::Object(std::make_shared<LayerManagerObject>()));
}

} // namespace host::script
