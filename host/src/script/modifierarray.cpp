// A node's `modifiers`: its whole stack from the top, indexed by number (1 = top) or by the
// modifier's name (`modifiers[#Bend]`, `modifiers["Bend"]`), as the host's modifier array.

#include "src/script/modifierarray.h"
#include "sdk/modifier.h"
#include "sdk/scriptwrap.h"

#include "maxscript/text.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

// Names compare case-insensitively, with `_` standing for a space (#Edit_Poly is "Edit Poly").
bool SameModifierName(std::wstring a, std::wstring b) {
    for (auto* s : {&a, &b})
        for (wchar_t& c : *s)
            if (c == L'_') c = L' ';
    return SameName(a, b);
}

class ModifierArray : public maxscript::HostObject {
public:
    explicit ModifierArray(INode* node) : node_(Wrap(node)) {}

    std::wstring ClassName() const override { return L"MAXModifierArray"; }
    std::wstring SuperClassName() const override { return L"MAXWrapper"; }
    std::wstring PrintForm() const override { return Value::Array(Modifiers()).Print(); }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(static_cast<int>(Modifiers().size()));
        return HostObject::GetProperty(name);
    }
    Value GetIndexed(const Value& index) override {
        std::vector<Value> mods = Modifiers();
        if (index.IsName() || index.IsString()) {
            const std::wstring wanted = index.ToString();
            for (const Value& m : mods)
                if (SameModifierName(m.AsObject()->GetProperty(L"name").ToString(), wanted))
                    return m;
            return Value();
        }
        const int i = index.ToInteger();
        if (i < 1 || i > static_cast<int>(mods.size())) return Value();
        return mods[static_cast<std::size_t>(i - 1)];
    }
    std::optional<std::vector<Value>> Items() override { return Modifiers(); }
    std::optional<Value> ConvertTo(const std::wstring& className) override {
        if (SameName(className, L"Array")) return Value::Array(Modifiers());
        return std::nullopt;
    }

private:
    std::vector<Value> Modifiers() const {
        INode* node = UnwrapNode(node_); // a deleted node: the access error
        std::vector<Value> mods;
        for (int i = 0; i < host::ui::NumStackModifiers(node); ++i)
            mods.push_back(Wrap(host::ui::GetStackModifier(node, i)));
        return mods;
    }

    Value node_;
};

} // namespace

Value MakeModifierArray(INode* node) {
    return Value::Object(std::make_shared<ModifierArray>(node));
}

} // namespace host::script
