#pragma once
// The constraint controllers' function-publishing interfaces: each constraint class answers its
// own Interface_ID with an interface whose first own operation is the number of targets. Targets
// are scene nodes with weights; adding or removing one is undoable and tells the dependents that
// the controller's structure changed (258). Scripts reach it as the mixin "constraints".

#include "sdk/fp.h"

class INode;

inline constexpr Class_ID PATH_CONSTRAINT_CLASS_ID{0x2011, 0};
inline constexpr Class_ID POSITION_CONSTRAINT_CLASS_ID{0x2019, 0};
inline constexpr Class_ID ORIENTATION_CONSTRAINT_CLASS_ID{0x2020, 0};
inline constexpr Class_ID LOOKAT_CONSTRAINT_CLASS_ID{0x2021, 0};

inline constexpr Interface_ID PATH_CONSTRAINT_INTERFACE{0x79d15f78, 0x1f901f8e};
inline constexpr Interface_ID POSITION_CONSTRAINT_INTERFACE{0x32040779, 0x794a1278};
inline constexpr Interface_ID ORIENTATION_CONSTRAINT_INTERFACE{0x71e2231b, 0x72522ab2};
inline constexpr Interface_ID LOOKAT_CONSTRAINT_INTERFACE{0x5dbe7ad8, 0x1d1b488b};

class IConstraintTargets : public FPMixinInterface {
public:
    enum FunctionIDs : FunctionID {
        kGetNumTargets = 0,
        kGetNode,
        kGetWeight,
        kAppendTarget,
        kDeleteTarget,
    };
    virtual int GetNumTargets() = 0;
    // 0-based; null or 0 past the end.
    virtual INode* GetNode(int index) = 0;
    virtual float GetWeight(int index) = 0;
    // False for a null node or one the constraint already follows.
    virtual BOOL AppendTarget(INode* node, float weight) = 0;
    virtual BOOL DeleteTarget(int index) = 0;
};
