#include "refanim/pathview.h"

#include <utility>
#include <vector>

#include "core/classids.h"
#include "core/modstack.h"
#include "core/opstate.h"
#include "core/paramutil.h"
#include "core/stringtable.h"
#include "sdk/control.h"
#include "sdk/custattrib.h"
#include "sdk/derivedobject.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "core/typequeries.h"

namespace {

constexpr Interface_ID kListControlInterface{0x444e7687, 0x722e6e36};

constexpr Class_ID kMorpher{0x17bb6854, 0xa5cba2a3};
constexpr Class_ID kClothA{0x67c1cd47, 0x7782f878};
constexpr Class_ID kClothB{0x0ee23de9, 0xfa432946};
constexpr Class_ID kMultiMaterial{0x200, 0};
constexpr Class_ID kHiddenMapSlot{0x6ec3730c, 0};
constexpr Class_ID kAnimationLayerFloat{0x742d30ac, 0x37984f09};
constexpr Class_ID kLayerFloatA{0x72ed43dc, 0x3ec96a0a};
constexpr Class_ID kLayerFloatB{0x40585238, 0x2503240d};
constexpr Class_ID kLayerTransformClass{0x18d026a1, 0x347d1cf3};
constexpr Class_ID kFloatPathCount{0x507514e5, 0x30b07fad};
constexpr Class_ID kFloatBlockTable{0x094e2d9c, 0x02c702b5};
constexpr Class_ID kLinkControl{0x873fe764, 0xaabe8601};
constexpr Class_ID kParticleSourceClass{0x50320c9a, 0};
constexpr Class_ID kParticleEngineClass{0x74f93b03, 0x1eb34300};
constexpr Class_ID kParticleHelper56{0x56ae72e5, 0x389b6659};

// Transform controllers whose path shows one level more than their sub-animatables.
constexpr Class_ID kCountedTransforms[] = {
    {0x9156, 0},
    {0x9154, 0},
    {0x22d5030, 0x4344191c},
    {0x4edf6dde, 0x3d77551c},
    {0x68c00456, 0x455634fe},
    {0x4f7c09d6, 0x6c8e29bf},
    {0x71af1a7d, 0x71c05de1},
};

// Node pseudo levels by path index - 1 (string-table ids); index 4 has no level.
constexpr UINT kNodeLevelNames[] = {IDS_PATH_VIS,  IDS_PATH_MODS, IDS_PATH_TM, IDS_PATH_BO, 0,
                                    IDS_PATH_IMBM, IDS_PATH_MBO};

bool IsSceneNode(Animatable* a) {
    return a && a->SuperClassID() == SCLASS_NODE;
}

WStr Text(UINT id) {
    return WStr(LoadResourceString(id));
}

// The derived objects of the chain that starts at top, from the top down.
std::vector<IDerivedObject*> DerivedChain(IDerivedObject* top) {
    std::vector<IDerivedObject*> chain;
    for (IDerivedObject* d = top; d; d = AsDerivedObject(d->GetObjRef()))
        chain.push_back(d);
    return chain;
}

Object* BaseObjectBelow(IDerivedObject* top) {
    return DerivedChain(top).back()->GetObjRef();
}

int CountModifiers(IDerivedObject* top) {
    int count = 0;
    for (IDerivedObject* d : DerivedChain(top))
        count += d->NumModifiers();
    return count;
}

ReferenceTarget* ReferenceOf(Animatable* a, int i) {
    if (!a->IsRefMaker()) return nullptr;
    auto* maker = static_cast<ReferenceMaker*>(a);
    return i >= 0 && i < maker->NumRefs() ? maker->GetReference(i) : nullptr;
}

// Sets the level's name when the caller asked for it.
void Name(WStr* name, WStr value) {
    if (name) *name = std::move(value);
}

Animatable* Nothing(WStr* name) {
    Name(name, WStr());
    return nullptr;
}

Animatable* NodeLevel(INode* node, int j, WStr* name) {
    if (j < 0 || j > 6 || kNodeLevelNames[j] == 0) return Nothing(name);
    if (name) *name = Text(kNodeLevelNames[j]);
    switch (j) {
    case 0:
        return node->GetVisController();
    case 1:
        return AsDerivedObject(node->GetObjOrWSMRef());
    case 2:
        return node->GetTMController();
    case 3:
        return GetNodeBaseObject(node);
    case 5:
        return node->GetImageBlurMultController();
    default:
        return node->GetMBlurOnOffController();
    }
}

// Modifiers counted from the bottom of the whole stack; below anything but a node the base
// object comes first.
Animatable* DerivedLevel(IDerivedObject* top, Animatable* parent, int j, WStr* name) {
    if (!IsSceneNode(parent)) {
        if (j == 0) {
            if (name) *name = Text(IDS_PATH_BO);
            return BaseObjectBelow(top);
        }
        --j;
    }
    const std::vector<IDerivedObject*> chain = DerivedChain(top);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int n = (*it)->NumModifiers();
        if (j < n) {
            Modifier* mod = (*it)->GetModifier(n - 1 - j);
            if (!mod) return Nothing(name);
            if (name) *name = GetModifierName(mod);
            return mod;
        }
        j -= n;
    }
    return Nothing(name);
}

bool IsOwnBlock(Animatable* a, IParamBlock2* block) {
    for (int k = 0; k < a->NumParamBlocks(); ++k)
        if (a->GetParamBlock(k) == block) return true;
    return false;
}

WStr BlockName(IParamBlock2* block) {
    ParamBlockDesc2* desc = block->GetDesc();
    return WStr(desc ? desc->int_name : nullptr);
}

Animatable* GeneralLevel(Animatable* a, int j, WStr* name) {
    if (j < 0) return Nothing(name);
    if (IsListController(a)) {
        if (name) *name = GetSubAnimName(a, j);
        return a->SubAnim(j);
    }
    const int ns = a->NumSubs();
    if (j >= ns) {
        IParamBlock2* block = a->GetParamBlock(j - ns);
        if (!block) return Nothing(name);
        if (name) *name = BlockName(block);
        return block;
    }
    Animatable* x = a->SubAnim(j);
    if (x && x->SuperClassID() == SCLASS_PARAMBLOCK2) {
        auto* block = static_cast<IParamBlock2*>(x);
        // A block of a's own is reached at its block index instead.
        if (IsOwnBlock(a, block)) return Nothing(name);
        if (name) *name = BlockName(block);
        return x;
    }
    const SClass_ID as = a->SuperClassID();
    if (x && (x->SuperClassID() == SCLASS_MATERIAL || x->SuperClassID() == SCLASS_TEXMAP) &&
        as != REFBASE_SUPERCLASS_ID && a->ClassID() != kMultiMaterial)
        return Nothing(name);
    if (!name) return x;
    if (as == SCLASS_MATERIAL || as == SCLASS_TEXMAP || as == SCLASS_MTL_COMPONENT)
        *name = NameBeforeColon(GetSubAnimName(a, j));
    else
        *name = GetSubAnimName(a, j);
    return x;
}

Animatable* BlockParamLevel(IParamBlock2* block, int j, WStr* name) {
    if (j < 0 || j >= block->NumParams()) return Nothing(name);
    const ParamID id = block->IndextoID(j);
    const ParamDef& def = block->GetParamDef(id);
    if (name) *name = GetParamName(block, id);
    if (def.flags & P_INVISIBLE) return nullptr;
    if (ParamIsTable(def.type)) return block;
    if ((def.flags & P_OWNERS_REF) && !block->GetOwner()) return GeneralLevel(block, j, name);
    if (Control* c = block->GetController(id, 0)) return c;
    const int base = ParamBaseType(def.type);
    if (base == TYPE_MTL || base == TYPE_TEXMAP || base == TYPE_INODE || (def.flags & P_SUBANIM))
        return block->GetReferenceTarget(id, 0, 0);
    return nullptr;
}

Animatable* BlockItemLevel(IParamBlock2* block, int tabIndex, int item, WStr* name) {
    if (name) *name = Text(IDS_PATH_TABITEM);
    if (tabIndex >= block->NumParams()) return nullptr;
    const ParamID id = block->IndextoID(tabIndex);
    const ParamDef& def = block->GetParamDef(id);
    if (item < 0 || item >= block->Count(id)) return nullptr;
    if (Control* c = block->GetController(id, item)) return (def.flags & P_INVISIBLE) ? nullptr : c;
    if ((def.flags & P_OWNERS_REF) && !block->GetOwner()) return nullptr;
    if (def.type == TYPE_MTL_TAB || def.type == TYPE_TEXMAP_TAB ||
        def.type == (TYPE_INODE | TYPE_TAB) || (def.flags & P_SUBANIM))
        return block->GetReferenceTarget(id, 0, item);
    return nullptr;
}

} // namespace

WStr GetSubAnimName(Animatable* a, int index) {
    return a->SubAnimName(index, true);
}

WStr NameBeforeColon(const WStr& name) {
    const int colon = name.first(L':');
    return colon < 0 ? name : name.Substr(0, colon);
}

BOOL HasAnyReference(Animatable* a) {
    if (!a || !a->IsRefMaker()) return FALSE;
    auto* maker = static_cast<ReferenceMaker*>(a);
    for (int i = 0; i < maker->NumRefs(); ++i)
        if (maker->GetReference(i)) return TRUE;
    return FALSE;
}

BOOL HasNoSubAnims(Animatable* a) {
    return a->NumSubs() == 0 && a->NumParamBlocks() == 0;
}

BOOL IsListController(Animatable* a) {
    return a && a->GetInterface(kListControlInterface) != nullptr;
}

int NumPathSubAnims(Animatable* a, Animatable* parent, int tabIndex) {
    if (!a) return 0;
    const SClass_ID sc = a->SuperClassID();
    const Class_ID cid = a->ClassID();
    const int ns = a->NumSubs();
    if (sc == SCLASS_CUSTATTRIB_CONTAINER && cid == CUSTATTRIB_CONTAINER_CLASS_ID)
        return static_cast<ICustAttribContainer*>(a)->GetNumCustAttribs() + 1;
    if (sc == SCLASS_NODE && parent) return 0;
    if (sc == SCLASS_DERIVED_OBJECT)
        return CountModifiers(static_cast<IDerivedObject*>(a)) + (IsSceneNode(parent) ? 1 : 2);
    if (sc == SCLASS_PARAMBLOCK) return ns + 1;
    if (sc == SCLASS_PARAMBLOCK2) {
        auto* block = static_cast<IParamBlock2*>(a);
        if (tabIndex < 0) return block->NumParams() + 1;
        return tabIndex < block->NumParams() ? block->Count(block->IndextoID(tabIndex)) : 0;
    }
    if (sc == SCLASS_OSMODIFIER && cid == kMorpher) return 101;
    if (sc == SCLASS_MATERIAL && cid == kMultiMaterial) return ns + 1;
    if (sc == SCLASS_CTRL_FLOAT && cid == kFloatPathCount) return ns + 1;
    if (sc == SCLASS_CTRL_FLOAT && cid == kFloatBlockTable)
        return !HasEmptyLastTabItem(a) ? ns + 1 : (ns == 0 ? 1 : 2);
    if (sc == SCLASS_CTRL_MATRIX3) {
        if (cid == kLinkControl) return 2;
        for (const Class_ID& listed : kCountedTransforms)
            if (cid == listed) return ns + 1;
    }
    if (IsListController(a)) return ns + 1;
    return ns + a->NumParamBlocks() + 1;
}

namespace {

// The place at index; its name goes to name unless name is null.
Animatable* PathSubAnim(Animatable* a, Animatable* parent, int index, WStr* name, int tabIndex) {
    if (!a || index < 0) return Nothing(name);
    if (index == 0 && tabIndex < 0) {
        Name(name, WStr(L"CAC"));
        return a->GetCustAttribContainer();
    }
    const int j = index - 1;
    const SClass_ID sc = a->SuperClassID();
    const Class_ID cid = a->ClassID();

    switch (sc) {
    case SCLASS_OSMODIFIER:
        if (cid == kMorpher) {
            if (name) *name = GetSubAnimName(a, j);
            return ReferenceOf(a, j);
        }
        if (cid == kClothA || cid == kClothB) {
            if (j >= a->NumSubs()) return Nothing(name);
            if (name) *name = GetSubAnimName(a, j);
            return a->SubAnim(j);
        }
        break;
    case SCLASS_TEXMAP:
        // This slot keeps whatever name the caller's buffer holds.
        if (cid == kHiddenMapSlot && j == 6) return nullptr;
        break;
    case SCLASS_CUSTATTRIB: {
        Animatable* x = j < a->NumSubs() ? a->SubAnim(j) : nullptr;
        if (!x) return Nothing(name);
        if (name) *name = GetSubAnimName(a, j);
        return x;
    }
    case SCLASS_CTRL_FLOAT:
        if (cid == kAnimationLayerFloat) {
            Animatable* x = a->SubAnim(j);
            if (name)
                *name =
                    !x && IsUndoingOrRedoing() ? WStr(L"Animation Layer") : GetSubAnimName(a, j);
            return x;
        }
        if (cid == kLayerFloatA || cid == kLayerFloatB) {
            Name(name, WStr(L"L"));
            return ReferenceOf(a, j);
        }
        break;
    case SCLASS_CTRL_MATRIX3:
        if (cid == kLayerTransformClass) {
            Name(name, WStr(L"L"));
            return ReferenceOf(a, j);
        }
        break;
    case SCLASS_NODE:
        return NodeLevel(static_cast<INode*>(a), j, name);
    case SCLASS_DERIVED_OBJECT:
        return DerivedLevel(static_cast<IDerivedObject*>(a), parent, j, name);
    case SCLASS_PARAMBLOCK:
        if (name)
            *name = parent && parent->ClassID() == kMorpher ? WStr(L"MT") : GetSubAnimName(a, j);
        return a->SubAnim(j);
    case SCLASS_GEOMOBJECT:
        if (cid == kParticleSourceClass) {
            const int ns = a->NumSubs();
            if (j < ns || j == ns + 3 || j == ns + 4) return Nothing(name);
        }
        break;
    case SCLASS_HELPER:
        if (cid == kParticleEngineClass && j <= a->NumSubs()) return Nothing(name);
        if (cid == kParticleHelper56 && j == 0) return Nothing(name);
        break;
    case SCLASS_PARAMBLOCK2: {
        auto* block = static_cast<IParamBlock2*>(a);
        if (tabIndex >= 0) return BlockItemLevel(block, tabIndex, index, name);
        return BlockParamLevel(block, j, name);
    }
    default:
        break;
    }
    if (sc == SCLASS_CUSTATTRIB_CONTAINER && cid == CUSTATTRIB_CONTAINER_CLASS_ID) {
        CustAttrib* attrib = static_cast<ICustAttribContainer*>(a)->GetCustAttrib(j);
        if (!attrib) return Nothing(name);
        if (name) *name = WStr(attrib->GetName(true));
        return attrib;
    }
    return GeneralLevel(a, j, name);
}

} // namespace

Animatable* GetPathSubAnim(Animatable* a, Animatable* parent, int index, WStr& name, int tabIndex) {
    return PathSubAnim(a, parent, index, &name, tabIndex);
}

Animatable* GetPathSubAnim(Animatable* a, Animatable* parent, int index, int tabIndex) {
    return PathSubAnim(a, parent, index, nullptr, tabIndex);
}

int FindPathSubAnim(Animatable** found, Animatable* a, Animatable* parent, int hint,
                    const WStr& name, int tabIndex) {
    Animatable* x = nullptr;
    const int n = NumPathSubAnims(a, parent, tabIndex);
    // One buffer for every index: a level that leaves the name alone compares with the name
    // of the index before it.
    WStr current;
    int answer = -1;
    if (hint >= 0 && hint < n) {
        x = GetPathSubAnim(a, parent, hint, current, tabIndex);
        if (current == name) answer = hint;
    } else if (hint >= n && tabIndex >= 0) {
        // Items are found by their index only.
        if (found) *found = nullptr;
        return -1;
    }
    for (int i = 0; answer < 0 && i < n; ++i) {
        x = GetPathSubAnim(a, parent, i, current, tabIndex);
        if (current == name) answer = i;
    }
    if (answer < 0) x = nullptr;
    if (found) *found = x;
    return answer;
}
