// Script properties of the material base that no parameter block holds: the id of materials
// and maps (`effectsChannel`, 0..255 in the stand-in), the material-editor sample's fields and
// switches (`sampleType`, `sampleUVTiling`; `getMTLMEditFlags` / `setMTLMEditFlags` with the
// bits being edited, background, backlight and video colour check), the viewport display
// switches (`mtlDisplay`, `hdEnabled`, `hardwareDisplay`) and the map a material shows in the
// viewports (`activeTexmap`, read only; `showTextureMap` sets it). The stand-in's names where the
// host's are not known. Changes are undoable while holding and send no message, as the host's
// material-base setters send none.

#include <cstdint>

#include "maxscript/bitarray.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "src/script/extraglobals.h"
#include "src/script/registry.h"

namespace host::script {

using maxscript::Args;
using maxscript::SameName;
using maxscript::Value;

namespace {

// The material base's flag word and id before and after one script change.
class MtlBaseFieldsRestore : public RestoreObj {
public:
    MtlBaseFieldsRestore(MtlBase* m, ULONG flags, ULONG id)
        : m_(m), serial_(m->HostSerial()), undoFlags_(flags), undoId_(id) {}
    void Restore(int isUndo) override {
        if (!IsLive(m_, serial_)) return;
        if (isUndo) {
            redoFlags_ = m_->mtlFlags;
            redoId_ = m_->gbufID;
        }
        m_->mtlFlags = undoFlags_;
        m_->gbufID = undoId_;
    }
    void Redo() override {
        if (!IsLive(m_, serial_)) return;
        m_->mtlFlags = redoFlags_;
        m_->gbufID = redoId_;
    }
    WStr Description() override { return WStr(L"Material settings"); }

private:
    MtlBase* m_;
    std::uint64_t serial_;
    ULONG undoFlags_, undoId_;
    ULONG redoFlags_ = 0, redoId_ = 0;
};

void HoldFields(MtlBase* m) {
    if (theHold.Holding() && !theHold.Restoring() && !theHold.Redoing())
        theHold.Put(new MtlBaseFieldsRestore(m, m->mtlFlags, m->gbufID));
}

// The switches by script name.
struct FlagProperty {
    const wchar_t* name;
    ULONG flag;
};
constexpr FlagProperty kFlagProperties[] = {
    {L"mtlDisplay", MTL_DISPLAY_MTL},
    {L"hdEnabled", MTL_HW_MAT_ENABLED},
    {L"hardwareDisplay", MTL_HW_DISPLAY},
};

// The 3-bit sample fields by script name.
struct FieldProperty {
    const wchar_t* name;
    int shift;
};
constexpr FieldProperty kFieldProperties[] = {
    {L"sampleType", MTL_SAMPLE_TYPE_SHIFT},
    {L"sampleUVTiling", MTL_SAMPLE_UV_SHIFT},
};

// The bits of getMTLMEditFlags, from bit 1; "being edited" is the stand-in's flag 0x4.
constexpr ULONG kMeditFlags[] = {0x4, MTL_MEDIT_BACKGROUND, MTL_MEDIT_BACKLIGHT,
                                 MTL_MEDIT_VIDCHECK};

Provider MtlBaseFieldsProvider(bool material) {
    Provider p;
    p.get = [material](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* m = static_cast<MtlBase*>(t);
        if (SameName(name, L"effectsChannel")) return Value::Integer(int(m->gbufID));
        if (!material) return std::nullopt;
        for (const auto& f : kFlagProperties)
            if (SameName(name, f.name)) return Value::Bool(m->TestMtlFlag(f.flag) != 0);
        for (const auto& f : kFieldProperties)
            if (SameName(name, f.name))
                return Value::Integer(int((m->mtlFlags >> f.shift) & MTL_SAMPLE_FIELD_MASK));
        if (SameName(name, L"activeTexmap")) return Wrap(static_cast<Mtl*>(m)->GetActiveTexmap());
        return std::nullopt;
    };
    p.set = [material](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* m = static_cast<MtlBase*>(t);
        if (SameName(name, L"effectsChannel")) {
            const int id = v.ToInteger();
            if (id < 0 || ULONG(id) > MTL_MAX_GBUF_ID)
                maxscript::ThrowRuntimeError(L"effectsChannel out of range 0..255: " + v.Print());
            HoldFields(m);
            m->gbufID = ULONG(id);
            return true;
        }
        if (!material) return false;
        for (const auto& f : kFlagProperties)
            if (SameName(name, f.name)) {
                const bool on = v.ToBool();
                HoldFields(m);
                m->SetMtlFlag(f.flag, on ? TRUE : FALSE);
                return true;
            }
        for (const auto& f : kFieldProperties)
            if (SameName(name, f.name)) {
                const int value = v.ToInteger();
                if (value < 0 || ULONG(value) > MTL_SAMPLE_FIELD_MASK)
                    maxscript::ThrowRuntimeError(std::wstring(f.name) + L" out of range 0..7: " +
                                                 v.Print());
                HoldFields(m);
                m->mtlFlags =
                    (m->mtlFlags & ~(MTL_SAMPLE_FIELD_MASK << f.shift)) | (ULONG(value) << f.shift);
                return true;
            }
        if (SameName(name, L"activeTexmap"))
            maxscript::ThrowRuntimeError(L"activeTexmap is read only; use showTextureMap");
        return false;
    };
    return p;
}

Mtl* ToMaterial(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Material");
    if (!t || t->SuperClassID() != SCLASS_MATERIAL) maxscript::ThrowConversionError(v, L"Material");
    return static_cast<Mtl*>(t);
}

// The slot of map among mtl's direct sub-maps, or -1.
int SubMapSlot(Mtl* mtl, Texmap* map) {
    for (int i = 0; i < mtl->NumSubTexmaps(); ++i)
        if (map && mtl->GetSubTexmap(i) == map) return i;
    return -1;
}

} // namespace

void InstallMtlBaseProperties() {
    RegisterProvider(SCLASS_MATERIAL, MtlBaseFieldsProvider(true));
    RegisterProvider(SCLASS_TEXMAP, MtlBaseFieldsProvider(false));
    SetSceneFunction(L"getMTLMEditFlags", [](const Args& args) {
        args.ExpectCount(1);
        Mtl* m = ToMaterial(args[0]);
        std::vector<bool> bits;
        for (ULONG flag : kMeditFlags)
            bits.push_back(m->TestMtlFlag(flag) != 0);
        return maxscript::MakeBitArray(std::move(bits));
    });
    SetSceneFunction(L"setMTLMEditFlags", [](const Args& args) {
        args.ExpectCount(2);
        Mtl* m = ToMaterial(args[0]);
        const std::vector<bool>* bits = maxscript::BitArrayBits(args[1]);
        if (!bits) maxscript::ThrowConversionError(args[1], L"BitArray");
        HoldFields(m);
        for (std::size_t i = 0; i < std::size(kMeditFlags); ++i)
            m->SetMtlFlag(kMeditFlags[i], i < bits->size() && (*bits)[i] ? TRUE : FALSE);
        return Value::Ok();
    });
    // showTextureMap <material> [<texmap>|<material>] <boolean>: the map must be one of the
    // material's own map slots; a sub-material shows its first map; without a map the
    // material's first map.
    SetSceneFunction(L"showTextureMap", [](const Args& args) {
        args.ExpectCount(2, 3);
        Mtl* mtl = ToMaterial(args[0]);
        const bool on = args[args.Count() - 1].ToBool();
        Texmap* map = nullptr;
        if (args.Count() == 3) {
            ReferenceTarget* t = Unwrap(args[1], L"Texture map");
            if (t && t->SuperClassID() == SCLASS_MATERIAL) {
                auto* sub = static_cast<Mtl*>(t);
                bool direct = false;
                for (int i = 0; i < mtl->NumSubMtls(); ++i)
                    direct = direct || mtl->GetSubMtl(i) == sub;
                if (!direct) maxscript::ThrowRuntimeError(L"Not a sub-material of the material");
                mtl = sub;
            } else if (t && t->SuperClassID() == SCLASS_TEXMAP) {
                map = static_cast<Texmap*>(t);
                if (SubMapSlot(mtl, map) < 0)
                    maxscript::ThrowRuntimeError(L"The map is not in a map slot of the material");
            } else {
                maxscript::ThrowConversionError(args[1], L"TextureMap");
            }
        }
        if (!map)
            for (int i = 0; i < mtl->NumSubTexmaps() && !map; ++i)
                map = mtl->GetSubTexmap(i);
        const int slot = SubMapSlot(mtl, map);
        if (on)
            GetCOREInterface()->ActivateTexture(map, mtl, slot);
        else
            GetCOREInterface()->DeActivateTexture(map, mtl, slot);
        return Value::Ok();
    });
}

} // namespace host::script
