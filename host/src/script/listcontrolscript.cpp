// The list controllers from scripts, as in the host: the list interface's `count`, `active`,
// `setActive`, `getName`, `setName`, `delete`, `cut` and `paste` (entries 1-based), the
// entries' weights as `weight[i]` (percent, the weights block's table at the current time),
// and `available.controller = c`, which appends c as a new entry.

#include <memory>

#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/listcontrol.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

IListControl* ListOf(ReferenceTarget* t) {
    return t ? dynamic_cast<IListControl*>(t->GetInterface(LIST_CONTROL_INTERFACE)) : nullptr;
}

// The weight table of the list's weights block.
constexpr ParamID kWeightParam = 0;

IParamBlock2* WeightsOf(ReferenceTarget* t) {
    return t->GetParamBlock(0);
}

// Entry i's weight in percent; 100 for an entry the block has no item for.
float Percent(IParamBlock2* w, int i) {
    if (!w || i >= w->Count(kWeightParam)) return 100.0f;
    float v = 1.0f;
    Interval valid = FOREVER;
    w->GetValue(kWeightParam, GetCOREInterface()->GetTime(), v, valid, i);
    return v * 100.0f;
}

// A 1-based entry number of a script as a 0-based index; out of range is an error.
int EntryIndex(IListControl* list, const Value& v) {
    const int i = v.ToInteger();
    if (i < 1 || i > list->GetListCount())
        maxscript::ThrowRuntimeError(L"List entry out of range: " + v.Print());
    return i - 1;
}

// The entries' weights in percent, indexed 1-based; writing one is the weights block's edit.
class WeightArray : public maxscript::HostObject {
public:
    explicit WeightArray(Value list) : list_(std::move(list)) {}
    std::wstring ClassName() const override { return L"Array"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return Value::Array(Weights()).Print(); }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(List()->GetListCount());
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        return Value::Float(Percent(WeightsOf(Target()), EntryIndex(List(), index)));
    }
    void SetIndexed(const Value& index, const Value& value) override {
        const int i = EntryIndex(List(), index);
        IParamBlock2* w = WeightsOf(Target());
        if (w && i < w->Count(kWeightParam))
            w->SetValue(kWeightParam, GetCOREInterface()->GetTime(), value.ToFloat() / 100.0f, i);
    }
    std::optional<std::vector<Value>> Items() override { return Weights(); }

private:
    std::vector<Value> Weights() const {
        std::vector<Value> items;
        IParamBlock2* w = WeightsOf(Target());
        for (int i = 0; i < List()->GetListCount(); ++i)
            items.push_back(Value::Float(Percent(w, i)));
        return items;
    }
    ReferenceTarget* Target() const { return Unwrap(list_, L"list controller"); }
    IListControl* List() const { return ListOf(Target()); }
    Value list_;
};

Provider ListProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        IListControl* list = ListOf(t);
        if (!list) return std::nullopt;
        if (SameName(name, L"count")) return Value::Integer(list->GetListCount());
        if (SameName(name, L"active")) return Value::Integer(list->GetActive() + 1);
        if (SameName(name, L"weight")) return Value::Object(std::make_shared<WeightArray>(Wrap(t)));
        if (SameName(name, L"available.controller")) return Value();
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        IListControl* list = ListOf(t);
        if (!list) return false;
        if (SameName(name, L"active")) {
            list->SetActive(EntryIndex(list, v));
            return true;
        }
        if (SameName(name, L"available.controller")) {
            ReferenceTarget* given = Unwrap(v, L"controller");
            if (!given || !t->AssignController(given, list->GetListCount()))
                maxscript::ThrowConversionError(v, L"controller of the list's kind");
            return true;
        }
        return false;
    };
    p.call = [](ReferenceTarget* t, const std::wstring& name, const std::vector<Value>& args,
                const maxscript::Keywords&) -> std::optional<Value> {
        IListControl* list = ListOf(t);
        if (!list) return std::nullopt;
        auto expect = [&](std::size_t n) { maxscript::ExpectArgCount(name, args.size(), n); };
        if (SameName(name, L"getCount")) {
            expect(0);
            return Value::Integer(list->GetListCount());
        }
        if (SameName(name, L"getActive")) {
            expect(0);
            return Value::Integer(list->GetActive() + 1);
        }
        if (SameName(name, L"setActive")) {
            expect(1);
            list->SetActive(EntryIndex(list, args[0]));
            return Value::Ok();
        }
        if (SameName(name, L"getName")) {
            expect(1);
            return Value::String(list->GetName(EntryIndex(list, args[0])).data());
        }
        if (SameName(name, L"setName")) {
            expect(2);
            list->SetName(EntryIndex(list, args[0]), WStr(args[1].ToString()));
            return Value::Ok();
        }
        if (SameName(name, L"delete")) {
            expect(1);
            list->DeleteItem(EntryIndex(list, args[0]));
            return Value::Ok();
        }
        if (SameName(name, L"cut")) {
            expect(1);
            list->CutItem(EntryIndex(list, args[0]));
            return Value::Ok();
        }
        if (SameName(name, L"paste")) {
            expect(1);
            const int i = args[0].ToInteger();
            if (i < 1 || i > list->GetListCount() + 1)
                maxscript::ThrowRuntimeError(L"List entry out of range: " + args[0].Print());
            list->PasteItem(i - 1);
            return Value::Ok();
        }
        return std::nullopt;
    };
    return p;
}

} // namespace

void InstallListControllerScripting() {
    RegisterProvider(SCLASS_CTRL_POSITION, POSITION_LIST_CLASS_ID, ListProvider());
    RegisterProvider(SCLASS_CTRL_ROTATION, ROTATION_LIST_CLASS_ID, ListProvider());
    RegisterProvider(SCLASS_CTRL_SCALE, SCALE_LIST_CLASS_ID, ListProvider());
}

} // namespace host::script
