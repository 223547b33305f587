#pragma once
// Class descriptors of the stand-in's own classes: built as statics, they register themselves
// in the class directory, so CreateInstance, the scene reader and scripts find the classes.

#include <functional>

#include "sdk/classdesc.h"

namespace host {

class BuiltinClassDesc : public ClassDesc2 {
public:
    using Factory = std::function<void*(BOOL loading)>;

    BuiltinClassDesc(const wchar_t* name, SClass_ID superClassID, Class_ID classID, Factory factory,
                     const wchar_t* category = L"Standard", int isPublic = 1)
        : name_(name), superClassID_(superClassID), classID_(classID), factory_(std::move(factory)),
          category_(category), public_(isPublic) {
        RegisterHostClass(this);
    }
    ~BuiltinClassDesc() override { UnregisterHostClass(this); }

    int IsPublic() override { return public_; }
    void* Create(BOOL loading = FALSE) override { return factory_(loading); }
    const wchar_t* ClassName() override { return name_; }
    const wchar_t* InternalName() override { return name_; }
    SClass_ID SuperClassID() override { return superClassID_; }
    Class_ID ClassID() override { return classID_; }
    const wchar_t* Category() override { return category_; }

private:
    const wchar_t* name_;
    SClass_ID superClassID_;
    Class_ID classID_;
    Factory factory_;
    const wchar_t* category_;
    int public_;
};

// A descriptor whose Create makes a T with its default constructor.
template <class T> BuiltinClassDesc::Factory MakeFactory() {
    return [](BOOL) -> void* { return new T(); };
}

} // namespace host
