// The sphere primitive: a geometry object whose parameters live in a first-generation
// parameter block.

#include <algorithm>

#include "sdk/iparamb.h"
#include "sdk/object.h"
#include "sdk/standardclasses.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

const ParamBlockDescID kSphereParams[] = {
    {TYPE_FLOAT, TRUE, 0, L"radius"},    {TYPE_INT, TRUE, 1, L"segs"},
    {TYPE_BOOL, FALSE, 2, L"smooth"},    {TYPE_FLOAT, TRUE, 3, L"hemisphere"},
    {TYPE_INT, FALSE, 4, L"chop"},       {TYPE_BOOL, FALSE, 5, L"recenter"},
    {TYPE_BOOL, FALSE, 6, L"mapcoords"}, {TYPE_BOOL, FALSE, 7, L"slice"},
    {TYPE_FLOAT, TRUE, 8, L"sliceFrom"}, {TYPE_FLOAT, TRUE, 9, L"sliceTo"},
};
constexpr int kSphereParamCount = static_cast<int>(std::size(kSphereParams));
constexpr DWORD kSphereVersion = 1;

class Sphere : public GeomObject {
public:
    Class_ID ClassID() override { return SPHERE_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Sphere"; }
    BOOL HasUVW() override { return pblock_ && pblock_->GetInt(SPHERE_MAPCOORDS) != 0; }
    void SetGenUVW(BOOL on) override {
        if (pblock_) pblock_->SetValue(SPHERE_MAPCOORDS, 0, on ? 1 : 0);
    }
    void InitNodeName(WStr& name) override { name = L"Sphere"; }

    // Centred on the pivot, or standing on it with "base to pivot".
    void GetLocalBoundBox(TimeValue t, INode*, Box3& box) override {
        if (!pblock_) {
            box.Init();
            return;
        }
        const float r = pblock_->GetFloat(SPHERE_RADIUS, t);
        const float lift = pblock_->GetInt(SPHERE_RECENTER, t) ? r : 0.0f;
        box.pmin = Point3(-r, -r, lift - r);
        box.pmax = Point3(r, r, lift + r);
    }

    int NumSubs() override { return 1; }
    Animatable* SubAnim(int i) override { return i == 0 ? pblock_ : nullptr; }
    WStr SubAnimName(int i, bool) override { return i == 0 ? L"Parameters" : L""; }
    int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Sphere;
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        BaseClone(this, copy, remap);
        return copy;
    }

    // A new sphere's block with the defaults of interactive creation.
    void MakeBlock() {
        IParamBlock* pb = CreateParameterBlock(kSphereParams, kSphereParamCount, kSphereVersion);
        pb->RawSet(SPHERE_RADIUS, 25.0f);
        pb->RawSet(SPHERE_SEGS, 32);
        pb->RawSet(SPHERE_SMOOTH, 1);
        pb->RawSet(SPHERE_MAPCOORDS, 1);
        ReplaceReference(0, pb);
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = dynamic_cast<IParamBlock*>(target);
    }

private:
    IParamBlock* pblock_ = nullptr;
};

BuiltinClassDesc theSphereClass(
    L"Sphere", SCLASS_GEOMOBJECT, SPHERE_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* sphere = new Sphere;
        if (!loading) sphere->MakeBlock();
        return static_cast<Animatable*>(sphere);
    },
    L"Standard Primitives");

} // namespace
} // namespace host
