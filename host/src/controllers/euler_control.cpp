// The Euler XYZ rotation controller, the host's default rotation controller: three float
// sub-controllers (references and sub-animatables 0, 1 and 2, "X Rotation", "Y Rotation" and
// "Z Rotation") hold the angles in radians, combined in the controller's axis order (XYZ unless
// changed through IEulerControl). A rotation set as a whole is split into the three angles;
// each angle keeps its own keys.

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "sdk/eulerorder.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/three_sub_control.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

const wchar_t* const kAxisNames[3] = {L"X Rotation", L"Y Rotation", L"Z Rotation"};

class EulerControl : public ThreeSubControl, public IEulerControl {
public:
    EulerControl() : ThreeSubControl(kAxisNames) {}

    void* GetInterface(ULONG id) override {
        return id == I_EULERCTRL ? static_cast<IEulerControl*>(this)
                                 : ThreeSubControl::GetInterface(id);
    }
    using ThreeSubControl::GetInterface;

    int GetOrder() override { return order_; }
    bool SetOrder(int order) override {
        if (!IsValidEulerType(order)) return false;
        if (order == order_) return true;
        PutRestore(
            this, [this, before = order_] { ApplyOrder(before); },
            [this, order] { ApplyOrder(order); }, L"Order");
        ApplyOrder(order);
        return true;
    }
    void ApplyOrder(int order) {
        order_ = order;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    Class_ID ClassID() override { return EULER_CONTROL_CLASS_ID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_ROTATION; }
    void GetClassName(WStr& s, bool) const override { s = L"Euler_XYZ"; }

    // A new controller gets default float sub-controllers (a loaded one gets them from the file).
    void MakeDefaultSubs() {
        for (int i = 0; i < 3; ++i)
            ReplaceReference(i, NewDefaultController(SCLASS_CTRL_FLOAT));
    }

    // A Quat (absolute), or a Matrix3 the rotation is multiplied into on the left (relative).
    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        float angles[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            if (subs_[i]) subs_[i]->GetValue(t, &angles[i], valid, CTRL_ABSOLUTE);
        Quat q;
        EulerToQuat(angles, q, order_);
        if (method == CTRL_RELATIVE) {
            auto* m = static_cast<Matrix3*>(val);
            *m = RotationMatrix(q) * *m;
        } else {
            *static_cast<Quat*>(val) = q;
        }
    }

    // A Quat: absolute, or (relative) composed after the current rotation. Each angle moves by
    // the least turn that reaches the new rotation, so a small change never flips an angle by
    // a whole turn.
    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        Quat q = *static_cast<const Quat*>(val);
        float current[3] = {0, 0, 0};
        Interval valid = FOREVER;
        for (int i = 0; i < 3; ++i)
            if (subs_[i]) subs_[i]->GetValue(t, &current[i], valid, CTRL_ABSOLUTE);
        if (method == CTRL_RELATIVE) {
            Quat now;
            EulerToQuat(current, now, order_);
            q = now * q;
        }
        float angles[3];
        QuatToEuler(q, angles, order_);
        for (int i = 0; i < 3; ++i) {
            angles[i] = Nearest(angles[i], current[i]);
            if (subs_[i]) subs_[i]->SetValue(t, &angles[i], commit, CTRL_ABSOLUTE);
        }
    }

    // Each angle track keeps its keys: the rotation at each key's time (the constant's at time
    // t) follows the change of parent space, and the angle takes its part of it.
    void ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP,
                       const Matrix3&) override {
        const Matrix3 turn = TurnOf(oldP * Inverse(newP));
        const auto turned = [this, &turn](TimeValue at) {
            float angles[3] = {0, 0, 0};
            Interval valid = FOREVER;
            for (int i = 0; i < 3; ++i)
                if (subs_[i]) subs_[i]->GetValue(at, &angles[i], valid, CTRL_ABSOLUTE);
            Quat q;
            EulerToQuat(angles, q, order_);
            const Quat next(RotationMatrix(q) * turn);
            std::array<float, 3> result{};
            QuatToEuler(next, result.data(), order_);
            for (int i = 0; i < 3; ++i)
                result[static_cast<std::size_t>(i)] =
                    Nearest(result[static_cast<std::size_t>(i)], angles[i]);
            return result;
        };
        // Every new angle is worked out from the rotation as it stands, before any is written.
        struct Plan {
            KeyedControl<float>* track;
            std::map<TimeValue, float> values;
        };
        std::vector<Plan> plans;
        std::vector<std::pair<Control*, float>> others; // set at time t
        for (int i = 0; i < 3; ++i) {
            auto* track = dynamic_cast<KeyedControl<float>*>(subs_[i]);
            if (!track) {
                if (subs_[i]) others.emplace_back(subs_[i], turned(t)[static_cast<std::size_t>(i)]);
                continue;
            }
            Plan plan{track, {}};
            plan.values[t] = turned(t)[static_cast<std::size_t>(i)];
            for (int k = 0; k < track->NumKeys(); ++k) {
                const TimeValue at = track->GetKeyTime(k);
                plan.values[at] = turned(at)[static_cast<std::size_t>(i)];
            }
            plans.push_back(std::move(plan));
        }
        for (Plan& plan : plans)
            plan.track->MapValues(t, [&plan](TimeValue at, float) { return plan.values[at]; });
        for (auto& [track, angle] : others)
            track->SetValue(t, &angle, 1, CTRL_ABSOLUTE);
    }

    // From another Euler controller: its angle tracks; from any other rotation controller: its
    // rotation at time 0, as constant angles.
    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SCLASS_CTRL_ROTATION) return;
        if (auto* euler = dynamic_cast<EulerControl*>(from)) {
            order_ = euler->order_;
            for (int i = 0; i < 3; ++i)
                if (subs_[i] && euler->subs_[i]) subs_[i]->Copy(euler->subs_[i]);
            return;
        }
        Quat q;
        Interval valid = FOREVER;
        from->GetValue(0, &q, valid, CTRL_ABSOLUTE);
        float angles[3];
        QuatToEuler(q, angles, order_);
        for (int i = 0; i < 3; ++i) {
            if (!subs_[i]) continue;
            subs_[i]->DeleteKeys();
            subs_[i]->SetValue(0, &angles[i], 1, CTRL_ABSOLUTE);
        }
    }

    // Only float controllers take an angle's place.
    BOOL AssignController(Animatable* control, int subNum) override {
        auto* c = dynamic_cast<Control*>(control);
        if (subNum < 0 || subNum >= 3 || !c || c->SuperClassID() != SCLASS_CTRL_FLOAT) return FALSE;
        if (ReplaceReference(subNum, c) != REF_SUCCEED) return FALSE;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
        return TRUE;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new EulerControl;
        for (int i = 0; i < 3; ++i)
            copy->ReplaceReference(i, remap.CloneRef(subs_[i]));
        copy->order_ = order_;
        BaseClone(this, copy, remap);
        return copy;
    }

    // The axis order is the controller's only own data.
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int order = order_;
        isave->BeginChunk(kOrderChunk);
        isave->Write(&order, sizeof(order), &written);
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            int order = EULERTYPE_XYZ;
            if (iload->CurChunkID() == kOrderChunk &&
                (iload->Read(&order, sizeof(order), &read) != IO_OK || !IsValidEulerType(order)))
                return IO_ERROR;
            order_ = order;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    static constexpr USHORT kOrderChunk = 0x0001;

    int order_ = EULERTYPE_XYZ;

    // The angle equal to `angle` up to whole turns that lies nearest to `near`.
    static float Nearest(float angle, float near) {
        constexpr float kTurn = 6.28318530718f;
        const float turns = std::round((near - angle) / kTurn);
        const float moved = angle + turns * kTurn;
        return std::abs(moved - near) < 1e-6f ? near : moved;
    }
};

BuiltinClassDesc theEulerControl(
    L"Euler_XYZ", SCLASS_CTRL_ROTATION, EULER_CONTROL_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* euler = new EulerControl;
        if (!loading) euler->MakeDefaultSubs();
        return static_cast<Animatable*>(euler);
    },
    L"Controllers");

} // namespace
} // namespace host
