// Biped rigs: the master controller of the root node and the limb controllers of the body
// parts. Each is a transform controller holding a local transform; a limb holds the rig's master
// as reference 0 together with its part and link numbers, and the master finds its parts
// through those limbs (its dependents), so a rig keeps together through cloning, merging and
// saving.

#include <vector>

#include "sdk/biped.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/keyed_control.h"

namespace host {
namespace {

constexpr USHORT kLocalChunk = 0x0010;
constexpr USHORT kModesChunk = 0x0020;
constexpr USHORT kPartChunk = 0x0030;

// The body parts of a new rig: part, link, name after the root's, parent (an earlier row, or
// -1 for the root) and place relative to the parent in units of the rig's height.
struct PartRow {
    int part;
    int link;
    const wchar_t* name;
    int parent;
    float x, z;
};
constexpr PartRow kPartRows[] = {
    {0, 0, L"Pelvis", -1, 0.0f, 0.0f},   {1, 0, L"Spine", 0, 0.0f, 0.1f},
    {1, 1, L"Spine1", 1, 0.0f, 0.1f},    {2, 0, L"Neck", 2, 0.0f, 0.15f},
    {3, 0, L"Head", 3, 0.0f, 0.05f},     {3, 1, L"HeadNub", 4, 0.0f, 0.1f},
    {4, 0, L"L Thigh", 0, 0.1f, -0.05f}, {4, 1, L"L Calf", 6, 0.0f, -0.2f},
    {4, 2, L"L Foot", 7, 0.0f, -0.2f},   {5, 0, L"R Thigh", 0, -0.1f, -0.05f},
    {5, 1, L"R Calf", 9, 0.0f, -0.2f},   {5, 2, L"R Foot", 10, 0.0f, -0.2f},
};
constexpr int kMaxNodes = 6;
constexpr int kMaxLinks = 3;

int LinksOf(int part) {
    int links = 0;
    for (const PartRow& row : kPartRows)
        links += row.part == part ? 1 : 0;
    return links;
}

IOResult WriteChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
    ULONG written = 0;
    isave->BeginChunk(id);
    const IOResult res = isave->Write(data, size, &written);
    isave->EndChunk();
    return res;
}

// A transform controller that keeps one local transform (relative to the parent node).
class BipedTransform : public Control {
public:
    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    BOOL IsLeaf() override { return FALSE; }
    BOOL CanCopyAnim() override { return FALSE; }

    void GetValue(TimeValue, void* val, Interval&, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        *m = method == CTRL_RELATIVE ? local_ * *m : local_;
    }
    void SetValue(TimeValue, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        local_ = method == CTRL_RELATIVE ? v * local_ : v;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

    // The node whose transform controller this is, or null.
    INode* OwnNode() {
        DependentIterator it(this);
        while (ReferenceMaker* maker = it.Next()) {
            if (maker->SuperClassID() != SCLASS_NODE) continue;
            auto* node = static_cast<INode*>(maker);
            if (node->GetTMController() == this) return node;
        }
        return nullptr;
    }

    IOResult Save(ISave* isave) override {
        float rows[12];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                rows[r * 3 + c] = local_.GetRow(r)[c];
        if (WriteChunk(isave, kLocalChunk, rows, sizeof(rows)) != IO_OK) return IO_ERROR;
        return SaveOwn(isave);
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kLocalChunk) {
                float rows[12];
                if (iload->Read(rows, sizeof(rows), &read) != IO_OK) return IO_ERROR;
                for (int r = 0; r < 4; ++r)
                    local_.SetRow(r, Point3(rows[r * 3], rows[r * 3 + 1], rows[r * 3 + 2]));
            } else if (LoadOwn(iload) != IO_OK) {
                return IO_ERROR;
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    virtual IOResult SaveOwn(ISave*) { return IO_OK; }
    // Reads the open chunk when it is one of the class's own.
    virtual IOResult LoadOwn(ILoad*) { return IO_OK; }

    Matrix3 local_;
};

class BipedLimb;

class BipedMaster : public BipedTransform, public IBipMaster {
public:
    Class_ID ClassID() override { return BIPMASTER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_Root"; }

    using BipedTransform::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == I_BIPMASTER) return static_cast<IBipMaster*>(this);
        return BipedTransform::GetInterface(id);
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BipedMaster();
        copy->local_ = local_;
        copy->modes_ = modes_;
        remap.AddEntry(this, copy);
        BaseClone(this, copy, remap);
        return copy;
    }

    // ---- IBipMaster
    int GetMaxNodes() override { return kMaxNodes; }
    int GetMaxLinks() override { return kMaxLinks; }
    int NumLinks(int part) override { return LinksOf(part); }
    INode* GetNode(int part, int link) override;
    BOOL GetIdLink(INode* node, int& part, int& link) override;
    DWORD GetActiveModes() override { return modes_; }
    void BeginModes(DWORD modes, int redraw) override { SetModes(modes_ | modes, redraw); }
    void EndModes(DWORD modes, int redraw) override { SetModes(modes_ & ~modes, redraw); }
    Quat GetBipedRot(TimeValue t, INode* node, BOOL local) override {
        if (!IsRigNode(node)) return Quat();
        Matrix3 tm = node->GetNodeTM(t);
        if (local) tm = tm * Inverse(node->GetParentTM(t));
        return Quat(tm);
    }
    Point3 GetBipedPos(TimeValue t, INode* node) override {
        return IsRigNode(node) ? node->GetNodeTM(t).GetTrans() : Point3(0.0f, 0.0f, 0.0f);
    }
    void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL global) override {
        if (!IsRigNode(node)) return;
        Matrix3 rotation;
        q.MakeMatrix(rotation);
        Matrix3 world = global ? rotation : rotation * node->GetParentTM(t);
        world.SetTrans(node->GetNodeTM(t).GetTrans());
        node->SetNodeTM(t, world);
    }
    void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL global) override {
        if (!IsRigNode(node)) return;
        Matrix3 world = node->GetNodeTM(t);
        world.SetTrans(global ? p : p * node->GetParentTM(t));
        node->SetNodeTM(t, world);
    }
    void SetBipedTM(TimeValue t, const Matrix3& tm, INode* node, BOOL global) override {
        if (!IsRigNode(node)) return;
        Matrix3 world = global ? tm : tm * node->GetParentTM(t);
        node->SetNodeTM(t, world);
    }

protected:
    IOResult SaveOwn(ISave* isave) override {
        return WriteChunk(isave, kModesChunk, &modes_, sizeof(modes_));
    }
    IOResult LoadOwn(ILoad* iload) override {
        ULONG read = 0;
        if (iload->CurChunkID() != kModesChunk) return IO_OK;
        return iload->Read(&modes_, sizeof(modes_), &read);
    }

private:
    void SetModes(DWORD modes, int redraw) {
        modes_ = modes;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        if (redraw) GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
    }
    bool IsRigNode(INode* node);

    DWORD modes_ = 0;
};

class BipedLimb : public BipedTransform {
public:
    BipedLimb() = default;
    BipedLimb(int part, int link) : part_(part), link_(link) {}

    Class_ID ClassID() override { return BIPLIMB_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_Limb"; }

    BipedMaster* Master() const { return master_; }
    int Part() const { return part_; }
    int Link() const { return link_; }

    using BipedTransform::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == I_BIPMASTER) return master_ ? static_cast<IBipMaster*>(master_) : nullptr;
        return BipedTransform::GetInterface(id);
    }

    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? master_ : nullptr; }

    RefTargetHandle Clone(RemapDir& remap) override {
        // The clone keeps this rig's master; when the master is cloned in the same operation,
        // the backpatch moves the clone over to the master's copy.
        auto* copy = new BipedLimb(part_, link_);
        copy->local_ = local_;
        copy->ReplaceReference(0, master_);
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) master_ = dynamic_cast<BipedMaster*>(target);
    }
    IOResult SaveOwn(ISave* isave) override {
        const int numbers[2] = {part_, link_};
        return WriteChunk(isave, kPartChunk, numbers, sizeof(numbers));
    }
    IOResult LoadOwn(ILoad* iload) override {
        if (iload->CurChunkID() != kPartChunk) return IO_OK;
        int numbers[2] = {0, 0};
        ULONG read = 0;
        if (iload->Read(numbers, sizeof(numbers), &read) != IO_OK) return IO_ERROR;
        part_ = numbers[0];
        link_ = numbers[1];
        return IO_OK;
    }

private:
    BipedMaster* master_ = nullptr;
    int part_ = 0;
    int link_ = 0;
};

INode* BipedMaster::GetNode(int part, int link) {
    if (part < 0 || part >= kMaxNodes || link < 0 || link >= kMaxLinks) return nullptr;
    DependentIterator it(this);
    while (ReferenceMaker* maker = it.Next()) {
        auto* limb = dynamic_cast<BipedLimb*>(maker);
        if (limb && limb->Master() == this && limb->Part() == part && limb->Link() == link)
            return limb->OwnNode();
    }
    return nullptr;
}

BOOL BipedMaster::GetIdLink(INode* node, int& part, int& link) {
    auto* limb = node ? dynamic_cast<BipedLimb*>(node->GetTMController()) : nullptr;
    if (!limb || limb->Master() != this) return FALSE;
    part = limb->Part();
    link = limb->Link();
    return TRUE;
}

bool BipedMaster::IsRigNode(INode* node) {
    if (!node) return false;
    Control* control = node->GetTMController();
    if (control == this) return true;
    auto* limb = dynamic_cast<BipedLimb*>(control);
    return limb && limb->Master() == this;
}

BuiltinClassDesc theBipedMasterClass(
    L"Biped_Root", SCLASS_CTRL_MATRIX3, BIPMASTER_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedMaster()); }, L"Controllers", 0);
BuiltinClassDesc theBipedLimbClass(
    L"Biped_Limb", SCLASS_CTRL_MATRIX3, BIPLIMB_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedLimb()); }, L"Controllers", 0);

} // namespace

INode* CreateBiped(const WStr& name, float height, const Point3& position) {
    Interface* ip = GetCOREInterface();
    auto* master = new BipedMaster();
    INode* root = ip->CreateObjectNode(NewDummyObject(), name.data());
    root->SetTMController(master);
    Matrix3 tm;
    tm.SetTrans(position + Point3(0.0f, 0.0f, height * 0.5f));
    root->SetNodeTM(0, tm);

    std::vector<INode*> parts;
    for (const PartRow& row : kPartRows) {
        auto* limb = new BipedLimb(row.part, row.link);
        limb->ReplaceReference(0, master);
        const WStr partName = name + L" " + row.name;
        INode* node = ip->CreateObjectNode(NewDummyObject(), partName.data());
        node->SetTMController(limb);
        INode* parent = row.parent < 0 ? root : parts[static_cast<std::size_t>(row.parent)];
        parent->AttachChild(node, 0);
        Matrix3 local;
        local.SetTrans(Point3(row.x * height, 0.0f, row.z * height));
        Matrix3 world = local * parent->GetNodeTM(0);
        node->SetNodeTM(0, world);
        parts.push_back(node);
    }
    return root;
}

} // namespace host
