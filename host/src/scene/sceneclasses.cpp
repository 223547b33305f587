// The scene module's classes in the class directory, so that CreateInstance and the scene
// reader find them.

#include <functional>

#include "sdk/classdesc.h"
#include "sdk/derivedobject.h"
#include "sdk/layer.h"
#include "sdk/scenehost.h"

namespace host {
namespace {

class SceneClassDesc final : public ClassDesc2 {
public:
    SceneClassDesc(const wchar_t* name, SClass_ID sclass, Class_ID cls,
                   std::function<Animatable*()> make, int isPublic = 1)
        : name_(name), sclass_(sclass), cls_(cls), make_(std::move(make)), public_(isPublic) {
        RegisterHostClass(this);
    }
    ~SceneClassDesc() override { UnregisterHostClass(this); }

    int IsPublic() override { return public_; }
    void* Create(BOOL) override { return make_(); }
    const wchar_t* ClassName() override { return name_; }
    const wchar_t* InternalName() override { return name_; }
    SClass_ID SuperClassID() override { return sclass_; }
    Class_ID ClassID() override { return cls_; }
    const wchar_t* Category() override { return L"Standard"; }

private:
    const wchar_t* name_;
    SClass_ID sclass_;
    Class_ID cls_;
    std::function<Animatable*()> make_;
    int public_;
};

SceneClassDesc theNodeClass(
    L"Node", SCLASS_NODE, NODE_CLASS_ID, [] { return NewNode(); }, 0);
SceneClassDesc theLayerClass(
    L"Layer", SCLASS_LAYER, LAYER_CLASS_ID, [] { return NewLayer(WStr()); }, 0);
SceneClassDesc theDummyClass(L"Dummy", SCLASS_HELPER, DUMMY_CLASS_ID,
                             [] { return NewDummyObject(); });
SceneClassDesc theOmniClass(L"Omnilight", SCLASS_LIGHT, OMNI_LIGHT_CLASS_ID,
                            [] { return NewOmniLight(); });
SceneClassDesc theDerivedObjectClass(
    L"DerivedObject", SCLASS_DERIVED_OBJECT, DERIVOB_CLASS_ID, [] { return CreateDerivedObject(); },
    0);
SceneClassDesc theWSDerivedObjectClass(
    L"WSMDerivedObject", SCLASS_DERIVED_OBJECT, WSM_DERIVOB_CLASS_ID,
    [] { return CreateWSDerivedObject(); }, 0);
SceneClassDesc theHolderAClass(
    L"HolderA", SCLASS_HOLDER_A, HOLDER_A_CLASS_ID,
    [] { return new PassThroughHolder(SCLASS_HOLDER_A); }, 0);
SceneClassDesc theHolderBClass(
    L"HolderB", SCLASS_HOLDER_B, HOLDER_B_CLASS_ID,
    [] { return new PassThroughHolder(SCLASS_HOLDER_B); }, 0);

} // namespace
} // namespace host
