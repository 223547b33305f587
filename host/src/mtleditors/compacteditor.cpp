// The compact material editor: 24 sample slots holding materials and maps by reference.

#include <array>

#include "sdk/interface.h"
#include "sdk/mtl.h"
#include "src/events/nodeevents.h"

namespace host {
namespace {

class CompactEditor final : public ReferenceMaker {
public:
    CompactEditor() { slots_.fill(nullptr); }
    void GetClassName(WStr& s, bool) const override { s = WStr(L"MtlEditor"); }
    int NumRefs() override { return NUM_MTL_SLOTS; }
    RefTargetHandle GetReference(int i) override {
        return i >= 0 && i < NUM_MTL_SLOTS ? slots_[static_cast<std::size_t>(i)] : nullptr;
    }
    MtlBase* Slot(int i) { return static_cast<MtlBase*>(GetReference(i)); }

    int active = 0;

protected:
    void SetReference(int i, RefTargetHandle target) override {
        if (i < 0 || i >= NUM_MTL_SLOTS) return;
        const SClass_ID s = target ? target->SuperClassID() : 0;
        slots_[static_cast<std::size_t>(i)] =
            s == SCLASS_MATERIAL || s == SCLASS_TEXMAP ? static_cast<MtlBase*>(target) : nullptr;
    }

private:
    std::array<MtlBase*, NUM_MTL_SLOTS> slots_;
};

CompactEditor& Editor() {
    static auto* editor = new CompactEditor();
    return *editor;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < NUM_MTL_SLOTS;
}

// The editor empties with the scene (where the real host shows its defaults or the opened
// file's slots).
void Empty() {
    for (int i = 0; i < NUM_MTL_SLOTS; ++i)
        Editor().DeleteReference(i);
    Editor().active = 0;
}

const bool hookAdded = (detail::AddSceneClearingHook(Empty), true);

} // namespace
} // namespace host

MtlBase* Interface::GetMtlSlot(int slot) {
    return host::ValidSlot(slot) ? host::Editor().Slot(slot) : nullptr;
}

void Interface::PutMtlToMtlEditor(MtlBase* mb, int slot) {
    if (slot == -1) slot = host::Editor().active;
    if (!host::ValidSlot(slot)) return;
    const SClass_ID s = mb ? mb->SuperClassID() : 0;
    if (mb && s != SCLASS_MATERIAL && s != SCLASS_TEXMAP) return;
    host::Editor().ReplaceReference(slot, mb);
}

int Interface::GetActiveMtlSlot() {
    return host::Editor().active;
}

void Interface::SetActiveMtlSlot(int slot) {
    if (host::ValidSlot(slot)) host::Editor().active = slot;
}

BOOL Interface::IsMtlSlotInUse(int slot) {
    MtlBase* item = GetMtlSlot(slot);
    if (!item) return FALSE;
    BOOL used = FALSE;
    DependentIterator it(item);
    for (ReferenceMaker* m = it.Next(); m && !used; m = it.Next())
        used = m != &host::Editor() ? TRUE : FALSE;
    return used;
}

BOOL Interface::AreMtlSlotsInUse() {
    for (int i = 0; i < NUM_MTL_SLOTS; ++i)
        if (IsMtlSlotInUse(i)) return TRUE;
    return FALSE;
}
