#pragma once
// The host objects that stand for published interfaces in scripts.

#include "sdk/fpscript.h"

#include <memory>

namespace host::detail {

// A core interface or a mixin: its functions are methods, its properties properties.
class InterfaceObject : public maxscript::HostObject {
public:
    explicit InterfaceObject(FPInterface* fpi) : fpi_(fpi) {}

    FPInterface* Interface() const { return fpi_; }

    std::wstring ClassName() const override;
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override;
    maxscript::Value GetProperty(const std::wstring& name) override;
    void SetProperty(const std::wstring& name, const maxscript::Value& value) override;
    maxscript::Value CallMethod(const std::wstring& name,
                                const std::vector<maxscript::Value>& positional,
                                const maxscript::Keywords& keywords) override;
    bool SameObject(const maxscript::HostObject& other) const override;

private:
    FPInterface* fpi_;
};

// A function of an interface as a value (`f = Torvanes.NumTorvanes`).
maxscript::Value MakeFunctionValue(FPInterface* fpi, const FPFunctionDef& fn);

// The mixin published as `interfaceName` by the class of `target`, or null.
FPInterface* FindMixin(ReferenceTarget* target, const std::wstring& interfaceName);

// The reference target a script value holds, or null for values that hold none; a deleted
// target raises the scene's deleted-object error.
ReferenceTarget* TargetOf(const maxscript::Value& value);

// Narrow (UTF-8 or ASCII) text as a wide string, for error texts of C++ exceptions.
std::wstring Widen(const char* text);

} // namespace host::detail
