#pragma once
// The host objects that stand for published interfaces and for reference targets in scripts.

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

// A reference target without a scene value of its own: its class's mixins are its methods and
// properties.
class TargetObject : public maxscript::HostObject, public ScriptTargetObject {
public:
    explicit TargetObject(ReferenceTarget* target) : target_(target) {}

    ReferenceTarget* GetTarget() const override { return target_; }

    std::wstring ClassName() const override;
    std::wstring SuperClassName() const override { return L"ReferenceTarget"; }
    std::wstring PrintForm() const override;
    maxscript::Value GetProperty(const std::wstring& name) override;
    void SetProperty(const std::wstring& name, const maxscript::Value& value) override;
    maxscript::Value CallMethod(const std::wstring& name,
                                const std::vector<maxscript::Value>& positional,
                                const maxscript::Keywords& keywords) override;
    bool SameObject(const maxscript::HostObject& other) const override;

private:
    ReferenceTarget* target_;
};

// A function of an interface as a value (`f = Torvanes.NumTorvanes`).
maxscript::Value MakeFunctionValue(FPInterface* fpi, const FPFunctionDef& fn);

// The mixin published as `interfaceName` by the class of `target`, or null.
FPInterface* FindMixin(ReferenceTarget* target, const std::wstring& interfaceName);

// Narrow (UTF-8 or ASCII) text as a wide string, for error texts of C++ exceptions.
std::wstring Widen(const char* text);

} // namespace host::detail
