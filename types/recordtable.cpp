// The table of the type-specific record classes: every type code the classifier answers for a
// particular host class, and the class of the record it makes. It hands its rows to the
// framework's factory when the library loads.

#include "refanim/factory.h"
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

// A record class built by its constructor without arguments.
template <class T> RefAnim* Make() {
    return new T();
}

constexpr RefAnimFactoryRow kRows[] = {
    {0x1000e, &Make<RefAnimBip>},
    {0x10012, &Make<RefAnimPointMod>},
    {0x30006, &Make<RefAnimIndepRefs>},
    {0x30007, &Make<RefAnimCA>},
    {0x30008, &Make<RefAnimListCtrl>},
    {0x30009, &Make<RefAnimWithRefs>},
    {0x3000d, &Make<RefAnimLinkCtrl>},
    {0x30014, &Make<RefAnimMod>},
    {0x30015, &Make<RefAnimWithRefsMod>},
    {0x30018, &Make<RefAnimSkin>},
    {0x30019, &Make<RefAnimMorpher>},
    {0x3001a, &Make<RefAnimMtl>},
    {0x3001b, &Make<RefAnimTexmap>},
    {0x3001c, &Make<RefAnimText>},
    {0x3001d, &Make<RefAnimLinkedXForm>},
    {0x3001e, &Make<RefAnimCloth>},
    {0x3001f, &Make<RefAnimConstraint>},
    {0x30020, &Make<RefAnimMultiSubMtl>},
    {0x30024, &Make<RefAnimReaction>},
    {0x30025, &Make<RefAnimBevelProfile>},
    {0x30026, &Make<RefAnimEuler>},
    {0x30027, &Make<RefAnimPRS>},
    {0x30028, &Make<RefAnimRWMS>},
    {0x3002b, &Make<RefAnimCAT>},
    {0x3002d, &Make<RefAnimBoolean>},
    {0x3002e, &Make<RefAnimTextPlus>},
    {0x30031, &Make<RefAnimXRef>},
    {0x30038, &Make<RefAnimRailClone>},
    {0x30039, &Make<RefAnimBipCtrl>},
    {0x3003a, &Make<RefAnimForest>},
    {0x3003b, &Make<RefAnimLinkTM>},
    {0x90010, &Make<RefAnimPointObj>},
    {0x90032, &Make<RefAnimContainer>},
    {0xb0011, &Make<RefAnimStdLight>},
    {0xb002c, &Make<RefAnimCam>},
    {0xb002f, &Make<RefAnimDerivObj>},
    {0xb0030, &Make<RefAnimLayerCtrl>},
    {0xb0033, &Make<RefAnimCATCtrl>},
    {0xb0035, &Make<RefAnimDataChannel>},
    {0x230037, &Make<RefAnimPFTest>},
    {0x30016, []() -> RefAnim* { return new RefAnimPFSource(1); }},
    {0x30017, []() -> RefAnim* { return new RefAnimPFSource(0); }},
};

[[maybe_unused]] const bool rowsHandedOver = [] {
    SetTypeRecordRows(kRows, static_cast<int>(sizeof(kRows) / sizeof(kRows[0])));
    return true;
}();

} // namespace
