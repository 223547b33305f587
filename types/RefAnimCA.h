#pragma once
// The record of one custom attribute in the attribute container of a referenced item.
//
// Besides a local change of the attribute (change message 625 marks it Modified) it carries two
// structural overrides across a reload: an attribute added locally (Added) is appended again to
// the reloaded item's container, one removed locally (Removed) is removed again. The record's
// paths end in the container level ("CAC") and the attribute's level, whose number is the
// attribute's index in the container plus one.

#include "refanim/RefAnim.h"

class ICustAttribContainer;

class RefAnimCA : public RefAnim {
public:
    static constexpr Class_ID kClassID{0x30007, 0};

    // What ResolveCAPath found of the record's place in a reloaded item.
    struct CAPlace {
        Animatable* attribute = nullptr;           // the last level, when it is a custom attribute
        ICustAttribContainer* container = nullptr; // the level above, when it is a container
        Animatable* owner = nullptr;               // the item that owns the container
        int attributeNumber = -1;                  // the stored number of the attribute's level
        int containerNumber = -1;                  // the stored number of the container's level
        Tab<int> numbers; // the found numbers (stored ones where not found)
    };

    Class_ID ClassID() override { return kClassID; }
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    // Only custom attributes are taken; anything else leaves reference 0 as it was.
    RefResult SetAnim(Animatable* a) override;
    void Override(Animatable* root) override;
    BOOL CanOverride(int subIndex) override;
    // After an overwrite the file holds the attributes as the scene had them: an attribute
    // added here is the file's own, one removed here is gone from it; neither is replayed.
    void AdoptWrittenState() override;
    WStr GetTypeName() override;

    // Walks the record's paths from root level by level (the stored number as a hint, then the
    // name) and stops at the first level it cannot find.
    virtual CAPlace ResolveCAPath(Animatable* root);
};

ClassDesc2* GetRefAnimCADesc();
