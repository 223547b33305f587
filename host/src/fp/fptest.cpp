#include "sdk/fptest.h"

#include "sdk/fpscript.h"
#include "src/fp/script_objects.h"

using maxscript::Value;

namespace host::test {
namespace {

Value Call(FPInterface* fpi, const std::wstring& functionName, std::initializer_list<Value> args,
           KeywordArgs keywords) {
    const FPFunctionDef* fn = fpi->GetDesc()->FindFunction(functionName.c_str());
    if (!fn) maxscript::ThrowUnknownProperty(functionName, MakeInterfaceValue(fpi));
    maxscript::Keywords kw;
    for (const auto& [name, value] : keywords)
        kw.Set(name, value);
    return CallPublishedFunction(fpi, *fn, std::vector<Value>(args), kw);
}

} // namespace

Value CallFP(const std::wstring& interfaceName, const std::wstring& functionName,
             std::initializer_list<Value> args, KeywordArgs keywords) {
    FPInterfaceDesc* desc = FindCoreInterface(interfaceName.c_str());
    if (!desc) maxscript::ThrowRuntimeError(L"No core interface named " + interfaceName);
    return Call(desc, functionName, args, keywords);
}

Value CallMixin(ReferenceTarget* object, const std::wstring& interfaceName,
                const std::wstring& functionName, std::initializer_list<Value> args,
                KeywordArgs keywords) {
    FPInterface* fpi = detail::FindMixin(object, interfaceName);
    if (!fpi) maxscript::ThrowRuntimeError(L"The object has no interface named " + interfaceName);
    return Call(fpi, functionName, args, keywords);
}

} // namespace host::test
