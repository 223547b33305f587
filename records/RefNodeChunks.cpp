// The node record's saved data: a flat sequence of chunks, most of them written only while
// their override bit is set. Lists of references are saved as counts (the host saves and
// restores the references themselves); modifier entries and change records follow their count
// chunk as sibling chunks. Counts read from a file are hints checked against what the file can
// hold; a corrupt chunk is a load error that leaves the record empty.

#include <algorithm>
#include <cstdint>

#include "records/RefNode.h"
#include "sdk/box3.h"
#include "sdk/chunkio.h"
#include "sdk/matrix3.h"

namespace {

// Sub-chunks of a modifier entry and of the change records.
constexpr USHORT kEntryFirst = 0x0000;
constexpr USHORT kEntrySecond = 0x0001;
constexpr USHORT kEntryThird = 0x0002;
// kEntryFileIndex shares the value 0x0003 with kEntryFourth. Modifier entries use only the file
// index and the file mark uses only the fourth, so the two never appear in the same parent chunk.
constexpr USHORT kEntryFourth = 0x0003;
// A merged modifier entry's place in the file's stack as last loaded; older shots lack it.
constexpr USHORT kEntryFileIndex = 0x0003;

// Keeps the first failing result and still runs every later write, so each Begin is always matched
// by an End. Result() gives that first failure, or IO_OK.
class Writer {
public:
    explicit Writer(ISave* isave) : isave_(isave) {}

    void Raw(USHORT id, const void* data, ULONG size) {
        isave_->BeginChunk(id);
        Keep(isave_->Write(data, size, nullptr));
        isave_->EndChunk();
    }
    // Writes the in-memory bytes of T, so the saved layout is the type's layout. The matching
    // ReadValue reads the same sizeof(T) bytes back.
    template <class T> void Value(USHORT id, const T& value) { Raw(id, &value, sizeof(T)); }
    void String(USHORT id, const WStr& text) {
        isave_->BeginChunk(id);
        Keep(isave_->WriteWString(text.data()));
        isave_->EndChunk();
    }
    void Begin(USHORT id) { isave_->BeginChunk(id); }
    void End() { isave_->EndChunk(); }
    // Writes into the chunk that is currently open, between Begin and End, without a chunk of its
    // own.
    template <class T> void Append(const T& value) {
        Keep(isave_->Write(&value, sizeof(T), nullptr));
    }
    IOResult Result() const { return result_; }

private:
    void Keep(IOResult result) {
        if (result_ == IO_OK) result_ = result;
    }

    ISave* isave_;
    IOResult result_ = IO_OK;
};

// Every non-OK read, including IO_END, becomes IO_ERROR, so a short chunk is reported as corrupt.
template <class T> IOResult ReadValue(ILoad* iload, T& value) {
    return iload->Read(&value, sizeof(T), nullptr) == IO_OK ? IO_OK : IO_ERROR;
}

IOResult ReadString(ILoad* iload, WStr& text) {
    wchar_t* read = nullptr;
    // On failure, text keeps its previous value.
    if (iload->ReadWStringChunk(read) != IO_OK) return IO_ERROR;
    text = WStr(read);
    return IO_OK;
}

// Opens the next sub-chunk, whatever its id; a missing one is corrupt data.
template <class F> IOResult ReadSubChunk(ILoad* iload, F read) {
    // A read failure is reported ahead of a close failure. The close result matters only when the
    // read succeeded.
    if (iload->OpenChunk() != IO_OK) return IO_ERROR;
    const IOResult result = read();
    const IOResult closed = iload->CloseChunk();
    return result == IO_OK ? closed : result;
}

// A count followed in the same chunk by that many 32-bit numbers.
IOResult ReadNumberList(ILoad* iload, Tab<int>& numbers) {
    int count = 0;
    const ULONG length = iload->CurChunkLength();
    // Room is the chunk length minus the 4-byte count, divided by 4 bytes per number. For example,
    // length 20 gives room 4, and any length below 4 gives room 0.
    const int room = length >= 4 ? static_cast<int>((length - 4) / 4) : 0;
    if (ReadRecordCount(iload, room, count) != IO_OK) return IO_ERROR;
    numbers.SetCount(count);
    for (int i = 0; i < count; ++i) {
        std::int32_t n = 0;
        if (ReadValue(iload, n) != IO_OK) return IO_ERROR;
        numbers[i] = n;
    }
    return IO_OK;
}

// A count whose entries are references (or sibling chunks): only its sign and size are checked.
IOResult ReadListCount(ILoad* iload, int& count) {
    // The same limit that Save checks before writing, so any count Save wrote passes this check.
    return ReadRecordCount(iload, REFBASE_MAX_LIST_COUNT, count);
}

// The slots stay null until the host restores the references they stand for.
template <class T> void SetNullEntries(Tab<T*>& list, int count) {
    list.SetCount(count);
    for (int i = 0; i < count; ++i)
        list[i] = nullptr;
}

// Keeps the first occurrence of each number, in order. For example, {3, 1, 3, 2, 1} becomes {3, 1,
// 2}.
void RemoveRepeats(Tab<int>& numbers) {
    Tab<int> unique;
    for (int i = 0; i < numbers.Count(); ++i) {
        bool seen = false;
        for (int j = 0; j < unique.Count() && !seen; ++j)
            seen = unique[j] == numbers[i];
        if (!seen) unique.Append(1, &numbers[i]);
    }
    numbers = unique;
}

} // namespace

// ---- Save --------------------------------------------------------------------------------------

IOResult RefNode::Save(ISave* isave) {
    // The whole save is refused when any list is over the limit that ReadListCount checks on load.
    // Nothing is written in that case.
    for (int count : {Children.Count(), WSRefMods.Count(), OSRefMods.Count(), DeletedMods.Count(),
                      RenamedMods.Count(), ToggledMods.Count(), ExclLights.Count(),
                      ExclEffects.Count(), SelectionSets.Count(), RefAnims.Count()})
        if (count > REFBASE_MAX_LIST_COUNT) return IO_ERROR;
    return SaveData(isave);
}

IOResult RefNode::SaveData(ISave* isave) {
    Writer out(isave);
    const bool persist = IsPersistRef() != 0;
    // The stamp is written first so that, on load, it is already read when kSelectionSetsChunk
    // checks it.
    out.Value(REFBASE_STAMP_CHUNK, REFBASE_VERSION_STAMP);
    out.Value(kNodeLoadedChunk, static_cast<std::int32_t>(NodeLoaded));
    out.String(kNodeNameChunk, NodeName);
    // The flags are always written, since they decide which of the later chunks exist.
    out.Value(kFlagsChunk, OverriddenFlags);
    if (OverriddenFlags & OvrName) out.String(kLocalNameChunk, LocalName);
    // Only the count is saved. The host restores the child references themselves.
    if (Children.Count() != 0)
        out.Value(kChildrenChunk, static_cast<std::int32_t>(Children.Count()));
    if (OverriddenFlags & OvrGrouping) out.Value(kGroupChunk, GroupFlags);
    if (OverriddenFlags & OvrObjOffset) {
        out.Begin(kObjOffsetChunk);
        out.Append(ObjOffsetPos);
        out.Append(ObjOffsetRot);
        out.Append(ObjOffsetScale);
        out.End();
    }
    if (OverriddenFlags & OvrSkinPose) {
        out.Begin(kSkinPoseChunk);
        out.Append(SkinPosePos);
        out.Append(SkinPoseRot);
        out.Append(SkinPoseScale);
        out.End();
    }
    if (OverriddenFlags & OvrWireColor) out.Value(kWireColorChunk, WireColor);
    // Hidden, frozen and the other display props share DisplayFlags, so any of the three overrides
    // saves the single display chunk.
    if (OverriddenFlags & (OvrHidden | OvrFrozen | OvrDisplayProps)) {
        out.Begin(kDisplayChunk);
        out.Append(DisplayFlags);
        out.Append(DisplayByte1);
        out.Append(DisplayByte2);
        out.End();
    }
    if (OverriddenFlags & OvrRenderProps) {
        out.Begin(kRenderChunk);
        out.Append(RenderFlags);
        // Both arrays are written whole, in the order LoadChunk reads them back.
        out.Append(RenderValues);
        out.Append(RenderFloats);
        out.End();
    }
    if (OverriddenFlags & OvrUserProps) out.String(kUserPropsChunk, UserProps);
    if (OverriddenFlags & OvrBoneProps) {
        out.Begin(kBoneChunk);
        out.Append(BoneFlags);
        out.Append(BoneByte1);
        out.Append(BoneByte2);
        out.End();
    }
    if (OverriddenFlags & OvrTMLocks) out.Value(kTMLocksChunk, TMLockFlags);
    // The modifier counts are saved only for a persistent record. On load, their absence leaves
    // WSModCount and OSModCount as they were.
    if (persist) {
        out.Begin(kModCountsChunk);
        out.Append(static_cast<std::int32_t>(WSModCount));
        out.Append(static_cast<std::int32_t>(OSModCount));
        out.End();
    }

    // Writes a count chunk, then one sibling chunk per entry. A null entry is written as an empty
    // chunk, which LoadChunk turns back into a null slot, so entry positions survive the round
    // trip.
    const auto saveMods = [&](const Tab<RefModifier*>& list, USHORT countId, USHORT entryId,
                              USHORT emptyId) {
        if (list.Count() == 0) return;
        out.Value(countId, static_cast<std::int32_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i) {
            // A merged entry keeps its name also when the content is not saved with the scene:
            // the next load pairs it with the file's modifier of that name.
            const RefModifier* m = list[i];
            if (!m) {
                out.Begin(emptyId);
                out.End();
                continue;
            }
            out.Begin(entryId);
            out.Value(kEntryFirst, m->State);
            out.String(kEntrySecond, m->Name);
            // Only tracked entries carry their place in the file's stack.
            if (m->State == RefModTracked)
                out.Value(kEntryFileIndex, static_cast<std::int32_t>(m->Index));
            if (m->Context) {
                out.Begin(kEntryThird);
                // A context without a tm or box is written with a default-constructed one. This
                // keeps the chunk at a fixed size, because LoadRefModifier always reads both
                // values.
                const Matrix3 tm = m->Context->tm ? *m->Context->tm : Matrix3();
                Box3 box;
                if (m->Context->box) box = *m->Context->box;
                out.Append(tm);
                out.Append(box);
                out.End();
            }
            out.End();
        }
    };
    saveMods(WSRefMods, kWSModsChunk, kWSModChunk, kWSModEmptyChunk);
    saveMods(OSRefMods, kOSModsChunk, kOSModChunk, kOSModEmptyChunk);

    // The count includes null entries, but nulls are skipped without writing a chunk, so a load
    // can produce fewer entries than the count says. The loader only checks that the count is
    // sound.
    if (DeletedMods.Count() != 0) {
        out.Value(kDeletedModsChunk, static_cast<std::int32_t>(DeletedMods.Count()));
        for (int i = 0; i < DeletedMods.Count(); ++i) {
            if (!DeletedMods[i]) continue;
            out.Begin(kDeletedModChunk);
            out.String(kEntryFirst, DeletedMods[i]->Name);
            out.Value(kEntrySecond, static_cast<std::int32_t>(DeletedMods[i]->Index));
            out.End();
        }
    }
    if (RenamedMods.Count() != 0) {
        out.Value(kRenamedModsChunk, static_cast<std::int32_t>(RenamedMods.Count()));
        for (int i = 0; i < RenamedMods.Count(); ++i) {
            if (!RenamedMods[i]) continue;
            out.Begin(kRenamedModChunk);
            out.String(kEntryFirst, RenamedMods[i]->Name);
            out.Value(kEntrySecond, static_cast<std::int32_t>(RenamedMods[i]->Index));
            out.String(kEntryThird, RenamedMods[i]->NewName);
            out.End();
        }
    }
    if (ToggledMods.Count() != 0) {
        out.Value(kToggledModsChunk, static_cast<std::int32_t>(ToggledMods.Count()));
        for (int i = 0; i < ToggledMods.Count(); ++i) {
            if (!ToggledMods[i]) continue;
            out.Begin(kToggledModChunk);
            out.String(kEntryFirst, ToggledMods[i]->Name);
            out.Value(kEntrySecond, static_cast<std::int32_t>(ToggledMods[i]->Index));
            out.Value(kEntryThird, ToggledMods[i]->Toggles);
            out.End();
        }
    }

    // Always written, even as 0. LoadChunk rebuilds that many null slots for the host's restored
    // references.
    out.Value(kExclLightsChunk, static_cast<std::int32_t>(ExclLights.Count()));
    out.Value(REFBASE_REFANIMS_CHUNK, static_cast<std::int32_t>(RefAnims.Count()));
    out.Value(kObjectCategoryChunk, static_cast<std::int32_t>(ObjectCategory));
    if (OverriddenFlags & OvrSelectionSets) {
        out.Begin(kSelectionSetsChunk);
        out.Append(static_cast<std::int32_t>(SelectionSets.Count()));
        for (int i = 0; i < SelectionSets.Count(); ++i)
            out.Append(static_cast<std::int32_t>(SelectionSets[i]));
        out.End();
    }
    // The saved indices always match the saved count of effects.
    const int effects = ExclEffects.Count();
    const int known = ExclEffectIndices.Count();
    ExclEffectIndices.SetCount(effects);
    for (int i = known; i < effects; ++i)
        ExclEffectIndices[i] = 0;
    out.Begin(kExclEffectsChunk);
    out.Append(static_cast<std::int32_t>(effects));
    for (int i = 0; i < effects; ++i)
        out.Append(static_cast<std::int32_t>(ExclEffectIndices[i]));
    out.End();
    // Only a known ordinal is saved. LoadChunk also reads a negative one as -1.
    if (NodeOrdinal >= 0) out.Value(kNodeOrdinalChunk, static_cast<std::int32_t>(NodeOrdinal));
    if (HeldAtWorldPlace) out.Value(kHeldAtWorldPlaceChunk, HeldAtWorldPlace);
    // World data is saved only while the parent is overridden. The time chunk sits inside this
    // branch, so a time is never saved without its world.
    if (HasWorldAtCollect && (OverriddenFlags & OvrParent)) {
        out.Begin(kWorldAtCollectChunk);
        out.Append(WorldAtCollect);
        out.End();
        if (HasWorldAtCollectTime)
            out.Value(kWorldAtCollectTimeChunk, static_cast<std::int32_t>(WorldAtCollectTime));
    }
    if ((OverriddenFlags & OvrChildren) && !ChildWorldsAtCollect.empty()) {
        out.Begin(kChildWorldsChunk);
        out.Append(static_cast<std::int32_t>(ChildWorldsAtCollect.size()));
        for (const Matrix3& world : ChildWorldsAtCollect)
            out.Append(world);
        out.End();
    }
    // A zero place means no mark. A mark damaged on load also comes back with place 0.
    if (FilePlace != 0) {
        out.Begin(kFileMarkChunk);
        out.String(kEntryFirst, FileParentName);
        out.Value(kEntrySecond, FilePlace);
        out.Value(kEntryThird, FileColor);
        // Written only when set. The loader treats a missing fourth sub-chunk as 0.
        if (FileMarkOfDroppedNested) out.Value(kEntryFourth, static_cast<std::int32_t>(1));
        out.End();
    }
    // Each item is its own kEntryFirst chunk holding a name, values, and optionally a former name.
    // The former name is written only when one exists for that index and is not null.
    if (!FileStack.empty()) {
        out.Begin(kFileStackChunk);
        for (std::size_t i = 0; i < FileStack.size(); ++i) {
            out.Begin(kEntryFirst);
            out.String(kEntryFirst, FileStack[i].name);
            out.Value(kEntrySecond, FileStack[i].values);
            if (i < FileStackFormerNames.size() && !FileStackFormerNames[i].isNull())
                out.String(kEntryThird, FileStackFormerNames[i]);
            out.End();
        }
        out.End();
    }
    return out.Result();
}

// ---- Load --------------------------------------------------------------------------------------

IOResult RefNode::LoadRefModifier(ILoad* iload, Tab<RefModifier*>& list) {
    // Reads sub-chunks until IO_END, skipping unknown ids. The entry is appended only if every
    // read and close succeeds; on any error the unique_ptr frees it and the list is left
    // unchanged. Every loaded entry gets TogglesFromModifier set.
    auto entry = std::make_unique<RefModifier>();
    entry->TogglesFromModifier = true;
    for (;;) {
        IOResult result = iload->OpenChunk();
        if (result == IO_END) break;
        if (result != IO_OK) return IO_ERROR;
        switch (iload->CurChunkID()) {
        case kEntryFirst:
            result = ReadValue(iload, entry->State);
            break;
        case kEntrySecond:
            result = ReadString(iload, entry->Name);
            break;
        case kEntryFileIndex: {
            std::int32_t index = 0;
            result = ReadValue(iload, index);
            entry->Index = index;
            break;
        }
        case kEntryThird: {
            // The matrix is read first and then the box, matching the order of SaveData. A second
            // kEntryThird chunk replaces the first context.
            auto context = std::make_unique<ModContext>(new Matrix3(), new Box3, nullptr);
            result = ReadValue(iload, *context->tm);
            if (result == IO_OK) result = ReadValue(iload, *context->box);
            entry->Context = std::move(context);
            break;
        }
        default:
            break;
        }
        const IOResult closed = iload->CloseChunk();
        if (result != IO_OK || closed != IO_OK) return IO_ERROR;
    }
    RefModifier* made = entry.release();
    list.Append(1, &made);
    return IO_OK;
}

// Ids that are not listed return IO_OK, so chunks this code does not know are skipped rather than
// failing the load.
IOResult RefNode::LoadChunk(ILoad* iload, USHORT id, float& stamp) {
    int count = 0;
    switch (id) {
    case REFBASE_STAMP_CHUNK:
        return ReadValue(iload, stamp);
    case kNodeLoadedChunk: {
        std::int32_t loaded = 0;
        const IOResult result = ReadValue(iload, loaded);
        NodeLoaded = loaded;
        return result;
    }
    case kNodeNameChunk:
        return ReadString(iload, NodeName);
    case kFlagsChunk:
        return ReadValue(iload, OverriddenFlags);
    case kLocalNameChunk:
        return ReadString(iload, LocalName);
    case kChildrenChunk:
        if (ReadListCount(iload, count) != IO_OK) return IO_ERROR;
        SetNullEntries(Children, count);
        return IO_OK;
    case kGroupChunk:
        return ReadValue(iload, GroupFlags);
    case kObjOffsetChunk:
        // The read order must match the Append order in SaveData, because the values carry no
        // sub-chunk ids.
        if (ReadValue(iload, ObjOffsetPos) != IO_OK || ReadValue(iload, ObjOffsetRot) != IO_OK)
            return IO_ERROR;
        return ReadValue(iload, ObjOffsetScale);
    case kSkinPoseChunk:
        if (ReadValue(iload, SkinPosePos) != IO_OK || ReadValue(iload, SkinPoseRot) != IO_OK)
            return IO_ERROR;
        return ReadValue(iload, SkinPoseScale);
    case kWireColorChunk:
        return ReadValue(iload, WireColor);
    case kDisplayChunk:
        if (ReadValue(iload, DisplayFlags) != IO_OK || ReadValue(iload, DisplayByte1) != IO_OK)
            return IO_ERROR;
        return ReadValue(iload, DisplayByte2);
    case kRenderChunk:
        if (ReadValue(iload, RenderFlags) != IO_OK || ReadValue(iload, RenderValues) != IO_OK)
            return IO_ERROR;
        return ReadValue(iload, RenderFloats);
    case kUserPropsChunk:
        return ReadString(iload, UserProps);
    case kBoneChunk:
        if (ReadValue(iload, BoneFlags) != IO_OK || ReadValue(iload, BoneByte1) != IO_OK)
            return IO_ERROR;
        return ReadValue(iload, BoneByte2);
    case kTMLocksChunk:
        return ReadValue(iload, TMLockFlags);
    case kModCountsChunk: {
        std::int32_t ws = 0, os = 0;
        if (ReadValue(iload, ws) != IO_OK || ReadValue(iload, os) != IO_OK) return IO_ERROR;
        WSModCount = ws;
        OSModCount = os;
        return IO_OK;
    }
    // Entries are appended as their own chunks arrive. A count that differs from the number of
    // entries actually read is not detected.
    case kWSModsChunk:
    case kOSModsChunk:
    case kDeletedModsChunk:
    case kRenamedModsChunk:
    case kToggledModsChunk:
        // The entries follow as chunks of their own; the count only has to be sound.
        return ReadListCount(iload, count);
    case kWSModChunk:
        return LoadRefModifier(iload, WSRefMods);
    case kOSModChunk:
        return LoadRefModifier(iload, OSRefMods);
    // An empty chunk keeps the null entry's position in the list.
    case kWSModEmptyChunk: {
        RefModifier* empty = nullptr;
        WSRefMods.Append(1, &empty);
        return IO_OK;
    }
    case kOSModEmptyChunk: {
        RefModifier* empty = nullptr;
        OSRefMods.Append(1, &empty);
        return IO_OK;
    }
    case kDeletedModChunk: {
        auto entry = std::make_unique<ModDeleted>();
        std::int32_t index = 0;
        // Sub-chunks are taken in position order whatever their id: first the name, then the
        // index, as SaveData writes them. A missing one fails the chunk.
        if (ReadSubChunk(iload, [&] { return ReadString(iload, entry->Name); }) != IO_OK ||
            ReadSubChunk(iload, [&] { return ReadValue(iload, index); }) != IO_OK)
            return IO_ERROR;
        entry->Index = index;
        ModDeleted* made = entry.release();
        DeletedMods.Append(1, &made);
        return IO_OK;
    }
    case kRenamedModChunk: {
        auto entry = std::make_unique<ModChangedName>();
        std::int32_t index = 0;
        if (ReadSubChunk(iload, [&] { return ReadString(iload, entry->Name); }) != IO_OK ||
            ReadSubChunk(iload, [&] { return ReadValue(iload, index); }) != IO_OK ||
            ReadSubChunk(iload, [&] { return ReadString(iload, entry->NewName); }) != IO_OK)
            return IO_ERROR;
        entry->Index = index;
        ModChangedName* made = entry.release();
        RenamedMods.Append(1, &made);
        return IO_OK;
    }
    case kToggledModChunk: {
        auto entry = std::make_unique<ModChangedToggles>();
        std::int32_t index = 0;
        if (ReadSubChunk(iload, [&] { return ReadString(iload, entry->Name); }) != IO_OK ||
            ReadSubChunk(iload, [&] { return ReadValue(iload, index); }) != IO_OK ||
            ReadSubChunk(iload, [&] { return ReadValue(iload, entry->Toggles); }) != IO_OK)
            return IO_ERROR;
        entry->Index = index;
        ModChangedToggles* made = entry.release();
        ToggledMods.Append(1, &made);
        return IO_OK;
    }
    case kExclLightsChunk:
        if (ReadListCount(iload, count) != IO_OK) return IO_ERROR;
        SetNullEntries(ExclLights, count);
        return IO_OK;
    case REFBASE_REFANIMS_CHUNK:
        return LoadRefAnimsCount(iload);
    case kObjectCategoryChunk: {
        std::int32_t category = 0;
        const IOResult result = ReadValue(iload, category);
        ObjectCategory = category;
        return result;
    }
    case kSelectionSetsChunk:
        if (ReadNumberList(iload, SelectionSets) != IO_OK) return IO_ERROR;
        // With no stamp chunk seen yet, stamp is 0.0, which is treated as older, so repeats are
        // removed.
        if (stamp < kUniqueSelectionSetsStamp) RemoveRepeats(SelectionSets);
        return IO_OK;
    case kExclEffectsChunk: {
        Tab<int> indices;
        if (ReadNumberList(iload, indices) != IO_OK) return IO_ERROR;
        // The effect slots are sized from the saved indices, which SaveData keeps equal to the
        // count of effects.
        SetNullEntries(ExclEffects, indices.Count());
        ExclEffectIndices = indices;
        return IO_OK;
    }
    case kNodeOrdinalChunk: {
        // Only a hint for finding the node again: a negative one reads as unknown.
        std::int32_t ordinal = -1;
        const IOResult result = ReadValue(iload, ordinal);
        // For example, a saved -5 reads as -1.
        NodeOrdinal = ordinal >= 0 ? ordinal : -1;
        return result;
    }
    case kHeldAtWorldPlaceChunk: {
        BYTE held = 0;
        const IOResult result = ReadValue(iload, held);
        // Bits other than the three known flags are dropped.
        HeldAtWorldPlace = static_cast<BYTE>(held & (kHeldNode | kHeldChildren | kPlaceAtLastSeen));
        return result;
    }
    case kWorldAtCollectChunk: {
        const IOResult result = ReadValue(iload, WorldAtCollect);
        // Cleared again when the read fails, so a half-read matrix is not used as valid.
        HasWorldAtCollect = result == IO_OK;
        return result;
    }
    case kWorldAtCollectTimeChunk: {
        std::int32_t time = 0;
        const IOResult result = ReadValue(iload, time);
        WorldAtCollectTime = static_cast<TimeValue>(time);
        HasWorldAtCollectTime = result == IO_OK;
        return result;
    }
    case kChildWorldsChunk: {
        std::int32_t count = 0;
        // A negative count, or one above 65536, fails the load before any memory is set aside.
        if (ReadValue(iload, count) != IO_OK || count < 0 || count > (1 << 16)) return IO_ERROR;
        ChildWorldsAtCollect.assign(static_cast<std::size_t>(count), Matrix3());
        for (Matrix3& world : ChildWorldsAtCollect)
            if (ReadValue(iload, world) != IO_OK) return IO_ERROR;
        return IO_OK;
    }
    case kFileStackChunk: {
        // Only tells modifiers of one name apart: a damaged one reads as unknown.
        std::vector<SequenceItem> stack;
        std::vector<WStr> former;
        IOResult result = IO_OK;
        IOResult open = IO_OK;
        // Any failure inside the stack discards the whole stack and its former names, but IO_OK is
        // still returned and the rest of the record loads. Sub-chunks an item lacks leave its
        // fields at their defaults.
        while (result == IO_OK && (open = iload->OpenChunk()) == IO_OK) {
            SequenceItem item;
            WStr was;
            IOResult inner = IO_OK;
            while (result == IO_OK && (inner = iload->OpenChunk()) == IO_OK) {
                if (iload->CurChunkID() == kEntryFirst)
                    result = ReadString(iload, item.name);
                else if (iload->CurChunkID() == kEntrySecond)
                    result = ReadValue(iload, item.values);
                else if (iload->CurChunkID() == kEntryThird)
                    result = ReadString(iload, was);
                if (iload->CloseChunk() != IO_OK) result = IO_ERROR;
            }
            // The item's sub-chunks must end on IO_END. Any other open result counts as damage.
            if (result == IO_OK && inner != IO_END) result = IO_ERROR;
            if (iload->CloseChunk() != IO_OK) result = IO_ERROR;
            // Items are pushed even after a failure, but they are discarded at the assignment
            // below.
            stack.push_back(item);
            former.push_back(was);
        }
        if (result == IO_OK && open != IO_END) result = IO_ERROR;
        FileStack = result == IO_OK ? std::move(stack) : std::vector<SequenceItem>();
        FileStackFormerNames = result == IO_OK ? std::move(former) : std::vector<WStr>();
        return IO_OK;
    }
    case kFileMarkChunk: {
        // Only tells nodes of one name apart: a damaged one reads as unknown.
        WStr parent;
        std::uint64_t place = 0;
        DWORD color = 0;
        std::int32_t dropped = 0;
        IOResult result = IO_OK;
        IOResult open = IO_OK;
        // Sub-chunks are matched by id and may come in any order. The mark is kept only if all of
        // them read cleanly and the chunk ends on IO_END; otherwise every field resets.
        while (result == IO_OK && (open = iload->OpenChunk()) == IO_OK) {
            if (iload->CurChunkID() == kEntryFirst)
                result = ReadString(iload, parent);
            else if (iload->CurChunkID() == kEntrySecond)
                result = ReadValue(iload, place);
            else if (iload->CurChunkID() == kEntryThird)
                result = ReadValue(iload, color);
            else if (iload->CurChunkID() == kEntryFourth)
                result = ReadValue(iload, dropped);
            if (iload->CloseChunk() != IO_OK) result = IO_ERROR;
        }
        const bool good = result == IO_OK && open == IO_END;
        FileMarkOfDroppedNested = good && dropped != 0;
        FileParentName = good ? parent : WStr();
        FilePlace = good ? place : 0;
        FileColor = good ? color : 0;
        return IO_OK;
    }
    default:
        return IO_OK;
    }
}

// Reads top-level chunks in file order until IO_END. The sub-anim tree is refreshed only at that
// clean end.
IOResult RefNode::Load(ILoad* iload) {
    float stamp = 0.0f;
    for (;;) {
        IOResult result = iload->OpenChunk();
        if (result == IO_END) {
            RefreshSubAnimTreeAfterLoad(iload);
            return IO_OK;
        }
        if (result == IO_OK) {
            result = LoadChunk(iload, iload->CurChunkID(), stamp);
            const IOResult closed = iload->CloseChunk();
            if (result == IO_OK) result = closed;
        }
        // A failed chunk empties the record. IO_END coming from a chunk's read or close is
        // reported as IO_ERROR, so the caller never mistakes it for a finished load.
        if (result != IO_OK) {
            ClearLoadedData();
            return result == IO_END ? IO_ERROR : result;
        }
    }
}

// Returns the record to its empty state after a failed load. References and modifier lists are
// released first, then the stored values are reset.
void RefNode::ClearLoadedData() {
    DeleteAllRefs();
    // The ref-anims count read from the file is set back to zero.
    SetRefAnimsCountForLoad(0);
    FreeModifierLists();
    FileStack.clear();
    FileStackFormerNames.clear();
    FileParentName = WStr();
    FilePlace = 0;
    FileColor = 0;
    FileMarkOfDroppedNested = false;
    NodeName = WStr();
    NodeLoaded = 0;
    SavedNodeLoaded = 0;
    // -1 is the unknown ordinal, the same value LoadChunk gives a negative saved one.
    NodeOrdinal = -1;
    HeldAtWorldPlace = 0;
    WorldAtCollect = Matrix3();
    HasWorldAtCollect = false;
    ChildWorldsAtCollect.clear();
    OverriddenFlags = 0;
    LocalName = WStr();
    Children.ZeroCount();
    GroupFlags = 0;
    ObjOffsetPos = Point3(0.0f, 0.0f, 0.0f);
    ObjOffsetRot = Quat();
    ObjOffsetScale = ScaleValue(Point3(0.0f, 0.0f, 0.0f));
    SkinPosePos = Point3(0.0f, 0.0f, 0.0f);
    SkinPoseRot = SkinPoseRotation();
    SkinPoseScale = ScaleValue(Point3(0.0f, 0.0f, 0.0f));
    WireColor = 0;
    DisplayFlags = 0;
    DisplayByte1 = DisplayByte2 = 0;
    RenderFlags = 0;
    std::fill(std::begin(RenderValues), std::end(RenderValues), 0);
    std::fill(std::begin(RenderFloats), std::end(RenderFloats), 0.0f);
    UserProps = WStr();
    BoneFlags = BoneByte1 = BoneByte2 = 0;
    TMLockFlags = 0;
    ExclLights.ZeroCount();
    ObjectCategory = 0;
    SelectionSets.ZeroCount();
    ExclEffects.ZeroCount();
    ExclEffectIndices.ZeroCount();
    WSModCount = OSModCount = 0;
}
