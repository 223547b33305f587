#pragma once
// Scene items in MAXScript: the script value of any reference target (a weak handle that
// reports "Attempt to access deleted scene object" once the target is gone), and the registry
// through which modules add properties, methods and constructors per superclass or class.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maxscript/value.h"
#include "sdk/fpscript.h"
#include "sdk/reference.h"

class INode;
class Object;

namespace host::script {

// The script value of a reference target. Holds the target weakly: once the target is freed
// (or parked in the undo buffer after a deletion) every access throws the runtime error
// "Attempt to access deleted scene object"; an undo that revives it makes it usable again.
// Published functions take it as a reference-target argument.
class TargetObject : public maxscript::HostObject {
public:
    explicit TargetObject(ReferenceTarget* target);
    ~TargetObject() override;
    TargetObject(const TargetObject&) = delete;
    TargetObject& operator=(const TargetObject&) = delete;

    // Target(): a deleted target cannot be passed on either.
    ReferenceTarget* GetTarget() const { return Target(); }

    // The live target; throws the deleted-object error when it is gone.
    ReferenceTarget* Target() const;
    // The live target or null.
    ReferenceTarget* TryTarget() const;
    bool IsDeleted() const { return TryTarget() == nullptr; }

    std::wstring ClassName() const override;
    std::wstring SuperClassName() const override;
    // Nodes print as "$<ClassName>:<name> @ [x,y,z]", other targets as "<ClassName>:<name>"
    // or "<ClassName>"; a deleted target as "<Deleted scene object>".
    std::wstring PrintForm() const override;
    maxscript::Value GetProperty(const std::wstring& name) override;
    void SetProperty(const std::wstring& name, const maxscript::Value& value) override;
    maxscript::Value CallMethod(const std::wstring& name,
                                const std::vector<maxscript::Value>& positional,
                                const maxscript::Keywords& keywords) override;
    maxscript::Value GetIndexed(const maxscript::Value& index) override;
    void SetIndexed(const maxscript::Value& index, const maxscript::Value& value) override;
    bool SameObject(const maxscript::HostObject& other) const override;

private:
    ReferenceTarget* target_;
    std::uint64_t serial_;
};

// The script value of a target: undefined for null, else a TargetObject.
maxscript::Value Wrap(ReferenceTarget* target);
// The target a script value holds: null for undefined; throws the deleted-object error for a
// deleted one and a type error ("<what> expected, got: <value>") for other values.
ReferenceTarget* Unwrap(const maxscript::Value& value, const wchar_t* what = L"Scene object");
// A node from a script value; undefined gives null, other values a type error.
INode* UnwrapNode(const maxscript::Value& value);
// A node a function needs: undefined and other values give the type error ("node").
INode* RequireNode(const maxscript::Value& value);

// Properties and methods of targets, contributed per superclass (and optionally per class).
// Each function answers nullopt / false when the name is not its own, so the next provider
// (class-specific ones first, then superclass ones, then those for every target) is asked.
struct Provider {
    std::function<std::optional<maxscript::Value>(ReferenceTarget* target,
                                                  const std::wstring& name)>
        get;
    std::function<bool(ReferenceTarget* target, const std::wstring& name,
                       const maxscript::Value& value)>
        set;
    std::function<std::optional<maxscript::Value>(ReferenceTarget* target, const std::wstring& name,
                                                  const std::vector<maxscript::Value>& positional,
                                                  const maxscript::Keywords& keywords)>
        call;
    // `obj[i]` and `obj[i] = v` (the index as the script wrote it, 1-based).
    std::function<std::optional<maxscript::Value>(ReferenceTarget* target,
                                                  const maxscript::Value& index)>
        getIndexed;
    std::function<bool(ReferenceTarget* target, const maxscript::Value& index,
                       const maxscript::Value& value)>
        setIndexed;
};
// Superclass 0 means every target.
void RegisterProvider(SClass_ID sclass, Provider provider);
void RegisterProvider(SClass_ID sclass, Class_ID cls, Provider provider);

// The class name a script sees: the class descriptor's ClassName, else GetClassName.
std::wstring ScriptClassName(ReferenceTarget* target);
// The script name of a superclass ("GeometryClass", "Helper", "Light", "Modifier", ...).
std::wstring ScriptSuperClassName(SClass_ID sclass);

// A script class constructor: a global callable value `name` (classOf answers it for targets
// of that class). construct receives the call's arguments and answers the new value;
// ApplyKeywords may be used for the keyword properties.
void RegisterScriptClass(const std::wstring& name, SClass_ID sclass, Class_ID cls,
                         std::function<maxscript::Value(const maxscript::Args& args)> construct);
// The same with the usual construction: a new instance from the class directory; for object
// classes (geometry, shape, light, camera, helper) a node holding it made by
// CreateNodeWithKeywords, otherwise the instance with the keywords applied.
void RegisterScriptClass(const std::wstring& name, SClass_ID sclass, Class_ID cls);
// The class value registered for a class, or undefined.
maxscript::Value ScriptClassValue(SClass_ID sclass, Class_ID cls);
// Sets each keyword argument as a property of the value, except those named in skip.
void ApplyKeywords(const maxscript::Value& target, const maxscript::Keywords& keywords,
                   const std::vector<std::wstring>& skip = {});
// The usual constructor of an object class: a node holding obj, named by the `name:` keyword
// or else the object's default node name followed by the first free number from 001
// ("Dummy001"), then every other keyword applied to the node (name, pos, parent, wirecolor,
// material, ...; what the node does not know goes to its base object). A keyword that fails
// deletes the node again. Answers the node's value.
maxscript::Value CreateNodeWithKeywords(Object* obj, const maxscript::Keywords& keywords);

// `max <words>`: the handler for the first word (undo and redo are the scene's own); other
// first words are a runtime error.
void RegisterMaxCommand(const std::wstring& firstWord,
                        std::function<void(const std::vector<std::wstring>& words)> handler);

// Installs the scene's script side: providers (node properties, mixins of every target through
// the function-publishing bridge), the bridges that make nodes and targets script values, the
// hooks ($ paths, max commands, undo on/off) and the global names (select, selection, objects,
// delete, getNodeByName, addModifier, Dummy, Omnilight, LayerManager, the standard classes...),
// answered through the bridge's name resolver. Registrations happen once; the hooks, bridges
// and resolver are set again on every call. host::InstallScriptBridge calls it, so every way of
// running script text has the scene.
void InstallSceneScripting();

} // namespace host::script
