#include "src/fp/script_objects.h"

#include "sdk/classdesc.h"
#include "sdk/reference.h"
#include "sdk/scriptwrap.h"
#include "sdk/textconv.h"

namespace host::detail {

std::wstring Widen(const char* text) {
    return FromUtf8(text ? text : "");
}

ReferenceTarget* TargetOf(const maxscript::Value& value) {
    if (!value.IsObject()) return nullptr;
    const auto* object = dynamic_cast<const script::TargetObject*>(value.AsObject().get());
    return object ? object->Target() : nullptr;
}

maxscript::Value MakeFunctionValue(FPInterface* fpi, const FPFunctionDef& fn) {
    const FunctionID id = fn.id;
    return maxscript::Value::Function(
        maxscript::MakeNativeFunction(fn.name, [fpi, id](const maxscript::Args& args) {
            const FPFunctionDef* def = fpi->GetDesc()->FindFunction(id);
            return CallPublishedFunction(fpi, *def, args.positional, args.keywords);
        }));
}

std::wstring InterfaceObject::ClassName() const {
    return fpi_->GetDesc()->IsCore() ? L"Interface" : L"MixinInterface";
}

std::wstring InterfaceObject::PrintForm() const {
    return L"<" + ClassName() + L":" + fpi_->GetDesc()->InternalName() + L">";
}

maxscript::Value InterfaceObject::GetProperty(const std::wstring& name) {
    FPInterfaceDesc* desc = fpi_->GetDesc();
    if (const FPPropertyDef* prop = desc->FindProperty(name.c_str()))
        return GetPublishedProperty(fpi_, *prop);
    if (const FPFunctionDef* fn = desc->FindFunction(name.c_str()))
        return MakeFunctionValue(fpi_, *fn);
    return HostObject::GetProperty(name);
}

void InterfaceObject::SetProperty(const std::wstring& name, const maxscript::Value& value) {
    if (const FPPropertyDef* prop = fpi_->GetDesc()->FindProperty(name.c_str()))
        return SetPublishedProperty(fpi_, *prop, value);
    HostObject::SetProperty(name, value);
}

maxscript::Value InterfaceObject::CallMethod(const std::wstring& name,
                                             const std::vector<maxscript::Value>& positional,
                                             const maxscript::Keywords& keywords) {
    if (const FPFunctionDef* fn = fpi_->GetDesc()->FindFunction(name.c_str()))
        return CallPublishedFunction(fpi_, *fn, positional, keywords);
    return HostObject::CallMethod(name, positional, keywords);
}

bool InterfaceObject::SameObject(const maxscript::HostObject& other) const {
    const auto* o = dynamic_cast<const InterfaceObject*>(&other);
    return o && o->fpi_ == fpi_;
}

} // namespace host::detail
