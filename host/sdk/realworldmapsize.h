#pragma once
// The real-world map size interface of geometric objects and modifiers (shapes keep the switch
// as ShapeObject::Get/SetUsePhysicalScaleUVs): function 1 reads the switch, function 2 sets it
// and sends REFMSG_CHANGE with part 2 to the owner's dependents. Scripts: `.realWorldMapSize`.

#include "sdk/fp.h"

inline constexpr Interface_ID RWMS_INTERFACE_ID{0x09ff44ef, 0x6c050704};
inline constexpr Class_ID RWMS_GEOMETRY_CLASS_ID{0x52574d53, 0x47454f4d};
inline constexpr Class_ID RWMS_MODIFIER_CLASS_ID{0x52574d53, 0x4d4f4446};

class IRealWorldMapSize : public FPMixinInterface {
public:
    enum : FunctionID { kGetRealWorldMapSize = 1, kSetRealWorldMapSize = 2 };
    virtual BOOL GetUsePhysicalScaleUVs() = 0;
    virtual void SetUsePhysicalScaleUVs(BOOL on) = 0;

    FPInterfaceDesc* GetDesc() override;
    FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};
