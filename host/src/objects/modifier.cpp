// Modifiers: names and enable switches; mod contexts.

#include "sdk/modifier.h"
#include "src/scene/chunks.h"
#include "src/scene/lambdarestore.h"

ModContext::ModContext(const ModContext& other)
    : tm(other.tm ? new Matrix3(*other.tm) : nullptr),
      box(other.box ? new Box3(*other.box) : nullptr),
      localData(other.localData ? other.localData->Clone() : nullptr) {}

ModContext::~ModContext() {
    delete tm;
    delete box;
    delete localData;
}

namespace {
RefMessage& RenameMessage() {
    static RefMessage message = REFMSG_NODE_NAMECHANGE;
    return message;
}
} // namespace

namespace host::test {
void SetModifierRenameMessage(RefMessage message) {
    if (message == REFMSG_NODE_NAMECHANGE || message == REFMSG_MODIFIER_RENAMED)
        RenameMessage() = message;
}
} // namespace host::test

WStr Modifier::GetName(bool localized) {
    if (hasName_) return name_;
    WStr s;
    GetClassName(s, localized);
    return s;
}

void Modifier::SetName(const WStr& name) {
    if (hasName_ && name == name_) return;
    struct Named {
        WStr name;
        bool has;
    };
    host::SetUndoable(
        this, Named{name_, hasName_}, Named{name, true},
        [this](const Named& n) {
            name_ = n.name;
            hasName_ = n.has;
            NotifyDependents(FOREVER, PART_ALL, RenameMessage());
        },
        L"Modifier Name");
}

void Modifier::SetSwitch(bool& which, bool on) {
    if (which == on) return;
    host::SetUndoable(
        this, which, on,
        [this, &which](bool v) {
            which = v;
            NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
        },
        L"Modifier Switch");
}

namespace {
enum : USHORT {
    kModifierBaseChunk = 0x4100,
    kModifierNameChunk = 0x4101,
    kModifierSwitchesChunk = 0x4102,
};
struct Switches {
    DWORD enabled;
    DWORD inViews;
    DWORD inRender;
};
} // namespace

IOResult Modifier::SaveModifierBase(ISave* isave) {
    using namespace host::chunks;
    isave->BeginChunk(kModifierBaseChunk);
    if (hasName_) WriteString(isave, kModifierNameChunk, name_);
    WriteValue(isave, kModifierSwitchesChunk,
               Switches{enabled_, enabledInViews_, enabledInRender_});
    isave->EndChunk();
    return IO_OK;
}

IOResult Modifier::LoadModifierBaseChunk(ILoad* iload) {
    using namespace host::chunks;
    if (iload->CurChunkID() != kModifierBaseChunk) return IO_OK;
    return ForEachChunk(iload, [this, iload](USHORT id) -> IOResult {
        if (id == kModifierNameChunk) {
            hasName_ = true;
            return ReadString(iload, name_);
        }
        if (id == kModifierSwitchesChunk) {
            Switches s{};
            if (ReadValue(iload, s) != IO_OK) return IO_ERROR;
            enabled_ = s.enabled != 0;
            enabledInViews_ = s.inViews != 0;
            enabledInRender_ = s.inRender != 0;
        }
        return IO_OK;
    });
}

IOResult Modifier::Load(ILoad* iload) {
    return host::chunks::ForEachChunk(
        iload, [this, iload](USHORT) { return LoadModifierBaseChunk(iload); });
}
