// The geometric Boolean, "Boolean_Object" (0x10, (0x7bc209af, 0x1bbac5f)), as a parent of its
// operands' stacks: its parameter block 0 ("params", its reference 0) holds the derived objects
// of operand A and operand B as reference parameters ("operandA", "operandB"), and the Boolean
// shows them as its sub-animatables 0 and 1 ("Operand A", "Operand B"), ahead of the block. A
// change of an operand's stack reaches the Boolean's dependents as its own change. Scripts:
// `.operandA = $node` / `.operandB = $node` take the node's derived object (a node without
// modifiers has none: an error), the properties answer the derived objects.

#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host {
namespace {

constexpr Class_ID kBooleanClassID{0x7bc209af, 0x1bbac5f};
enum : ParamID { kOperandA = 0, kOperandB = 1 };
const wchar_t* const kOperandNames[2] = {L"Operand A", L"Operand B"};

class BooleanObject : public BlockOwner<GeomObject> {
public:
    Class_ID ClassID() override { return kBooleanClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"Boolean_Object"; }
    void InitNodeName(WStr& name) override { name = L"Boolean"; }

    IDerivedObject* Operand(int i) {
        ReferenceTarget* t =
            Block() ? Block()->GetReferenceTarget(i == 0 ? kOperandA : kOperandB) : nullptr;
        return t && t->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(t)
                                                               : nullptr;
    }
    BOOL SetOperand(int i, IDerivedObject* d) {
        return Block() && Block()->SetValue(i == 0 ? kOperandA : kOperandB, 0,
                                            static_cast<ReferenceTarget*>(d));
    }

    // The operands first, then the block.
    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override {
        if (i == 0 || i == 1) return Operand(i);
        return i == 2 ? Block() : nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        if (i == 0 || i == 1) return kOperandNames[i];
        return i == 2 ? L"Parameters" : L"";
    }
    int SubNumToRefNum(int subNum) override { return subNum == 2 ? 0 : -1; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BooleanObject;
        CloneBlockInto(copy, remap);
        return copy;
    }
};

BuiltinClassDesc theBooleanClass(
    L"Boolean_Object", SCLASS_GEOMOBJECT, kBooleanClassID,
    [](BOOL loading) -> void* {
        auto* b = new BooleanObject;
        if (!loading) MakeAutoParamBlocks(&theBooleanClass, b);
        return static_cast<Animatable*>(b);
    },
    L"Compound Objects");

ParamBlockDesc2 theBooleanParams(0, L"params", 0, &theBooleanClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                                 {
                                     ParamDef(kOperandA, L"operandA", TYPE_REFTARG),
                                     ParamDef(kOperandB, L"operandB", TYPE_REFTARG),
                                 });

} // namespace

namespace script {

void InstallBooleanProperties() {
    using maxscript::Value;
    Provider p;
    auto operandIndex = [](const std::wstring& name) {
        if (maxscript::SameName(name, L"operandA")) return 0;
        if (maxscript::SameName(name, L"operandB")) return 1;
        return -1;
    };
    p.get = [operandIndex](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* b = dynamic_cast<BooleanObject*>(t);
        const int i = operandIndex(name);
        if (!b || i < 0) return std::nullopt;
        return Wrap(b->Operand(i));
    };
    p.set = [operandIndex](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* b = dynamic_cast<BooleanObject*>(t);
        const int i = operandIndex(name);
        if (!b || i < 0) return false;
        INode* node = UnwrapNode(v);
        Object* obj = node ? node->GetObjectRef() : nullptr;
        if (!obj || obj->SuperClassID() != SCLASS_DERIVED_OBJECT)
            maxscript::ThrowRuntimeError(L"A Boolean operand must be a node with modifiers");
        b->SetOperand(i, static_cast<IDerivedObject*>(obj));
        return true;
    };
    RegisterProvider(SCLASS_GEOMOBJECT, kBooleanClassID, std::move(p));
}

} // namespace script
} // namespace host
