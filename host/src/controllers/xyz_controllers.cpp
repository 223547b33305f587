// The position controller (0x118f7e02, 0xffee238a) and the scale controller (0x2010, 0) that
// element nodes of text objects get inside their list controllers. The stand-in keeps their
// values as keys, as the default position and scale controllers do.

#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"
#include "src/controllers/keyvalue.h"

namespace host {
namespace {

constexpr Class_ID kPositionXYZ{0x118f7e02, 0xffee238a};
constexpr Class_ID kScaleXYZ{0x2010, 0};

// Read relative into a Matrix3, the local transform is multiplied in on the left.
template <class T, SClass_ID SC, Matrix3 (*ToMatrix)(const T&)>
class XYZControl : public KeyedControl<T> {
public:
    XYZControl(Class_ID id, const wchar_t* name) : id_(id), name_(name) {}
    Class_ID ClassID() override { return id_; }
    SClass_ID SuperClassID() override { return SC; }
    void GetClassName(WStr& s, bool) const override { s = name_; }

protected:
    KeyedControl<T>* MakeEmpty() override { return new XYZControl(id_, name_); }
    void GetRelative(const T& v, void* val) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = ToMatrix(v) * *m;
    }

private:
    Class_ID id_;
    const wchar_t* name_;
};

using PositionXYZ = XYZControl<Point3, SCLASS_CTRL_POSITION, PositionMatrix>;
using ScaleXYZ = XYZControl<ScaleValue, SCLASS_CTRL_SCALE, ScaleValueMatrix>;

BuiltinClassDesc thePositionXYZ(
    L"Position_118F7E02", SCLASS_CTRL_POSITION, kPositionXYZ,
    [](BOOL) -> void* {
        return static_cast<Animatable*>(new PositionXYZ(kPositionXYZ, L"Position_118F7E02"));
    },
    L"Controllers");
BuiltinClassDesc theScaleXYZ(
    L"ScaleXYZ", SCLASS_CTRL_SCALE, kScaleXYZ,
    [](BOOL) -> void* { return static_cast<Animatable*>(new ScaleXYZ(kScaleXYZ, L"ScaleXYZ")); },
    L"Controllers");

} // namespace
} // namespace host
