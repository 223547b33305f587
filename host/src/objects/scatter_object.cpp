// The stand-in's scatter object, "Source_Scatter" (superclass 0x10, Class_ID (0x53434154,
// 0x54455220)): a geometry object that scatters copies of source nodes. Reference 0 is its
// parameter block ("count", "seed"; sub-animatable 0), references 1..n its source nodes. A
// change of a source reaches the object's dependents as the object's own change (REFMSG_CHANGE),
// as scatter objects rebuild themselves from their sources. Scripts: `.sources` (an array of
// nodes; setting it re-points the references, undoable).

#include <vector>

#include "sdk/chunkio.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/object.h"
#include "src/classes/block_owner.h"
#include "src/classes/builtin_class.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host {
namespace {

constexpr Class_ID kScatterClassID{0x53434154, 0x54455220};
constexpr USHORT kSlotsChunk = 0x0001;
// A source count beyond this in a file is corrupt data.
constexpr int kMaxSources = 1 << 16;
enum : ParamID { kCount = 0, kSeed = 1 };

class ScatterObject : public BlockOwner<GeomObject> {
public:
    Class_ID ClassID() override { return kScatterClassID; }
    void GetClassName(WStr& s, bool) const override { s = L"Source_Scatter"; }
    void InitNodeName(WStr& name) override { name = L"Scatter"; }

    int NumRefs() override { return 1 + static_cast<int>(sources_.size()); }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return Block();
        return i > 0 && i < NumRefs() ? sources_[static_cast<std::size_t>(i - 1)] : nullptr;
    }

    // The sources in order (deleted ones left out).
    std::vector<INode*> Sources() const {
        std::vector<INode*> out;
        for (INode* n : sources_)
            if (n) out.push_back(n);
        return out;
    }
    // The slots never shrink while the object lives, so an undo finds each slot it restores.
    void SetSources(const std::vector<INode*>& nodes) {
        if (nodes.size() > sources_.size()) sources_.resize(nodes.size(), nullptr);
        for (std::size_t i = 0; i < sources_.size(); ++i)
            ReplaceReference(static_cast<int>(i) + 1, i < nodes.size() ? nodes[i] : nullptr);
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

    // A source's change is a change of the scattered copies.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new ScatterObject;
        copy->sources_.resize(sources_.size(), nullptr);
        copy->ReplaceReference(0, remap.CloneRef(Block()));
        for (std::size_t i = 0; i < sources_.size(); ++i) {
            INode* source = sources_[i];
            ReferenceTarget* mapped = source ? remap.FindMapping(source) : nullptr;
            copy->ReplaceReference(static_cast<int>(i) + 1, mapped ? mapped : source);
        }
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        const int count = static_cast<int>(sources_.size());
        isave->BeginChunk(kSlotsChunk);
        const IOResult res = isave->Write(&count, sizeof(count), &written);
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kSlotsChunk) {
                ULONG read = 0;
                int count = 0;
                if (iload->Read(&count, sizeof(count), &read) != IO_OK || read != sizeof(count) ||
                    count < 0 || count > kMaxSources)
                    return IO_ERROR;
                sources_.assign(static_cast<std::size_t>(count), nullptr);
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) {
            BlockOwner::SetReference(i, target);
        } else if (i > 0 && i < NumRefs()) {
            sources_[static_cast<std::size_t>(i - 1)] =
                target && target->SuperClassID() == SCLASS_NODE ? static_cast<INode*>(target)
                                                                : nullptr;
        }
    }

private:
    std::vector<INode*> sources_;
};

BuiltinClassDesc theScatterClass(
    L"Source_Scatter", SCLASS_GEOMOBJECT, kScatterClassID,
    [](BOOL loading) -> void* {
        auto* scatter = new ScatterObject;
        if (!loading) MakeAutoParamBlocks(&theScatterClass, scatter);
        return static_cast<Animatable*>(scatter);
    },
    L"Compound Objects");

ParamBlockDesc2
    theScatterParams(0, L"params", 0, &theScatterClass, P_AUTO_CONSTRUCT | P_AUTO_UI, 0,
                     {
                         ParamDef(kCount, L"count", TYPE_INT).Default(10).Range(0, 100000),
                         ParamDef(kSeed, L"seed", TYPE_INT).Default(1).Range(0, 100000),
                     });

} // namespace

namespace script {

void InstallScatterProperties() {
    using maxscript::Value;
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        auto* scatter = dynamic_cast<ScatterObject*>(t);
        if (!scatter || !maxscript::SameName(name, L"sources")) return std::nullopt;
        return NodesToArray(scatter->Sources());
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        auto* scatter = dynamic_cast<ScatterObject*>(t);
        if (!scatter || !maxscript::SameName(name, L"sources")) return false;
        if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
        std::vector<INode*> nodes;
        for (const Value& item : v.AsArray()) {
            INode* node = UnwrapNode(item);
            if (!node) maxscript::ThrowConversionError(item, L"node");
            nodes.push_back(node);
        }
        scatter->SetSources(nodes);
        return true;
    };
    RegisterProvider(SCLASS_GEOMOBJECT, kScatterClassID, std::move(p));
}

} // namespace script
} // namespace host
