// The object base classes' behaviour: the shape property list and the pass-through holders.

#include <algorithm>

#include "sdk/object.h"

int ShapeObject::SetProperty(ULONG id, void* data) {
    auto it = std::find_if(shapeProps_.begin(), shapeProps_.end(),
                           [id](const auto& p) { return p.first == id; });
    if (it != shapeProps_.end())
        it->second = data;
    else
        shapeProps_.emplace_back(id, data);
    return 1;
}

void* ShapeObject::GetProperty(ULONG id) {
    auto it = std::find_if(shapeProps_.begin(), shapeProps_.end(),
                           [id](const auto& p) { return p.first == id; });
    return it == shapeProps_.end() ? nullptr : it->second;
}

PassThroughHolder::PassThroughHolder(SClass_ID sclass, Object* held) : sclass_(sclass) {
    if (held) ReplaceReference(0, held);
}

Class_ID PassThroughHolder::ClassID() {
    return sclass_ == SCLASS_HOLDER_A ? HOLDER_A_CLASS_ID : HOLDER_B_CLASS_ID;
}

void PassThroughHolder::GetClassName(WStr& s, bool) const {
    s = WStr(sclass_ == SCLASS_HOLDER_A ? L"HolderA" : L"HolderB");
}

RefTargetHandle PassThroughHolder::GetReference(int i) {
    return i == 0 ? held_ : nullptr;
}

void PassThroughHolder::SetReference(int i, RefTargetHandle target) {
    if (i == 0) held_ = dynamic_cast<Object*>(target);
}

Animatable* PassThroughHolder::SubAnim(int i) {
    return i == 0 ? held_ : nullptr;
}

ObjectState PassThroughHolder::Eval(TimeValue t) {
    return held_ ? held_->Eval(t) : ObjectState(this);
}

Object* PassThroughHolder::FindBaseObject() {
    return held_ ? held_->FindBaseObject() : this;
}

RefTargetHandle PassThroughHolder::Clone(RemapDir& remap) {
    auto* copy = new PassThroughHolder(sclass_);
    if (held_) copy->ReplaceReference(0, remap.CloneRef(held_));
    BaseClone(this, copy, remap);
    return copy;
}
