#pragma once
// Host objects for tests: a node-like object with properties, methods, items and a
// constructor class, recording what scripts do to them.

#include "maxscript/maxscript.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace maxscript::testing {

// Records every method call as "Name(arg, arg, key:value)".
class FakeObject : public HostObject {
public:
    FakeObject(std::wstring className, std::wstring name)
        : className_(std::move(className)), name_(std::move(name)) {
        properties[L"name"] = Value::String(name_);
    }

    std::wstring ClassName() const override { return className_; }
    std::wstring SuperClassName() const override { return L"FakeSuper"; }
    std::wstring PrintForm() const override { return L"$" + className_ + L":" + name_; }

    Value GetProperty(const std::wstring& name) override {
        for (const auto& [key, value] : properties)
            if (SameName(key, name)) return value;
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        for (auto& [key, existing] : properties) {
            if (SameName(key, name)) {
                existing = value;
                return;
            }
        }
        HostObject::SetProperty(name, value);
    }
    Value CallMethod(const std::wstring& name, const std::vector<Value>& positional,
                     const Keywords& keywords) override {
        if (!SameName(name, L"Reload") && !SameName(name, L"AddTorvane") &&
            !SameName(name, L"GetDuplicateLayerWithoutSameHierarchyOnMerge") &&
            !SameName(name, L"setDuplicateLayerWithoutSameHierarchyOnMerge") &&
            !SameName(name, L"executeAction") && !SameName(name, L"resetParticleView"))
            return HostObject::CallMethod(name, positional, keywords);
        std::wstring call = name + L"(";
        bool first = true;
        for (const Value& v : positional) {
            call += (first ? L"" : L", ") + v.Print();
            first = false;
        }
        for (const auto& [key, value] : keywords) {
            call += (first ? L"" : L", ") + key + L":" + value.Print();
            first = false;
        }
        calls.push_back(call + L")");
        if (SameName(name, L"GetDuplicateLayerWithoutSameHierarchyOnMerge"))
            return Value::Bool(true);
        return Value::Ok();
    }
    Value GetIndexed(const Value& index) override {
        int i = index.ToInteger();
        if (i < 1 || static_cast<std::size_t>(i) > children.size()) return Value();
        return children[static_cast<std::size_t>(i) - 1];
    }
    std::optional<std::vector<Value>> Items() override {
        if (children.empty()) return std::nullopt;
        return children;
    }

    std::map<std::wstring, Value> properties;
    std::vector<Value> children;
    std::vector<std::wstring> calls;

private:
    std::wstring className_;
    std::wstring name_;
};

// A class whose call constructs a FakeObject with the keyword properties given.
class FakeClass : public HostObject {
public:
    explicit FakeClass(std::wstring name) : name_(std::move(name)) {}
    std::wstring ClassName() const override { return L"GeometryClass"; }
    std::wstring SuperClassName() const override { return L"MAXWrapper"; }
    std::wstring PrintForm() const override { return name_; }
    Value Call(const Args& args) override {
        args.ExpectCount(0);
        auto object = std::make_shared<FakeObject>(name_, args.keywords.Get(L"name").Display());
        for (const auto& [key, value] : args.keywords)
            object->properties[key] = value;
        made.push_back(object);
        return Value::Object(object);
    }
    std::vector<std::shared_ptr<FakeObject>> made;

private:
    std::wstring name_;
};

} // namespace maxscript::testing
