#include "src/classes/script_color.h"

#include <cmath>

#include "maxscript/maxscript.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

std::wstring Channel(float v) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%g", static_cast<double>(v));
    return buf;
}

class ColorObject : public maxscript::HostObject {
public:
    ColorObject(float r, float g, float b, float a) : c_{r, g, b, a} {}

    std::wstring ClassName() const override { return L"Color"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override {
        return L"(color " + Channel(c_[0]) + L" " + Channel(c_[1]) + L" " + Channel(c_[2]) + L")";
    }
    Value GetProperty(const std::wstring& name) override {
        if (int i = Index(name); i >= 0) return Value::Float(c_[i]);
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        const int i = Index(name);
        if (i < 0) return HostObject::SetProperty(name, value);
        c_[i] = value.ToFloat();
    }
    bool SameObject(const maxscript::HostObject& other) const override {
        auto* o = dynamic_cast<const ColorObject*>(&other);
        return o && o->c_[0] == c_[0] && o->c_[1] == c_[1] && o->c_[2] == c_[2] &&
               o->c_[3] == c_[3];
    }

    float c_[4];

private:
    static int Index(const std::wstring& name) {
        const wchar_t* names[] = {L"r", L"g", L"b", L"a"};
        for (int i = 0; i < 4; ++i)
            if (SameName(name, names[i])) return i;
        return -1;
    }
};

float Checked(const Value& v) {
    const float f = v.ToFloat();
    if (!std::isfinite(f)) maxscript::ThrowConversionError(v, L"Color");
    return f;
}

} // namespace

Value MakeColorValue(float r, float g, float b, float a) {
    return Value::Object(std::make_shared<ColorObject>(r, g, b, a));
}

AColor ToAColor(const Value& v) {
    if (v.IsPoint3()) {
        auto p = v.AsPoint3();
        return AColor(p.x / 255.0f, p.y / 255.0f, p.z / 255.0f, 1.0f);
    }
    if (v.IsObject())
        if (auto* c = dynamic_cast<ColorObject*>(v.AsObject().get()))
            return AColor(c->c_[0] / 255.0f, c->c_[1] / 255.0f, c->c_[2] / 255.0f,
                          c->c_[3] / 255.0f);
    maxscript::ThrowConversionError(v, L"Color");
}

Color ToColor(const Value& v) {
    return static_cast<Color>(ToAColor(v));
}

Value FromAColor(const AColor& c) {
    return MakeColorValue(c.r * 255.0f, c.g * 255.0f, c.b * 255.0f, c.a * 255.0f);
}

Value FromColor(const Color& c) {
    return FromAColor(AColor(c));
}

void InstallColorConstructor() {
    maxscript::RegisterGlobalFunction(L"color", [](const maxscript::Args& args) {
        args.ExpectCount(3, 4);
        return MakeColorValue(Checked(args[0]), Checked(args[1]), Checked(args[2]),
                              args.Count() == 4 ? Checked(args[3]) : 255.0f);
    });
}

} // namespace host::script
