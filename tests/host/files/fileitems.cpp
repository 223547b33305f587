#include "host/files/fileitems.h"

#include <algorithm>

#include "sdk/classdesc.h"
#include "sdk/wstr.h"

namespace filetest {

namespace {

constexpr USHORT kCountChunk = 0x0000;
constexpr USHORT kValueChunk = 0x0001;
constexpr USHORT kTextChunk = 0x0002;
constexpr USHORT kLoadEndChunk = 0x0003;
constexpr USHORT kUnknownChunk = 0x5000;

IOResult WriteInt(ISave* out, USHORT id, int v) {
    out->BeginChunk(id);
    IOResult r = out->Write(&v, sizeof v, nullptr);
    out->EndChunk();
    return r;
}

// Whether the target, when an item, holds every reference it has room for.
bool AllReferencesBack(ReferenceTarget* target) {
    auto* item = dynamic_cast<Item*>(target);
    return !item || std::none_of(item->refs.begin(), item->refs.end(),
                                 [](ReferenceTarget* r) { return r == nullptr; });
}

class CheckTargetsAfterLoad final : public PostLoadCallback {
public:
    explicit CheckTargetsAfterLoad(Item* item) : item_(item), serial_(item->HostSerial()) {}
    void proc(ILoad*) override {
        if (host::IsLive(item_, serial_))
            item_->targetsBackAfterLoad =
                std::all_of(item_->refs.begin(), item_->refs.end(), AllReferencesBack);
        delete this;
    }

private:
    Item* item_;
    std::uint64_t serial_;
};

} // namespace

BOOL Item::IsRealDependency(ReferenceTarget* target) {
    for (int i : notRealIndices)
        if (GetReference(i) == target) return FALSE;
    return TRUE;
}

void Item::SetReference(int i, RefTargetHandle target) {
    if (i >= 0 && i < NumRefs()) refs[static_cast<std::size_t>(i)] = target;
    setLog.emplace_back(i, loaded);
    targetsBackAtSet.push_back(AllReferencesBack(target));
}

void Item::Link(const std::vector<ReferenceTarget*>& targets) {
    if (refs.size() < targets.size()) refs.resize(targets.size(), nullptr);
    for (std::size_t i = 0; i < targets.size(); ++i)
        ReplaceReference(static_cast<int>(i), targets[i]);
}

IOResult Item::Save(ISave* out) {
    if (linkOnSave) {
        std::vector<ReferenceTarget*> targets = refs;
        targets.push_back(linkOnSave);
        linkOnSave = nullptr;
        Link(targets);
    }
    if (writeUnknownChunks) {
        // Raw data, then a nested chunk: a later version's data that this loader skips.
        out->BeginChunk(kUnknownChunk);
        int raw = 0x5555;
        out->Write(&raw, sizeof raw, nullptr);
        out->BeginChunk(0x5001);
        out->WriteWString(L"from a later version");
        out->EndChunk();
        out->EndChunk();
    }
    WriteInt(out, kCountChunk, NumRefs());
    WriteInt(out, kValueChunk, value);
    out->BeginChunk(kTextChunk);
    out->WriteWString(text.c_str());
    out->EndChunk();
    WriteInt(out, kLoadEndChunk, static_cast<int>(loadEnd));
    return IO_OK;
}

IOResult Item::Load(ILoad* in) {
    IOResult r;
    while ((r = in->OpenChunk()) == IO_OK) {
        int v = 0;
        switch (in->CurChunkID()) {
        case kCountChunk:
            r = in->Read(&v, sizeof v, nullptr);
            refs.assign(static_cast<std::size_t>(std::max(v, 0)), nullptr);
            break;
        case kValueChunk:
            r = in->Read(&value, sizeof value, nullptr);
            break;
        case kTextChunk: {
            wchar_t* s = nullptr;
            r = in->ReadWStringChunk(s);
            if (r == IO_OK) text = s;
            break;
        }
        case kLoadEndChunk:
            r = in->Read(&v, sizeof v, nullptr);
            loadEnd = static_cast<LoadEnd>(v);
            break;
        default:
            break;
        }
        in->CloseChunk();
        if (r != IO_OK) return r;
    }
    if (r != IO_END) return r;
    loaded = true;
    in->RegisterPostLoadCallback(new CheckTargetsAfterLoad(this));
    switch (loadEnd) {
    case LoadEnd::Ok:
        return IO_OK;
    case LoadEnd::End:
        return IO_END;
    case LoadEnd::Error:
        return IO_ERROR;
    case LoadEnd::Throw:
        throw MAXException(L"TestItem refuses to load", 7);
    case LoadEnd::DropLastRef:
        if (!refs.empty()) refs.pop_back();
        return IO_OK;
    }
    return IO_OK;
}

IOResult Leaf::Save(ISave* out) {
    out->BeginChunk(0x0010);
    int count = static_cast<int>(samples.size());
    out->Write(&count, sizeof count, nullptr);
    for (float f : samples) {
        out->BeginChunk(0x0011);
        out->Write(&f, sizeof f, nullptr);
        out->EndChunk();
    }
    out->EndChunk();
    return IO_OK;
}

IOResult Leaf::Load(ILoad* in) {
    IOResult r;
    while ((r = in->OpenChunk()) == IO_OK) {
        if (in->CurChunkID() == 0x0010) {
            int count = 0;
            if ((r = in->Read(&count, sizeof count, nullptr)) != IO_OK) return r;
            samples.clear();
            while ((r = in->OpenChunk()) == IO_OK) {
                float f = 0;
                if ((r = in->Read(&f, sizeof f, nullptr)) != IO_OK) return r;
                samples.push_back(f);
                in->CloseChunk();
            }
            if (r != IO_END) return r;
            if (static_cast<int>(samples.size()) != count) return IO_ERROR;
        }
        in->CloseChunk();
    }
    return r == IO_END ? IO_OK : r;
}

IOResult TestModifier::Save(ISave* out) {
    if (IOResult r = SaveModifierBase(out); r != IO_OK) return r;
    out->BeginChunk(0x0020);
    IOResult r = out->Write(&strength, sizeof strength, nullptr);
    out->EndChunk();
    return r;
}

IOResult TestModifier::Load(ILoad* in) {
    IOResult r;
    while ((r = in->OpenChunk()) == IO_OK) {
        if (in->CurChunkID() == 0x0020)
            r = in->Read(&strength, sizeof strength, nullptr);
        else
            r = LoadModifierBaseChunk(in);
        in->CloseChunk();
        if (r != IO_OK) return r;
    }
    return r == IO_END ? IO_OK : r;
}

ReferenceTarget* CreateTestClass(SClass_ID, Class_ID id) {
    if (id == Item::kClassID) return new Item();
    if (id == Leaf::kClassID) return new Leaf();
    if (id == TestModifier::kClassID) return new TestModifier();
    return nullptr;
}

namespace {

class TestClassDesc : public ClassDesc2 {
public:
    TestClassDesc(const wchar_t* name, SClass_ID superclass, Class_ID id)
        : name_(name), superclass_(superclass), id_(id) {
        host::RegisterHostClass(this);
    }
    int IsPublic() override { return 0; }
    void* Create(BOOL loading) override {
        ReferenceTarget* made = CreateTestClass(SuperClassID(), id_);
        if (auto* item = dynamic_cast<Item*>(made)) item->madeForLoading = loading != FALSE;
        return static_cast<Animatable*>(made);
    }
    const wchar_t* ClassName() override { return name_; }
    SClass_ID SuperClassID() override { return superclass_; }
    Class_ID ClassID() override { return id_; }
    const wchar_t* Category() override { return L"Tests"; }

private:
    const wchar_t* name_;
    SClass_ID superclass_;
    Class_ID id_;
};

TestClassDesc itemClass(L"TestItem", SCLASS_REFTARGET_CONTAINER, Item::kClassID);
TestClassDesc leafClass(L"TestLeaf", SCLASS_REFTARGET_CONTAINER, Leaf::kClassID);
TestClassDesc modifierClass(L"TestModifier", SCLASS_OSMODIFIER, TestModifier::kClassID);

} // namespace

} // namespace filetest
