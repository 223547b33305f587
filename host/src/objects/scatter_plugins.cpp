// Two scatter and array objects of other makers, as the stand-in models them.
//
// Forest_Pro (0x10, (0x79fe41c2, 0x1d7b4fb1)): own data `.height` (a geometry change: its
// REFMSG_CHANGE has part 2) and `.distribution` (any other edit: part 3).
// RailClone_Pro (0x10, (0x39712def, 0x10a72959)): own data `.style` (an edit: REFMSG_CHANGE, part
// PART_ALL) and a parameter block at block index 3 (its reference 0) holding the int parameter
// 0 "rebuild". Both keep their rows in the table of tracked classes; their own data are saved,
// copied and undoable.

#include "sdk/chunkio.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/classes/builtin_class.h"
#include "src/scene/lambdarestore.h"
#include "src/script/registry.h"

namespace host {
namespace {

constexpr Class_ID kForestClassID{0x79fe41c2, 0x1d7b4fb1};
constexpr Class_ID kRailCloneClassID{0x39712def, 0x10a72959};
constexpr USHORT kDataChunk = 0x0001;
constexpr PartID kGeometryPart = 2;
constexpr PartID kOtherEditPart = 3;

class ForestObject : public GeomObject {
public:
    Class_ID ClassID() override { return kForestClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"Forest_Pro"; }
    void InitNodeName(WStr& name) override { name = L"Forest"; }

    float Height() const { return height_; }
    int Distribution() const { return distribution_; }
    void SetHeight(float h) {
        if (h != height_)
            SetUndoable(
                this, height_, h, [this](float v) { Apply(height_, v, kGeometryPart); }, L"Height");
    }
    void SetDistribution(int d) {
        if (d != distribution_)
            SetUndoable(
                this, distribution_, d, [this](int v) { Apply(distribution_, v, kOtherEditPart); },
                L"Distribution");
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ForestObject;
        copy->height_ = height_;
        copy->distribution_ = distribution_;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kDataChunk);
        isave->Write(&height_, sizeof(height_), &written);
        const IOResult res = isave->Write(&distribution_, sizeof(distribution_), &written);
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kDataChunk &&
                (iload->Read(&height_, sizeof(height_), &read) != IO_OK ||
                 iload->Read(&distribution_, sizeof(distribution_), &read) != IO_OK))
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    template <class T> void Apply(T& field, T value, PartID part) {
        field = value;
        NotifyDependents(FOREVER, part, REFMSG_CHANGE);
    }
    float height_ = 100.0f;
    int distribution_ = 0;
};

enum : ParamID { kRebuild = 0 };

class RailCloneObject : public GeomObject {
public:
    static constexpr int kStyleBlockIndex = 3;

    Class_ID ClassID() override { return kRailCloneClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"RailClone_Pro"; }
    void InitNodeName(WStr& name) override { name = L"RailClone"; }

    // Block indices 0..2 are empty; the block is index 3.
    int NumParamBlocks() override { return kStyleBlockIndex + 1; }
    IParamBlock2* GetParamBlock(int i) override {
        return i == kStyleBlockIndex ? pblock_ : nullptr;
    }
    IParamBlock2* GetParamBlockByID(BlockID id) override {
        return pblock_ && pblock_->ID() == id ? pblock_ : nullptr;
    }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? pblock_ : nullptr; }

    int Style() const { return style_; }
    void SetStyle(int s) {
        if (s != style_)
            SetUndoable(
                this, style_, s,
                [this](int v) {
                    style_ = v;
                    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
                },
                L"Style");
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new RailCloneObject;
        copy->style_ = style_;
        copy->ReplaceReference(0, remap.CloneRef(pblock_));
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kDataChunk);
        const IOResult res = isave->Write(&style_, sizeof(style_), &written);
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kDataChunk &&
                iload->Read(&style_, sizeof(style_), &read) != IO_OK)
                return IO_ERROR;
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) pblock_ = dynamic_cast<IParamBlock2*>(target);
    }

private:
    IParamBlock2* pblock_ = nullptr;
    int style_ = 0;
};

BuiltinClassDesc theForestClass(L"Forest_Pro", SCLASS_GEOMOBJECT, kForestClassID,
                                MakeFactory<ForestObject>(), L"Itoo Software");

BuiltinClassDesc theRailCloneClass(
    L"RailClone_Pro", SCLASS_GEOMOBJECT, kRailCloneClassID,
    [](BOOL loading) -> void* {
        auto* rc = new RailCloneObject;
        if (!loading) MakeAutoParamBlocks(&theRailCloneClass, rc);
        return static_cast<Animatable*>(rc);
    },
    L"Itoo Software");

ParamBlockDesc2 theRailCloneParams(RailCloneObject::kStyleBlockIndex, L"style", 0,
                                   &theRailCloneClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                                   {
                                       ParamDef(kRebuild, L"rebuild", TYPE_INT).Default(0),
                                   });

} // namespace

namespace script {

void InstallScatterPluginProperties() {
    using maxscript::SameName;
    using maxscript::Value;
    Provider forest;
    forest.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* f = dynamic_cast<ForestObject*>(t);
        if (!f) return std::nullopt;
        if (SameName(name, L"height")) return Value::Float(f->Height());
        if (SameName(name, L"distribution")) return Value::Integer(f->Distribution());
        return std::nullopt;
    };
    forest.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* f = dynamic_cast<ForestObject*>(t);
        if (!f) return false;
        if (SameName(name, L"height")) {
            f->SetHeight(v.ToFloat());
            return true;
        }
        if (SameName(name, L"distribution")) {
            f->SetDistribution(v.ToInteger());
            return true;
        }
        return false;
    };
    RegisterProvider(SCLASS_GEOMOBJECT, kForestClassID, std::move(forest));

    Provider railClone;
    railClone.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* rc = dynamic_cast<RailCloneObject*>(t);
        if (!rc || !SameName(name, L"style")) return std::nullopt;
        return Value::Integer(rc->Style());
    };
    railClone.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* rc = dynamic_cast<RailCloneObject*>(t);
        if (!rc || !SameName(name, L"style")) return false;
        rc->SetStyle(v.ToInteger());
        return true;
    };
    RegisterProvider(SCLASS_GEOMOBJECT, kRailCloneClassID, std::move(railClone));
}

} // namespace script
} // namespace host
