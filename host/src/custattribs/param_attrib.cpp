// A stand-in custom attribute with one parameter block (a float "value" and a string "note");
// any change of its block reaches its dependents as REFMSG_CUSTATTRIB_CHANGED. Its name, that of
// the definition it was made from, is given at creation and saved with it.

#include <string>

#include "sdk/chunkio.h"
#include "sdk/custattrib.h"
#include "sdk/iparamb2.h"
#include "sdk/paramattrib.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"

namespace host {
namespace {

constexpr USHORT kNameChunk = 0x0010;

class ParamAttrib : public BlockOwner<CustAttrib> {
public:
    Class_ID ClassID() override { return PARAM_ATTRIB_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"ParamAttrib"; }
    const wchar_t* GetName(bool) override { return name_.c_str(); }
    void SetAttribName(const wchar_t* name) { name_ = name ? name : L""; }

    // The block's own change goes up as it is; the attribute adds its own message.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&,
                               RefMessage message, BOOL) override {
        if (message == REFMSG_CHANGE && hTarget == Block())
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CUSTATTRIB_CHANGED);
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ParamAttrib;
        copy->name_ = name_;
        copy->SetCanCopyAnim(CanCopyAnim());
        CloneBlockInto(copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        isave->BeginChunk(kNameChunk);
        isave->WriteWString(name_.c_str());
        isave->EndChunk();
        return IO_OK;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kNameChunk) {
                wchar_t* text = nullptr;
                if (iload->ReadWStringChunk(text) != IO_OK) return IO_ERROR;
                name_ = text ? text : L"";
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    std::wstring name_ = L"Attributes";
};

BuiltinClassDesc theParamAttribClass(
    L"ParamAttrib", SCLASS_CUSTATTRIB, PARAM_ATTRIB_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* ca = new ParamAttrib;
        if (!loading) MakeAutoParamBlocks(&theParamAttribClass, ca);
        return static_cast<Animatable*>(ca);
    },
    L"Custom Attributes", 0);

ParamBlockDesc2 theParamAttribParams(0, L"attributes", 0, &theParamAttribClass, P_AUTO_CONSTRUCT, 0,
                                     {
                                         ParamDef(0, L"value", TYPE_FLOAT, P_ANIMATABLE),
                                         ParamDef(1, L"note", TYPE_STRING).Default(L""),
                                     });

} // namespace

CustAttrib* NewParamAttrib(const wchar_t* name) {
    auto* ca =
        static_cast<ParamAttrib*>(static_cast<Animatable*>(theParamAttribClass.Create(FALSE)));
    ca->SetAttribName(name);
    return ca;
}

} // namespace host
