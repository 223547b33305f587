#pragma once
// The weights object that list controllers of older files hold as their reference 0: one
// weight per entry. It is read from such files only; the list takes its weights into the
// parameter block that lists hold now (list_control.cpp).

#include <utility>
#include <vector>

#include "sdk/reference.h"

namespace host {

inline constexpr Class_ID LIST_WEIGHTS_CLASS_ID{0x4c535457, 0};

class ListWeights : public ReferenceTarget {
public:
    Class_ID ClassID() override { return LIST_WEIGHTS_CLASS_ID; }
    SClass_ID SuperClassID() override;
    void GetClassName(WStr& s, bool) const override { s = L"Weights"; }

    const std::vector<float>& Weights() const { return weights_; }
    void SetWeights(std::vector<float> w) { weights_ = std::move(w); }

    RefTargetHandle Clone(RemapDir& remap) override;
    IOResult Save(ISave* isave) override;
    IOResult Load(ILoad* iload) override;

private:
    std::vector<float> weights_;
};

ListWeights* NewListWeights();

} // namespace host
