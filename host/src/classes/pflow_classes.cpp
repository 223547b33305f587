// The Particle Flow classes as plain objects that answer the Particle Flow object interface.

#include "sdk/inode.h"
#include "sdk/pfobject.h"
#include "sdk/trackedclasses.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

// An interface that only answers its identifier.
class PFInterface : public BaseInterface {
public:
    explicit PFInterface(Interface_ID id) : id_(id) {}
    Interface_ID GetID() override { return id_; }

private:
    Interface_ID id_;
};

// What a Particle Flow object is beside being one: an action, and an action that is a test.
enum class PFKind { Object, Action, Test };

template <class Base> class PFObject : public Base {
public:
    PFObject(Class_ID id, PFKind kind) : id_(id), kind_(kind) {}
    Class_ID ClassID() override { return id_; }
    BaseInterface* GetInterface(Interface_ID id) override {
        if (id == PFOBJECT_INTERFACE) return &pf_;
        if (id == PFACTION_INTERFACE && kind_ != PFKind::Object) return &action_;
        if (id == PFTEST_INTERFACE && kind_ == PFKind::Test) return &test_;
        return Base::GetInterface(id);
    }
    using Base::GetInterface;
    // As the table of tracked classes says (sources and engines refuse).
    BOOL CanCopyAnim() override {
        const TrackedClass* row = FindTrackedClass(this->SuperClassID(), id_);
        return row ? row->canCopyAnim : TRUE;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PFObject(id_, kind_);
        this->BaseClone(this, copy, remap);
        return copy;
    }

private:
    Class_ID id_;
    PFKind kind_;
    PFInterface pf_{PFOBJECT_INTERFACE};
    PFInterface action_{PFACTION_INTERFACE};
    PFInterface test_{PFTEST_INTERFACE};
};

template <class Base>
BuiltinClassDesc::Factory PFFactory(Class_ID id, PFKind kind = PFKind::Object) {
    return [id, kind](BOOL) -> void* {
        return static_cast<Animatable*>(new PFObject<Base>(id, kind));
    };
}

// The source and the action-list helper keep action lists: src/standins/pflow_lists.cpp.
BuiltinClassDesc thePFSystem(L"PF_System", SCLASS_GEOMOBJECT, PF_SYSTEM_CLASS_ID,
                             PFFactory<GeomObject>(PF_SYSTEM_CLASS_ID), L"Particle Systems", 0);
BuiltinClassDesc thePFParent(L"PF_Parent", SCLASS_HELPER, PF_PARENT_CLASS_ID,
                             PFFactory<HelperObject>(PF_PARENT_CLASS_ID), L"Particle Systems", 0);
BuiltinClassDesc thePFHelperB04(L"PF_Helper_B04", SCLASS_HELPER, PF_HELPER_B04_CLASS_ID,
                                PFFactory<HelperObject>(PF_HELPER_B04_CLASS_ID),
                                L"Particle Systems", 0);
BuiltinClassDesc thePFHelperB07(L"PF_Helper_B07", SCLASS_HELPER, PF_HELPER_B07_CLASS_ID,
                                PFFactory<HelperObject>(PF_HELPER_B07_CLASS_ID),
                                L"Particle Systems", 0);

BuiltinClassDesc thePFOperator(L"PF_Operator", SCLASS_HELPER, PF_OPERATOR_CLASS_ID,
                               PFFactory<HelperObject>(PF_OPERATOR_CLASS_ID, PFKind::Action),
                               L"Particle Flow");
BuiltinClassDesc thePFTest(L"PF_Test", SCLASS_HELPER, PF_TEST_CLASS_ID,
                           PFFactory<HelperObject>(PF_TEST_CLASS_ID, PFKind::Test),
                           L"Particle Flow");

// The Particle Flow object of a node's object.
Object* PFObjectOf(INode* node) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return GetPFObject(obj ? obj->FindBaseObject() : nullptr);
}

} // namespace
} // namespace host

Object* GetPFObject(Object* obj) {
    return obj && obj->GetInterface(PFOBJECT_INTERFACE) ? obj : nullptr;
}

bool IPFActionList::IsAction(INode* node) {
    Object* pf = host::PFObjectOf(node);
    return pf && pf->GetInterface(PFACTION_INTERFACE);
}

bool IPFActionList::IsTest(INode* node) {
    Object* pf = host::PFObjectOf(node);
    return pf && pf->GetInterface(PFACTION_INTERFACE) && pf->GetInterface(PFTEST_INTERFACE);
}
