#pragma once
// The placeholder transform controller: holds one fixed matrix in place of a referenced node's
// controller while the referenced content is out of the scene (saving, unloading).

#include "core/classids.h"
#include "sdk/control.h"

class ClassDesc2;

class EmptyController : public Control {
public:
    // Holds the identity.
    EmptyController() = default;
    // Holds a copy of tm, flags included.
    explicit EmptyController(const Matrix3& tm) : storedTM(tm) {}

    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    Class_ID ClassID() override { return EMPTYCONTROLLER_CLASS_ID; }

    // val is a Matrix3*: absolute, a copy of the stored matrix; relative, the stored matrix
    // times the matrix held on entry (pre-multiplied, as a local transform into its parent's).
    void GetValue(TimeValue t, void* val, Interval& valid,
                  GetSetMethod method = CTRL_ABSOLUTE) override;
    // The stored matrix never changes.
    void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}

protected:
    Matrix3 storedTM;
};

ClassDesc2* GetEmptyControllerDesc();
