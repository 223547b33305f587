#include "modreload_fixture.h"

#include <algorithm>
#include <filesystem>

#include "core/codes.h"
#include "records/MergedModifierNames.h"
#include "records/OperationStateScope.h"
#include "refanim/RefAnim.h"
#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/notify.h"
#include "sdk/scenefile.h"
#include "sdk/standardclasses.h"
#include "sdk/tempdir.h"

namespace recordstest {

namespace {

// The stand-in's world-space modifier class "Displace_Mesh".
constexpr Class_ID kDisplaceMesh(0x44534D57, 0x4D455348);

IDerivedObject* AsDerived(Object* obj) {
    return obj && obj->SuperClassID() == SCLASS_DERIVED_OBJECT ? static_cast<IDerivedObject*>(obj)
                                                               : nullptr;
}

} // namespace

void ModReloadFixture::TearDown() {
    records.clear();
    helper = nullptr;
    RecordsFixture::TearDown();
    for (const std::wstring& f : files_) {
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(f), ec);
    }
}

std::wstring ModReloadFixture::WriteScene(const std::function<void()>& build) {
    // What build makes is what the scene gains at its top level.
    auto topLevel = [this] {
        std::vector<INode*> nodes;
        INode* root = ip->GetRootNode();
        for (int i = 0; i < root->NumberOfChildren(); ++i)
            nodes.push_back(root->GetChildNode(i));
        return nodes;
    };
    const std::vector<INode*> before = topLevel();
    build();
    INodeTab made;
    for (INode* n : topLevel())
        if (std::find(before.begin(), before.end(), n) == before.end()) made.Append(1, &n);
    const std::wstring path = host::CreateUniqueTempFile(L"modstack-", L".tvh");
    files_.push_back(path);
    EXPECT_TRUE(host::SaveNodesToFile(&made, path.c_str()));
    for (int i = 0; i < made.Count(); ++i)
        ip->DeleteNode(made[i]);
    return path;
}

std::vector<INode*> ModReloadFixture::Merge(const std::wstring& file,
                                            std::initializer_list<const wchar_t*> names) {
    EXPECT_TRUE(ip->MergeFromFile(file.c_str(), TRUE));
    std::vector<INode*> nodes;
    for (const wchar_t* name : names) {
        nodes.push_back(ip->GetINodeByName(name));
        EXPECT_NE(nodes.back(), nullptr) << "merged node " << name;
    }
    return nodes;
}

std::vector<RefNode*> ModReloadFixture::Load(const std::wstring& file,
                                             std::initializer_list<const wchar_t*> names) {
    helper = NewHelper(L"ref");
    OperationStateScope load(OpLoad);
    std::vector<RefNode*> made;
    for (INode* node : Merge(file, names))
        made.push_back(node ? helper->AddRefNode(node) : nullptr);
    records.insert(records.end(), made.begin(), made.end());
    return made;
}

void ModReloadFixture::Reload(const std::wstring& file) {
    Reload(file, records);
}

void ModReloadFixture::Reload(const std::wstring& file, const std::vector<RefNode*>& reloaded) {
    {
        OperationStateScope unload(OpUnload);
        for (RefNode* r : reloaded)
            if (r) r->CollectModifiers();
        for (RefNode* r : reloaded)
            if (r && r->GetNode()) ip->DeleteNode(r->GetNode());
    }
    {
        // Each record is bound and overridden before the next one is bound.
        OperationStateScope load(OpLoad);
        EXPECT_TRUE(ip->MergeFromFile(file.c_str(), TRUE));
        INodeTab merged;
        for (RefNode* r : reloaded) {
            INode* node = r ? ip->GetINodeByName(r->GetNodeName().data()) : nullptr;
            EXPECT_TRUE(!r || node) << r->GetNodeName().str();
            merged.Append(1, &node);
        }
        // As a load does it, the modifiers' names are noted before any record changes them.
        const MergedModifierNames names(merged);
        for (std::size_t i = 0; i < reloaded.size(); ++i) {
            RefNode* r = reloaded[i];
            INode* node = merged[static_cast<int>(i)];
            if (!r) continue;
            r->ReplaceReference(0, node);
            if (node) r->OverrideModifiers();
        }
    }
    // The end of the operation: records whose node changed shape take a new snapshot.
    BroadcastNotification(OperationEndNotification);
}

void ModReloadFixture::Edit(const std::function<void()>& edit) {
    theHold.Begin();
    {
        // The records' own handling of their nodes' messages is that of the monitors here.
        OperationStateScope quiet(OpRenameAndLayers);
        edit();
    }
    for (RefNode* r : records) {
        if (!r || !r->GetNode()) continue;
        r->OnModifierStackChanged();
        r->CheckOSStackStructure();
    }
    theHold.Accept(L"Modifier Stack");
}

namespace {

// The entry of list whose modifier is mod, or -1.
int EntryOf(const Tab<RefModifier*>& list, Modifier* mod) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->Mod == mod) return i;
    return -1;
}

} // namespace

void ModReloadFixture::Rename(Modifier* mod, const wchar_t* name) {
    {
        OperationStateScope quiet(OpRenameAndLayers);
        mod->SetName(name);
    }
    for (RefNode* r : records) {
        if (!r) continue;
        int i = (r->OverriddenFlags & OvrOSStackWhole) ? -1 : EntryOf(r->OSRefMods, mod);
        if (i >= 0) r->RecordModRename(r->OSRefMods, i);
        if ((i = EntryOf(r->WSRefMods, mod)) >= 0) r->RecordModRename(r->WSRefMods, i);
    }
}

void ModReloadFixture::Switch(Modifier* mod, void (Modifier::*change)()) {
    {
        OperationStateScope quiet(OpRenameAndLayers);
        (mod->*change)();
    }
    for (RefNode* r : records) {
        if (!r) continue;
        int i = (r->OverriddenFlags & OvrOSStackWhole) ? -1 : EntryOf(r->OSRefMods, mod);
        if (i >= 0) r->RecordModToggles(r->OSRefMods, i);
        if ((i = EntryOf(r->WSRefMods, mod)) >= 0) r->RecordModToggles(r->WSRefMods, i);
    }
}

bool ModReloadFixture::ReferencesKept(RefNode* record) {
    for (int i = 0; i < record->NumRefs(); ++i) {
        ReferenceTarget* t = record->GetReference(i);
        if (!t) continue;
        bool found = false;
        DependentIterator it(t);
        while (ReferenceMaker* m = it.Next())
            found = found || m == record;
        if (!found) return false;
    }
    return true;
}

Modifier* ModReloadFixture::Bend(const wchar_t* name) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_OSMODIFIER, BEND_CLASS_ID));
    mod->SetName(name);
    return mod;
}

Modifier* ModReloadFixture::Displace(const wchar_t* name) {
    auto* mod = static_cast<Modifier*>(host::CreateInstance(SCLASS_WSMODIFIER, kDisplaceMesh));
    mod->SetName(name);
    return mod;
}

INode* ModReloadFixture::StackedNode(const wchar_t* name,
                                     std::initializer_list<Modifier*> objectSpace,
                                     std::initializer_list<Modifier*> worldSpace) {
    Object* obj = host::NewDummyObject();
    if (objectSpace.size() > 0) {
        IDerivedObject* d = CreateDerivedObject(obj);
        int i = 0;
        for (Modifier* m : objectSpace)
            d->AddModifier(m, nullptr, i++);
        obj = d;
    }
    INode* node = ip->CreateObjectNode(obj, name);
    if (worldSpace.size() > 0) {
        IDerivedObject* ws = CreateWSDerivedObject(node->GetObjOrWSMRef());
        node->ReplaceReference(NODE_OBJECT_REF, ws);
        int i = 0;
        for (Modifier* m : worldSpace)
            ws->AddModifier(m, nullptr, i++);
    }
    return node;
}

std::vector<std::wstring> ModReloadFixture::StackNames(INode* node) {
    std::vector<std::wstring> names;
    Object* obj = node ? node->GetObjOrWSMRef() : nullptr;
    for (IDerivedObject* d = AsDerived(obj); d; d = AsDerived(d->GetObjRef())) {
        if (!names.empty()) names.push_back(L"|");
        for (int i = 0; i < d->NumModifiers(); ++i)
            names.push_back(d->GetModifier(i) ? d->GetModifier(i)->GetName().str() : L"?");
    }
    return names;
}

std::vector<std::wstring> ModReloadFixture::ModPaths(RefNode* record) {
    std::vector<std::wstring> out;
    const Tab<RefAnim*> all = record->GetRefAnims();
    for (int i = 0; i < all.Count(); ++i) {
        RefAnim* r = all[i];
        if (!r) continue;
        const NamePath names = r->GetPath();
        const Tab<int> numbers = r->GetPathByNumber();
        if (names.Count() < 2 || numbers.Count() < 2 || numbers[0] != 2) continue;
        out.push_back(names[1].str() + L":" + std::to_wstring(numbers[1]));
    }
    std::sort(out.begin(), out.end());
    return out;
}

RefAnim* ModReloadFixture::TrackModifier(RefNode* record, const wchar_t* name, int n) {
    auto* r = new RefAnim();
    record->AppendRefAnim(r);
    r->SetPath(ModPathNames(WStr(name)));
    r->SetPathByNumber(ModPathNumbers(n), FALSE);
    return r;
}

} // namespace recordstest
