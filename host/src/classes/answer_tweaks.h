#pragma once
// Per-instance answers that tests change on the classes of the tracked-classes table: the
// controller leaf answer, the animation-copy answer and (transform controllers only) whether
// the controller lets itself be replaced. Stand-ins and the modelled classes of the table
// implement it; host::test::SetLeafAnswer and its siblings reach it.

#include "sdk/animatable.h"

namespace host {

class IAnswerTweaks {
public:
    virtual ~IAnswerTweaks() = default;
    virtual void SetLeaf(BOOL leaf) = 0;
    virtual void SetCanCopy(BOOL canCopy) = 0;
    // Only transform controllers answer whether they may be replaced.
    virtual bool SetReplaceable(BOOL) { return false; }
};

// The leaf and animation-copy answers of Base taken from members, starting as the table row says.
template <class Base> class TweakableAnswers : public Base, public IAnswerTweaks {
public:
    TweakableAnswers(BOOL leaf, BOOL canCopy) : leaf_(leaf), canCopy_(canCopy) {}
    BOOL IsLeaf() override { return leaf_; }
    BOOL CanCopyAnim() override { return canCopy_; }
    void SetLeaf(BOOL leaf) override { leaf_ = leaf; }
    void SetCanCopy(BOOL canCopy) override { canCopy_ = canCopy; }

protected:
    // Copies of an instance keep its answers.
    void CopyAnswersTo(TweakableAnswers* copy) const {
        copy->leaf_ = leaf_;
        copy->canCopy_ = canCopy_;
    }
    BOOL leaf_;
    BOOL canCopy_;
};

} // namespace host
