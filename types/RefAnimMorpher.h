#pragma once
// RefAnimMorpher: the record of a Morpher modifier. It keeps a copy of the first 100 channels.
// A change of the channels' structure (a target gained, a progressive target count changed)
// makes it Modified: the whole local modifier is kept as a modifier record keeps it. A change of
// settings only (active switch, name, tension, progressive weights) makes it Toggled: per channel
// a mask says which settings the user changed, and after a reload just those are written into
// the reloaded Morpher, which the record then follows. After an Overwrite the structure written
// into the file is the file's own. A settings edit the host puts on its undo system is compared
// as it is made, the record's settings from before it going on the undo system with it: undone,
// the edit leaves no mark in the record. Other settings edits are found when the record collects.
//
// Saved data: 0x29 the base chunks; per channel with changes: 0x2A index and mask, 0x2B the
// active switch, 0x2C (inner chunks 0 index, 1 name), 0x2D the tension, 0x2E the weights. No
// modifier-context chunk. Channel indices outside 0..99 and negative weight counts are load
// errors; a weight count is bounded by the bytes left in its chunk.

#include <array>
#include <cstdint>
#include <vector>

#include "types/RefAnimMod.h"

class Modifier;

constexpr int MORPHER_CHANNELS = 100;
constexpr USHORT MORPHER_CHANGES_CHUNK = 0x2a;
constexpr USHORT MORPHER_ACTIVE_CHUNK = 0x2b;
constexpr USHORT MORPHER_NAME_CHUNK = 0x2c;
constexpr USHORT MORPHER_TENSION_CHUNK = 0x2d;
constexpr USHORT MORPHER_WEIGHTS_CHUNK = 0x2e;

// Bits of a channel's change mask.
constexpr BYTE MORPH_CHANGED_ACTIVE = 1;
constexpr BYTE MORPH_CHANGED_NAME = 2;
constexpr BYTE MORPH_CHANGED_TENSION = 4;
constexpr BYTE MORPH_CHANGED_WEIGHTS = 8;

class RefAnimMorpher : public RefAnimMod {
public:
    static constexpr Class_ID kClassID{0x30019, 0};

    Class_ID ClassID() override { return kClassID; }
    WStr GetTypeName() override;
    int GetTypeCode() override { return 0x30019; }
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;
    BOOL DependsOnAnim(ReferenceTarget* target) override;
    RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                               RefMessage message, BOOL propagate) override;
    RefTargetHandle Clone(RemapDir& remap) override;
    void Collect(Animatable* root) override;
    void Override(Animatable* root) override;
    // After an Overwrite the file holds the channels' structure and their target nodes: a
    // Modified record takes it as the file's (Modified cleared, channels captured again), and
    // target nodes of the shot become the reference's nodes. Settings stay as recorded.
    void AdoptWrittenState() override;

    // The channels of the tracked modifier into the stored copy (nothing without one).
    void Capture();
    // Modified (with undo) when a channel gained a target or its progressive count changed;
    // answers whether it did.
    bool CheckStructure();
    // Stores changed settings, sets their mask bits and, for any change, Toggled (with undo);
    // answers whether a setting changed.
    bool CompareSettings();

    bool HasTarget(int i) const { return ChannelHasTarget[Index(i)] != 0; }
    BYTE TargetCount(int i) const { return ChannelTargetCount[Index(i)]; }
    bool Active(int i) const { return ChannelActive[Index(i)]; }
    const WStr& Name(int i) const { return ChannelName[Index(i)]; }
    float Tension(int i) const { return ChannelTension[Index(i)]; }
    const std::vector<float>& Weights(int i) const { return ChannelWeights[Index(i)]; }
    BYTE Changes(int i) const { return ChannelChanges[Index(i)]; }

protected:
    void SetReference(int i, RefTargetHandle target) override;

private:
    // The stored settings and their masks, as the undo of a compare puts them back.
    struct Settings {
        std::array<bool, MORPHER_CHANNELS> active{};
        std::array<WStr, MORPHER_CHANNELS> name{};
        std::array<float, MORPHER_CHANNELS> tension{};
        std::array<std::vector<float>, MORPHER_CHANNELS> weights{};
        std::array<BYTE, MORPHER_CHANNELS> changes{};
    };
    class SettingsRestore;
    Settings TakeSettings() const;
    void PutSettings(const Settings& s);

    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    Modifier* Tracked();

    std::array<int, MORPHER_CHANNELS> ChannelHasTarget{};
    std::array<BYTE, MORPHER_CHANNELS> ChannelTargetCount{};
    std::array<bool, MORPHER_CHANNELS> ChannelActive{};
    std::array<WStr, MORPHER_CHANNELS> ChannelName{};
    std::array<float, MORPHER_CHANNELS> ChannelTension{};
    std::array<std::vector<float>, MORPHER_CHANNELS> ChannelWeights{};
    std::array<BYTE, MORPHER_CHANNELS> ChannelChanges{};
};

ClassDesc2* GetRefAnimMorpherDesc();
