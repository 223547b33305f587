// The position/rotation/scale transform controller: three sub-controllers held as references
// 0, 1 and 2, combined into the local transform scale * rotation * translation.

#include <cmath>

#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/three_sub_control.h"

namespace host {
namespace {

constexpr int kPos = 0, kRot = 1, kScale = 2;
constexpr SClass_ID kSubSuper[3] = {SCLASS_CTRL_POSITION, SCLASS_CTRL_ROTATION, SCLASS_CTRL_SCALE};
const wchar_t* const kSubNames[3] = {L"Position", L"Rotation", L"Scale"};

class PRSControl : public ThreeSubControl {
public:
    PRSControl() : ThreeSubControl(kSubNames) {}
    Class_ID ClassID() override { return PRS_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    void GetClassName(WStr& s, bool) const override { s = L"PRS"; }

    // A new controller gets default sub-controllers (a loaded one gets them from the file).
    void MakeDefaultSubs() {
        for (int i = 0; i < 3; ++i)
            ReplaceReference(i, NewDefaultController(kSubSuper[i]));
    }

    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        if (method == CTRL_ABSOLUTE) m->IdentityMatrix();
        for (int i = 0; i < 3; ++i)
            if (subs_[i]) subs_[i]->GetValue(t, m, valid, CTRL_RELATIVE);
    }

    // A Matrix3 (the local transform) split into translation, rotation and scale factors;
    // relative values are multiplied in on the left of the current transform.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        Matrix3 local = *static_cast<const Matrix3*>(val);
        if (method == CTRL_RELATIVE) {
            Matrix3 current;
            Interval valid = FOREVER;
            GetValue(t, &current, valid, CTRL_ABSOLUTE);
            local = local * current;
        }
        Point3 pos = local.GetTrans();
        Point3 factors(local.GetRow(0).Length(), local.GetRow(1).Length(),
                       local.GetRow(2).Length());
        Quat rot(local);
        ScaleValue scale(factors);
        if (subs_[kPos]) subs_[kPos]->SetValue(t, &pos, commit, CTRL_ABSOLUTE);
        if (subs_[kRot]) subs_[kRot]->SetValue(t, &rot, commit, CTRL_ABSOLUTE);
        if (subs_[kScale]) subs_[kScale]->SetValue(t, &scale, commit, CTRL_ABSOLUTE);
    }

    // Position and rotation follow the change of parent space with all their keys; the scale
    // changes only where the new parent space scales otherwise (by the ratio at time t).
    void ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP,
                       const Matrix3& tm) override {
        if (subs_[kPos]) subs_[kPos]->ChangeParents(t, oldP, newP, tm);
        if (subs_[kRot]) subs_[kRot]->ChangeParents(t, oldP, newP, tm);
        if (!subs_[kScale]) return;
        const Matrix3 local = tm * Inverse(newP);
        ScaleValue next(
            Point3(local.GetRow(0).Length(), local.GetRow(1).Length(), local.GetRow(2).Length()));
        ScaleValue current;
        Interval valid = FOREVER;
        subs_[kScale]->GetValue(t, &current, valid, CTRL_ABSOLUTE);
        constexpr float kSame = 1e-5f;
        const Point3 d = next.s - current.s;
        if (std::abs(d.x) > kSame || std::abs(d.y) > kSame || std::abs(d.z) > kSame)
            subs_[kScale]->SetValue(t, &next, 1, CTRL_ABSOLUTE);
    }

    void Copy(Control* from) override {
        if (!from || from == this) return;
        for (int i = 0; i < 3; ++i) {
            Control* theirs = i == kPos   ? from->GetPositionController()
                              : i == kRot ? from->GetRotationController()
                                          : from->GetScaleController();
            if (theirs && subs_[i]) subs_[i]->Copy(theirs);
        }
    }

    // The host's PRS answers the leaf query with yes although it has sub-controllers (the
    // classifier's leaf table lists it).
    BOOL IsLeaf() override { return TRUE; }

    DWORD GetInheritanceFlags() override { return inherit_; }
    BOOL SetInheritanceFlags(DWORD flags, BOOL) override {
        inherit_ = flags & INHERIT_ALL;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
        return TRUE;
    }

    Control* GetPositionController() override { return subs_[kPos]; }
    Control* GetRotationController() override { return subs_[kRot]; }
    Control* GetScaleController() override { return subs_[kScale]; }
    BOOL SetPositionController(Control* c) override { return Exchange(kPos, c); }
    BOOL SetRotationController(Control* c) override { return Exchange(kRot, c); }
    BOOL SetScaleController(Control* c) override { return Exchange(kScale, c); }

    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        return subNum >= 0 && subNum < 3 && c ? Exchange(subNum, c) : FALSE;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new PRSControl;
        copy->inherit_ = inherit_;
        for (int i = 0; i < 3; ++i)
            copy->ReplaceReference(i, remap.CloneRef(subs_[i]));
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kInheritChunk);
        isave->Write(&inherit_, sizeof(inherit_), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kInheritChunk &&
                iload->Read(&inherit_, sizeof(inherit_), &read) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    static constexpr USHORT kInheritChunk = 0x0001;

    // Exchanging a sub-controller changes the sub-animatable structure.
    BOOL Exchange(int i, Control* c) {
        if (!c || c->SuperClassID() != kSubSuper[i]) return FALSE;
        if (ReplaceReference(i, c) != REF_SUCCEED) return FALSE;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    DWORD inherit_ = 0;
};

BuiltinClassDesc thePRSControl(
    L"PRS", SCLASS_CTRL_MATRIX3, PRS_CONTROL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* prs = new PRSControl;
        if (!loading) prs->MakeDefaultSubs();
        return static_cast<Animatable*>(prs);
    },
    L"Controllers");

} // namespace
} // namespace host
