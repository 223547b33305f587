#pragma once
// The Morpher modifier's library: MaxMorphModifier wraps a Morpher modifier (Class_ID
// (0x17BB6854, 0xA5CBA2A3)) and hands out its channels as MaxMorphChannel. A channel has a name,
// an active switch and progressive morph targets (nodes; the first one is the channel's morph
// target), each with a weight, and one tension. Indices are 0-based; out-of-range indices read
// as empty and are ignored when written. Calls on a wrapper of another modifier do nothing.

#include "sdk/modifier.h"

class INode;

inline constexpr Class_ID MORPHER_CLASS_ID{0x17bb6854, 0xa5cba2a3};

// What the Morpher class answers for its channels.
class IMorphChannels {
public:
    virtual ~IMorphChannels() = default;
    virtual int NumMorphChannels() = 0;
    virtual bool ChannelActive(int c) = 0;
    virtual void SetChannelActive(int c, bool on) = 0;
    virtual WStr ChannelName(int c) = 0;
    virtual void SetChannelName(int c, const WStr& name) = 0;
    virtual int NumTargets(int c) = 0;
    virtual INode* Target(int c, int j) = 0;
    virtual float Tension(int c) = 0;
    virtual void SetTension(int c, float tension) = 0;
    virtual float TargetWeight(int c, int j) = 0;
    virtual void SetTargetWeight(int c, int j, float weight) = 0;
};

class MaxMorphChannel {
public:
    MaxMorphChannel(IMorphChannels* morpher, int index) : m_(morpher), i_(index) {}
    bool IsValid() const { return m_ && i_ >= 0 && i_ < m_->NumMorphChannels(); }
    bool IsActive() const { return IsValid() && m_->ChannelActive(i_); }
    void SetActive(bool on) {
        if (IsValid()) m_->SetChannelActive(i_, on);
    }
    WStr GetName(bool localized = true) const { return IsValid() ? m_->ChannelName(i_) : WStr(); }
    void SetName(const WStr& name, bool notify = true) {
        if (IsValid()) m_->SetChannelName(i_, name);
    }
    INode* GetMorphTarget() const { return IsValid() ? m_->Target(i_, 0) : nullptr; }
    int NumProgressiveMorphTargets() const { return IsValid() ? m_->NumTargets(i_) : 0; }
    float GetProgressiveMorphTension() const { return IsValid() ? m_->Tension(i_) : 0.0f; }
    void SetProgressiveMorphTension(float t) {
        if (IsValid()) m_->SetTension(i_, t);
    }
    float GetProgressiveMorphWeight(int j) const {
        return IsValid() ? m_->TargetWeight(i_, j) : 0.0f;
    }
    void SetProgressiveMorphWeight(int j, float w) {
        if (IsValid()) m_->SetTargetWeight(i_, j, w);
    }

private:
    IMorphChannels* m_;
    int i_;
};

class MaxMorphModifier {
public:
    explicit MaxMorphModifier(Modifier* m) : m_(dynamic_cast<IMorphChannels*>(m)) {}
    bool IsValidMorphModifier() const { return m_ != nullptr; }
    int NumMorphChannels() const { return m_ ? m_->NumMorphChannels() : 0; }
    MaxMorphChannel GetMorphChannel(int index) { return MaxMorphChannel(m_, index); }

private:
    IMorphChannels* m_;
};

namespace host {
// The stand-in's edits of a Morpher's structure (scripts reach them as WM3_MC_BuildFromNode,
// WM3_AddProgressiveMorphNode and WM3_MC_Delete); nothing for another modifier.
void AddMorphTarget(Modifier* morpher, int channel, INode* node);
void DeleteMorphChannel(Modifier* morpher, int channel);
} // namespace host
