// The selectionSets global of scripts: the scene's named selection sets, indexed by number
// (1-based) or by name; `selectionSets["name"] = #(nodes)` makes or replaces a set and
// `deleteItem selectionSets "name"` removes one.

#include "maxscript/scriptindex.h"
#include "sdk/interface.h"
#include "sdk/namedsel.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

INamedSelectionSetManager& Sets() {
    return *INamedSelectionSetManager::GetInstance();
}

// The set's position for an index value: a 1-based number or a name; -1 when there is none.
int PositionOf(const Value& index) {
    if (index.IsNumber()) {
        const int i = maxscript::ToIndex(index);
        return i >= 0 && i < Sets().GetNumNamedSelSets() ? i : -1;
    }
    return Sets().GetNamedSelSetIndex(WStr(index.ToString()));
}

std::vector<INode*> Members(int set) {
    INodeTab tab;
    Sets().GetNamedSelSetList(tab, set);
    std::vector<INode*> nodes;
    for (int i = 0; i < tab.Count(); ++i)
        nodes.push_back(tab[i]);
    return nodes;
}

INodeTab NodeTabOf(const std::vector<INode*>& nodes) {
    INodeTab tab;
    for (INode* n : nodes)
        tab.AppendNode(n);
    return tab;
}

// One set, named: it follows the set of that name (undefined members once it is gone).
class SelectionSetObject : public maxscript::HostObject {
public:
    explicit SelectionSetObject(std::wstring name) : name_(std::move(name)) {}

    std::wstring ClassName() const override { return L"SelectionSet"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"SelectionSet:" + name_; }

    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"name")) return Value::String(name_);
        if (SameName(name, L"count")) return Value::Integer(static_cast<int>(Current().size()));
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        if (!SameName(name, L"name")) return HostObject::SetProperty(name, value);
        const int at = Position();
        const std::wstring next = value.ToString();
        if (at < 0 || !Sets().SetNamedSelSetName(at, WStr(next)))
            maxscript::ThrowRuntimeError(L"Cannot rename selection set " + name_ + L" to " + next);
        name_ = next;
    }
    Value GetIndexed(const Value& index) override {
        std::vector<INode*> nodes = Current();
        const int i = index.ToInteger();
        return i >= 1 && i <= static_cast<int>(nodes.size())
                   ? Wrap(nodes[static_cast<std::size_t>(i - 1)])
                   : Value();
    }
    std::optional<std::vector<Value>> Items() override { return NodesToArray(Current()).AsArray(); }
    bool SameObject(const maxscript::HostObject& other) const override {
        auto* o = dynamic_cast<const SelectionSetObject*>(&other);
        return o && o->name_ == name_;
    }

private:
    int Position() const { return Sets().GetNamedSelSetIndex(WStr(name_)); }
    std::vector<INode*> Current() const {
        const int at = Position();
        return at < 0 ? std::vector<INode*>{} : Members(at);
    }
    std::wstring name_;
};

class SelectionSetsObject : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"SelectionSetArray"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"SelectionSetArray"; }

    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(Sets().GetNumNamedSelSets());
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        const int at = PositionOf(index);
        if (at < 0) return Value();
        return Value::Object(std::make_shared<SelectionSetObject>(Sets().GetNamedSelSetName(at)));
    }
    // A set's members replaced, or a new set.
    void SetIndexed(const Value& index, const Value& value) override {
        INodeTab nodes = NodeTabOf(ToNodes(value));
        const int at = PositionOf(index);
        if (at >= 0) {
            Sets().ReplaceNamedSelSet(nodes, at);
            return;
        }
        if (index.IsNumber() || !Sets().AddNewNamedSelSet(nodes, WStr(index.ToString())))
            maxscript::ThrowRuntimeError(L"Cannot make a selection set named " + index.Print());
    }
    std::optional<std::vector<Value>> Items() override {
        std::vector<Value> sets;
        for (int i = 0; i < Sets().GetNumNamedSelSets(); ++i)
            sets.push_back(
                Value::Object(std::make_shared<SelectionSetObject>(Sets().GetNamedSelSetName(i))));
        return sets;
    }
    // `deleteItem selectionSets <name | number>`.
    Value CallMethod(const std::wstring& name, const std::vector<Value>& args,
                     const maxscript::Keywords& keywords) override {
        if (!SameName(name, L"deleteItem")) return HostObject::CallMethod(name, args, keywords);
        maxscript::ExpectArgCount(name, args.size(), 1);
        const int at = PositionOf(args[0]);
        if (at < 0) maxscript::ThrowRuntimeError(L"No selection set " + args[0].Print());
        Sets().RemoveNamedSelSet(WStr(Sets().GetNamedSelSetName(at)));
        return Value::Ok();
    }
};

} // namespace

void InstallSelectionSetsGlobal() {
    SetSceneGlobal(L"selectionSets", Value::Object(std::make_shared<SelectionSetsObject>()));
}

} // namespace host::script
