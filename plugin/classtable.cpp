#include "plugin/classtable.h"

#include <memory>
#include <vector>

#include "sdk/classdesc.h"
#include "sdk/fp.h"

#include "core/classnames.h"
#include "core/placeholderdescs.h"
#include "helper/TorvanesHelper.h"
#include "records/RefBase.h"
#include "records/RefBaseMixin.h"
#include "records/RefMaterial.h"
#include "records/RefNode.h"
#include "refanim/RefAnim.h"
#include "refanim/RefAnimLocDep.h"
#include "refanim/RefAnimMixin.h"
#include "refanim/RefAnimPblock.h"
#include "refanim/RefAnimPblock2.h"
#include "types/RefAnimBevelProfile.h"
#include "types/RefAnimBip.h"
#include "types/RefAnimBipCtrl.h"
#include "types/RefAnimBoolean.h"
#include "types/RefAnimCA.h"
#include "types/RefAnimCAT.h"
#include "types/RefAnimCATCtrl.h"
#include "types/RefAnimCam.h"
#include "types/RefAnimCloth.h"
#include "types/RefAnimConstraint.h"
#include "types/RefAnimContainer.h"
#include "types/RefAnimDataChannel.h"
#include "types/RefAnimDerivObj.h"
#include "types/RefAnimEuler.h"
#include "types/RefAnimForest.h"
#include "types/RefAnimIndepRefs.h"
#include "types/RefAnimLayerCtrl.h"
#include "types/RefAnimLinkCtrl.h"
#include "types/RefAnimLinkTM.h"
#include "types/RefAnimLinkedXForm.h"
#include "types/RefAnimListCtrl.h"
#include "types/RefAnimMod.h"
#include "types/RefAnimMorpher.h"
#include "types/RefAnimMtl.h"
#include "types/RefAnimMultiSubMtl.h"
#include "types/RefAnimPFSource.h"
#include "types/RefAnimPFTest.h"
#include "types/RefAnimPRS.h"
#include "types/RefAnimPointMod.h"
#include "types/RefAnimPointObj.h"
#include "types/RefAnimRWMS.h"
#include "types/RefAnimRailClone.h"
#include "types/RefAnimReaction.h"
#include "types/RefAnimSkin.h"
#include "types/RefAnimStdLight.h"
#include "types/RefAnimTexmap.h"
#include "types/RefAnimText.h"
#include "types/RefAnimTextPlus.h"
#include "types/RefAnimWithRefs.h"
#include "types/RefAnimWithRefsMod.h"
#include "types/RefAnimXRef.h"

namespace {

using DescGetter = ClassDesc2* (*)();

// The rows in index order; the indices are fixed.
constexpr DescGetter kClassTable[NumTorvanesClasses] = {
    GetTorvanesHelperDesc,      // 0
    GetRefBaseDesc,             // 1
    GetRefNodeDesc,             // 2
    GetRefMaterialDesc,         // 3
    GetEmptyBaseObjectDesc,     // 4
    GetEmptyControllerDesc,     // 5
    GetRefHolderDesc,           // 6
    GetRefAnimDesc,             // 7
    GetRefAnimPblockDesc,       // 8
    GetRefAnimPblock2Desc,      // 9
    GetRefAnimIndepRefsDesc,    // 10
    GetRefAnimCADesc,           // 11
    GetRefAnimListCtrlDesc,     // 12
    GetRefAnimWithRefsDesc,     // 13
    GetRefAnimLocDepDesc,       // 14
    GetRefAnimLinkCtrlDesc,     // 15
    GetRefAnimBipDesc,          // 16
    GetRefAnimPointObjDesc,     // 17
    GetRefAnimStdLightDesc,     // 18
    GetRefAnimPointModDesc,     // 19
    GetRefAnimModDesc,          // 20
    GetRefAnimWithRefsModDesc,  // 21
    GetRefAnimPFSourceDesc,     // 22
    GetRefAnimSkinDesc,         // 23
    GetRefAnimMtlDesc,          // 24
    GetRefAnimTexmapDesc,       // 25
    GetRefAnimTextDesc,         // 26
    GetRefAnimLinkedXFormDesc,  // 27
    GetRefAnimClothDesc,        // 28
    GetRefAnimConstraintDesc,   // 29
    GetRefAnimMultiSubMtlDesc,  // 30
    GetRefAnimReactionDesc,     // 31
    GetRefAnimMorpherDesc,      // 32
    GetRefAnimBevelProfileDesc, // 33
    GetRefAnimEulerDesc,        // 34
    GetRefAnimPRSDesc,          // 35
    GetRefAnimRWMSDesc,         // 36
    GetRefAnimCATDesc,          // 37
    GetRefAnimCamDesc,          // 38
    GetRefAnimBooleanDesc,      // 39
    GetRefAnimTextPlusDesc,     // 40
    GetRefAnimDerivObjDesc,     // 41
    GetRefAnimLayerCtrlDesc,    // 42
    GetRefAnimXRefDesc,         // 43
    GetRefAnimContainerDesc,    // 44
    GetRefAnimCATCtrlDesc,      // 45
    GetRefAnimDataChannelDesc,  // 46
    GetRefAnimPFTestDesc,       // 47
    GetEmptyShapeDesc,          // 48
    GetRefAnimRailCloneDesc,    // 49
    GetRefAnimBipCtrlDesc,      // 50
    GetRefAnimForestDesc,       // 51
    GetRefAnimLinkTMDesc,       // 52
};

// The record mixins' descriptors of the classes that do not declare them; built after the
// class descriptors, so they go first.
std::vector<std::unique_ptr<FPInterfaceDesc>>& PublishedRecordMixins() {
    static std::vector<std::unique_ptr<FPInterfaceDesc>> mixins;
    return mixins;
}

// Every descriptor is built by static initialisation, before the host calls the first export;
// each lives in its getter, so a descriptor asked for earlier (by an interface descriptor's
// static constructor) is already built when it is handed out. The class-name lookup gets the
// rows at the same time.
[[maybe_unused]] const bool descriptorsBuilt = [] {
    for (DescGetter get : kClassTable)
        get();
    // The record mixins are declared on the plain classes; every class of a record family
    // publishes its family's mixin too, so that scripts reach the records of any class.
    auto& mixins = PublishedRecordMixins();
    for (DescGetter get : kClassTable)
        if (ClassDesc2* cd = get();
            cd->SuperClassID() == REFANIM_SUPERCLASS_ID && cd != GetRefAnimDesc())
            mixins.push_back(NewRefAnimInterfaceDesc(cd));
    mixins.push_back(NewRefBaseInterfaceDesc(GetRefMaterialDesc()));
    SetTorvanesClassRows(&GetTorvanesClassDesc, NumTorvanesClasses);
    return true;
}();

} // namespace

ClassDesc2* GetTorvanesClassDesc(int i) {
    // Taken as unsigned, so negative indices fall outside the table too.
    if (static_cast<unsigned>(i) >= static_cast<unsigned>(NumTorvanesClasses)) return nullptr;
    return kClassTable[i]();
}
