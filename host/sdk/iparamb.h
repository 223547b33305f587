#pragma once
// Parameter blocks of the first generation (superclass 8): the older kind of block that stores
// a fixed list of parameters by index, each a float, an integer, a colour, a point3 or a
// boolean. A parameter declared animatable may carry a controller, which then holds its value.
//
// References: one per parameter, reference i being parameter i's controller (always null for a
// parameter that is not animatable). Sub-animatables: the animatable parameters in index order
// (their controllers, null until one is assigned); AnimNumToParamNum maps a sub-animatable
// number back to its parameter.

#include <string>
#include <vector>

#include "sdk/iparamb2.h"

class Control;

// One parameter of a first-generation block: its type (TYPE_FLOAT, TYPE_INT, TYPE_RGBA,
// TYPE_POINT3 or TYPE_BOOL), whether it may carry a controller, a version-independent id, and
// the name under which scripts and the track view see it (may be null).
struct ParamBlockDescID {
    int type;
    BOOL animatable;
    DWORD id;
    const wchar_t* name = nullptr;
};

class IParamBlock : public ReferenceTarget {
public:
    // An empty block (the scene reader's; Load fills it); use CreateParameterBlock.
    IParamBlock() = default;
    IParamBlock(const ParamBlockDescID* desc, int count, DWORD version);
    ~IParamBlock() override;

    Class_ID ClassID() override { return Class_ID(0x8, 0); }
    SClass_ID SuperClassID() override { return SCLASS_PARAMBLOCK; }
    void GetClassName(WStr& s, bool localized = true) const override { s = L"ParamBlock"; }

    int NumParams() const { return static_cast<int>(params_.size()); }
    DWORD GetVersion() const { return version_; }
    // -1 outside the block.
    int GetParameterType(int i) const;
    DWORD GetParamID(int i) const;
    BOOL IsAnimatable(int i) const;
    // The parameter's name, "" when it has none or i is outside the block.
    const wchar_t* GetParamName(int i) const;
    // The index of the parameter with this name (case-insensitive), -1 when none.
    int FindParamByName(const wchar_t* name) const;

    // Typed values. Floats read float parameters; ints read integer and boolean parameters;
    // Point3 and Color read colour and point3 parameters. FALSE for an index outside the block
    // or a kind the parameter does not hold. The value of a parameter with a controller is the
    // controller's at t (an integer parameter rounds it); otherwise the one constant.
    BOOL GetValue(int i, TimeValue t, float& v, Interval& valid);
    BOOL GetValue(int i, TimeValue t, int& v, Interval& valid);
    BOOL GetValue(int i, TimeValue t, Point3& v, Interval& valid);
    BOOL GetValue(int i, TimeValue t, Color& v, Interval& valid);
    // Stores the value (through the controller at t when the parameter has one), marks i as
    // the last notified parameter, then sends REFMSG_CHANGE — on every call, also when the
    // value is unchanged. A value written through a controller is announced by the
    // controller's own message, which passes through the block. Undoable while holding.
    BOOL SetValue(int i, TimeValue t, float v);
    BOOL SetValue(int i, TimeValue t, int v);
    BOOL SetValue(int i, TimeValue t, const Point3& v);
    BOOL SetValue(int i, TimeValue t, const Color& v);

    // Shorthands at time t; 0 when the parameter does not hold the kind.
    float GetFloat(int i, TimeValue t = 0);
    int GetInt(int i, TimeValue t = 0);
    Point3 GetPoint3(int i, TimeValue t = 0);
    Color GetColor(int i, TimeValue t = 0);

    // Controllers of animatable parameters: a float controller (superclass 0x9003) for float,
    // integer and boolean parameters, a point3 controller (0x9005) for colour and point3 ones.
    // SetController with preserveValue writes the current value at time 0 into the new
    // controller; removing a controller keeps its value at time 0 as the constant.
    Control* GetController(int i);
    BOOL SetController(int i, Control* c, BOOL preserveValue = TRUE);
    BOOL RemoveController(int i);

    // The parameter of sub-animatable animNum, -1 when none; and the reverse.
    int AnimNumToParamNum(int animNum) const;
    int ParamNumToAnimNum(int paramNum) const;
    // The parameter named by the last change message (set before REFMSG_CHANGE goes out, also
    // for a message that comes from a parameter's controller); -1 before any.
    int LastNotifyParamNum() const { return lastNotify_; }

    int NumSubs() override;
    Animatable* SubAnim(int i) override;
    WStr SubAnimName(int i, bool localized = true) override;
    int SubNumToRefNum(int subNum) override;
    BOOL CanAssignController(int subNum) override;
    BOOL AssignController(Animatable* control, int subNum) override;

    int NumRefs() override { return NumParams(); }
    RefTargetHandle GetReference(int i) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    // The descriptor, the version and the constants; controllers are references, which the
    // scene file restores after Load.
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

    struct Param {
        int type = TYPE_FLOAT;
        BOOL animatable = FALSE;
        DWORD id = 0;
        std::wstring name;
        ParamValue value; // int (integer, boolean), float, or Point3 (point3, colour)
        Control* ctrl = nullptr;
    };
    // For the block's undo records and loader: stores v without accessor, message or undo.
    void RawSet(int i, const ParamValue& v);
    // Marks i as the last notified parameter and sends REFMSG_CHANGE.
    void Touch(int i);

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    BOOL GetPlain(int i, TimeValue t, std::size_t kind, ParamValue& out, Interval& valid);
    BOOL SetPlain(int i, TimeValue t, const ParamValue& v);

    std::vector<Param> params_;
    DWORD version_ = 0;
    int lastNotify_ = -1;
};

// A new block with count parameters of desc, each holding its kind's zero. Null for a negative
// count or a type that is not one of the five.
IParamBlock* CreateParameterBlock(const ParamBlockDescID* desc, int count, DWORD version = 0);
