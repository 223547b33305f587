#pragma once
// How published interfaces reach MAXScript: core interfaces by their published name, mixins as
// methods and properties of the objects that carry them, and the conversion of values between
// the two worlds (index arguments 1-based in scripts, 0-based in C++).

#include "maxscript/maxscript.h"
#include "sdk/fp.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class INode;
class ReferenceTarget;

namespace host {

// Installs the interpreter's global-name resolver: primitives, core interfaces, then every
// resolver added with AddScriptNameResolver. Called by the host at start-up and before running
// script text; idempotent.
void InstallScriptBridge();

// Adds a resolver for global names that are neither variables, primitives nor core interfaces
// (class constructors, other host globals). Resolvers are asked in the order added.
using ScriptNameResolver = std::function<std::optional<maxscript::Value>(const std::wstring&)>;
void AddScriptNameResolver(ScriptNameResolver resolver);

// Script values of scene nodes come from the scene: it installs both directions. Without them
// nodes cannot cross the bridge (a type error names the missing scene).
void SetScriptNodeBridge(std::function<maxscript::Value(INode*)> toValue,
                         std::function<INode*(const maxscript::Value&)> fromValue);

// A host object that stands for a reference target (nodes, objects, records) implements this so
// that it can be passed to reference-target arguments.
class ScriptTargetObject {
public:
    virtual ~ScriptTargetObject() = default;
    virtual ReferenceTarget* GetTarget() const = 0;
};

// The script value of a reference target: the scene's node value for a node when the scene
// installed a converter for targets (SetScriptTargetBridge), otherwise a generic object that
// offers the mixins of the target's class; undefined for null.
maxscript::Value MakeReferenceTargetValue(ReferenceTarget* target);
void SetScriptTargetBridge(
    std::function<std::optional<maxscript::Value>(ReferenceTarget*)> toValue);
// The reference target a script value stands for, or null.
ReferenceTarget* ReferenceTargetOf(const maxscript::Value& value);

// The script value of an interface: `<Interface:Name>` for a core interface,
// `<MixinInterface:Name>` for a mixin; undefined for null.
maxscript::Value MakeInterfaceValue(FPInterface* fpi);

// Mixins of an object, found through its class descriptor's interface descriptors and the
// object's GetInterface. For host objects that wrap a target (e.g. a node value calls these with
// its object): a method, a property, or an interface by name. nullopt when no mixin of the
// target's class publishes the name.
std::optional<maxscript::Value> CallMixinMethod(ReferenceTarget* target, const std::wstring& name,
                                                const std::vector<maxscript::Value>& positional,
                                                const maxscript::Keywords& keywords);
std::optional<maxscript::Value> GetMixinProperty(ReferenceTarget* target, const std::wstring& name);
bool SetMixinProperty(ReferenceTarget* target, const std::wstring& name,
                      const maxscript::Value& value);

// Calls a published function the way a script does: checks the argument count and types before
// dispatch (script errors), fills keyword defaults, converts index arguments to 0-based and index
// results to 1-based. `callName` names the function in error texts.
maxscript::Value CallPublishedFunction(FPInterface* fpi, const FPFunctionDef& fn,
                                       const std::vector<maxscript::Value>& positional,
                                       const maxscript::Keywords& keywords);
maxscript::Value GetPublishedProperty(FPInterface* fpi, const FPPropertyDef& prop);
void SetPublishedProperty(FPInterface* fpi, const FPPropertyDef& prop,
                          const maxscript::Value& value);

// Conversions of single values; the same rules as calls.
maxscript::Value ToScriptValue(const FPValue& value, int declaredType);
FPValue FromScriptValue(const maxscript::Value& value, int type);

} // namespace host
