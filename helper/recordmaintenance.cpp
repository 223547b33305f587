#include "helper/recordmaintenance.h"

#include <functional>

#include "core/nodecollect.h"
#include "helper/TorvanesHelper.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "sdk/object.h"

namespace {

constexpr const wchar_t* kCustomAttributes = L"CAC";
constexpr const wchar_t* kDisplacement = L"mental ray: Displacement Custom Attributes";
constexpr const wchar_t* kDirectX = L"DirectX Manager";
constexpr const wchar_t* kMentalRayMaterial = L"mental ray: material custom attribute";

bool IsObsolete(const wchar_t* name) {
    const WStr n(name ? name : L"");
    return n == WStr(kDisplacement) || n == WStr(kDirectX) || n == WStr(kMentalRayMaterial);
}

bool Is(const NamePath& path, int level, const wchar_t* name) {
    return level < path.Count() && path[level] == WStr(name);
}

using PathTest = std::function<bool(const NamePath&)>;

// Drops the records whose name path passes the test, from the last to the first, then purges.
void DropRecords(RefBase* record, const PathTest& test) {
    if (!record) return;
    for (int i = record->NumRefAnims() - 1; i >= 0; --i) {
        auto* anim = static_cast<RefAnim*>(record->GetRefAnim(i));
        if (anim && test(anim->GetPath())) record->DeleteReference(i + 1);
    }
    record->PurgeRefAnims(0);
}

void ForEveryRecord(const PathTest& nodeTest, const PathTest& materialTest) {
    const INodeTab helpers = GetTorvaneNodes();
    for (int h = 0; h < helpers.Count(); ++h) {
        TorvanesHelper* helper = GetTorvanesHelperOf(helpers[h]);
        if (!helper) continue;
        for (int i = 0; i < helper->NumRefNodes(); ++i)
            DropRecords(helper->GetRefNode(i), nodeTest);
        for (int j = 0; j < helper->NumRefMaterials(); ++j)
            DropRecords(helper->GetRefMaterial(j), materialTest);
    }
}

void RemoveObsoleteAttributes(Animatable* owner) {
    ICustAttribContainer* container = owner ? owner->GetCustAttribContainer() : nullptr;
    if (!container) return;
    for (int i = container->GetNumCustAttribs() - 1; i >= 0; --i) {
        CustAttrib* attribute = container->GetCustAttrib(i);
        if (attribute && IsObsolete(attribute->GetName(false))) container->RemoveCustAttrib(i);
    }
}

bool HasObjectCategory(Object* object) {
    switch (object->SuperClassID()) {
    case SCLASS_GEOMOBJECT:
    case SCLASS_SHAPE:
    case SCLASS_LIGHT:
    case SCLASS_CAMERA:
    case SCLASS_HELPER:
        return true;
    default:
        return false;
    }
}

} // namespace

void DropObsoleteAttributeRecords() {
    ForEveryRecord(
        [](const NamePath& p) { return Is(p, 0, kCustomAttributes) && Is(p, 1, kDisplacement); },
        [](const NamePath& p) {
            return Is(p, 1, kCustomAttributes) &&
                   (Is(p, 2, kDirectX) || Is(p, 2, kMentalRayMaterial));
        });
}

void DropObsoleteAttributes() {
    const PathTest anywhere = [](const NamePath& p) {
        for (int i = 0; i < p.Count(); ++i)
            if (IsObsolete(p[i].data())) return true;
        return false;
    };
    ForEveryRecord(anywhere, anywhere);

    const INodeTab nodes = CollectDescendants(GetCOREInterface()->GetRootNode());
    Tab<Animatable*> done;
    auto once = [&done](Animatable* anim) {
        for (int i = 0; i < done.Count(); ++i)
            if (done[i] == anim) return false;
        done.Append(1, &anim);
        return true;
    };
    for (int i = 0; i < nodes.Count(); ++i) {
        if (Mtl* material = nodes[i]->GetMtl(); material && once(material))
            RemoveObsoleteAttributes(material);
        Object* object = nodes[i]->GetObjectRef();
        // The base object, below any modifiers.
        while (object && object->SuperClassID() == SCLASS_DERIVED_OBJECT)
            object = static_cast<IDerivedObject*>(object)->GetObjRef();
        if (object && HasObjectCategory(object) && once(object)) RemoveObsoleteAttributes(object);
    }
}
