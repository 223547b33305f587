#include "sdk/classdesc.h"
#include "sdk/fp.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Every registry here is filled from static constructors in any order, so each is built on first
// use and never destroyed (descriptors unbind from their own static destructors).
struct Directory {
    using Key = std::pair<SClass_ID, Class_ID>;
    struct Entry {
        ClassDesc* cd;
        Key key; // kept: a descriptor may unregister from its destructor
    };
    std::vector<Entry> classes; // registration order
    std::map<Key, ClassDesc*> byID;
    // Lower-cased internal and class names to the first class (in registration order) that
    // answers to them; made on the first lookup by name after the list changed.
    std::unordered_map<std::wstring, std::size_t> byName;
    bool byNameCurrent = false;
};
Directory& Classes() {
    static auto* directory = new Directory();
    return *directory;
}
std::map<ClassDesc*, std::vector<FPInterfaceDesc*>>& InterfaceBindings() {
    static auto* map = new std::map<ClassDesc*, std::vector<FPInterfaceDesc*>>();
    return *map;
}
std::map<ClassDesc2*, std::vector<ParamBlockDesc2*>>& ParamBlockBindings() {
    static auto* map = new std::map<ClassDesc2*, std::vector<ParamBlockDesc2*>>();
    return *map;
}

template <class K, class V> void Unbind(std::map<K*, std::vector<V*>>& map, K* key, V* value) {
    auto it = map.find(key);
    if (it == map.end()) return;
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
    if (list.empty()) map.erase(it);
}

template <class K, class V>
const std::vector<V*>* BoundTo(std::map<K*, std::vector<V*>>& map, K* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

int ClassDesc::NumInterfaces() {
    const auto* list = BoundTo(InterfaceBindings(), this);
    return list ? static_cast<int>(list->size()) : 0;
}

FPInterfaceDesc* ClassDesc::GetInterface(int i) {
    const auto* list = BoundTo(InterfaceBindings(), this);
    if (!list || i < 0 || i >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(i)];
}

FPInterfaceDesc* ClassDesc::GetInterface(Interface_ID id) {
    for (int i = 0; i < NumInterfaces(); ++i)
        if (GetInterface(i)->GetID() == id) return GetInterface(i);
    return nullptr;
}

int ClassDesc2::NumParamBlockDescs() {
    const auto* list = BoundTo(ParamBlockBindings(), this);
    return list ? static_cast<int>(list->size()) : 0;
}

ParamBlockDesc2* ClassDesc2::GetParamBlockDesc(int i) {
    const auto* list = BoundTo(ParamBlockBindings(), this);
    if (!list || i < 0 || i >= static_cast<int>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(i)];
}

namespace host {

bool RegisterHostClass(ClassDesc* cd) {
    if (!cd) return false;
    Directory& d = Classes();
    const Directory::Key key(cd->SuperClassID(), cd->ClassID());
    if (!d.byID.emplace(key, cd).second) return false;
    d.classes.push_back({cd, key});
    d.byNameCurrent = false;
    return true;
}

void UnregisterHostClass(ClassDesc* cd) {
    Directory& d = Classes();
    auto it =
        std::find_if(d.classes.begin(), d.classes.end(), [&](const auto& e) { return e.cd == cd; });
    if (it == d.classes.end()) return;
    d.byID.erase(it->key);
    d.classes.erase(it);
    d.byNameCurrent = false;
}

ClassDesc* FindClass(SClass_ID superClassID, const Class_ID& classID) {
    const Directory& d = Classes();
    auto it = d.byID.find(Directory::Key(superClassID, classID));
    return it == d.byID.end() ? nullptr : it->second;
}

namespace {

// Names compare as SameFPName compares them: character by character, lower-cased.
std::wstring FoldedName(const wchar_t* name) {
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return folded;
}

const std::unordered_map<std::wstring, std::size_t>& ClassesByName() {
    Directory& d = Classes();
    if (d.byNameCurrent) return d.byName;
    d.byName.clear();
    for (std::size_t i = 0; i < d.classes.size(); ++i) {
        ClassDesc* cd = d.classes[i].cd;
        if (const wchar_t* internal = cd->InternalName()) d.byName.emplace(FoldedName(internal), i);
        if (const wchar_t* shown = cd->ClassName()) d.byName.emplace(FoldedName(shown), i);
    }
    d.byNameCurrent = true;
    return d.byName;
}

} // namespace

ClassDesc* FindClassByName(const wchar_t* name) {
    if (!name) {
        for (const auto& entry : Classes().classes)
            if (!entry.cd->ClassName()) return entry.cd;
        return nullptr;
    }
    const auto& byName = ClassesByName();
    auto found = byName.find(FoldedName(name));
    return found == byName.end() ? nullptr : Classes().classes[found->second].cd;
}

int NumClasses() {
    return static_cast<int>(Classes().classes.size());
}

ClassDesc* GetClassAt(int i) {
    const auto& list = Classes().classes;
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)].cd;
}

void* CreateInstance(SClass_ID superClassID, const Class_ID& classID) {
    ClassDesc* cd = FindClass(superClassID, classID);
    return cd ? cd->Create(FALSE) : nullptr;
}

void BindInterfaceDesc(ClassDesc* cd, FPInterfaceDesc* desc) {
    InterfaceBindings()[cd].push_back(desc);
}
void UnbindInterfaceDesc(ClassDesc* cd, FPInterfaceDesc* desc) {
    Unbind(InterfaceBindings(), cd, desc);
}
void BindParamBlockDesc(ClassDesc2* cd, ParamBlockDesc2* desc) {
    ParamBlockBindings()[cd].push_back(desc);
}
void UnbindParamBlockDesc(ClassDesc2* cd, ParamBlockDesc2* desc) {
    Unbind(ParamBlockBindings(), cd, desc);
}

} // namespace host
