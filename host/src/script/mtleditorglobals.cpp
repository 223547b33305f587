// The compact material editor from scripts: `meditMaterials[i]` (1-based, get and set),
// `meditMaterials.count`, `getMeditMaterial i` and `setMeditMaterial i m`.

#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

int SlotOf(const Value& index) {
    const int i = index.ToInteger();
    if (i < 1 || i > NUM_MTL_SLOTS)
        maxscript::ThrowRuntimeError(L"Material editor slot out of range: " + index.Print());
    return i - 1;
}

MtlBase* MtlOf(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Material");
    const SClass_ID s = t ? t->SuperClassID() : 0;
    if (s != SCLASS_MATERIAL && s != SCLASS_TEXMAP) maxscript::ThrowConversionError(v, L"Material");
    return static_cast<MtlBase*>(t);
}

class MeditMaterials final : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"MaterialLibrary"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"#meditMaterials"; }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(NUM_MTL_SLOTS);
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        return Wrap(GetCOREInterface()->GetMtlSlot(SlotOf(index)));
    }
    void SetIndexed(const Value& index, const Value& value) override {
        GetCOREInterface()->PutMtlToMtlEditor(MtlOf(value), SlotOf(index));
    }
    std::optional<std::vector<Value>> Items() override {
        std::vector<Value> items;
        for (int i = 0; i < NUM_MTL_SLOTS; ++i)
            items.push_back(Wrap(GetCOREInterface()->GetMtlSlot(i)));
        return items;
    }
};

} // namespace

void InstallMtlEditorGlobals() {
    SetSceneGlobal(L"meditMaterials", Value::Object(std::make_shared<MeditMaterials>()));
    SetSceneFunction(L"getMeditMaterial", [](const Args& args) {
        args.ExpectCount(1);
        return Wrap(GetCOREInterface()->GetMtlSlot(SlotOf(args[0])));
    });
    SetSceneFunction(L"setMeditMaterial", [](const Args& args) {
        args.ExpectCount(2);
        GetCOREInterface()->PutMtlToMtlEditor(MtlOf(args[1]), SlotOf(args[0]));
        return Value::Ok();
    });
}

} // namespace host::script
