#pragma once
// The script side's registries: providers per superclass and class, script classes, max
// commands.

#include <map>
#include <optional>
#include <vector>

#include "maxscript/maxscript.h"
#include "sdk/scriptwrap.h"

namespace host::script {

// The providers that answer for a target, most specific first.
std::vector<const Provider*> ProvidersFor(ReferenceTarget* target);

// Whether any provider knows property `name` of target (getting, not setting).
std::optional<maxscript::Value> ProvidedGet(ReferenceTarget* target, const std::wstring& name);
bool ProvidedSet(ReferenceTarget* target, const std::wstring& name, const maxscript::Value& value);

// The scene's global names (functions, collections, classes), answered through the function-
// publishing bridge's name resolvers so that script variables and other hosts' globals win.
void SetSceneGlobal(const std::wstring& name, maxscript::Value value);
void SetSceneFunction(const std::wstring& name, maxscript::NativeFn fn);
std::optional<maxscript::Value> FindSceneGlobal(const std::wstring& name);

// Whether a node holds instances of the superclass as its object: geometry, shape, light,
// camera, helper.
bool IsObjectSuperclass(SClass_ID sclass);

// The superclass and Class_ID of a script class value (`Box`); nullopt for other values.
std::optional<std::pair<SClass_ID, Class_ID>> ScriptClassIdentity(const maxscript::Value& v);

// The registered `max` command handler for a first word, or null.
const std::function<void(const std::vector<std::wstring>&)>*
MaxCommand(const std::wstring& firstWord);

// The built-in providers and globals of the scene (each installs its part once).
void InstallNodeProvider();
void InstallNodeObjectProperties();
void InstallGeometryValues();
void InstallNodeFunctions();
void InstallSelectionSetsGlobal();
void InstallObjectProviders();
void InstallMixinProvider();
void InstallSceneGlobals();
void InstallHostModeGlobals();
void InstallSceneHooks();
void InstallLayerManagerGlobal();
void InstallRefsGlobal();
void InstallStandardScriptClasses();
void InstallCameraScripting();
void InstallLightScripting();
void InstallLookAtProperties();
void InstallScatterProperties();
void InstallScatterPluginProperties();
void InstallListControllerScripting();
void InstallMorpherScripting();
void InstallTextPlusScripting();
void InstallCATScripting();

} // namespace host::script
