#include "core/classinstances.h"

namespace {

// Appends every animatable of the superclass.
class ClassEnum2 : public AnimEnum {
public:
    ClassEnum2(SClass_ID sc, AnimatableTab* out) : sc_(sc), out_(out) {}
    int proc(Animatable* anim) override {
        if (anim->SuperClassID() == sc_) out_->Append(1, &anim);
        return ANIM_ENUM_PROCEED;
    }

private:
    SClass_ID sc_;
    AnimatableTab* out_;
};

// Appends every animatable of the superclass and Class_ID.
class ClassEnum : public AnimEnum {
public:
    ClassEnum(SClass_ID sc, Class_ID cls, AnimatableTab* out) : sc_(sc), cls_(cls), out_(out) {}
    int proc(Animatable* anim) override {
        if (anim->SuperClassID() == sc_ && anim->ClassID() == cls_) out_->Append(1, &anim);
        return ANIM_ENUM_PROCEED;
    }

private:
    SClass_ID sc_;
    Class_ID cls_;
    AnimatableTab* out_;
};

} // namespace

AnimatableTab GetClassInstances(SClass_ID sc) {
    AnimatableTab found;
    ClassEnum2 proc(sc, &found);
    Animatable::EnumerateAllAnimatables(proc);
    return found;
}

AnimatableTab GetClassInstances(SClass_ID sc, Class_ID cls) {
    AnimatableTab found;
    ClassEnum proc(sc, cls, &found);
    Animatable::EnumerateAllAnimatables(proc);
    return found;
}
