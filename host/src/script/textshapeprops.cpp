// The text shape from scripts: `text` makes one (a node), `.text`, `.font`, `.italic`,
// `.underline`, `.alignment` (1 left, 2 centre, 3 right, 4 justify) and `.realWorldMapSize`;
// the same `.realWorldMapSize` on objects and modifiers with the real-world map size interface;
// `setFontRefusesText <font> <boolean>` is the stand-in's test switch for a font that cannot
// show a text ("Arial" always can).

#include "maxscript/scriptindex.h"
#include "sdk/realworldmapsize.h"
#include "sdk/textobject.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

ITextObject* TextOf(ReferenceTarget* t) {
    return static_cast<ITextObject*>(t->GetInterface(I_TEXTOBJECT));
}

Provider TextShapeProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        ITextObject* text = TextOf(t);
        if (!text) return std::nullopt;
        if (SameName(name, L"text")) return Value::String(text->GetString().str());
        if (SameName(name, L"font")) return Value::String(text->GetFont().str());
        if (SameName(name, L"italic")) return Value::Bool(text->GetItalic() != 0);
        if (SameName(name, L"underline")) return Value::Bool(text->GetUnderline() != 0);
        if (SameName(name, L"alignment")) return Value::Integer(text->GetAlignment() + 1);
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        ITextObject* text = TextOf(t);
        if (!text) return false;
        if (SameName(name, L"text")) {
            if (!text->ChangeText(WStr(v.ToString())))
                maxscript::ThrowRuntimeError(L"The font " + text->GetFont().str() +
                                             L" cannot show the text " + v.ToString());
        } else if (SameName(name, L"font")) {
            const DWORD flags = (text->GetItalic() ? TEXTOBJ_ITALIC : 0) |
                                (text->GetUnderline() ? TEXTOBJ_UNDERLINE : 0);
            text->ChangeFont(WStr(v.ToString()), flags);
        } else if (SameName(name, L"italic")) {
            text->SetItalic(v.ToBool() ? TRUE : FALSE);
        } else if (SameName(name, L"underline")) {
            text->SetUnderline(v.ToBool() ? TRUE : FALSE);
        } else if (SameName(name, L"alignment")) {
            if (!text->SetAlignment(maxscript::ToIndex(v)))
                maxscript::ThrowRuntimeError(L"alignment out of range 1..4: " + v.Print());
        } else {
            return false;
        }
        return true;
    };
    return p;
}

// The shape's switch; other objects with the real-world map size interface have their own.
Provider ShapeMapSizeProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        if (!SameName(name, L"realWorldMapSize")) return std::nullopt;
        return Value::Bool(static_cast<ShapeObject*>(t)->GetUsePhysicalScaleUVs() != 0);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        if (!SameName(name, L"realWorldMapSize")) return false;
        static_cast<ShapeObject*>(t)->SetUsePhysicalScaleUVs(v.ToBool() ? TRUE : FALSE);
        return true;
    };
    return p;
}

// Objects and modifiers with the real-world map size interface.
Provider MapSizeInterfaceProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* rwms = dynamic_cast<IRealWorldMapSize*>(t->GetInterface(RWMS_INTERFACE_ID));
        if (!rwms || !SameName(name, L"realWorldMapSize")) return std::nullopt;
        return Value::Bool(rwms->GetUsePhysicalScaleUVs() != 0);
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* rwms = dynamic_cast<IRealWorldMapSize*>(t->GetInterface(RWMS_INTERFACE_ID));
        if (!rwms || !SameName(name, L"realWorldMapSize")) return false;
        rwms->SetUsePhysicalScaleUVs(v.ToBool() ? TRUE : FALSE);
        return true;
    };
    return p;
}

} // namespace

void InstallTextShapeProperties() {
    RegisterProvider(SCLASS_GEOMOBJECT, MapSizeInterfaceProvider());
    RegisterProvider(SCLASS_OSMODIFIER, MapSizeInterfaceProvider());
    RegisterProvider(SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID, TextShapeProvider());
    RegisterProvider(SCLASS_SHAPE, ShapeMapSizeProvider());
    SetSceneFunction(L"setFontRefusesText", [](const Args& args) {
        args.ExpectCount(2);
        SetFontRefusesText(WStr(args[0].ToString()), args[1].ToBool());
        return Value::Ok();
    });
}

} // namespace host::script
