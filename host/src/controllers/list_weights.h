#pragma once
// The weights block of a list controller: one weight per entry (1 for a new entry), shown as
// the list's last sub-animatable. SetWeight is undoable and sends 80 (part 0); the list inserts
// and erases weights together with its entries and restores them with its own undo records.

#include <vector>

#include "sdk/reference.h"

namespace host {

inline constexpr Class_ID LIST_WEIGHTS_CLASS_ID{0x4c535457, 0};

class ListWeights : public ReferenceTarget {
public:
    Class_ID ClassID() override { return LIST_WEIGHTS_CLASS_ID; }
    SClass_ID SuperClassID() override;
    void GetClassName(WStr& s, bool) const override { s = L"Weights"; }

    float Weight(int i) const;
    // Out-of-range indices are ignored.
    void SetWeight(int i, float w);
    void InsertWeight(int i);
    void EraseWeight(int i);
    const std::vector<float>& Weights() const { return weights_; }
    // count entries: those of w, then 1 for the missing ones.
    void SetWeights(const std::vector<float>& w, int count);

    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

private:
    std::vector<float> weights_;
};

ListWeights* NewListWeights();

} // namespace host
