// The script side of the stand-in's compound and helper classes: the host's `custAttributes`
// (with attribute definitions the stand-in provides through `hostAttribDef`), the Data Channel's
// `operators`, the Bevel Profile's references, and the stand-in's own calls for what the
// interpreter cannot express (a removed Data Channel operator, Boolean operands, the container
// call log).

#include "maxscript/maxscript.h"
#include "maxscript/scriptindex.h"
#include "sdk/bevelprofile.h"
#include "sdk/booleans.h"
#include "sdk/containerhelper.h"
#include "sdk/custattrib.h"
#include "sdk/datachannel.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/modifier.h"
#include "sdk/object.h"
#include "sdk/paramattrib.h"
#include "sdk/pfobject.h"
#include "sdk/scriptwrap.h"
#include "src/script/extraglobals.h"
#include "src/script/interfaceobject.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// An attribute definition: what `custAttributes.add` makes an attribute of.
class AttribDef : public maxscript::HostObject {
public:
    explicit AttribDef(std::wstring name) : name_(std::move(name)) {}
    std::wstring ClassName() const override { return L"AttributeDef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"<AttributeDef:" + name_ + L">"; }
    // The name given to hostAttribDef; custAttributes.add builds a parameter attribute of that
    // name from it.
    const std::wstring& Name() const { return name_; }

private:
    std::wstring name_;
};

// A node stands for its base object, as the host's `baseObject:` keyword defaults to.
Animatable* AttribOwner(const Value& v) {
    // Unwrap throws for values that are not reference targets and answers null for undefined,
    // which the next line also turns into a conversion error.
    ReferenceTarget* t = Unwrap(v, L"MAXWrapper");
    if (!t) maxscript::ThrowConversionError(v, L"MAXWrapper");
    // A node without an object reference answers null; callers treat a null owner as holding no
    // attributes, and add answers false for it.
    if (t->SuperClassID() == SCLASS_NODE) {
        Object* obj = static_cast<INode*>(t)->GetObjectRef();
        return obj ? obj->FindBaseObject() : nullptr;
    }
    return t;
}

int IndexArg(const Value& v) {
    if (!v.IsInteger()) maxscript::ThrowConversionError(v, L"Integer");
    // The result counts from 0; the delete error adds 1 back to print the script's number.
    return maxscript::ToIndex(v);
}

int NumAttribs(Animatable* owner) {
    // A null owner and an owner without a container both count as 0 attributes, so delete on
    // either throws its range error.
    ICustAttribContainer* c = owner ? owner->GetCustAttribContainer() : nullptr;
    return c ? c->GetNumCustAttribs() : 0;
}

void InstallCustAttributes() {
    SetSceneFunction(L"hostAttribDef", [](const Args& args) {
        args.ExpectCount(1);
        if (!args[0].IsString()) maxscript::ThrowConversionError(args[0], L"String");
        // The definition only carries its name; nothing is added to any object until
        // custAttributes.add.
        return Value::Object(std::make_shared<AttribDef>(args[0].AsString()));
    });
    auto ca = MakeInterfaceObject(L"custAttributes");
    ca->Method(L"add", 2,
               [](const std::vector<Value>& a, const auto&) {
                   Animatable* owner = AttribOwner(a[0]);
                   // Any value other than an AttribDef host object, including a wrapped scene
                   // object, fails the cast and throws.
                   auto def = a[1].IsObject()
                                  ? std::dynamic_pointer_cast<AttribDef>(a[1].AsObject())
                                  : nullptr;
                   if (!def) maxscript::ThrowConversionError(a[1], L"AttributeDef");
                   // The definition is checked first, so a bad definition still throws even when
                   // the owner has no base object.
                   if (!owner) return Value::Bool(false);
                   AppendCustAttrib(owner, NewParamAttrib(def->Name().c_str()));
                   return Value::Bool(true);
               })
        .Method(L"delete", 2,
                [](const std::vector<Value>& a, const auto&) {
                    Animatable* owner = AttribOwner(a[0]);
                    const int i = IndexArg(a[1]);
                    // Example: with 2 attributes, script index 3 gives i = 2, which fails the
                    // range test and throws "no attribute 3".
                    if (i < 0 || i >= NumAttribs(owner))
                        maxscript::ThrowRuntimeError(L"custAttributes.delete: no attribute " +
                                                     std::to_wstring(i + 1));
                    RemoveCustAttrib(owner, i);
                    return Value::Ok();
                })
        .Method(L"count", 1,
                [](const std::vector<Value>& a, const auto&) {
                    return Value::Integer(NumAttribs(AttribOwner(a[0])));
                })
        .Method(L"get", 2, [](const std::vector<Value>& a, const auto&) {
            Animatable* owner = AttribOwner(a[0]);
            const int i = IndexArg(a[1]);
            ICustAttribContainer* c = owner ? owner->GetCustAttribContainer() : nullptr;
            // A missing container gives undefined, since Wrap answers undefined for null; the
            // index goes to GetCustAttrib as given.
            return Wrap(c ? c->GetCustAttrib(i) : nullptr);
        });
    SetSceneGlobal(L"custAttributes", Value::Object(ca));
    // The name of an attribute (the host's `attribute.name`).
    Provider name;
    name.get = [](ReferenceTarget* t, const std::wstring& prop) -> std::optional<Value> {
        if (!SameName(prop, L"name")) return std::nullopt;
        // The static cast relies on the registration below: this provider only serves
        // parameter-attribute targets under the custom-attribute superclass.
        return Value::String(static_cast<CustAttrib*>(t)->GetName());
    };
    RegisterProvider(SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID, name);
}

Modifier* DataChannelOf(const Value& v) {
    // A wrapped object of any other class, or undefined, is refused before the modifier cast.
    ReferenceTarget* t = Unwrap(v, L"Data_Channel");
    if (!t || t->ClassID() != DATA_CHANNEL_CLASS_ID)
        maxscript::ThrowConversionError(v, L"Data_Channel");
    return static_cast<Modifier*>(t);
}

void InstallDataChannel() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (!SameName(name, L"operators")) return std::nullopt;
        IParamBlock2* pb = t->GetParamBlock(0);
        std::vector<Value> items;
        // A missing parameter block yields an empty array, and a null operator entry becomes
        // undefined.
        for (int i = 0; pb && i < pb->Count(DATA_CHANNEL_OPERATORS); ++i)
            items.push_back(Wrap(pb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, i)));
        return Value::Array(std::move(items));
    };
    // Only the entries whose target changes are written (`m.operators[2] = x` writes back the
    // whole array); a longer array appends.
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (!SameName(name, L"operators")) return false;
        if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
        auto* mod = static_cast<Modifier*>(t);
        IParamBlock2* pb = t->GetParamBlock(0);
        const std::vector<Value> items = v.AsArray();
        for (int i = 0; pb && i < static_cast<int>(items.size()); ++i) {
            ReferenceTarget* target = Unwrap(items[static_cast<std::size_t>(i)]);
            // Example: the block holds 2 operators and the script writes #(a, c, d) where a
            // matches entry 1. Index 1 is then set to c, and index 2 appends d. A shorter array
            // leaves the trailing entries as they are; undefined items unwrap to null.
            if (i >= pb->Count(DATA_CHANNEL_OPERATORS) ||
                pb->GetReferenceTarget(DATA_CHANNEL_OPERATORS, 0, i) != target)
                SetDataChannelOperator(mod, i, target);
        }
        // Answers true for any array once the name matches, including when there is no parameter
        // block.
        return true;
    };
    RegisterProvider(SCLASS_OSMODIFIER, DATA_CHANNEL_CLASS_ID, p);
    // `hostRemoveDataChannelOperator <modifier> <index>`: the operator's entry stays, "Deleted".
    SetSceneFunction(L"hostRemoveDataChannelOperator", [](const Args& args) {
        args.ExpectCount(2);
        // The answer comes straight from RemoveDataChannelOperator, with the index counted from 0
        // after IndexArg.
        return Value::Bool(RemoveDataChannelOperator(DataChannelOf(args[0]), IndexArg(args[1])));
    });
}

int BevelRefOf(const std::wstring& name) {
    // Names map to references 1 to 3 in the order of BEVEL_PROFILE_REF_NAMES; reference 0 has no
    // name here, and -1 tells the provider to pass the name on.
    for (int k = 0; k < 3; ++k)
        if (SameName(name, BEVEL_PROFILE_REF_NAMES[k])) return k + 1;
    return -1;
}

void InstallBevelProfile() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        const int ref = BevelRefOf(name);
        if (ref < 0) return std::nullopt;
        return Wrap(t->GetReference(ref));
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        const int ref = BevelRefOf(name);
        if (ref < 0) return false;
        // Undefined unwraps to null, which clears the reference.
        t->ReplaceReference(ref, Unwrap(v));
        // Dependents are told of the change so they re-evaluate with the new reference.
        t->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        return true;
    };
    RegisterProvider(SCLASS_OSMODIFIER, BEVEL_PROFILE_CLASS_ID, p);
}

Animatable* BooleanOf(const Value& v) {
    // Through AttribOwner a node is accepted and its base object is checked, so a node holding a
    // Boolean works as the Boolean itself.
    Animatable* a = AttribOwner(v);
    if (!a || (a->ClassID() != BOOLEAN_GEOMETRY_CLASS_ID &&
               a->ClassID() != BOOLEAN_SHAPE_CLASS_ID && a->ClassID() != BOOLEAN_PLAIN_CLASS_ID))
        maxscript::ThrowConversionError(v, L"Boolean");
    return a;
}

void Expect(bool ok, const wchar_t* call) {
    // Turns a false answer from an SDK setter into a runtime error that names the script call.
    if (!ok) maxscript::ThrowRuntimeError(std::wstring(call) + L": no such operand");
}

void InstallBooleans() {
    // `hostBooleanAddOperand <boolean> <node or object> <name>`: answers the operand's number.
    SetSceneFunction(L"hostBooleanAddOperand", [](const Args& args) {
        args.ExpectCount(3);
        Animatable* b = BooleanOf(args[0]);
        if (!args[2].IsString()) maxscript::ThrowConversionError(args[2], L"String");
        // AddBooleanOperand answers the new position from 0, and below 0 on failure, as
        // InstallBooleanOperandProperties treats it. Adding 1 gives the script's number, so a
        // result of -1 shows as 0.
        return Value::Integer(AddBooleanOperand(b, Unwrap(args[1]), args[2].AsString()) + 1);
    });
    SetSceneFunction(L"hostBooleanSetOperand", [](const Args& args) {
        args.ExpectCount(3);
        Expect(SetBooleanOperandObject(BooleanOf(args[0]), IndexArg(args[1]), Unwrap(args[2])),
               L"hostBooleanSetOperand");
        return Value::Ok();
    });
    SetSceneFunction(L"hostBooleanSetOperandName", [](const Args& args) {
        args.ExpectCount(3);
        if (!args[2].IsString()) maxscript::ThrowConversionError(args[2], L"String");
        Expect(SetBooleanOperandName(BooleanOf(args[0]), IndexArg(args[1]), args[2].AsString()),
               L"hostBooleanSetOperandName");
        return Value::Ok();
    });
    SetSceneFunction(L"hostBooleanSetOperandActive", [](const Args& args) {
        args.ExpectCount(3);
        Expect(SetBooleanOperandActive(BooleanOf(args[0]), IndexArg(args[1]), args[2].ToBool()),
               L"hostBooleanSetOperandActive");
        return Value::Ok();
    });
    // `hostBooleanSetSolo <boolean> <operand number or 0 for none>`.
    SetSceneFunction(L"hostBooleanSetSolo", [](const Args& args) {
        args.ExpectCount(2);
        const int i = IndexArg(args[1]);
        // Script 0 arrives as i = -1 and means no solo operand; any other negative also collapses
        // to -1. Example: script 2 gives i = 1.
        Expect(SetBooleanSoloIndex(BooleanOf(args[0]), i < 0 ? -1 : i), L"hostBooleanSetSolo");
        return Value::Ok();
    });
    SetSceneFunction(L"hostBooleanNumOperands", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Integer(NumBooleanOperands(BooleanOf(args[0])));
    });
    // `hostBooleanOperands <boolean>`: #(name, active) per operand.
    SetSceneFunction(L"hostBooleanOperands", [](const Args& args) {
        args.ExpectCount(1);
        Animatable* b = BooleanOf(args[0]);
        std::vector<Value> items;
        // Each entry is a two-item array of the operand's name and active flag, in operand order.
        for (int i = 0; i < NumBooleanOperands(b); ++i)
            items.push_back(Value::Array({Value::String(GetBooleanOperandName(b, i)),
                                          Value::Bool(GetBooleanOperandActive(b, i))}));
        return Value::Array(std::move(items));
    });
    // `hostBooleanSolo <boolean>`: the solo operand's number, 0 for none.
    SetSceneFunction(L"hostBooleanSolo", [](const Args& args) {
        args.ExpectCount(1);
        // The SDK's -1 for no solo operand becomes the script's 0.
        return Value::Integer(GetBooleanSoloIndex(BooleanOf(args[0])) + 1);
    });
    // `hostBooleanOperand <boolean> <number>`: the operand's object.
    SetSceneFunction(L"hostBooleanOperand", [](const Args& args) {
        args.ExpectCount(2);
        Animatable* b = BooleanOf(args[0]);
        const int i = IndexArg(args[1]);
        // The range is checked before the SDK call, so an out-of-range number gives this error.
        if (i < 0 || i >= NumBooleanOperands(b))
            maxscript::ThrowRuntimeError(L"hostBooleanOperand: no such operand");
        return Wrap(GetBooleanOperandObject(b, i));
    });
}

// The geometric Boolean's `.operandA` / `.operandB`: the first and second operand's object;
// setting one takes a node's derived object (a node without modifiers has none: an error) and
// appends the operand, named after the node, when it is the next one.
void InstallBooleanOperandProperties() {
    // operandA and operandB are positions 0 and 1; -1 lets other names fall through to other
    // providers.
    auto operandIndex = [](const std::wstring& name) {
        if (SameName(name, L"operandA")) return 0;
        if (SameName(name, L"operandB")) return 1;
        return -1;
    };
    Provider p;
    p.get = [operandIndex](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        const int i = operandIndex(name);
        if (i < 0) return std::nullopt;
        return Wrap(GetBooleanOperandObject(t, i));
    };
    p.set = [operandIndex](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        const int i = operandIndex(name);
        if (i < 0) return false;
        INode* node = UnwrapNode(v);
        Object* obj = node ? node->GetObjectRef() : nullptr;
        // Only a derived object is taken, so a node whose object reference is its plain base
        // object is refused.
        if (!obj || obj->SuperClassID() != SCLASS_DERIVED_OBJECT)
            maxscript::ThrowRuntimeError(L"A Boolean operand must be a node with modifiers");
        const int count = NumBooleanOperands(t);
        // Operands can only be added in order: with no operands, setting operandB gives i = 1 >
        // count 0 and throws.
        if (i > count) maxscript::ThrowRuntimeError(L"Set the Boolean's operandA first");
        // i equal to count appends the node's object under the node's name; a lower i replaces the
        // object of an existing operand.
        if (i == count) {
            if (AddBooleanOperand(t, obj, node->GetName()) < 0)
                maxscript::ThrowRuntimeError(L"This Boolean cannot take operands");
        } else {
            SetBooleanOperandObject(t, i, obj);
        }
        return true;
    };
    RegisterProvider(SCLASS_GEOMOBJECT, BOOLEAN_GEOMETRY_CLASS_ID, std::move(p));
}

int ArgIndex(const std::vector<Value>& a, std::size_t k, const wchar_t* call) {
    // Provider call lambdas get positional arguments without a count check, so each read is
    // bounded here first.
    if (a.size() <= k) maxscript::ThrowRuntimeError(std::wstring(call) + L": missing argument");
    return IndexArg(a[k]);
}

INode* ArgNode(const std::vector<Value>& a, std::size_t k, const wchar_t* call) {
    if (a.size() <= k) maxscript::ThrowRuntimeError(std::wstring(call) + L": missing argument");
    // RequireNode refuses undefined as well as non-nodes.
    return RequireNode(a[k]);
}

// The host's Particle Flow calls on a source or an event (interfaces ActionList and
// initialEvents; positions from 1).
void InstallParticleFlowLists() {
    Provider p;
    p.call = [](ReferenceTarget* t, const std::wstring& name, const std::vector<Value>& a,
                const maxscript::Keywords&) -> std::optional<Value> {
        auto* list = dynamic_cast<IPFActionList*>(t->GetInterface(PFACTIONLIST_INTERFACE));
        auto* set = dynamic_cast<IPFActionListSet*>(t->GetInterface(PFACTIONLISTSET_INTERFACE));
        // Without the action-list interface nothing here answers, so the initial-action-list calls
        // below need both interfaces.
        if (!list) return std::nullopt;
        if (SameName(name, L"numActions")) return Value::Integer(list->NumActions());
        if (SameName(name, L"getAction"))
            return Wrap(list->GetAction(ArgIndex(a, 0, L"getAction")));
        if (SameName(name, L"isActionActive"))
            return Value::Bool(list->IsActionActive(ArgIndex(a, 0, L"isActionActive")));
        if (SameName(name, L"appendAction"))
            return Value::Bool(list->AppendAction(ArgNode(a, 0, L"appendAction")));
        if (SameName(name, L"insertAction"))
            return Value::Bool(list->InsertAction(ArgNode(a, 0, L"insertAction"),
                                                  ArgIndex(a, 1, L"insertAction")));
        if (SameName(name, L"removeAction"))
            return Value::Bool(list->RemoveAction(ArgIndex(a, 0, L"removeAction")));
        if (SameName(name, L"activateAction")) {
            // a[1] is read directly for the flag, so both arguments are checked here.
            if (a.size() < 2) maxscript::ThrowRuntimeError(L"activateAction: missing argument");
            return Value::Bool(
                list->ActivateAction(ArgIndex(a, 0, L"activateAction"), a[1].ToBool()));
        }
        // Names not matched by the list calls reach the set calls only when the set interface
        // exists; nullopt leaves the name to another provider or to the unknown-property error.
        if (!set) return std::nullopt;
        if (SameName(name, L"getNumInitialActionLists"))
            return Value::Integer(set->NumActionLists());
        if (SameName(name, L"getInitialActionList"))
            return Wrap(set->GetActionList(ArgIndex(a, 0, L"getInitialActionList")));
        if (SameName(name, L"appendInitialActionList"))
            return Value::Bool(set->AppendActionList(ArgNode(a, 0, L"appendInitialActionList")));
        if (SameName(name, L"removeInitialActionList"))
            return Value::Bool(set->RemoveActionList(ArgIndex(a, 0, L"removeInitialActionList")));
        return std::nullopt;
    };
    // The same provider serves sources and engine helpers; each answers only the calls its
    // interfaces support.
    RegisterProvider(SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID, p);
    RegisterProvider(SCLASS_HELPER, PF_ENGINE_CLASS_ID, p);
    // The action-list helper's script name beside its class name.
    RegisterScriptClass(L"Event", SCLASS_HELPER, PF_ENGINE_CLASS_ID);
}

// The host's calls of a Particle Flow test (interface test): the action list its output is
// wired to.
void InstallParticleFlowTests() {
    Provider p;
    p.call = [](ReferenceTarget* t, const std::wstring& name, const std::vector<Value>& a,
                const maxscript::Keywords&) -> std::optional<Value> {
        auto* test = dynamic_cast<IPFTest*>(t->GetInterface(PFTEST_INTERFACE));
        // A helper of this class without the test interface leaves every name to other providers.
        if (!test) return std::nullopt;
        if (SameName(name, L"getNextActionList"))
            return Wrap(test->GetNextActionList(ArgNode(a, 0, L"getNextActionList")));
        if (SameName(name, L"setNextActionList"))
            return Value::Bool(test->SetNextActionList(ArgNode(a, 0, L"setNextActionList"),
                                                       ArgNode(a, 1, L"setNextActionList")));
        if (SameName(name, L"clearNextActionList"))
            return Value::Bool(test->ClearNextActionList(ArgNode(a, 0, L"clearNextActionList")));
        return std::nullopt;
    };
    RegisterProvider(SCLASS_HELPER, PF_TEST_ACTION_CLASS_ID, p);
}

void InstallContainerLog() {
    SetSceneFunction(L"hostContainerCalls", [](const Args& args) {
        args.ExpectCount(0);
        std::vector<Value> calls;
        // Copies the recorded container-helper calls, in the order ContainerHelperCalls yields
        // them, into a string array.
        for (const auto& call : test::ContainerHelperCalls())
            calls.push_back(Value::String(call));
        return Value::Array(std::move(calls));
    });
    SetSceneFunction(L"hostClearContainerCalls", [](const Args& args) {
        args.ExpectCount(0);
        // Empties the record so a script can check only the calls that follow.
        test::ClearContainerHelperCalls();
        return Value::Ok();
    });
}

} // namespace

void InstallStandInObjectGlobals() {
    InstallCustAttributes();
    InstallDataChannel();
    InstallBevelProfile();
    InstallBooleans();
    InstallBooleanOperandProperties();
    InstallContainerLog();
    InstallParticleFlowLists();
    InstallParticleFlowTests();
}

} // namespace host::script
