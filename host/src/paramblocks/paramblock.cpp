// IParamBlock2: parameters and items, tables, reference numbering, controllers, owner,
// sub-animatables and cloning.

#include "sdk/classdesc.h"
#include "sdk/hold.h"
#include "sdk/paramitemnamer.h"
#include "sdk/resources.h"
#include "src/paramblocks/paramblock_impl.h"
#include "src/paramblocks/paramblock_restore.h"
#include "src/paramblocks/paramtable.h"

using host::IsLive;
using host::ParamItem;
using host::ParamStorage;
using host::StorageOf;
using host::TakesReferences;
using host::ValueKindOf;

IParamBlock2* CreateParameterBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner) {
    return desc ? new IParamBlock2(desc, owner) : nullptr;
}

IParamBlock2::IParamBlock2(ParamBlockDesc2* desc, ReferenceMaker* owner)
    : desc_(desc), impl_(new Impl) {
    SetOwner(owner);
    Impl::InitSlots(*this);
}

IParamBlock2::~IParamBlock2() {
    delete impl_;
}

// ---- Impl ------------------------------------------------------------------------------------

void IParamBlock2::Impl::InitSlots(IParamBlock2& pb) {
    auto& slots = pb.impl_->slots;
    slots.clear();
    if (!pb.desc_) return;
    slots.resize(static_cast<std::size_t>(pb.desc_->Count()));
    for (int i = 0; i < pb.desc_->Count(); ++i) {
        const ParamDef& def = pb.desc_->GetParamDefByIndex(i);
        const int n = ParamIsTable(def.type) ? std::max(def.tab_size, 0) : 1;
        slots[static_cast<std::size_t>(i)].items.assign(static_cast<std::size_t>(n),
                                                        ParamItem{host::DefaultItemValue(def)});
    }
    ItemsResized(pb);
}

ParamItem* IParamBlock2::Impl::Item(IParamBlock2& pb, ParamID id, int tab) {
    const int index = pb.IDtoIndex(id);
    if (index < 0) return nullptr;
    auto& items = pb.impl_->slots[static_cast<std::size_t>(index)].items;
    if (tab < 0 || tab >= static_cast<int>(items.size())) return nullptr;
    return &items[static_cast<std::size_t>(tab)];
}

const std::vector<IParamBlock2::Impl::RefPlace>& IParamBlock2::Impl::RefPlaces(IParamBlock2& pb) {
    Impl& impl = *pb.impl_;
    if (impl.refsKnown) return impl.refPlaces;
    impl.refPlaces.clear();
    impl.refBases.clear();
    const int count = pb.desc_ ? static_cast<int>(impl.slots.size()) : 0;
    for (int i = 0; i < count; ++i) {
        impl.refBases.push_back(static_cast<int>(impl.refPlaces.size()));
        if (!TakesReferences(pb.desc_->GetParamDefByIndex(i))) continue;
        const int n = static_cast<int>(impl.slots[static_cast<std::size_t>(i)].items.size());
        for (int k = 0; k < n; ++k)
            impl.refPlaces.push_back({i, k});
    }
    impl.refBases.push_back(static_cast<int>(impl.refPlaces.size()));
    impl.refsKnown = true;
    return impl.refPlaces;
}

int IParamBlock2::Impl::RefBase(IParamBlock2& pb, int index) {
    RefPlaces(pb);
    const auto& bases = pb.impl_->refBases;
    if (index < 0) return 0;
    return bases[std::min(static_cast<std::size_t>(index), bases.size() - 1)];
}

void IParamBlock2::Impl::RawSet(IParamBlock2& pb, ParamID id, int tab, const ParamValue& v) {
    if (ParamItem* item = Item(pb, id, tab)) item->value = v;
}

void IParamBlock2::Impl::RawInsert(IParamBlock2& pb, ParamID id, int start,
                                   const std::vector<ParamValue>& values) {
    const int index = pb.IDtoIndex(id);
    if (index < 0) return;
    auto& items = pb.impl_->slots[static_cast<std::size_t>(index)].items;
    start = std::clamp(start, 0, static_cast<int>(items.size()));
    std::vector<ParamItem> added;
    added.reserve(values.size());
    for (const ParamValue& v : values)
        added.push_back(ParamItem{v});
    items.insert(items.begin() + start, added.begin(), added.end());
    ItemsResized(pb);
}

void IParamBlock2::Impl::RawErase(IParamBlock2& pb, ParamID id, int start, int n) {
    const int index = pb.IDtoIndex(id);
    if (index < 0) return;
    auto& items = pb.impl_->slots[static_cast<std::size_t>(index)].items;
    const int count = static_cast<int>(items.size());
    start = std::clamp(start, 0, count);
    const int end = std::clamp(start + n, start, count);
    items.erase(items.begin() + start, items.begin() + end);
    ItemsResized(pb);
}

void IParamBlock2::Impl::Touch(IParamBlock2& pb, ParamID id, int tab) {
    pb.lastID_ = id;
    pb.lastTab_ = tab;
    pb.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// ---- Descriptor and owner --------------------------------------------------------------------

BlockID IParamBlock2::ID() const {
    return desc_ ? desc_->ID : static_cast<BlockID>(-1);
}

void IParamBlock2::SetOwner(ReferenceMaker* owner) {
    impl_->owner = owner;
    impl_->ownerSerial = owner ? owner->HostSerial() : 0;
}

ReferenceMaker* IParamBlock2::GetOwner() {
    if (impl_->owner && IsLive(impl_->owner, impl_->ownerSerial)) return impl_->owner;
    impl_->owner = nullptr;
    if (!desc_) return nullptr;
    // A loaded or cloned block finds its owner again: the dependent of the descriptor's class
    // that holds it as the descriptor's reference.
    DependentIterator it(this);
    while (ReferenceMaker* maker = it.Next()) {
        if (desc_->cd && (maker->ClassID() != desc_->cd->ClassID() ||
                          maker->SuperClassID() != desc_->cd->SuperClassID()))
            continue;
        if (desc_->ref_no >= 0 && desc_->ref_no < maker->NumRefs() &&
            maker->GetReference(desc_->ref_no) == this) {
            SetOwner(maker);
            return maker;
        }
    }
    return nullptr;
}

int IParamBlock2::NumParams() const {
    return desc_ ? desc_->Count() : 0;
}

ParamID IParamBlock2::IndextoID(int index) const {
    return desc_ ? desc_->IndextoID(index) : static_cast<ParamID>(-1);
}

int IParamBlock2::IDtoIndex(ParamID id) const {
    return desc_ ? desc_->IDtoIndex(id) : -1;
}

const ParamDef& IParamBlock2::GetParamDef(ParamID id) const {
    static const ParamDef missing;
    return desc_ ? desc_->GetParamDef(id) : missing;
}

int IParamBlock2::GetParameterType(ParamID id) const {
    return GetParamDef(id).type;
}

WStr IParamBlock2::GetLocalName(ParamID id, int tabIndex) {
    const ParamDef& def = GetParamDef(id);
    if (def.ID < 0) return WStr();
    if (auto* namer = dynamic_cast<ParamItemNamer*>(GetOwner())) {
        WStr own;
        if (namer->GetParamItemName(this, id, tabIndex, own)) return own;
    }
    if (def.local_name && desc_ && desc_->cd)
        if (const wchar_t* text =
                host::FindStringResource(desc_->cd->HInstance(), static_cast<UINT>(def.local_name)))
            return WStr(text);
    return WStr(def.int_name);
}

// ---- Tables ----------------------------------------------------------------------------------

int IParamBlock2::Count(ParamID id) const {
    const int index = IDtoIndex(id);
    return index < 0 ? 0
                     : static_cast<int>(impl_->slots[static_cast<std::size_t>(index)].items.size());
}

int IParamBlock2::SetCount(ParamID id, int n) {
    const ParamDef& def = GetParamDef(id);
    if (def.ID < 0 || !ParamIsTable(def.type) || n < 0) return -1;
    const int count = Count(id);
    if (n < count) return Delete(id, n, count - n) < 0 ? -1 : n;
    if (n > count) {
        std::vector<ParamValue> added(static_cast<std::size_t>(n - count),
                                      host::DefaultItemValue(def));
        Impl::RawInsert(*this, id, count, added);
        if (theHold.Holding())
            theHold.Put(new host::ParamTableRestore(this, id, count, std::move(added), true));
    }
    Impl::Touch(*this, id, -1);
    return n;
}

int IParamBlock2::Delete(ParamID id, int start, int num) {
    const ParamDef& def = GetParamDef(id);
    const int count = Count(id);
    if (def.ID < 0 || !ParamIsTable(def.type) || start < 0 || start > count || num < 0) return -1;
    num = std::min(num, count - start);
    const std::uint64_t serial = HostSerial();
    // References go first, through recorded replacements, so undo re-inserts the items and
    // then restores their references, announcing each restored item.
    if (TakesReferences(def))
        for (int k = start + num - 1; k >= start && IsLive(this, serial); --k)
            if (int ref = GetRefNum(id, k); ref >= 0 && GetReference(ref)) {
                if (theHold.Holding()) theHold.Put(new host::ParamNotifyRestore(this, id, k, true));
                ReplaceReference(ref, nullptr);
            }
    if (!IsLive(this, serial)) return -1;
    std::vector<ParamValue> removed;
    for (int k = start; k < start + num; ++k)
        removed.push_back(Impl::Item(*this, id, k)->value);
    Impl::RawErase(*this, id, start, num);
    if (theHold.Holding())
        theHold.Put(new host::ParamTableRestore(this, id, start, std::move(removed), false));
    Impl::Touch(*this, id, -1);
    return Count(id);
}

int host::InsertTableItems(IParamBlock2* pb, ParamID id, int start, int num) {
    if (!pb) return -1;
    const ParamDef& def = pb->GetParamDef(id);
    const int count = pb->Count(id);
    if (def.ID < 0 || !ParamIsTable(def.type) || start < 0 || start > count || num < 0) return -1;
    std::vector<ParamValue> added(static_cast<std::size_t>(num), host::DefaultItemValue(def));
    IParamBlock2::Impl::RawInsert(*pb, id, start, added);
    if (theHold.Holding())
        theHold.Put(new host::ParamTableRestore(pb, id, start, std::move(added), true));
    IParamBlock2::Impl::Touch(*pb, id, -1);
    return pb->Count(id);
}

// ---- References ------------------------------------------------------------------------------

int IParamBlock2::GetRefNum(ParamID id, int tabIndex) const {
    auto& self = const_cast<IParamBlock2&>(*this);
    const int index = IDtoIndex(id);
    if (index < 0 || !TakesReferences(desc_->GetParamDefByIndex(index))) return -1;
    if (tabIndex < 0 || tabIndex >= Count(id)) return -1;
    return Impl::RefBase(self, index) + tabIndex;
}

bool IParamBlock2::FindRefParam(int refNum, ParamID& id, int& tabIndex) const {
    id = -1;
    tabIndex = -1;
    if (refNum < 0 || !desc_) return false;
    const auto& places = Impl::RefPlaces(const_cast<IParamBlock2&>(*this));
    if (refNum >= static_cast<int>(places.size())) return false;
    const Impl::RefPlace& place = places[static_cast<std::size_t>(refNum)];
    id = desc_->GetParamDefByIndex(place.index).ID;
    tabIndex = place.tab;
    return true;
}

int IParamBlock2::NumRefs() {
    return desc_ ? static_cast<int>(Impl::RefPlaces(*this).size()) : 0;
}

namespace {
// The item behind reference number i and whether the block holds it as a plain reference
// (else as a controller); null for a number the block does not have.
ParamItem* ReferenceItem(IParamBlock2& pb, IParamBlock2::Impl& impl, const ParamBlockDesc2* desc,
                         int i, bool& held) {
    if (i < 0 || !desc) return nullptr;
    const auto& places = IParamBlock2::Impl::RefPlaces(pb);
    if (i >= static_cast<int>(places.size())) return nullptr;
    const IParamBlock2::Impl::RefPlace& place = places[static_cast<std::size_t>(i)];
    held = StorageOf(desc->GetParamDefByIndex(place.index)) == ParamStorage::Reference;
    return &impl.slots[static_cast<std::size_t>(place.index)]
                .items[static_cast<std::size_t>(place.tab)];
}
} // namespace

RefTargetHandle IParamBlock2::GetReference(int i) {
    bool held = false;
    ParamItem* item = ReferenceItem(*this, *impl_, desc_, i, held);
    if (!item) return nullptr;
    return held ? item->ref : item->ctrl;
}

void IParamBlock2::SetReference(int i, RefTargetHandle target) {
    bool held = false;
    ParamItem* item = ReferenceItem(*this, *impl_, desc_, i, held);
    if (!item) return;
    if (held)
        item->ref = target;
    else
        item->ctrl = dynamic_cast<Control*>(target);
}

RefResult IParamBlock2::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                                         RefMessage, BOOL) {
    // The item that holds the sender is the one that changed.
    for (int i = 0; i < NumParams(); ++i) {
        const ParamDef& def = desc_->GetParamDefByIndex(i);
        if (!TakesReferences(def)) continue;
        const bool held = StorageOf(def) == ParamStorage::Reference;
        const auto& items = impl_->slots[static_cast<std::size_t>(i)].items;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if ((held ? items[k].ref : items[k].ctrl) != hTarget) continue;
            lastID_ = def.ID;
            lastTab_ = static_cast<int>(k);
            return REF_SUCCEED;
        }
    }
    return REF_SUCCEED;
}

// ---- Controllers -----------------------------------------------------------------------------

Control* IParamBlock2::GetController(ParamID id, int tabIndex) {
    const ParamDef& def = GetParamDef(id);
    if (StorageOf(def) != ParamStorage::Plain) return nullptr;
    ParamItem* item = Impl::Item(*this, id, tabIndex);
    return item ? item->ctrl : nullptr;
}

namespace host {
SClass_ID ControllerSuperClassFor(std::size_t kind) {
    switch (kind) {
    case 1:
    case 2:
        return SCLASS_CTRL_FLOAT;
    case 4:
        return SCLASS_CTRL_POINT3;
    case 5:
        return SCLASS_CTRL_POINT4;
    default:
        return 0;
    }
}
} // namespace host

BOOL IParamBlock2::SetController(ParamID id, int tabIndex, Control* c, BOOL preserveValue) {
    const ParamDef& def = GetParamDef(id);
    const std::size_t kind = ValueKindOf(def.type);
    const int ref = GetRefNum(id, tabIndex);
    if (StorageOf(def) != ParamStorage::Plain || ref < 0 || !host::ControllerSuperClassFor(kind))
        return FALSE;
    if (c && c->SuperClassID() != host::ControllerSuperClassFor(kind)) return FALSE;
    ParamValue current;
    Interval valid = FOREVER;
    Impl::GetPlain(*this, id, 0, kind, current, valid, tabIndex);
    const std::uint64_t serial = HostSerial();
    ReplaceReference(ref, c);
    if (!IsLive(this, serial)) return TRUE;
    if (c && preserveValue) {
        switch (kind) {
        case 1: {
            float f = static_cast<float>(std::get<int>(current));
            c->SetValue(0, &f);
            break;
        }
        case 2: {
            float f = std::get<float>(current);
            c->SetValue(0, &f);
            break;
        }
        case 4: {
            Point3 p = std::get<Point3>(current);
            c->SetValue(0, &p);
            break;
        }
        default: {
            Point4 p = std::get<Point4>(current);
            c->SetValue(0, &p);
            break;
        }
        }
    }
    if (!c) {
        // The value the controller had at time 0 stays as the plain value.
        if (ParamItem* item = Impl::Item(*this, id, tabIndex)) {
            ParamValue before = item->value;
            item->value = current;
            if (theHold.Holding())
                theHold.Put(new host::ParamValueRestore(this, id, tabIndex, before, current));
        }
    }
    if (!IsLive(this, serial)) return TRUE;
    // The item's sub-animatable is now the controller (or, removed, no longer one).
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    if (IsLive(this, serial)) Impl::Touch(*this, id, tabIndex);
    return TRUE;
}

BOOL IParamBlock2::RemoveController(ParamID id, int tabIndex) {
    return GetController(id, tabIndex) ? SetController(id, tabIndex, nullptr, TRUE) : FALSE;
}

// ---- Sub-animatables -------------------------------------------------------------------------

namespace {
bool IsAnimatableSlot(const ParamDef& def) {
    return StorageOf(def) == ParamStorage::Plain && (def.flags & P_ANIMATABLE);
}
} // namespace

int IParamBlock2::NumSubs() {
    int n = 0;
    for (int i = 0; i < NumParams(); ++i)
        if (IsAnimatableSlot(desc_->GetParamDefByIndex(i)))
            n += static_cast<int>(impl_->slots[static_cast<std::size_t>(i)].items.size());
    return n;
}

int IParamBlock2::SubNumToRefNum(int subNum) {
    if (subNum < 0) return -1;
    int sub = 0;
    for (int i = 0; i < NumParams(); ++i) {
        const ParamDef& def = desc_->GetParamDefByIndex(i);
        if (!IsAnimatableSlot(def)) continue;
        const int n = static_cast<int>(impl_->slots[static_cast<std::size_t>(i)].items.size());
        if (subNum < sub + n) return GetRefNum(def.ID, subNum - sub);
        sub += n;
    }
    return -1;
}

Animatable* IParamBlock2::SubAnim(int i) {
    const int ref = SubNumToRefNum(i);
    return ref < 0 ? nullptr : GetReference(ref);
}

WStr IParamBlock2::SubAnimName(int i, bool localized) {
    ParamID id;
    int tab;
    if (!FindRefParam(SubNumToRefNum(i), id, tab)) return WStr();
    return GetLocalName(id, tab);
}

BOOL IParamBlock2::CanAssignController(int subNum) {
    return SubNumToRefNum(subNum) >= 0;
}

BOOL IParamBlock2::AssignController(Animatable* control, int subNum) {
    ParamID id;
    int tab;
    if (!FindRefParam(SubNumToRefNum(subNum), id, tab)) return FALSE;
    auto* c = dynamic_cast<Control*>(control);
    if (control && !c) return FALSE;
    return SetController(id, tab, c, TRUE);
}

// ---- Cloning -----------------------------------------------------------------------

RefTargetHandle IParamBlock2::Clone(RemapDir& remap) {
    auto* copy = new IParamBlock2(desc_, nullptr);
    for (std::size_t i = 0; i < impl_->slots.size(); ++i) {
        auto& items = copy->impl_->slots[i].items;
        items.clear();
        for (const ParamItem& item : impl_->slots[i].items)
            items.push_back(ParamItem{item.value});
    }
    Impl::ItemsResized(*copy);
    remap.AddEntry(this, copy);
    for (int r = 0, n = NumRefs(); r < n; ++r) {
        ReferenceTarget* target = GetReference(r);
        if (!target) continue;
        // Nodes stay shared; everything else the block holds is copied with it.
        ReferenceTarget* mapped =
            target->SuperClassID() == SCLASS_NODE ? target : remap.CloneRef(target);
        copy->ReplaceReference(r, mapped);
    }
    BaseClone(this, copy, remap);
    return copy;
}
