// Biped rigs: the master controller of the root node and the limb controllers of the body
// parts. Each is a transform controller holding a local transform and keys; a limb holds the
// rig's master as reference 0 together with its part and link numbers, and the master finds its
// parts through those limbs (its dependents), so a rig keeps together through cloning, merging
// and saving. The master holds the rig's animation as reference 0 and the root's vertical,
// horizontal and turn tracks as sub-animatables; each limb holds its part's data as reference 1.
//
// Messages (REFMSG_CHANGE): a pose edit of a controller sends part 0 from it; a key added to
// the root or one of its tracks sends part 0 from the master, a key added to a limb PART_ALL
// from the limb; every key, and every animation file loaded, also sends part 0 from the
// animation (the master's reference 0). A mode switch and a change of the mixer send PART_ALL
// from the master only: limbs keep their master's messages to themselves.
//
// Undo: a pose edit or key of a controller, a mode switch, the current layer and the switches
// put a restore object on the hold while it holds. Undo and redo send what the edit sent; the
// current layer and the switches, which send nothing when set, send PART_ALL from the master.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sdk/biped.h"
#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/inode.h"
#include "sdk/interface.h"
#include "sdk/object.h"
#include "src/classes/builtin_class.h"
#include "src/controllers/bipedfile.h"
#include "src/controllers/keyed_control.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr USHORT kLocalChunk = 0x0010;
constexpr USHORT kModesChunk = 0x0020;
constexpr USHORT kPartChunk = 0x0030;
constexpr USHORT kKeysChunk = 0x0040;
constexpr USHORT kSettingsChunk = 0x0050;
constexpr USHORT kMixerChunk = 0x0070;
// The superclass of the rig's plain reference targets (animation, part data).
constexpr SClass_ID kRefTargetSuperClass = 0x307;
inline constexpr Class_ID kAnimationClassID{0x9157, 0};
inline constexpr Class_ID kPartDataClassID{0x9158, 0};
inline constexpr Class_ID kTrackClassID{0x9155, 0};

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
    {10, 0, L"Tail", 0, 0.0f, -0.1f},    {19, 0, L"Prop1", 0, 0.2f, 0.3f},
};
constexpr int kMaxNodes = 20;
constexpr int kMaxLinks = 3;

int LinksOf(int part) {
    if (part == BIP_PART_ROOT) return 1;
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

// Reads exactly size bytes of the open chunk.
IOResult ReadExactly(ILoad* iload, void* data, ULONG size) {
    ULONG read = 0;
    if (iload->Read(data, size, &read) != IO_OK || read != size) return IO_ERROR;
    return IO_OK;
}

void PutMatrix(std::vector<float>& out, const Matrix3& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            out.push_back(m.GetRow(r)[c]);
}

Matrix3 TakeMatrix(const float* f) {
    Matrix3 m;
    for (int r = 0; r < 4; ++r)
        m.SetRow(r, Point3(f[r * 3], f[r * 3 + 1], f[r * 3 + 2]));
    return m;
}

// The rig's animation as a reference target of its own: what changes when a key changes.
class BipedAnimation : public ReferenceTarget {
public:
    Class_ID ClassID() override { return kAnimationClassID; }
    SClass_ID SuperClassID() override { return kRefTargetSuperClass; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_Animation"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BipedAnimation();
        BaseClone(this, copy, remap);
        return copy;
    }
    void Changed() { NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE); }
};

// The data of one body part (reference 1 of its controller); the stand-in keeps none.
class BipedPartData : public ReferenceTarget {
public:
    Class_ID ClassID() override { return kPartDataClassID; }
    SClass_ID SuperClassID() override { return kRefTargetSuperClass; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_PartData"; }
    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BipedPartData();
        BaseClone(this, copy, remap);
        return copy;
    }
};

// One of the root's vertical, horizontal and turn tracks: key times only.
class BipedTrack : public Control {
public:
    Class_ID ClassID() override { return kTrackClassID; }
    SClass_ID SuperClassID() override { return SCLASS_CTRL_FLOAT; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_SubAnim"; }

    void GetValue(TimeValue, void* val, Interval&, GetSetMethod) override {
        *static_cast<float*>(val) = 0.0f;
    }
    // In animate mode, or once keyed, a value set is a key at that time.
    void SetValue(TimeValue t, void*, int, GetSetMethod) override {
        if (IsAnimating() || !times_.empty()) AddKey(t);
    }
    int NumKeys() override { return static_cast<int>(times_.size()); }
    TimeValue GetKeyTime(int index) override {
        return index >= 0 && index < NumKeys() ? times_[static_cast<std::size_t>(index)] : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override {
        return std::binary_search(times_.begin(), times_.end(), t);
    }
    void DeleteKeyAtTime(TimeValue t) override {
        auto it = std::lower_bound(times_.begin(), times_.end(), t);
        if (it == times_.end() || *it != t) return;
        times_.erase(it);
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    void DeleteKeys() override {
        if (times_.empty()) return;
        times_.clear();
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    void AddKey(TimeValue t) {
        if (IsKeyAtTime(t)) return;
        times_.insert(std::upper_bound(times_.begin(), times_.end(), t), t);
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    const std::vector<TimeValue>& Times() const { return times_; }
    // Without a message: the master tells the change once for a whole file loaded.
    void SetTimes(std::vector<TimeValue> times) { times_ = std::move(times); }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BipedTrack();
        copy->times_ = times_;
        BaseClone(this, copy, remap);
        return copy;
    }
    IOResult Save(ISave* isave) override {
        return WriteChunk(isave, kKeysChunk, times_.data(),
                          static_cast<ULONG>(times_.size() * sizeof(TimeValue)));
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kKeysChunk) {
                const ULONG size = iload->CurChunkLength();
                if (size % sizeof(TimeValue) != 0) return IO_ERROR;
                std::vector<TimeValue> times(size / sizeof(TimeValue));
                if (ReadExactly(iload, times.data(), static_cast<ULONG>(size)) != IO_OK)
                    return IO_ERROR;
                std::sort(times.begin(), times.end());
                times.erase(std::unique(times.begin(), times.end()), times.end());
                times_ = std::move(times);
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

private:
    std::vector<TimeValue> times_;
};

// A transform controller that keeps one local transform (relative to the parent node) and
// keys of it; once keyed, its value is the last key at or before the time asked (the first
// key before them).
class BipedTransform : public Control {
public:
    using Keys = std::vector<std::pair<TimeValue, Matrix3>>;

    SClass_ID SuperClassID() override { return SCLASS_CTRL_MATRIX3; }
    BOOL IsLeaf() override { return FALSE; }
    BOOL CanCopyAnim() override { return FALSE; }
    BOOL IsReplaceable() override { return FALSE; }

    Matrix3 LocalAt(TimeValue t) const {
        if (keys_.empty()) return local_;
        auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                     [](TimeValue v, const auto& k) { return v < k.first; });
        return next == keys_.begin() ? keys_.front().second : (next - 1)->second;
    }

    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        auto* m = static_cast<Matrix3*>(val);
        if (keys_.size() > 1) valid &= Interval(t, t);
        *m = method == CTRL_RELATIVE ? LocalAt(t) * *m : LocalAt(t);
    }
    // In animate mode, or once keyed, the value goes into the key at t (a new key when there
    // is none there); otherwise it is the one local transform.
    void SetValue(TimeValue t, void* val, int, GetSetMethod method) override {
        const Matrix3& v = *static_cast<const Matrix3*>(val);
        const Matrix3 next = method == CTRL_RELATIVE ? v * LocalAt(t) : v;
        const Matrix3 local = local_;
        Keys keys = keys_;
        if (IsAnimating() || !keys_.empty()) {
            const bool added = !IsKeyAtTime(t);
            PutKey(t, next);
            if (added) KeyAdded();
        } else {
            local_ = next;
        }
        HoldState(local, std::move(keys));
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

    int NumKeys() override { return static_cast<int>(keys_.size()); }
    TimeValue GetKeyTime(int index) override {
        return index >= 0 && index < NumKeys() ? keys_[static_cast<std::size_t>(index)].first : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override {
        return std::any_of(keys_.begin(), keys_.end(), [t](const auto& k) { return k.first == t; });
    }
    void DeleteKeys() override {
        if (keys_.empty()) return;
        const Matrix3 local = local_;
        Keys keys = keys_;
        local_ = LocalAt(0);
        keys_.clear();
        KeyAdded();
        HoldState(local, std::move(keys));
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    // A key at t holding the value there; nothing when there is one.
    void AddKey(TimeValue t) {
        if (IsKeyAtTime(t)) return;
        Keys keys = keys_;
        PutKey(t, LocalAt(t));
        KeyAdded();
        HoldState(local_, std::move(keys));
    }

    const Matrix3& Local() const { return local_; }
    const Keys& KeyList() const { return keys_; }
    // Without a message: the master tells the change once for a whole file loaded.
    void SetState(const Matrix3& local, Keys keys) {
        local_ = local;
        keys_ = std::move(keys);
        std::sort(keys_.begin(), keys_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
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
        std::vector<float> rows;
        PutMatrix(rows, local_);
        if (WriteChunk(isave, kLocalChunk, rows.data(), 12 * sizeof(float)) != IO_OK)
            return IO_ERROR;
        if (!keys_.empty()) {
            std::vector<float> keys;
            for (const auto& [t, m] : keys_) {
                float time = 0.0f;
                static_assert(sizeof(time) == sizeof(t));
                std::memcpy(&time, &t, sizeof(t));
                keys.push_back(time);
                PutMatrix(keys, m);
            }
            if (WriteChunk(isave, kKeysChunk, keys.data(),
                           static_cast<ULONG>(keys.size() * sizeof(float))) != IO_OK)
                return IO_ERROR;
        }
        return SaveOwn(isave);
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kLocalChunk) {
                float rows[12];
                if (ReadExactly(iload, rows, sizeof(rows)) != IO_OK) return IO_ERROR;
                local_ = TakeMatrix(rows);
            } else if (iload->CurChunkID() == kKeysChunk) {
                constexpr ULONG kKeyBytes = 13 * sizeof(float);
                const ULONG size = iload->CurChunkLength();
                if (size % kKeyBytes != 0) return IO_ERROR;
                std::vector<float> data(size / sizeof(float));
                if (ReadExactly(iload, data.data(), static_cast<ULONG>(size)) != IO_OK)
                    return IO_ERROR;
                Keys keys;
                for (std::size_t k = 0; k < data.size(); k += 13) {
                    TimeValue t = 0;
                    std::memcpy(&t, &data[k], sizeof(t));
                    keys.emplace_back(t, TakeMatrix(&data[k + 1]));
                }
                SetState(local_, std::move(keys));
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
    // A key was added to (or the keys removed from) this controller.
    virtual void KeyAdded() {}
    void CopyTransform(const BipedTransform& from) {
        local_ = from.local_;
        keys_ = from.keys_;
    }

private:
    // While holding, an undo record that brings back the state before (local, keys) and a redo
    // to the state now; each sends what the edit sent: the key message when the keys differ,
    // and the pose message.
    void HoldState(const Matrix3& local, Keys keys) {
        if (!theHold.Holding()) return;
        PutRestore(
            this, [this, local, keys] { RestoreState(local, keys); },
            [this, after = local_, afterKeys = keys_] { RestoreState(after, afterKeys); },
            L"Biped Pose");
    }
    void RestoreState(const Matrix3& local, const Keys& keys) {
        const bool keysChanged =
            keys.size() != keys_.size() ||
            !std::equal(keys.begin(), keys.end(), keys_.begin(), [](const auto& a, const auto& b) {
                return a.first == b.first && a.second == b.second;
            });
        local_ = local;
        keys_ = keys;
        if (keysChanged) KeyAdded();
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }
    void PutKey(TimeValue t, const Matrix3& m) {
        for (auto& k : keys_)
            if (k.first == t) {
                k.second = m;
                return;
            }
        auto at = std::upper_bound(keys_.begin(), keys_.end(), t,
                                   [](TimeValue v, const auto& k) { return v < k.first; });
        keys_.insert(at, {t, m});
    }

    Matrix3 local_;
    Keys keys_;
};

class BipedMaster;

class BipedMixer : public IMixer {
public:
    explicit BipedMixer(BipedMaster* owner) : owner_(owner) {}
    BOOL SaveMixFile(const wchar_t* path) override {
        return biped::WriteWholeFile(path, biped::EncodeMixer(clips_)) ? TRUE : FALSE;
    }
    BOOL LoadMixFile(const wchar_t* path, BOOL redraw) override;

    std::vector<std::wstring>& Clips() { return clips_; }

private:
    BipedMaster* owner_;
    std::vector<std::wstring> clips_;
};

class BipedMaster : public BipedTransform, public IBipMaster {
public:
    // withParts: a new rig's animation and tracks (a master being loaded gets them from the
    // file).
    explicit BipedMaster(bool withParts) {
        if (!withParts) return;
        ReplaceReference(0, new BipedAnimation());
        for (int i = 0; i < 3; ++i)
            ReplaceReference(1 + i, new BipedTrack());
    }

    Class_ID ClassID() override { return BIPMASTER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Biped_Root"; }

    using BipedTransform::GetInterface;
    void* GetInterface(ULONG id) override {
        if (id == I_BIPMASTER) return static_cast<IBipMaster*>(this);
        return BipedTransform::GetInterface(id);
    }

    int NumRefs() override { return 4; }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return animation_;
        if (i >= 1 && i <= 3) return tracks_[i - 1];
        return nullptr;
    }
    int NumSubs() override { return 3; }
    Animatable* SubAnim(int i) override { return i >= 0 && i < 3 ? tracks_[i] : nullptr; }
    WStr SubAnimName(int i, bool) override {
        static const wchar_t* const names[] = {L"Vertical", L"Horizontal", L"Turn"};
        return i >= 0 && i < 3 ? WStr(names[i]) : WStr();
    }
    BipedTrack* Track(int i) { return i >= 0 && i < 3 ? tracks_[i] : nullptr; }

    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& part,
                               RefMessage message, BOOL) override {
        // A key of a track is a key of the root: the master passes it on as its own change.
        if (message == REFMSG_CHANGE && hTarget && hTarget != animation_) {
            AnimationChanged();
            part = kControllerChangePart;
            return REF_SUCCEED;
        }
        return REF_STOP;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new BipedMaster(false);
        copy->CopyTransform(*this);
        copy->modes_ = modes_;
        copy->layer_ = layer_;
        copy->twistLinks_ = twistLinks_;
        copy->showBones_ = showBones_;
        if (mixer_) copy->Mixer().Clips() = mixer_->Clips();
        remap.AddEntry(this, copy);
        for (int i = 0; i < NumRefs(); ++i)
            copy->ReplaceReference(i, remap.CloneRef(GetReference(i)));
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
    void SetBipedRot(const Quat& q, TimeValue t, INode* node, BOOL setKey) override {
        if (!IsRigNode(node)) return;
        Matrix3 world;
        q.MakeMatrix(world);
        world.SetTrans(node->GetNodeTM(t).GetTrans());
        node->SetNodeTM(t, world);
        if (setKey) KeyNode(node, t);
    }
    void SetBipedPos(const Point3& p, TimeValue t, INode* node, BOOL setKey) override {
        if (!IsRigNode(node)) return;
        Matrix3 world = node->GetNodeTM(t);
        world.SetTrans(p);
        node->SetNodeTM(t, world);
        if (setKey) KeyNode(node, t);
    }
    void SetBipedTM(TimeValue t, const Matrix3& tm, INode* node, BOOL global) override {
        if (!IsRigNode(node)) return;
        Matrix3 world = global ? tm : tm * node->GetParentTM(t);
        node->SetNodeTM(t, world);
    }
    Quat GetParentNodeRot(TimeValue t, int part, int link) override {
        INode* node = GetNode(part, link);
        INode* parent = node ? node->GetParentNode() : nullptr;
        if (!parent || parent->IsRootNode()) return Quat();
        return Quat(parent->GetNodeTM(t));
    }
    BOOL SaveBipFile(const wchar_t* path, BOOL, BOOL, Tab<SaveSubAnimInfo>*, Tab<INode*>*) override;
    BOOL LoadBipFile(const wchar_t* path, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL,
                     BOOL, Tab<SaveSubAnimInfo>*, Tab<INode*>*) override;
    IMixer* GetMixer() override { return mixer_.get(); }
    int GetCurrentLayer() override { return layer_; }
    void SetCurrentLayer(int layer) override { SetSetting(layer_, layer, L"Biped Layer"); }
    BOOL GetTwistLinks() override { return twistLinks_; }
    void SetTwistLinks(BOOL on) override {
        SetSetting(twistLinks_, on ? TRUE : FALSE, L"Biped Twist Links");
    }
    BOOL GetShowBones() override { return showBones_; }
    void SetShowBones(BOOL on) override {
        SetSetting(showBones_, on ? TRUE : FALSE, L"Biped Show Bones");
    }

    BipedMixer& Mixer() {
        if (!mixer_) mixer_ = std::make_unique<BipedMixer>(this);
        return *mixer_;
    }
    void MixerChanged() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }
    void AnimationChanged() {
        if (animation_) animation_->Changed();
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) animation_ = dynamic_cast<BipedAnimation*>(target);
        if (i >= 1 && i <= 3) tracks_[i - 1] = dynamic_cast<BipedTrack*>(target);
    }
    IOResult SaveOwn(ISave* isave) override {
        if (WriteChunk(isave, kModesChunk, &modes_, sizeof(modes_)) != IO_OK) return IO_ERROR;
        const int settings[3] = {layer_, twistLinks_, showBones_};
        if (WriteChunk(isave, kSettingsChunk, settings, sizeof(settings)) != IO_OK) return IO_ERROR;
        if (!mixer_) return IO_OK;
        const std::vector<std::uint8_t> bytes = biped::EncodeMixer(mixer_->Clips());
        return WriteChunk(isave, kMixerChunk, bytes.data(), static_cast<ULONG>(bytes.size()));
    }
    IOResult LoadOwn(ILoad* iload) override {
        switch (iload->CurChunkID()) {
        case kModesChunk:
            return ReadExactly(iload, &modes_, sizeof(modes_));
        case kSettingsChunk: {
            int settings[3] = {0, 0, 0};
            if (ReadExactly(iload, settings, sizeof(settings)) != IO_OK) return IO_ERROR;
            layer_ = settings[0];
            twistLinks_ = settings[1] ? TRUE : FALSE;
            showBones_ = settings[2] ? TRUE : FALSE;
            return IO_OK;
        }
        case kMixerChunk: {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(iload->CurChunkLength()));
            if (ReadExactly(iload, bytes.data(), static_cast<ULONG>(bytes.size())) != IO_OK)
                return IO_ERROR;
            auto clips = biped::DecodeMixer(bytes);
            if (!clips) return IO_ERROR;
            Mixer().Clips() = std::move(*clips);
            return IO_OK;
        }
        default:
            return IO_OK;
        }
    }
    void KeyAdded() override {
        AnimationChanged();
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

private:
    void SetModes(DWORD modes, int redraw) {
        const DWORD before = modes_;
        PutModes(modes);
        if (modes != before)
            PutRestore(
                this, [this, before] { PutModes(before); }, [this, modes] { PutModes(modes); },
                L"Biped Mode");
        if (redraw) GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
    }
    void PutModes(DWORD modes) {
        if (modes & BMODE_MIXER) Mixer();
        modes_ = modes;
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
    // A setting changes without a message; its undo and redo tell the master's dependents.
    template <class T> void SetSetting(T& field, T value, const wchar_t* description) {
        const T before = field;
        field = value;
        if (before == value) return;
        const auto put = [this, &field](T v) {
            field = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        };
        PutRestore(
            this, [put, before] { put(before); }, [put, value] { put(value); }, description);
    }
    bool IsRigNode(INode* node);
    void KeyNode(INode* node, TimeValue t) {
        if (auto* control = dynamic_cast<BipedTransform*>(node->GetTMController()))
            control->AddKey(t);
    }
    BipedTransform* ControllerOf(int part, int link);

    BipedAnimation* animation_ = nullptr;
    BipedTrack* tracks_[3] = {nullptr, nullptr, nullptr};
    DWORD modes_ = 0;
    int layer_ = 0;
    BOOL twistLinks_ = FALSE;
    BOOL showBones_ = FALSE;
    std::unique_ptr<BipedMixer> mixer_;
};

BOOL BipedMixer::LoadMixFile(const wchar_t* path, BOOL) {
    auto bytes = biped::ReadWholeFile(path);
    if (!bytes) return FALSE;
    auto clips = biped::DecodeMixer(*bytes);
    if (!clips) return FALSE;
    clips_ = std::move(*clips);
    owner_->MixerChanged();
    return TRUE;
}

class BipedLimb : public BipedTransform {
public:
    BipedLimb() = default;
    BipedLimb(int part, int link) : part_(part), link_(link) {
        ReplaceReference(1, new BipedPartData());
    }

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

    int NumRefs() override { return 2; }
    RefTargetHandle GetReference(int i) override {
        if (i == 0) return master_;
        return i == 1 ? partData_ : nullptr;
    }
    // The master's and the part data's messages stay here: a mode switch of the rig is no
    // change of this part.
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_STOP;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        // The clone keeps this rig's master; when the master is cloned in the same operation,
        // the backpatch moves the clone over to the master's copy.
        auto* copy = new BipedLimb();
        copy->part_ = part_;
        copy->link_ = link_;
        copy->CopyTransform(*this);
        copy->ReplaceReference(0, master_);
        copy->ReplaceReference(1, remap.CloneRef(partData_));
        BaseClone(this, copy, remap);
        return copy;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i == 0) master_ = dynamic_cast<BipedMaster*>(target);
        if (i == 1) partData_ = target;
    }
    IOResult SaveOwn(ISave* isave) override {
        const int numbers[2] = {part_, link_};
        return WriteChunk(isave, kPartChunk, numbers, sizeof(numbers));
    }
    IOResult LoadOwn(ILoad* iload) override {
        if (iload->CurChunkID() != kPartChunk) return IO_OK;
        int numbers[2] = {0, 0};
        if (ReadExactly(iload, numbers, sizeof(numbers)) != IO_OK) return IO_ERROR;
        part_ = numbers[0];
        link_ = numbers[1];
        return IO_OK;
    }
    void KeyAdded() override {
        if (master_) master_->AnimationChanged();
        NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }

private:
    BipedMaster* master_ = nullptr;
    ReferenceTarget* partData_ = nullptr;
    int part_ = 0;
    int link_ = 0;
};

INode* BipedMaster::GetNode(int part, int link) {
    if (part < 0 || part >= kMaxNodes || link < 0 || link >= kMaxLinks) return nullptr;
    if (part == BIP_PART_ROOT) return link == 0 ? OwnNode() : nullptr;
    DependentIterator it(this);
    while (ReferenceMaker* maker = it.Next()) {
        auto* limb = dynamic_cast<BipedLimb*>(maker);
        if (limb && limb->Master() == this && limb->Part() == part && limb->Link() == link)
            return limb->OwnNode();
    }
    return nullptr;
}

BOOL BipedMaster::GetIdLink(INode* node, int& part, int& link) {
    Control* control = node ? node->GetTMController() : nullptr;
    if (control && control == this) {
        part = BIP_PART_ROOT;
        link = 0;
        return TRUE;
    }
    auto* limb = dynamic_cast<BipedLimb*>(control);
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

BipedTransform* BipedMaster::ControllerOf(int part, int link) {
    if (part < 0) return this;
    INode* node = GetNode(part, link);
    return node ? dynamic_cast<BipedTransform*>(node->GetTMController()) : nullptr;
}

BOOL BipedMaster::SaveBipFile(const wchar_t* path, BOOL, BOOL, Tab<SaveSubAnimInfo>*,
                              Tab<INode*>*) {
    biped::AnimationState state;
    state.controllers.push_back({-1, 0, Local(), KeyList()});
    for (const PartRow& row : kPartRows)
        if (BipedTransform* limb = ControllerOf(row.part, row.link))
            state.controllers.push_back({row.part, row.link, limb->Local(), limb->KeyList()});
    for (int i = 0; i < 3; ++i)
        if (tracks_[i]) state.trackKeys[i] = tracks_[i]->Times();
    return biped::WriteWholeFile(path, biped::EncodeAnimation(state)) ? TRUE : FALSE;
}

BOOL BipedMaster::LoadBipFile(const wchar_t* path, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL, BOOL,
                              BOOL, BOOL, Tab<SaveSubAnimInfo>*, Tab<INode*>*) {
    auto bytes = biped::ReadWholeFile(path);
    if (!bytes) return FALSE;
    auto state = biped::DecodeAnimation(*bytes);
    if (!state) return FALSE;
    // Parts this rig lacks are skipped; every controller that took a state says so.
    std::vector<BipedTransform*> changed;
    for (const biped::ControllerState& c : state->controllers) {
        BipedTransform* target = ControllerOf(c.part, c.link);
        if (!target) continue;
        target->SetState(c.local, c.keys);
        changed.push_back(target);
    }
    for (int i = 0; i < 3; ++i)
        if (tracks_[i]) tracks_[i]->SetTimes(state->trackKeys[i]);
    for (BipedTransform* c : changed)
        c->NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    AnimationChanged();
    return TRUE;
}

BuiltinClassDesc theBipedMasterClass(
    L"Biped_Root", SCLASS_CTRL_MATRIX3, BIPMASTER_CLASS_ID,
    [](BOOL loading) -> void* { return static_cast<Animatable*>(new BipedMaster(!loading)); },
    L"Controllers", 0);
BuiltinClassDesc theBipedLimbClass(
    L"Biped_Limb", SCLASS_CTRL_MATRIX3, BIPLIMB_CLASS_ID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedLimb()); }, L"Controllers", 0);
BuiltinClassDesc theBipedAnimationClass(
    L"Biped_Animation", kRefTargetSuperClass, kAnimationClassID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedAnimation()); }, L"Controllers",
    0);
BuiltinClassDesc theBipedPartDataClass(
    L"Biped_PartData", kRefTargetSuperClass, kPartDataClassID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedPartData()); }, L"Controllers", 0);
BuiltinClassDesc theBipedTrackClass(
    L"Biped_SubAnim", SCLASS_CTRL_FLOAT, kTrackClassID,
    [](BOOL) -> void* { return static_cast<Animatable*>(new BipedTrack()); }, L"Controllers", 0);

} // namespace

INode* CreateBiped(const WStr& name, float height, const Point3& position) {
    Interface* ip = GetCOREInterface();
    auto* master = new BipedMaster(true);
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

void AddBipedMixerClip(IBipMaster* master, const WStr& clip) {
    auto* rig = dynamic_cast<BipedMaster*>(master);
    if (!rig) return;
    rig->Mixer().Clips().push_back(clip.data());
    rig->MixerChanged();
}

Tab<WStr> BipedMixerClips(IBipMaster* master) {
    Tab<WStr> clips;
    auto* rig = dynamic_cast<BipedMaster*>(master);
    if (!rig || !rig->GetMixer()) return clips;
    for (const std::wstring& clip : rig->Mixer().Clips()) {
        WStr item(clip.c_str());
        clips.Append(1, &item);
    }
    return clips;
}

BOOL AddBipedKey(ReferenceTarget* controller, TimeValue t) {
    if (auto* track = dynamic_cast<BipedTrack*>(controller)) {
        track->AddKey(t);
        return TRUE;
    }
    if (auto* transform = dynamic_cast<BipedTransform*>(controller)) {
        transform->AddKey(t);
        return TRUE;
    }
    return FALSE;
}

} // namespace host
