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

class ReferenceTarget;

namespace host {

// Installs the interpreter's global-name resolver (primitives, core interfaces, public classes
// of the class directory as script classes, then every resolver added with
// AddScriptNameResolver) and, once, the provider of mixin methods and
// properties for scene values. Called by the host at start-up and before running script text.
void InstallScriptBridge();

// Adds a resolver for global names that are neither variables, primitives nor core interfaces
// (class constructors, other host globals). Resolvers are asked in the order added.
using ScriptNameResolver = std::function<std::optional<maxscript::Value>(const std::wstring&)>;
void AddScriptNameResolver(ScriptNameResolver resolver);

// The script value of an interface: `<Interface:Name>` for a core interface,
// `<MixinInterface:Name>` for a mixin; undefined for null.
maxscript::Value MakeInterfaceValue(FPInterface* fpi);

// Mixins of an object, found through its class descriptor's interface descriptors and the
// object's GetInterface: a method, a property, or an interface by name; nullopt when no mixin of
// the target's class publishes the name. InstallScriptBridge offers them to every scene value
// (host::script::Wrap) as a provider, so `$helper.Reload()` reaches the helper's mixin through
// the node's base object.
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
