// The refs global of scripts: a target's references by number, as the reference graph holds
// them (`refs.getNumRefs obj`, `refs.getReference obj i`, `refs.replaceReference obj i t`, with
// i from 1), and the targets that depend on one (`refs.dependents obj immediateOnly:true`).

#include <functional>

#include "maxscript/scriptindex.h"
#include "sdk/reference.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

class RefsObject : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"StructDef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"#Struct:refs"; }

    Value CallMethod(const std::wstring& name, const std::vector<Value>& args,
                     const maxscript::Keywords& keywords) override {
        auto expect = [&](std::size_t n) { maxscript::ExpectArgCount(name, args.size(), n); };
        if (SameName(name, L"getNumRefs")) {
            expect(1);
            return Value::Integer(Maker(args[0])->NumRefs());
        }
        if (SameName(name, L"getReference")) {
            expect(2);
            ReferenceMaker* maker = Maker(args[0]);
            const int i = maxscript::ToIndex(args[1]);
            // An index outside the maker's references holds nothing.
            if (i < 0 || i >= maker->NumRefs()) return Value();
            return Wrap(maker->GetReference(i));
        }
        if (SameName(name, L"replaceReference")) {
            // `refs.replaceReference maker i target`: the maker's reference i (from 1) now holds
            // target (undefined empties it), as the maker's own ReplaceReference does it.
            expect(3);
            ReferenceMaker* maker = Maker(args[0]);
            const int i = maxscript::ToIndex(args[1]);
            if (i < 0 || i >= maker->NumRefs())
                maxscript::ThrowRuntimeError(L"refs.replaceReference: no reference " +
                                             std::to_wstring(i + 1));
            ReferenceTarget* target = nullptr;
            if (!args[2].IsUndefined()) {
                target = Unwrap(args[2], L"MAXWrapper");
                if (!target) maxscript::ThrowConversionError(args[2], L"MAXWrapper");
            }
            return Value::Bool(maker->ReplaceReference(i, target) == REF_SUCCEED);
        }
        if (SameName(name, L"dependents")) return Dependents(args, keywords);
        return HostObject::CallMethod(name, args, keywords);
    }

private:
    // The makers that reference the target, each once: its direct dependents, or (by default)
    // every maker that depends on it through others too. Makers that are no targets (no script
    // value stands for them) are left out.
    static Value Dependents(const std::vector<Value>& args, const maxscript::Keywords& keywords) {
        maxscript::ExpectArgCount(L"dependents", args.size(), 1);
        ReferenceTarget* target = Unwrap(args[0], L"MAXWrapper");
        if (!target) maxscript::ThrowConversionError(args[0], L"MAXWrapper");
        const bool immediate = keywords.Get(L"immediateOnly", Value::Bool(false)).ToBool();
        std::vector<Value> found;
        auto add = [&found](ReferenceMaker* maker) {
            if (auto* t = dynamic_cast<ReferenceTarget*>(maker)) found.push_back(Wrap(t));
        };
        if (immediate) {
            DependentIterator it(target);
            while (ReferenceMaker* maker = it.Next())
                add(maker);
        } else {
            struct Collect : DependentEnumProc {
                ReferenceTarget* self = nullptr;
                std::function<void(ReferenceMaker*)> add;
                int proc(ReferenceMaker* maker) override {
                    if (maker != self) add(maker);
                    return DEP_ENUM_CONTINUE;
                }
            } collect;
            collect.self = target;
            collect.add = add;
            target->DoEnumDependents(&collect);
        }
        return Value::Array(std::move(found));
    }

    static ReferenceMaker* Maker(const Value& v) {
        ReferenceTarget* target = Unwrap(v, L"MAXWrapper");
        if (!target) maxscript::ThrowConversionError(v, L"MAXWrapper");
        return target;
    }
};

} // namespace

void InstallRefsGlobal() {
    maxscript::RegisterGlobalValue(L"refs", Value::Object(std::make_shared<RefsObject>()));
}

} // namespace host::script
