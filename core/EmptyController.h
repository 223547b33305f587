#pragma once
// The transform controller a referenced node holds instead of its own while the scene is saved
// or the reference is unloaded: it answers one fixed matrix and ignores every change.

#include "core/classnames.h"
#include "sdk/control.h"
#include "sdk/matrix3.h"

class EmptyController : public Control {
public:
    static constexpr Class_ID kClassID{0x8663dfa5, 0x3f273889};
    // Saved data: the matrix image (rows 0-3, then the flags word).
    static constexpr USHORT kMatrixChunk = 0x0000;

    // Holds the identity.
    EmptyController() = default;
    // Holds a copy of tm, its flags word included.
    explicit EmptyController(const Matrix3& tm) : storedTM_(tm) {}

    const Matrix3& StoredTM() const { return storedTM_; }

    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    Class_ID ClassID() override { return kClassID; }
    void GetClassName(WStr& s, bool = true) const override { s = TorvanesClassName(this); }
    // Placeholders take no part in animation copying.
    BOOL CanCopyAnim() override { return FALSE; }

    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    BOOL CapA() override { return FALSE; }
    BOOL CapB() override { return TRUE; }

    // val is a Matrix3*: an absolute request receives the stored matrix, a relative one the
    // stored matrix multiplied on the left into what it holds. valid is left alone.
    void GetValue(TimeValue t, void* val, Interval& valid,
                  GetSetMethod method = CTRL_ABSOLUTE) override;
    // The stored matrix never changes.
    void SetValue(TimeValue t, void* val, int commit = 1,
                  GetSetMethod method = CTRL_ABSOLUTE) override {}

private:
    Matrix3 storedTM_;
};
