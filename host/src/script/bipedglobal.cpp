// The biped global of scripts: biped.createNew makes a rig.

#include "sdk/biped.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/scriptwrap.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

class BipedObject : public maxscript::HostObject {
public:
    std::wstring ClassName() const override { return L"StructDef"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    std::wstring PrintForm() const override { return L"#Struct:biped"; }

    Value CallMethod(const std::wstring& name, const std::vector<Value>& args,
                     const maxscript::Keywords& keywords) override {
        if (SameName(name, L"createNew")) {
            // biped.createNew <height> <angle> <position>: the rig stands at position; the
            // angle turns it about the world's Z axis.
            maxscript::ExpectArgCount(name, args.size(), 3);
            if (!args[0].IsNumber()) maxscript::ThrowConversionError(args[0], L"Float");
            if (!args[1].IsNumber()) maxscript::ThrowConversionError(args[1], L"Float");
            if (!args[2].IsPoint3()) maxscript::ThrowConversionError(args[2], L"Point3");
            const auto p = args[2].AsPoint3();
            // The first free of Bip001, Bip002, ...
            WStr rigName;
            for (int i = 1;; ++i) {
                rigName.printf(L"Bip%03d", i);
                if (!GetCOREInterface()->GetINodeByName(rigName.data())) break;
            }
            INode* root = CreateBiped(rigName, args[0].ToFloat(), Point3(p.x, p.y, p.z));
            const float angle = args[1].ToFloat() * 3.14159265358979f / 180.0f;
            if (angle != 0.0f) {
                Matrix3 tm = root->GetNodeTM(0);
                const Point3 at = tm.GetTrans();
                tm = tm * RotateZMatrix(angle);
                tm.SetTrans(at);
                root->SetNodeTM(0, tm);
            }
            return Wrap(root);
        }
        return HostObject::CallMethod(name, args, keywords);
    }
};

} // namespace

void InstallBipedGlobal() {
    SetSceneGlobal(L"biped", Value::Object(std::make_shared<BipedObject>()));
}

} // namespace host::script
