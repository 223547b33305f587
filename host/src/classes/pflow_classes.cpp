// The Particle Flow classes as plain objects that answer the Particle Flow object interface.

#include "sdk/pfobject.h"
#include "sdk/trackedclasses.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

class PFObjectInterface : public BaseInterface {
public:
    Interface_ID GetID() override { return PFOBJECT_INTERFACE; }
};

template <class Base> class PFObject : public Base {
public:
    explicit PFObject(Class_ID id) : id_(id) {}
    Class_ID ClassID() override { return id_; }
    BaseInterface* GetInterface(Interface_ID id) override {
        return id == PFOBJECT_INTERFACE ? &pf_ : Base::GetInterface(id);
    }
    using Base::GetInterface;
    // As the table of tracked classes says (sources and engines refuse).
    BOOL CanCopyAnim() override {
        const TrackedClass* row = FindTrackedClass(this->SuperClassID(), id_);
        return row ? row->canCopyAnim : TRUE;
    }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PFObject(id_);
        this->BaseClone(this, copy, remap);
        return copy;
    }

private:
    Class_ID id_;
    PFObjectInterface pf_;
};

template <class Base> BuiltinClassDesc::Factory PFFactory(Class_ID id) {
    return [id](BOOL) -> void* { return static_cast<Animatable*>(new PFObject<Base>(id)); };
}

BuiltinClassDesc thePFSource(L"PF_Source", SCLASS_GEOMOBJECT, PF_SOURCE_CLASS_ID,
                             PFFactory<GeomObject>(PF_SOURCE_CLASS_ID), L"Particle Systems");
BuiltinClassDesc thePFSystem(L"PF_System", SCLASS_GEOMOBJECT, PF_SYSTEM_CLASS_ID,
                             PFFactory<GeomObject>(PF_SYSTEM_CLASS_ID), L"Particle Systems", 0);
BuiltinClassDesc thePFParent(L"PF_Parent", SCLASS_HELPER, PF_PARENT_CLASS_ID,
                             PFFactory<HelperObject>(PF_PARENT_CLASS_ID), L"Particle Systems", 0);
BuiltinClassDesc thePFEngine(L"PF_Engine", SCLASS_HELPER, PF_ENGINE_CLASS_ID,
                             PFFactory<HelperObject>(PF_ENGINE_CLASS_ID), L"Particle Systems", 0);
BuiltinClassDesc thePFHelperB04(L"PF_Helper_B04", SCLASS_HELPER, PF_HELPER_B04_CLASS_ID,
                                PFFactory<HelperObject>(PF_HELPER_B04_CLASS_ID),
                                L"Particle Systems", 0);
BuiltinClassDesc thePFHelperB07(L"PF_Helper_B07", SCLASS_HELPER, PF_HELPER_B07_CLASS_ID,
                                PFFactory<HelperObject>(PF_HELPER_B07_CLASS_ID),
                                L"Particle Systems", 0);

} // namespace
} // namespace host

Object* GetPFObject(Object* obj) {
    return obj && obj->GetInterface(PFOBJECT_INTERFACE) ? obj : nullptr;
}
