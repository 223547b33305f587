#pragma once
// Class values (Integer, String, Point3 ...): what classOf answers for script values and what
// `as` and isKindOf take. Host classes (Box ...) are host objects of their own.

#include "maxscript/value.h"

namespace maxscript::detail {

class ClassValue : public HostObject {
public:
    ClassValue(std::wstring name, std::wstring superClassName)
        : name_(std::move(name)), superClassName_(std::move(superClassName)) {}

    const std::wstring& Name() const { return name_; }
    // The superclass's name, e.g. Number for Integer.
    const std::wstring& ParentName() const { return superClassName_; }

    std::wstring ClassName() const override { return L"Class"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return name_; }
    bool SameObject(const HostObject& other) const override;
    // Point3 x y z / Point2 x y construct points; other classes have no constructor.
    Value Call(const Args& args) override;

private:
    std::wstring name_;
    std::wstring superClassName_;
};

// The class value named `name` if `value` is one, otherwise null.
const ClassValue* AsClassValue(const Value& value);

// classOf / superClassOf of any value (host objects answer for themselves).
Value ClassOfValue(const Value& value);
Value SuperClassOfValue(const Value& value);
// isKindOf: the value's class or one of its superclasses is `cls`.
bool IsKindOf(const Value& value, const Value& cls);

} // namespace maxscript::detail
