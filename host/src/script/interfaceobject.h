#pragma once
// Script values of the host's interface-like globals (`windows`, `maxOps`, `actionMan`, ...): a
// published name and its methods and properties, each a function of the call's arguments.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "maxscript/maxscript.h"

namespace host::script {

class InterfaceObject : public maxscript::HostObject {
public:
    using MethodFn = std::function<maxscript::Value(const std::vector<maxscript::Value>& args,
                                                    const maxscript::Keywords& keywords)>;
    using Getter = std::function<maxscript::Value()>;
    using Setter = std::function<void(const maxscript::Value&)>;

    explicit InterfaceObject(std::wstring name) : name_(std::move(name)) {}

    // A method taking exactly argc positional arguments (any number for -1); keywords are the
    // method's own business.
    InterfaceObject& Method(const std::wstring& name, int argc, MethodFn fn);
    // A property; without a setter it is read-only.
    InterfaceObject& Property(const std::wstring& name, Getter get, Setter set = nullptr);

    const std::wstring& Name() const { return name_; }
    // For the inspector: (name, writable) of each property, (name, argc) of each method.
    std::vector<std::pair<std::wstring, bool>> PropertyList() const;
    std::vector<std::pair<std::wstring, int>> MethodList() const;

    std::wstring ClassName() const override { return L"Interface"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"<Interface:" + name_ + L">"; }
    maxscript::Value GetProperty(const std::wstring& name) override;
    void SetProperty(const std::wstring& name, const maxscript::Value& value) override;
    maxscript::Value CallMethod(const std::wstring& name,
                                const std::vector<maxscript::Value>& positional,
                                const maxscript::Keywords& keywords) override;

private:
    struct MethodEntry {
        std::wstring name;
        int argc;
        MethodFn fn;
    };
    struct PropertyEntry {
        std::wstring name;
        Getter get;
        Setter set;
    };
    const MethodEntry* FindMethod(const std::wstring& name) const;
    const PropertyEntry* FindProperty(const std::wstring& name) const;

    std::wstring name_;
    std::vector<MethodEntry> methods_;
    std::vector<PropertyEntry> properties_;
};

// A new interface object, to be filled and registered as a scene global.
std::shared_ptr<InterfaceObject> MakeInterfaceObject(const std::wstring& name);

} // namespace host::script
