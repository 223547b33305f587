// Script class constructors (`Dummy name:"d"`), keyword properties, and the usual
// construction of object classes as nodes.

#include <map>

#include "sdk/classdesc.h"
#include "sdk/interface.h"
#include "sdk/linkcontrol.h"
#include "sdk/object.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::Keywords;
using maxscript::SameName;
using maxscript::Value;

namespace {

// A class as scripts see it: callable to construct, printed by name, what classOf answers;
// `.classID` answers the Class_ID's two parts (#(a, b)), `.superclassID` the superclass.
class ScriptClass : public maxscript::HostObject {
public:
    ScriptClass(std::wstring name, SClass_ID sclass, Class_ID cls,
                std::function<Value(const Args&)> construct)
        : name_(std::move(name)), sclass_(sclass), cls_(cls), construct_(std::move(construct)) {}

    SClass_ID SuperClassId() const { return sclass_; }
    Class_ID ClassId() const { return cls_; }

    std::wstring ClassName() const override { return name_; }
    std::wstring SuperClassName() const override { return ScriptSuperClassName(sclass_); }
    std::wstring PrintForm() const override { return name_; }
    Value Call(const Args& args) override { return construct_(args); }
    Value ClassOf() override {
        return maxscript::MakeClassValue(ScriptSuperClassName(sclass_), L"MAXWrapper");
    }
    Value GetProperty(const std::wstring& name) override {
        // The parts as the host's 32-bit integers (parts above 0x7FFFFFFF read negative).
        if (SameName(name, L"classID"))
            return Value::Array({Value::Integer(static_cast<int>(cls_.PartA())),
                                 Value::Integer(static_cast<int>(cls_.PartB()))});
        if (SameName(name, L"superclassID")) return Value::Integer(static_cast<int>(sclass_));
        if (SameName(name, L"name")) return Value::String(name_);
        return HostObject::GetProperty(name);
    }

private:
    std::wstring name_;
    SClass_ID sclass_;
    Class_ID cls_;
    std::function<Value(const Args&)> construct_;
};

std::map<std::pair<SClass_ID, Class_ID>, Value>& Classes() {
    static auto* classes = new std::map<std::pair<SClass_ID, Class_ID>, Value>();
    return *classes;
}

} // namespace

bool IsObjectSuperclass(SClass_ID sclass) {
    return sclass == SCLASS_GEOMOBJECT || sclass == SCLASS_SHAPE || sclass == SCLASS_LIGHT ||
           sclass == SCLASS_CAMERA || sclass == SCLASS_HELPER;
}

void RegisterScriptClass(const std::wstring& name, SClass_ID sclass, Class_ID cls,
                         std::function<Value(const Args&)> construct) {
    Value value =
        Value::Object(std::make_shared<ScriptClass>(name, sclass, cls, std::move(construct)));
    Classes()[{sclass, cls}] = value;
    SetSceneGlobal(name, value);
}

void RegisterScriptClass(const std::wstring& name, SClass_ID sclass, Class_ID cls) {
    RegisterScriptClass(name, sclass, cls, [name, sclass, cls](const Args& args) {
        args.ExpectCount(0);
        auto* anim = static_cast<Animatable*>(GetCOREInterface()->CreateInstance(sclass, cls));
        if (!anim || !anim->IsRefTarget())
            maxscript::ThrowRuntimeError(L"Cannot create an instance of " + name);
        auto* target = static_cast<ReferenceTarget*>(anim);
        if (IsObjectSuperclass(sclass)) {
            auto* obj = dynamic_cast<Object*>(target);
            if (!obj) {
                target->MaybeAutoDelete();
                maxscript::ThrowRuntimeError(name + L" does not make an object");
            }
            return CreateNodeWithKeywords(obj, args.keywords);
        }
        Value v = Wrap(target);
        try {
            ApplyKeywords(v, args.keywords);
        } catch (...) {
            target->MaybeAutoDelete();
            throw;
        }
        return v;
    });
}

std::optional<std::pair<SClass_ID, Class_ID>> ScriptClassIdentity(const Value& v) {
    const auto* c = v.IsObject() ? dynamic_cast<const ScriptClass*>(v.AsObject().get()) : nullptr;
    if (!c) return std::nullopt;
    return std::make_pair(c->SuperClassId(), c->ClassId());
}

Value ScriptClassValue(SClass_ID sclass, Class_ID cls) {
    auto it = Classes().find({sclass, cls});
    return it == Classes().end() ? Value() : it->second;
}

void ApplyKeywords(const Value& target, const Keywords& keywords,
                   const std::vector<std::wstring>& skip) {
    for (const auto& [name, value] : keywords) {
        bool skipped = false;
        for (const auto& s : skip)
            skipped = skipped || SameName(s, name);
        if (!skipped) target.AsObject()->SetProperty(name, value);
    }
}

Value CreateNodeWithKeywords(Object* obj, const Keywords& keywords) {
    Interface* ip = GetCOREInterface();
    WStr name;
    if (const Value* given = keywords.Find(L"name")) {
        name = WStr(given->ToString());
    } else {
        // As the host names what it creates: the default name with a number from 001.
        WStr base;
        obj->InitNodeName(base);
        for (int i = 1;; ++i) {
            name.printf(L"%s%03d", base.data(), i);
            if (!ip->GetINodeByName(name.data())) break;
        }
    }
    INode* node = ip->CreateObjectNode(obj, name.data());
    Value v = Wrap(node);
    try {
        ApplyKeywords(v, keywords, {L"name"});
    } catch (...) {
        // A bad keyword leaves no half-made node behind.
        ip->DeleteNode(node, FALSE, FALSE);
        throw;
    }
    return v;
}

void InstallStandardScriptClasses() {
    RegisterScriptClass(L"Dummy", SCLASS_HELPER, DUMMY_CLASS_ID);
    RegisterScriptClass(L"Omnilight", SCLASS_LIGHT, OMNI_LIGHT_CLASS_ID);
    RegisterScriptClass(L"Freecamera", SCLASS_CAMERA, FREE_CAMERA_CLASS_ID);
    // The host's name of the link controller (the class table's "Link_Control" stays too).
    RegisterScriptClass(L"Link_Constraint", SCLASS_CTRL_MATRIX3, LINK_CONTROL_CLASS_ID);
    // The standard lights under the host's names (the class table's names stay too).
    RegisterScriptClass(L"targetSpot", SCLASS_LIGHT, Class_ID(0x1012, 0));
    RegisterScriptClass(L"TargetDirectionalLight", SCLASS_LIGHT, Class_ID(0x1013, 0));
    RegisterScriptClass(L"freeSpot", SCLASS_LIGHT, Class_ID(0x1014, 0));
    RegisterScriptClass(L"DirectionalLight", SCLASS_LIGHT, Class_ID(0x1015, 0));
}

} // namespace host::script
