#include "objectwriter.h"

#include "format.h"
#include "guard.h"
#include "sdk/custattrib.h"
#include "sdk/wstr.h"

namespace host::files {

void WriteU32(ChunkWriter& out, std::uint32_t v) {
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    out.Write(b, 4, nullptr);
}

void WriteI32(ChunkWriter& out, std::int32_t v) {
    WriteU32(out, static_cast<std::uint32_t>(v));
}

ObjectWriter::ObjectWriter(std::function<bool(ReferenceTarget*)> skip) : skip_(std::move(skip)) {}

void ObjectWriter::SetExternal(ReferenceTarget* target, std::int32_t k) {
    if (target) ids_[target] = ExternalRef(k);
}

std::int32_t ObjectWriter::Id(ReferenceTarget* target) {
    if (!target) return -1;
    if (auto it = ids_.find(target); it != ids_.end()) return it->second;
    if (skip_ && skip_(target)) return -1;
    auto id = static_cast<std::int32_t>(objects_.size());
    objects_.push_back(target);
    ids_.emplace(target, id);
    return id;
}

std::uint32_t ObjectWriter::ClassIndex(ReferenceTarget* target) {
    auto key = std::make_pair(target->SuperClassID(), target->ClassID());
    if (auto it = classIndex_.find(key); it != classIndex_.end()) return it->second;
    WStr name;
    target->GetClassName(name, false);
    auto index = static_cast<std::uint32_t>(classes_.size());
    classes_.push_back({key.first, key.second, name.str()});
    classIndex_.emplace(key, index);
    return index;
}

bool ObjectWriter::WriteObjects(ChunkWriter& out, std::wstring& error) {
    // First every object saves itself and names what it references: the targets of real
    // dependencies join the objects (and are saved in turn), the others are kept aside. Only
    // when nothing more joins is it known which of those others are written anyway: a
    // reference that is no real dependency keeps its target when the file holds that target
    // for another reason, else it is written as null.
    std::vector<SavedObject> saved;
    for (std::size_t id = 0; id < objects_.size(); ++id) {
        saved.emplace_back();
        if (!SaveObject(static_cast<std::int32_t>(id), saved.back(), error)) return false;
    }
    out.BeginChunk(OBJECTS);
    for (std::size_t id = 0; id < saved.size(); ++id) {
        const SavedObject& s = saved[id];
        out.BeginChunk(OBJECT);
        WriteU32(out, s.classIndex);
        WriteI32(out, static_cast<std::int32_t>(id));
        out.BeginChunk(DATA);
        out.Write(s.data.data(), static_cast<ULONG>(s.data.size()), nullptr);
        out.EndChunk();
        out.BeginChunk(REFS);
        WriteU32(out, static_cast<std::uint32_t>(s.refs.size()));
        for (std::size_t i = 0; i < s.refs.size(); ++i) {
            std::int32_t r = s.refs[i];
            if (ReferenceTarget* weak = s.weak[i]) {
                auto it = ids_.find(weak);
                r = it != ids_.end() ? it->second : -1;
            }
            WriteI32(out, r);
        }
        out.EndChunk();
        if (s.hasCustAttribs) {
            out.BeginChunk(CUSTATTRIBS);
            for (std::int32_t a : s.custAttribs)
                WriteI32(out, a);
            out.EndChunk();
        }
        out.EndChunk();
    }
    out.EndChunk();
    return true;
}

bool ObjectWriter::SaveObject(std::int32_t id, SavedObject& saved, std::wstring& error) {
    ReferenceTarget* object = objects_[static_cast<std::size_t>(id)];
    saved.classIndex = ClassIndex(object);
    ChunkWriter data;
    IOResult result = IO_ERROR;
    std::wstring reason = CallGuarded([&] { result = object->Save(&data); });
    if (result != IO_OK || data.OpenDepth() != 0) {
        WStr name;
        object->GetClassName(name, false);
        WStr text;
        text.printf(L"object %d (%s) could not be saved%s%s", id, name.data(),
                    reason.empty() ? L"" : L": ", reason.c_str());
        error = text.str();
        return false;
    }
    saved.data = data.TakeBytes();

    // The reference count may depend on what Save did.
    const int count = object->NumRefs();
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    saved.refs.assign(n, -1);
    saved.weak.assign(n, nullptr);
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* target = object->GetReference(i);
        if (!target) continue;
        if (object->IsRealDependency(target))
            saved.refs[static_cast<std::size_t>(i)] = Id(target);
        else if (!(skip_ && skip_(target)))
            saved.weak[static_cast<std::size_t>(i)] = target;
    }
    // The custom attributes go with their owner (the container itself is no reference).
    if (ICustAttribContainer* container = object->GetCustAttribContainer()) {
        saved.hasCustAttribs = true;
        for (int i = 0; i < container->GetNumCustAttribs(); ++i)
            saved.custAttribs.push_back(Id(container->GetCustAttrib(i)));
    }
    return true;
}

void ObjectWriter::WriteClasses(ChunkWriter& out) const {
    out.BeginChunk(CLASSES);
    for (const ClassEntry& c : classes_) {
        out.BeginChunk(CLASS);
        WriteU32(out, c.superclass);
        WriteU32(out, c.id.PartA());
        WriteU32(out, c.id.PartB());
        out.BeginChunk(CLASS_NAME);
        out.WriteWString(c.name.c_str());
        out.EndChunk();
        out.EndChunk();
    }
    out.EndChunk();
}

} // namespace host::files
