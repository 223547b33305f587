// The Morpher modifier: 100 channels, each with a first-generation parameter block (its
// reference and sub-animatable of the channel's number, holding the channel's value) and
// progressive morph targets (nodes, references 100 + k in the order they were added). A
// channel's name, active switch, tension and target weights are the modifier's own data; a
// change of them sends 80, a target added or removed 258 (the structure of the channels). A
// channel built from a node takes the node's name; an unnamed one shows "-empty-". Target edits
// (a target added, a channel deleted) are undoable, as in the host: the undo system keeps the
// channels and targets from before and after the edit. A channel's name and active switch are
// undoable too, each change and its undo and redo sending 80.

#include <cstdint>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb.h"
#include "sdk/morpher.h"
#include "sdk/refmessages.h"
#include "src/classes/builtin_class.h"
#include "src/scene/lambdarestore.h"

namespace host {
namespace {

constexpr int kChannels = 100;
constexpr USHORT kChannelChunk = 0x0010;
constexpr USHORT kTargetsChunk = 0x0011;
// Target counts above this are refused when a file is read.
constexpr std::size_t kMaxTargets = 1 << 16;

const ParamBlockDescID kChannelBlock[] = {{TYPE_FLOAT, TRUE, 0, L"value"}};

struct Channel {
    WStr name;
    bool active = true;
    float tension = 0.5f;
};

struct MorphTarget {
    int channel = 0;
    INode* node = nullptr;
    float weight = 100.0f;
};

class Morpher : public OSModifier, public IMorphChannels {
public:
    Morpher() : channels_(kChannels), blocks_(kChannels, nullptr) {}
    ~Morpher() override { DeleteAllRefs(); }

    Class_ID ClassID() override { return MORPHER_CLASS_ID; }
    void GetClassName(WStr& s, bool) const override { s = L"Morpher"; }
    void MakeBlocks() {
        for (int c = 0; c < kChannels; ++c)
            ReplaceReference(c, CreateParameterBlock(kChannelBlock, 1));
    }

    // ---- References and sub-animatables -----------------------------------------------------
    int NumRefs() override { return kChannels + static_cast<int>(targets_.size()); }
    RefTargetHandle GetReference(int i) override {
        if (i >= 0 && i < kChannels) return blocks_[Index(i)];
        if (i >= kChannels && i < NumRefs()) return targets_[Index(i - kChannels)].node;
        return nullptr;
    }
    int NumSubs() override { return kChannels; }
    Animatable* SubAnim(int i) override {
        return i >= 0 && i < kChannels ? blocks_[Index(i)] : nullptr;
    }
    WStr SubAnimName(int i, bool) override {
        if (i < 0 || i >= kChannels) return WStr();
        const WStr name = ChannelName(i);
        return WStr((L"[" + std::to_wstring(i + 1) + L"] " + name.data()).c_str());
    }
    int SubNumToRefNum(int subNum) override {
        return subNum >= 0 && subNum < kChannels ? subNum : -1;
    }

    // ---- Channels ------------------------------------------------------------------------------
    int NumMorphChannels() override { return kChannels; }
    bool ChannelActive(int c) override { return Valid(c) && channels_[Index(c)].active; }
    void SetChannelActive(int c, bool on) override {
        if (!Valid(c) || channels_[Index(c)].active == on) return;
        SetUndoable(
            this, !on, on,
            [this, c](bool value) {
                channels_[Index(c)].active = value;
                Changed();
            },
            L"Morpher channel active");
    }
    WStr ChannelName(int c) override {
        if (!Valid(c)) return WStr();
        if (!channels_[Index(c)].name.isNull()) return channels_[Index(c)].name;
        return WStr(L"-empty-");
    }
    void SetChannelName(int c, const WStr& name) override {
        if (!Valid(c)) return;
        SetUndoable(
            this, channels_[Index(c)].name, name,
            [this, c](const WStr& value) {
                channels_[Index(c)].name = value;
                Changed();
            },
            L"Morpher channel name");
    }
    int NumTargets(int c) override {
        int n = 0;
        for (const MorphTarget& t : targets_)
            n += t.channel == c ? 1 : 0;
        return n;
    }
    INode* Target(int c, int j) override {
        const Morph* t = Find(c, j);
        return t ? targets_[Index(t->k)].node : nullptr;
    }
    float Tension(int c) override { return Valid(c) ? channels_[Index(c)].tension : 0.0f; }
    void SetTension(int c, float tension) override {
        if (!Valid(c)) return;
        channels_[Index(c)].tension = tension;
        Changed();
    }
    float TargetWeight(int c, int j) override {
        const Morph* t = Find(c, j);
        return t ? targets_[Index(t->k)].weight : 0.0f;
    }
    void SetTargetWeight(int c, int j, float weight) override {
        const Morph* t = Find(c, j);
        if (!t) return;
        targets_[Index(t->k)].weight = weight;
        Changed();
    }

    // A new progressive target of channel c (its morph target when it is the first).
    void AddTarget(int c, INode* node) {
        if (!Valid(c) || !node) return;
        EditTargets([&] {
            // A channel built from a node takes the node's name, as in the host.
            if (NumTargets(c) == 0 && channels_[Index(c)].name.isNull())
                channels_[Index(c)].name = WStr(node->GetName());
            targets_.push_back({c, nullptr, 100.0f});
            ReplaceReference(NumRefs() - 1, node);
        });
    }
    // Removes every target of channel c and resets its settings.
    void DeleteChannel(int c) {
        if (!Valid(c)) return;
        EditTargets([&] {
            for (int k = static_cast<int>(targets_.size()) - 1; k >= 0; --k) {
                if (targets_[Index(k)].channel != c) continue;
                // Targets behind k move down one reference each.
                for (std::size_t m = Index(k); m + 1 < targets_.size(); ++m) {
                    INode* next = targets_[m + 1].node;
                    ReplaceReference(kChannels + static_cast<int>(m), next);
                    targets_[m].channel = targets_[m + 1].channel;
                    targets_[m].weight = targets_[m + 1].weight;
                }
                ReplaceReference(NumRefs() - 1, nullptr);
                targets_.pop_back();
            }
            channels_[Index(c)] = Channel();
        });
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = new Morpher;
        if (HasOwnName()) copy->SetName(GetName());
        copy->channels_ = channels_;
        for (int c = 0; c < kChannels; ++c)
            copy->ReplaceReference(c, remap.CloneRef(blocks_[Index(c)]));
        for (const MorphTarget& t : targets_) {
            copy->targets_.push_back({t.channel, nullptr, t.weight});
            copy->ReplaceReference(copy->NumRefs() - 1, t.node);
        }
        BaseClone(this, copy, remap);
        return copy;
    }

    IOResult Save(ISave* isave) override {
        IOResult res = SaveModifierBase(isave);
        ULONG written = 0;
        for (int c = 0; c < kChannels; ++c) {
            const Channel& ch = channels_[Index(c)];
            isave->BeginChunk(kChannelChunk);
            const std::uint8_t active = ch.active ? 1 : 0;
            isave->Write(&active, 1, &written);
            isave->Write(&ch.tension, sizeof(float), &written);
            isave->WriteWString(ch.name.data());
            isave->EndChunk();
        }
        isave->BeginChunk(kTargetsChunk);
        for (const MorphTarget& t : targets_) {
            isave->Write(&t.channel, sizeof(int), &written);
            isave->Write(&t.weight, sizeof(float), &written);
        }
        isave->EndChunk();
        return res;
    }
    IOResult Load(ILoad* iload) override {
        IOResult res;
        std::size_t channel = 0;
        while ((res = iload->OpenChunk()) == IO_OK) {
            IOResult err = LoadModifierBaseChunk(iload);
            ULONG read = 0;
            if (err == IO_OK && iload->CurChunkID() == kChannelChunk) {
                if (channel >= channels_.size()) return IO_ERROR;
                Channel& ch = channels_[channel++];
                std::uint8_t active = 1;
                wchar_t* name = nullptr;
                err = iload->Read(&active, 1, &read);
                if (err == IO_OK) err = iload->Read(&ch.tension, sizeof(float), &read);
                if (err == IO_OK) err = iload->ReadWStringChunk(name);
                ch.active = active != 0;
                if (err == IO_OK) ch.name = WStr(name);
            } else if (err == IO_OK && iload->CurChunkID() == kTargetsChunk) {
                const std::size_t n = iload->CurChunkLength() / (sizeof(int) + sizeof(float));
                if (n > kMaxTargets) return IO_ERROR;
                targets_.assign(n, MorphTarget());
                for (MorphTarget& t : targets_) {
                    if (err == IO_OK) err = iload->Read(&t.channel, sizeof(int), &read);
                    if (err == IO_OK) err = iload->Read(&t.weight, sizeof(float), &read);
                    if (err == IO_OK && !Valid(t.channel)) err = IO_ERROR;
                }
            }
            if (err == IO_OK) err = iload->CloseChunk();
            if (err != IO_OK) return IO_ERROR;
        }
        return res == IO_END ? IO_OK : IO_ERROR;
    }

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i >= 0 && i < kChannels)
            blocks_[Index(i)] = dynamic_cast<IParamBlock*>(target);
        else if (i >= kChannels && i < NumRefs())
            targets_[Index(i - kChannels)].node = dynamic_cast<INode*>(target);
    }

private:
    struct Morph {
        int k;
    };
    // The channels and their targets, as an undo record keeps them (a target node by its
    // serial, so that one freed meanwhile comes back as no target).
    struct KeptTarget {
        int channel;
        INode* node;
        std::uint64_t serial;
        float weight;
    };
    struct State {
        std::vector<Channel> channels;
        std::vector<KeptTarget> targets;
    };
    State Snapshot() const {
        State s{channels_, {}};
        for (const MorphTarget& t : targets_)
            s.targets.push_back({t.channel, t.node, t.node ? t.node->HostSerial() : 0, t.weight});
        return s;
    }
    void Apply(const State& s) {
        while (!targets_.empty()) {
            ReplaceReference(NumRefs() - 1, nullptr);
            targets_.pop_back();
        }
        channels_ = s.channels;
        for (const KeptTarget& t : s.targets) {
            targets_.push_back({t.channel, nullptr, t.weight});
            if (t.node && IsLive(t.node, t.serial)) ReplaceReference(NumRefs() - 1, t.node);
        }
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    // Runs a target edit with the undo system taking the whole state before and after it (the
    // edit's own reference changes are not recorded apart), then announces the new structure:
    // what dependents record while they hear of it is undone before the edit.
    template <class Edit> void EditTargets(Edit edit) {
        const bool holding = theHold.Holding() != 0;
        const State before = holding ? Snapshot() : State();
        if (holding) theHold.Suspend();
        edit();
        if (holding) {
            theHold.Resume();
            PutRestore(
                this, [this, before] { Apply(before); },
                [this, after = Snapshot()] { Apply(after); }, L"Morpher targets");
        }
        NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    }
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    static bool Valid(int c) { return c >= 0 && c < kChannels; }
    // The j-th target of channel c.
    const Morph* Find(int c, int j) {
        int seen = 0;
        for (int k = 0; k < static_cast<int>(targets_.size()); ++k)
            if (targets_[Index(k)].channel == c && seen++ == j) {
                found_.k = k;
                return &found_;
            }
        return nullptr;
    }
    void Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

    std::vector<Channel> channels_;
    std::vector<IParamBlock*> blocks_;
    std::vector<MorphTarget> targets_;
    Morph found_{0};
};

BuiltinClassDesc theMorpherClass(
    L"Morpher", SCLASS_OSMODIFIER, MORPHER_CLASS_ID,
    [](BOOL loading) -> void* {
        auto* m = new Morpher;
        if (!loading) m->MakeBlocks();
        return static_cast<Animatable*>(static_cast<OSModifier*>(m));
    },
    L"Modifiers");

} // namespace

void AddMorphTarget(Modifier* morpher, int channel, INode* node) {
    if (auto* m = dynamic_cast<Morpher*>(morpher)) m->AddTarget(channel, node);
}

void DeleteMorphChannel(Modifier* morpher, int channel) {
    if (auto* m = dynamic_cast<Morpher*>(morpher)) m->DeleteChannel(channel);
}

} // namespace host
