#pragma once
// Moving references from one target to another: re-pointing the dependents of old content at
// new content, by the rules of each class.

#include "core/dependents.h"
#include "sdk/reference.h"

// Re-points every reference to oldTarget that ShouldTransferReference allows to newTarget,
// over a snapshot of oldTarget's direct dependents; with notify, then sends the new target's
// dependents REFMSG_SUBANIM_STRUCTURE_CHANGED and REFMSG_CHANGE. Any failure raises a
// MAXException "Error Transferring Node References" listing the dependents visited.
void TransferDependents(ReferenceTarget* oldTarget, ReferenceTarget* newTarget, int notify);
// Whether reference i of maker (which points at oldTarget) may be moved.
bool ShouldTransferReference(ReferenceTarget* oldTarget, ReferenceMaker* maker, int i);
// Raises the transfer error for the dependents visited so far.
[[noreturn]] void ThrowTransferError(const RefMakerTab& visited, const MAXException* inner);
// Whether the references held by first may be moved to second (its counterpart in new content);
// firstParent owns first as a sub-animatable.
bool CanTransferReferences(Animatable* first, Animatable* second, Animatable* firstParent);
// ReplaceReference(i, target, TRUE) with reference messages off; they are on again afterwards,
// also when the replacement throws.
RefResult ReplaceReferenceQuietly(ReferenceMaker* maker, int i, ReferenceTarget* target);
