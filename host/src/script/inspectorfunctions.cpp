// The inspector functions of scripts: what an object offers and where a class is used.
//
//   showInterface <interface>  the interface's properties and methods, printed; answers OK
//   showInterfaces <object>    every published interface of the object (a node: of its base
//                              object too), printed; answers OK
//   showProperties <object>    one line per property (".length : worldUnits"); answers whether
//                              there were any
//   getPropNames <object>      the property names as an array of names (a node: its base
//                              object's, as the host answers)
//   getClassInstances <class> [target:<object>]
//                              the instances of a class that the scene (or the target) holds
//                              through references, each once, in reference order

#include <algorithm>
#include <set>

#include "maxscript/text.h"
#include "sdk/classdesc.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/iparamb.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/fp/script_objects.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"
#include "src/script/userscriptglobals.h"

namespace host::script {

using maxscript::Args;
using maxscript::Value;

namespace {

// A type as the inspector prints it.
std::wstring PublishedTypeName(int type) {
    const int base = type & 0x7FF;
    std::wstring name;
    switch (base) {
    case TYPE_FLOAT:
        name = L"float";
        break;
    case TYPE_INT:
        name = L"integer";
        break;
    case TYPE_BOOL:
        name = L"boolean";
        break;
    case TYPE_STRING:
    case TYPE_TSTR:
        name = L"string";
        break;
    case TYPE_INODE:
        name = L"node";
        break;
    case TYPE_REFTARG:
        name = L"maxObject";
        break;
    case TYPE_INDEX:
        name = L"index";
        break;
    case TYPE_MATRIX3:
        name = L"matrix3";
        break;
    case TYPE_POINT2:
        name = L"point2";
        break;
    case TYPE_VOID:
        name = L"void";
        break;
    case TYPE_BITARRAY:
        name = L"bitArray";
        break;
    case TYPE_INTERFACE:
        name = L"Interface";
        break;
    case TYPE_NAME:
        name = L"name";
        break;
    case TYPE_COLOR:
        name = L"color";
        break;
    default:
        name = L"value";
        break;
    }
    if (type & TYPE_TAB) name += L" array";
    if (type & TYPE_BR) name = L"&" + name;
    return name;
}

std::wstring ParamTypeName(int type) {
    const bool table = (type & TYPE_TAB) != 0;
    std::wstring name;
    switch (type & 0x7FF) {
    case TYPE_FLOAT:
    case TYPE_COLOR_CHANNEL:
        name = L"float";
        break;
    case TYPE_INT:
    case TYPE_RADIOBTN_INDEX:
        name = L"integer";
        break;
    case TYPE_RGBA:
        name = L"RGB color";
        break;
    case TYPE_FRGBA:
        name = L"fRGBA color";
        break;
    case TYPE_POINT3:
        name = L"point3";
        break;
    case TYPE_POINT4:
        name = L"point4";
        break;
    case TYPE_BOOL:
        name = L"boolean";
        break;
    case TYPE_ANGLE:
        name = L"angle";
        break;
    case TYPE_PCNT_FRAC:
        name = L"percent";
        break;
    case TYPE_WORLD:
        name = L"worldUnits";
        break;
    case TYPE_STRING:
        name = L"string";
        break;
    case TYPE_FILENAME:
        name = L"filename";
        break;
    case TYPE_TIMEVALUE:
        name = L"time";
        break;
    case TYPE_MTL:
        name = L"material";
        break;
    case TYPE_TEXMAP:
        name = L"texturemap";
        break;
    case TYPE_BITMAP:
        name = L"bitmap";
        break;
    case TYPE_INODE:
        name = L"node";
        break;
    case TYPE_MATRIX3:
        name = L"matrix3";
        break;
    default:
        name = L"maxObject";
        break;
    }
    return table ? name + L" array" : name;
}

void Print(const std::wstring& line) {
    maxscript::Listener().puts(line + L"\n");
}

void ShowPublished(FPInterface* fpi) {
    FPInterfaceDesc* desc = fpi->GetDesc();
    Print(std::wstring(L"  Interface: ") + desc->InternalName());
    Print(L"   Properties:");
    for (int i = 0; i < desc->NumProperties(); ++i) {
        const FPPropertyDef& p = desc->GetProperty(i);
        Print(L"    ." + p.name + L" : " + PublishedTypeName(p.type) + L" : " +
              (p.setterID == FP_NO_FUNCTION ? L"Read" : L"Read|Write"));
    }
    Print(L"   Methods:");
    for (int i = 0; i < desc->NumFunctions(); ++i) {
        const FPFunctionDef& f = desc->GetFunction(i);
        std::wstring line = L"    <" + PublishedTypeName(f.resultType) + L">" + f.name;
        if (f.params.empty()) line += L"()";
        for (const FPParamDef& p : f.params)
            line += L" " + (p.keyword ? p.name + L":" : L"") + L"<" + PublishedTypeName(p.type) +
                    L">" + (p.keyword ? L"" : p.name);
        Print(line);
        for (const FPParamDef& p : f.params)
            if (p.keyword)
                Print(L"       " + p.name + L" default value: " +
                      ToScriptValue(p.defaultValue, p.type).Print());
    }
    Print(L"   Actions:");
}

void ShowScriptInterface(const InterfaceObject& object) {
    Print(L"  Interface: " + object.Name());
    Print(L"   Properties:");
    for (const auto& [name, writable] : object.PropertyList())
        Print(L"    ." + name + L" : value : " + (writable ? L"Read|Write" : L"Read"));
    Print(L"   Methods:");
    for (const auto& [name, argc] : object.MethodList())
        Print(L"    <value>" + name + (argc == 0 ? L"()" : L" ..."));
    Print(L"   Actions:");
}

// The published interfaces of a target's class that the target answers.
std::vector<FPInterface*> InterfacesOf(ReferenceTarget* target) {
    std::vector<FPInterface*> found;
    ClassDesc* cd = target ? FindClass(target->SuperClassID(), target->ClassID()) : nullptr;
    for (int i = 0; cd && i < cd->NumInterfaces(); ++i)
        if (auto* fpi =
                dynamic_cast<FPInterface*>(target->GetInterface(cd->GetInterface(i)->GetID())))
            found.push_back(fpi);
    return found;
}

ReferenceTarget* BaseObjectOf(ReferenceTarget* target) {
    if (!target || target->SuperClassID() != SCLASS_NODE) return target;
    Object* obj = static_cast<INode*>(target)->GetObjectRef();
    return obj ? obj->FindBaseObject() : nullptr;
}

struct PropertyEntry {
    std::wstring name;
    std::wstring type;
};

// Parameters of the target's blocks (both generations) and its published properties.
std::vector<PropertyEntry> PropertiesOf(ReferenceTarget* target) {
    std::vector<PropertyEntry> props;
    if (!target) return props;
    std::set<std::wstring> seen;
    auto add = [&](const std::wstring& name, const std::wstring& type) {
        if (!name.empty() && seen.insert(maxscript::detail::Fold(name)).second)
            props.push_back({name, type});
    };
    auto addBlock2 = [&](IParamBlock2* pb) {
        for (int i = 0; pb && i < pb->NumParams(); ++i) {
            const ParamDef& def = pb->GetParamDef(pb->IndextoID(i));
            if (def.int_name) add(def.int_name, ParamTypeName(def.type));
        }
    };
    if (target->SuperClassID() == SCLASS_PARAMBLOCK2) addBlock2(static_cast<IParamBlock2*>(target));
    for (int i = 0; i < target->NumParamBlocks(); ++i)
        addBlock2(target->GetParamBlock(i));
    for (int r = 0; r < target->NumRefs(); ++r) {
        auto* pb = dynamic_cast<IParamBlock*>(target->GetReference(r));
        if (!pb || pb->SuperClassID() != SCLASS_PARAMBLOCK) continue;
        for (int i = 0; i < pb->NumParams(); ++i)
            if (const wchar_t* name = pb->GetParamName(i)) add(name, L"float");
    }
    for (FPInterface* fpi : InterfacesOf(target)) {
        FPInterfaceDesc* desc = fpi->GetDesc();
        for (int i = 0; i < desc->NumProperties(); ++i)
            add(desc->GetProperty(i).name, PublishedTypeName(desc->GetProperty(i).type));
    }
    return props;
}

ReferenceTarget* TargetArgument(const Args& args) {
    ReferenceTarget* target = Unwrap(args[0], L"MAXWrapper");
    if (!target) maxscript::ThrowConversionError(args[0], L"MAXWrapper");
    return target;
}

Value ShowInterface(const Args& args) {
    args.ExpectCount(1);
    if (args[0].IsObject()) {
        if (auto* fp = dynamic_cast<host::detail::InterfaceObject*>(args[0].AsObject().get())) {
            ShowPublished(fp->Interface());
            return Value::Ok();
        }
        if (auto* own = dynamic_cast<InterfaceObject*>(args[0].AsObject().get())) {
            ShowScriptInterface(*own);
            return Value::Ok();
        }
    }
    maxscript::ThrowConversionError(args[0], L"Interface");
}

Value ShowInterfaces(const Args& args) {
    args.ExpectCount(1);
    ReferenceTarget* target = TargetArgument(args);
    std::vector<ReferenceTarget*> owners{target};
    if (ReferenceTarget* base = BaseObjectOf(target); base && base != target)
        owners.push_back(base);
    for (ReferenceTarget* owner : owners)
        for (FPInterface* fpi : InterfacesOf(owner))
            ShowPublished(fpi);
    return Value::Ok();
}

// showProperties <object> [<pattern>]: the pattern takes '*' and '?', case-insensitively.
Value ShowProperties(const Args& args) {
    args.ExpectCount(1, 2);
    const std::wstring pattern = args.Count() == 2 ? args[1].ToString() : L"*";
    bool any = false;
    for (const PropertyEntry& p : PropertiesOf(BaseObjectOf(TargetArgument(args)))) {
        if (!maxscript::detail::WildcardMatch(maxscript::detail::Fold(p.name),
                                              maxscript::detail::Fold(pattern)))
            continue;
        Print(L"  ." + p.name + L" : " + p.type);
        any = true;
    }
    return Value::Bool(any);
}

Value GetPropNames(const Args& args) {
    args.ExpectCount(1, 2); // #static / #dynamic: the stand-in's properties are all static
    std::vector<Value> names;
    for (const PropertyEntry& p : PropertiesOf(BaseObjectOf(TargetArgument(args))))
        names.push_back(Value::Name(p.name));
    return Value::Array(std::move(names));
}

Value GetClassInstances(const Args& args) {
    args.ExpectCount(1);
    auto identity = ScriptClassIdentity(args[0]);
    if (!identity) maxscript::ThrowConversionError(args[0], L"MAXClass");
    std::vector<ReferenceTarget*> pending;
    if (const Value* target = args.keywords.Find(L"target"); target && !target->IsUndefined()) {
        pending.push_back(Unwrap(*target, L"MAXWrapper"));
    } else {
        pending.push_back(GetCOREInterface()->GetRootNode());
        for (INode* node : SceneNodes())
            pending.push_back(node);
    }
    std::set<ReferenceTarget*> visited;
    std::vector<Value> found;
    // Depth first, each target's references in order.
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        if (!t || !visited.insert(t).second) continue;
        if (t->SuperClassID() == identity->first && t->ClassID() == identity->second)
            found.push_back(Wrap(t));
        for (int i = t->NumRefs() - 1; i >= 0; --i)
            pending.push_back(t->GetReference(i));
    }
    return Value::Array(std::move(found));
}

} // namespace

void InstallInspectorFunctions() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    SetSceneFunction(L"showInterface", ShowInterface);
    SetSceneFunction(L"showInterfaces", ShowInterfaces);
    SetSceneFunction(L"showProperties", ShowProperties);
    SetSceneFunction(L"getPropNames", GetPropNames);
    SetSceneFunction(L"getClassInstances", GetClassInstances);
}

} // namespace host::script
