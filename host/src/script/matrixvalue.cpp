// Matrix3 values of scripts: `matrix3 1`, `matrix3 0`, `matrix3 <row1> <row2> <row3> <row4>`;
// rows and their parts as properties, products with matrices and points, and the functions
// inverse, translate, rotateX/Y/Z, the rotation-matrix constructors and transMatrix. A node's
// `transform` is its world matrix.

#include <cmath>
#include <numbers>

#include "sdk/interface.h"
#include "sdk/quat.h"
#include "src/script/geomvalues.h"
#include "src/script/matrixvalue.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

constexpr float kRadians = static_cast<float>(std::numbers::pi / 180.0);

Value PointValue(const Point3& p) {
    return Value::Point3(p.x, p.y, p.z);
}

class MatrixObject : public maxscript::HostObject {
public:
    explicit MatrixObject(const Matrix3& m) : m_(m) {}
    const Matrix3& Matrix() const { return m_; }

    std::wstring ClassName() const override { return L"Matrix3"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        std::wstring text = L"(matrix3";
        for (int i = 0; i < 4; ++i)
            text += L" " + PointValue(m_.GetRow(i)).Print();
        return text + L")";
    }
    Value GetProperty(const std::wstring& name) override {
        if (int row = Row(name); row >= 0) return PointValue(m_.GetRow(row));
        if (SameName(name, L"translation") || SameName(name, L"pos") || SameName(name, L"position"))
            return PointValue(m_.GetTrans());
        if (SameName(name, L"rotation")) return MakeQuatValue(Quat(m_));
        if (SameName(name, L"scale")) {
            Point3 s(Length(m_.GetRow(0)), Length(m_.GetRow(1)), Length(m_.GetRow(2)));
            return PointValue(s);
        }
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        int row = Row(name);
        if (row < 0 && (SameName(name, L"translation") || SameName(name, L"pos") ||
                        SameName(name, L"position")))
            row = 3;
        if (row < 0) return HostObject::SetProperty(name, value);
        m_.SetRow(row, ToPoint3(value));
    }
    bool SameObject(const maxscript::HostObject& other) const override {
        auto* o = dynamic_cast<const MatrixObject*>(&other);
        return o && o->m_ == m_;
    }
    std::optional<Value> Arithmetic(const std::wstring& op, const Value& other,
                                    bool selfFirst) override {
        if (op != L"*") return std::nullopt;
        if (const Matrix3* o = MatrixOf(other))
            return MakeMatrixValue(selfFirst ? m_ * *o : *o * m_);
        if (!selfFirst && other.IsPoint3()) return PointValue(ToPoint3(other) * m_);
        return std::nullopt;
    }

private:
    static int Row(const std::wstring& name) {
        static const wchar_t* const rows[] = {L"row1", L"row2", L"row3", L"row4"};
        for (int i = 0; i < 4; ++i)
            if (SameName(name, rows[i])) return i;
        return -1;
    }
    static float Length(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

    Matrix3 m_;
};

Matrix3 MatrixArgument(const Args& args, std::size_t i) {
    const Matrix3* m = MatrixOf(args[i]);
    if (!m) maxscript::ThrowConversionError(args[i], L"Matrix3");
    return *m;
}

Value Matrix3Constructor(const Args& args) {
    if (args.Count() == 1) {
        const int kind = args[0].ToInteger();
        Matrix3 m;
        if (kind == 0)
            m.Zero();
        else if (kind != 1)
            maxscript::ThrowRuntimeError(L"matrix3 takes 0 or 1 for a single argument, got: " +
                                         args[0].Print());
        return MakeMatrixValue(m);
    }
    if (args.Count() != 4) maxscript::ThrowArgCountError(L"matrix3", 4, int(args.Count()));
    return MakeMatrixValue(
        Matrix3(ToPoint3(args[0]), ToPoint3(args[1]), ToPoint3(args[2]), ToPoint3(args[3])));
}

// rotateX <matrix> <degrees>: the matrix followed by the rotation.
maxscript::NativeFn RotateAbout(Matrix3 (*rotation)(float)) {
    return [rotation](const Args& args) {
        args.ExpectCount(2);
        return MakeMatrixValue(MatrixArgument(args, 0) * rotation(args[1].ToFloat() * kRadians));
    };
}

maxscript::NativeFn RotationMatrix(Matrix3 (*rotation)(float)) {
    return [rotation](const Args& args) {
        args.ExpectCount(1);
        return MakeMatrixValue(rotation(args[0].ToFloat() * kRadians));
    };
}

} // namespace

Value MakeMatrixValue(const Matrix3& m) {
    return Value::Object(std::make_shared<MatrixObject>(m));
}

const Matrix3* MatrixOf(const Value& v) {
    auto* m = v.IsObject() ? dynamic_cast<const MatrixObject*>(v.AsObject().get()) : nullptr;
    return m ? &m->Matrix() : nullptr;
}

void InstallMatrixValues() {
    maxscript::RegisterGlobalValue(L"matrix3",
                                   maxscript::MakeConstructorClass(L"Matrix3", Matrix3Constructor));
    SetSceneFunction(L"inverse", [](const Args& args) {
        args.ExpectCount(1);
        return MakeMatrixValue(Inverse(MatrixArgument(args, 0)));
    });
    SetSceneFunction(L"translate", [](const Args& args) {
        args.ExpectCount(2);
        return MakeMatrixValue(MatrixArgument(args, 0) * TransMatrix(ToPoint3(args[1])));
    });
    SetSceneFunction(L"rotateX", RotateAbout(RotateXMatrix));
    SetSceneFunction(L"rotateY", RotateAbout(RotateYMatrix));
    SetSceneFunction(L"rotateZ", RotateAbout(RotateZMatrix));
    SetSceneFunction(L"rotateXMatrix", RotationMatrix(RotateXMatrix));
    SetSceneFunction(L"rotateYMatrix", RotationMatrix(RotateYMatrix));
    SetSceneFunction(L"rotateZMatrix", RotationMatrix(RotateZMatrix));
    SetSceneFunction(L"transMatrix", [](const Args& args) {
        args.ExpectCount(1);
        return MakeMatrixValue(TransMatrix(ToPoint3(args[0])));
    });
    SetSceneFunction(L"scaleMatrix", [](const Args& args) {
        args.ExpectCount(1);
        return MakeMatrixValue(ScaleMatrix(ToPoint3(args[0])));
    });
}

} // namespace host::script
