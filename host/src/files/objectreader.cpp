#include "objectreader.h"

#include <unordered_map>
#include <unordered_set>

#include "format.h"
#include "guard.h"
#include "sdk/custattrib.h"
#include "sdk/hold.h"
#include "sdk/wstr.h"

namespace host::files {

namespace {

std::wstring Format(const wchar_t* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::wstring text = host::FormatWide(fmt, args);
    va_end(args);
    return text;
}

} // namespace

bool ReadU32(ChunkReader& in, std::uint32_t& v) {
    std::uint8_t b[4];
    if (in.ReadDirect(b, 4, nullptr) != IO_OK) return false;
    v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
        (std::uint32_t(b[3]) << 24);
    return true;
}

bool ReadI32(ChunkReader& in, std::int32_t& v) {
    std::uint32_t u = 0;
    if (!ReadU32(in, u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

void FreeObjects(const std::vector<ReferenceTarget*>& objects) {
    if (objects.empty()) return;
    // Locked, none of them is auto-deleted while the others drop their references to it.
    for (ReferenceTarget* o : objects)
        o->SetAFlag(A_LOCK_TARGET);
    theHold.Suspend();
    for (ReferenceTarget* o : objects)
        o->DeleteAllRefs();
    theHold.Resume();
    for (ReferenceTarget* o : objects)
        o->DeleteThis();
}

StagedObjects::~StagedObjects() {
    FreeUnkept();
}

bool StagedObjects::ReadClasses(ChunkReader& in, std::wstring& error) {
    for (;;) {
        IOResult r = in.OpenChunkDirect();
        if (r == IO_END) return true;
        if (r != IO_OK) break;
        if (in.CurChunkID() == CLASS) {
            ClassEntry c{};
            std::uint32_t a = 0, b = 0;
            if (!ReadU32(in, c.superclass) || !ReadU32(in, a) || !ReadU32(in, b)) break;
            c.id = Class_ID(a, b);
            if (in.OpenChunkDirect() != IO_OK || in.CurChunkID() != CLASS_NAME ||
                in.ReadWStringDirect(c.name) != IO_OK)
                break;
            in.CloseChunk();
            classes_.push_back(std::move(c));
        }
        in.CloseChunk();
    }
    error = L"the class directory is damaged";
    return false;
}

bool StagedObjects::ReadObjects(ChunkReader& in, const ClassFactory& create, std::wstring& error) {
    for (;;) {
        IOResult r = in.OpenChunkDirect();
        if (r == IO_END) return true;
        if (r != IO_OK) {
            error = Format(L"the object list is damaged at object %d", Count());
            return false;
        }
        if (in.CurChunkID() == OBJECT && !ReadObject(in, create, error)) return false;
        in.CloseChunk();
    }
}

bool StagedObjects::ReadObject(ChunkReader& in, const ClassFactory& create, std::wstring& error) {
    const std::int32_t expectedId = Count();
    std::uint32_t classIndex = 0;
    std::int32_t id = 0;
    if (!ReadU32(in, classIndex) || !ReadI32(in, id) || id != expectedId ||
        classIndex >= classes_.size()) {
        error = Format(L"the header of object %d is damaged", expectedId);
        return false;
    }

    std::unique_ptr<ChunkReader> data;
    std::vector<std::int32_t> refs;
    bool haveRefs = false;
    std::vector<std::int32_t> attributes;
    bool haveAttributes = false;
    for (;;) {
        IOResult r = in.OpenChunkDirect();
        if (r == IO_END) break;
        if (r != IO_OK) {
            error = Format(L"object %d is damaged", id);
            return false;
        }
        if (in.CurChunkID() == DATA && !data) {
            data = std::make_unique<ChunkReader>(in.SubReader());
            data->SetPostLoadQueue(postLoad_);
        } else if (in.CurChunkID() == REFS && !haveRefs) {
            std::uint32_t count = 0;
            if (!ReadU32(in, count) || in.Remaining() != std::size_t(count) * 4) {
                error = Format(L"the reference table of object %d is damaged", id);
                return false;
            }
            refs.resize(count);
            for (std::int32_t& ref : refs)
                ReadI32(in, ref);
            haveRefs = true;
        } else if (in.CurChunkID() == CUSTATTRIBS && !haveAttributes) {
            if (in.Remaining() % 4 != 0) {
                error = Format(L"the custom attributes of object %d are damaged", id);
                return false;
            }
            attributes.resize(in.Remaining() / 4);
            for (std::int32_t& attribute : attributes)
                ReadI32(in, attribute);
            haveAttributes = true;
        }
        in.CloseChunk();
    }
    if (!data || !haveRefs) {
        error = Format(L"object %d is incomplete", id);
        return false;
    }

    const ClassEntry& c = classes_[classIndex];
    ReferenceTarget* object = nullptr;
    std::wstring reason = CallGuarded([&] { object = create(c.superclass, c.id); });
    if (!object) {
        error = Format(L"unknown class \"%s\" (superclass 0x%X, Class_ID (0x%X, 0x%X))%s%s",
                       c.name.c_str(), c.superclass, c.id.PartA(), c.id.PartB(),
                       reason.empty() ? L"" : L": ", reason.c_str());
        return false;
    }
    objects_.push_back({object, std::move(refs), std::move(attributes), haveAttributes});

    // The end of the object's chunks counts as success.
    IOResult loaded = IO_ERROR;
    reason = CallGuarded([&] { loaded = object->Load(data.get()); });
    readers_.push_back(std::move(data));
    if (!reason.empty() || (loaded != IO_OK && loaded != IO_END)) {
        error = Format(L"object %d (%s) could not be loaded%s%s", id, c.name.c_str(),
                       reason.empty() ? L"" : L": ", reason.c_str());
        return false;
    }
    return true;
}

bool StagedObjects::CheckReferences(std::wstring& error) const {
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        for (std::int32_t ref : objects_[i].refs) {
            if (ref != kNullRef && !IsId(ref) &&
                !(ref < kNullRef && ExternalOf(ref) < kExternalCount)) {
                error = Format(L"object %d refers to missing object %d", static_cast<int>(i), ref);
                return false;
            }
        }
        for (std::int32_t attribute : objects_[i].attributes) {
            if (attribute != kNullRef &&
                !(IsId(attribute) && dynamic_cast<CustAttrib*>(Get(attribute)))) {
                error = Format(L"object %d names object %d as a custom attribute",
                               static_cast<int>(i), attribute);
                return false;
            }
        }
    }
    return true;
}

void StagedObjects::Substitute(std::int32_t id, ReferenceTarget* target) {
    objects_[static_cast<std::size_t>(id)].substitute = target;
}

ReferenceTarget* StagedObjects::Resolve(std::int32_t ref,
                                        const std::vector<ReferenceTarget*>& externals) const {
    if (IsId(ref)) {
        const Entry& e = objects_[static_cast<std::size_t>(ref)];
        return e.substitute ? e.substitute : e.object;
    }
    if (ref < kNullRef && static_cast<std::size_t>(ExternalOf(ref)) < externals.size())
        return externals[static_cast<std::size_t>(ExternalOf(ref))];
    return nullptr;
}

void StagedObjects::RestoreReferences(const std::vector<ReferenceTarget*>& externals) {
    for (Entry& e : objects_) {
        if (e.substitute) continue;
        for (std::size_t i = 0; i < e.refs.size(); ++i) {
            if (static_cast<int>(i) >= e.object->NumRefs()) break;
            if (ReferenceTarget* target = Resolve(e.refs[i], externals))
                host::RestoreReference(e.object, static_cast<int>(i), target);
        }
        if (!e.hasContainer) continue;
        e.object->AllocCustAttribContainer();
        ICustAttribContainer* container = e.object->GetCustAttribContainer();
        if (!container) continue;
        for (std::int32_t attribute : e.attributes) {
            const int slot = container->GetNumCustAttribs();
            container->InsertSlot(slot);
            if (ReferenceTarget* target = Resolve(attribute, externals))
                host::RestoreReference(container, slot, target);
        }
    }
    postLoad_->Run();
}

void StagedObjects::Keep(const std::vector<ReferenceTarget*>& roots) {
    std::unordered_map<ReferenceTarget*, std::size_t> index;
    for (std::size_t i = 0; i < objects_.size(); ++i)
        index.emplace(objects_[i].object, i);
    // The walk goes through targets outside the file too (the scene's own objects).
    std::unordered_set<ReferenceTarget*> visited;
    std::vector<ReferenceTarget*> pending(roots.begin(), roots.end());
    while (!pending.empty()) {
        ReferenceTarget* t = pending.back();
        pending.pop_back();
        if (!t || !visited.insert(t).second) continue;
        if (auto it = index.find(t); it != index.end()) objects_[it->second].kept = true;
        // Only what is there: a target may have millions of empty slots.
        for (int i = 0; i < t->NumRefs(); ++i)
            if (ReferenceTarget* r = t->GetReference(i)) pending.push_back(r);
        if (ICustAttribContainer* c = t->GetCustAttribContainer()) pending.push_back(c);
    }
    FreeUnkept();
}

void StagedObjects::FreeUnkept() {
    std::vector<ReferenceTarget*> unkept;
    for (Entry& e : objects_) {
        if (!e.kept && e.object) unkept.push_back(e.object);
        e.object = e.kept ? e.object : nullptr;
    }
    FreeObjects(unkept);
}

} // namespace host::files
