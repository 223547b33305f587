// Two map classes whose edits other plug-ins watch in their own way: one tells of a private
// change with its own message (0x13664851; scripts: `privateEdit()`), the other keeps its
// watched setting as parameter 2 of block 0 ("watched"), which the block names as the last
// changed parameter before its change message. Each has a parameter block and a map slot as
// its two sub-animatables.

#include <atomic>

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "src/classes/builtin_class.h"
#include "src/script/registry.h"

namespace host {
namespace {

constexpr Class_ID kPrivateMessageMapID{0x7f9a7b9d, 0x6fcdf00d};
constexpr Class_ID kBlockParamMapID{0x8884ff06, 0x9ff5b675};
constexpr RefMessage kPrivateChangeMessage = 0x13664851;

// A block (reference 0) and one map slot (reference 1).
class TwoSlotMap : public Texmap {
public:
    explicit TwoSlotMap(Class_ID id, const wchar_t* className) : id_(id), className_(className) {
        static std::atomic<int> counter{0};
        WStr name;
        name.printf(L"Map #%d", 500 + ++counter);
        InitName(name);
    }

    Class_ID ClassID() override { return id_; }
    void GetClassName(WStr& s, bool) const override { s = WStr(className_); }

    int NumSubs() override { return 2; }
    Animatable* SubAnim(int i) override {
        if (i == 0) return block_;
        return i == 1 ? map_ : nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        return i == 0 ? L"Parameters" : i == 1 ? L"Map" : L"";
    }
    int SubNumToRefNum(int subNum) override { return subNum == 0 || subNum == 1 ? subNum : -1; }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        return block_ && block_->ID() == id ? block_ : nullptr;
    }
    int NumSubTexmaps() override { return 1; }
    Texmap* GetSubTexmap(int i) override { return i == 0 ? map_ : nullptr; }
    void SetSubTexmap(int i, Texmap* m) override {
        if (i == 0) ReplaceReference(1, m);
    }

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        return i == 0 ? static_cast<RefTargetHandle>(block_) : i == 1 ? map_ : nullptr;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new TwoSlotMap(id_, className_);
        copy->InitName(GetName());
        copy->mtlFlags = mtlFlags;
        copy->gbufID = gbufID;
        copy->ReplaceReference(0, remap.CloneRef(block_));
        copy->ReplaceReference(1, remap.CloneRef(map_));
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override { return SaveMtlBase(isave); }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (LoadMtlBaseChunk(iload) != IO_OK) return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

    // The private change of the first class: only its own message tells of it.
    void PrivateEdit() { NotifyDependents(FOREVER, PART_ALL, kPrivateChangeMessage); }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) block_ = dynamic_cast<IParamBlock2*>(target);
        if (i == 1)
            map_ = target && target->SuperClassID() == SCLASS_TEXMAP ? static_cast<Texmap*>(target)
                                                                     : nullptr;
    }

private:
    Class_ID id_;
    const wchar_t* className_;
    IParamBlock2* block_ = nullptr;
    Texmap* map_ = nullptr;
};

BuiltinClassDesc thePrivateMessageMapClass(
    L"Texmap_7F9A7B9D", SCLASS_TEXMAP, kPrivateMessageMapID,
    [](BOOL loading) -> void* {
        auto* map = new TwoSlotMap(kPrivateMessageMapID, L"Texmap_7F9A7B9D");
        if (!loading) MakeAutoParamBlocks(&thePrivateMessageMapClass, map);
        return static_cast<Animatable*>(map);
    },
    L"Maps");

BuiltinClassDesc theBlockParamMapClass(
    L"Texmap_8884FF06", SCLASS_TEXMAP, kBlockParamMapID,
    [](BOOL loading) -> void* {
        auto* map = new TwoSlotMap(kBlockParamMapID, L"Texmap_8884FF06");
        if (!loading) MakeAutoParamBlocks(&theBlockParamMapClass, map);
        return static_cast<Animatable*>(map);
    },
    L"Maps");

ParamBlockDesc2
    thePrivateMessageMapParams(0, L"parameters", 0, &thePrivateMessageMapClass, P_AUTO_CONSTRUCT, 0,
                               {
                                   ParamDef(0, L"strength", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
                               });

ParamBlockDesc2
    theBlockParamMapParams(0, L"parameters", 0, &theBlockParamMapClass, P_AUTO_CONSTRUCT, 0,
                           {
                               ParamDef(0, L"strength", TYPE_FLOAT, P_ANIMATABLE).Default(1.0f),
                               ParamDef(1, L"size", TYPE_FLOAT, P_ANIMATABLE).Default(10.0f),
                               ParamDef(2, L"watched", TYPE_INT).Default(0),
                           });

} // namespace

namespace script {

void InstallPrivateMapScripting() {
    Provider p;
    p.call = [](ReferenceTarget* t, const std::wstring& name,
                const std::vector<maxscript::Value>& args,
                const maxscript::Keywords&) -> std::optional<maxscript::Value> {
        if (!maxscript::SameName(name, L"privateEdit")) return std::nullopt;
        maxscript::ExpectArgCount(name, args.size(), 0);
        static_cast<TwoSlotMap*>(t)->PrivateEdit();
        return maxscript::Value::Ok();
    };
    RegisterProvider(SCLASS_TEXMAP, kPrivateMessageMapID, std::move(p));
}

} // namespace script
} // namespace host
