// The biped global of scripts: biped.createNew makes a rig; the other members reach a rig's
// master interface through a rig node or one of its controllers (part ids as the master
// interface numbers them; links counted from 1 as the host's scripts do: link:1 is a part's
// first link; layers as the interface numbers them, 0 the base layer). The master controller's
// properties `figureMode`, `mixerMode`, `twistLinks` and `showBones` switch its modes and
// settings.

#include "maxscript/scriptindex.h"
#include "maxscript/timevalue.h"
#include "sdk/biped.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/scriptwrap.h"
#include "src/script/extraglobals.h"
#include "src/script/geomvalues.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

// The master interface behind a rig node or a rig controller; a runtime error otherwise.
IBipMaster* MasterOf(const Value& v) {
    ReferenceTarget* target = Unwrap(v, L"biped node or controller");
    Control* control = nullptr;
    if (target && target->SuperClassID() == SCLASS_NODE)
        control = static_cast<INode*>(target)->GetTMController();
    else
        control = dynamic_cast<Control*>(target);
    auto* master = control ? static_cast<IBipMaster*>(control->GetInterface(I_BIPMASTER)) : nullptr;
    if (!master) maxscript::ThrowRuntimeError(L"Not a biped node or controller: " + v.Print());
    return master;
}

// The root's track behind biped.getVerticalControl and its siblings.
Value TrackOf(const Value& v, int index) {
    auto* master = MasterOf(v);
    ReferenceTarget* target = Unwrap(v, L"biped node or controller");
    Control* control = target->SuperClassID() == SCLASS_NODE
                           ? static_cast<INode*>(target)->GetTMController()
                           : dynamic_cast<Control*>(target);
    INode* root = master->GetNode(BIP_PART_ROOT, 0);
    Control* rootControl = root ? root->GetTMController() : control;
    Animatable* track = rootControl ? rootControl->SubAnim(index) : nullptr;
    return Wrap(dynamic_cast<ReferenceTarget*>(track));
}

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
        if (SameName(name, L"getNode")) {
            // biped.getNode <rig node or controller> <part> link:<n>
            maxscript::ExpectArgCount(name, args.size(), 2);
            const int link = maxscript::ToIndex(keywords.Get(L"link", Value::Integer(1)));
            return Wrap(MasterOf(args[0])->GetNode(args[1].ToInteger(), link));
        }
        if (SameName(name, L"getIdLink")) {
            // biped.getIdLink <node>: #(part, link), or undefined for a node of no rig part.
            maxscript::ExpectArgCount(name, args.size(), 1);
            INode* node = RequireNode(args[0]);
            int part = 0;
            int link = 0;
            if (!MasterOf(args[0])->GetIdLink(node, part, link)) return Value();
            return Value::Array({Value::Integer(part), Value::Integer(link + 1)});
        }
        if (SameName(name, L"getTransform")) {
            // biped.getTransform <node> #pos|#rotation: world values at the current time.
            maxscript::ExpectArgCount(name, args.size(), 2);
            INode* node = RequireNode(args[0]);
            IBipMaster* master = MasterOf(args[0]);
            const TimeValue t = GetCOREInterface()->GetTime();
            const std::wstring what = args[1].ToString();
            if (SameName(what, L"pos")) {
                const Point3 p = master->GetBipedPos(t, node);
                return Value::Point3(p.x, p.y, p.z);
            }
            if (SameName(what, L"rotation")) return MakeQuatValue(master->GetBipedRot(t, node));
            maxscript::ThrowRuntimeError(L"Unknown transform key: " + args[1].Print());
        }
        if (SameName(name, L"setTransform")) {
            // biped.setTransform <node> #pos|#rotation <value> <setKey>: world values.
            maxscript::ExpectArgCount(name, args.size(), 4);
            INode* node = RequireNode(args[0]);
            IBipMaster* master = MasterOf(args[0]);
            const TimeValue t = GetCOREInterface()->GetTime();
            const std::wstring what = args[1].ToString();
            const BOOL setKey = args[3].ToBool() ? TRUE : FALSE;
            if (SameName(what, L"pos")) {
                if (!args[2].IsPoint3()) maxscript::ThrowConversionError(args[2], L"Point3");
                const auto p = args[2].AsPoint3();
                master->SetBipedPos(Point3(p.x, p.y, p.z), t, node, setKey);
            } else if (SameName(what, L"rotation")) {
                master->SetBipedRot(ToRotation(args[2]), t, node, setKey);
            } else {
                maxscript::ThrowRuntimeError(L"Unknown transform key: " + args[1].Print());
            }
            return Value::Ok();
        }
        if (SameName(name, L"addNewKey")) {
            // biped.addNewKey <biped controller or track> <time>: the key's 1-based index.
            maxscript::ExpectArgCount(name, args.size(), 2);
            auto* control = dynamic_cast<Control*>(Unwrap(args[0], L"controller"));
            const TimeValue t = maxscript::TicksOf(args[1]);
            if (!control || !AddBipedKey(control, t))
                maxscript::ThrowRuntimeError(L"Not a biped controller: " + args[0].Print());
            for (int i = 0; i < control->NumKeys(); ++i)
                if (control->GetKeyTime(i) == t) return Value::Integer(i + 1);
            return Value::Integer(0);
        }
        if (SameName(name, L"getVerticalControl") || SameName(name, L"getHorizontalControl") ||
            SameName(name, L"getTurnControl")) {
            maxscript::ExpectArgCount(name, args.size(), 1);
            const int index = SameName(name, L"getVerticalControl")     ? BIP_SUBANIM_VERTICAL
                              : SameName(name, L"getHorizontalControl") ? BIP_SUBANIM_HORIZONTAL
                                                                        : BIP_SUBANIM_TURN;
            return TrackOf(args[0], index);
        }
        if (SameName(name, L"saveBipFile") || SameName(name, L"loadBipFile")) {
            maxscript::ExpectArgCount(name, args.size(), 2);
            if (!args[1].IsString()) maxscript::ThrowConversionError(args[1], L"String");
            IBipMaster* master = MasterOf(args[0]);
            const std::wstring path = args[1].AsString();
            const BOOL done =
                SameName(name, L"saveBipFile")
                    ? master->SaveBipFile(path.c_str(), TRUE, TRUE, nullptr, nullptr)
                    : master->LoadBipFile(path.c_str(), FALSE, FALSE, FALSE, FALSE, FALSE, FALSE,
                                          FALSE, FALSE, FALSE, FALSE, nullptr, nullptr);
            return Value::Bool(done != FALSE);
        }
        if (SameName(name, L"getCurrentLayer")) {
            maxscript::ExpectArgCount(name, args.size(), 1);
            return Value::Integer(MasterOf(args[0])->GetCurrentLayer());
        }
        if (SameName(name, L"setCurrentLayer")) {
            maxscript::ExpectArgCount(name, args.size(), 2);
            MasterOf(args[0])->SetCurrentLayer(args[1].ToInteger());
            return Value::Ok();
        }
        if (SameName(name, L"addMixerClip")) {
            // Stand-in: biped.addMixerClip <rig> <name> edits the mixer (creating it).
            maxscript::ExpectArgCount(name, args.size(), 2);
            AddBipedMixerClip(MasterOf(args[0]), WStr(args[1].ToString().c_str()));
            return Value::Ok();
        }
        if (SameName(name, L"getMixerClips")) {
            maxscript::ExpectArgCount(name, args.size(), 1);
            std::vector<Value> clips;
            const Tab<WStr> names = BipedMixerClips(MasterOf(args[0]));
            for (int i = 0; i < names.Count(); ++i)
                clips.push_back(Value::String(names[i].data()));
            return Value::Array(std::move(clips));
        }
        if (SameName(name, L"hasMixer")) {
            maxscript::ExpectArgCount(name, args.size(), 1);
            return Value::Bool(MasterOf(args[0])->GetMixer() != nullptr);
        }
        return HostObject::CallMethod(name, args, keywords);
    }
};

} // namespace

// The master controller's switches as properties.
Provider MasterProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* master = static_cast<IBipMaster*>(t->GetInterface(I_BIPMASTER));
        if (!master) return std::nullopt;
        if (SameName(name, L"figureMode"))
            return Value::Bool((master->GetActiveModes() & BMODE_FIGURE) != 0);
        if (SameName(name, L"mixerMode"))
            return Value::Bool((master->GetActiveModes() & BMODE_MIXER) != 0);
        if (SameName(name, L"twistLinks")) return Value::Bool(master->GetTwistLinks() != FALSE);
        if (SameName(name, L"showBones")) return Value::Bool(master->GetShowBones() != FALSE);
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* master = static_cast<IBipMaster*>(t->GetInterface(I_BIPMASTER));
        if (!master) return false;
        DWORD mode = 0;
        if (SameName(name, L"figureMode")) mode = BMODE_FIGURE;
        if (SameName(name, L"mixerMode")) mode = BMODE_MIXER;
        if (mode) {
            if (v.ToBool())
                master->BeginModes(mode, TRUE);
            else
                master->EndModes(mode, TRUE);
            return true;
        }
        if (SameName(name, L"twistLinks")) {
            master->SetTwistLinks(v.ToBool() ? TRUE : FALSE);
            return true;
        }
        if (SameName(name, L"showBones")) {
            master->SetShowBones(v.ToBool() ? TRUE : FALSE);
            return true;
        }
        return false;
    };
    return p;
}

void InstallBipedGlobal() {
    SetSceneGlobal(L"biped", Value::Object(std::make_shared<BipedObject>()));
    RegisterProvider(SCLASS_CTRL_MATRIX3, BIPMASTER_CLASS_ID, MasterProvider());
}

} // namespace host::script
