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
    out.BeginChunk(OBJECTS);
    // Objects found while writing are appended to objects_ and written in turn.
    for (std::size_t id = 0; id < objects_.size(); ++id) {
        if (!WriteObject(out, static_cast<std::int32_t>(id), error)) return false;
    }
    out.EndChunk();
    return true;
}

bool ObjectWriter::WriteObject(ChunkWriter& out, std::int32_t id, std::wstring& error) {
    ReferenceTarget* object = objects_[static_cast<std::size_t>(id)];
    out.BeginChunk(OBJECT);
    WriteU32(out, ClassIndex(object));
    WriteI32(out, id);

    out.BeginChunk(DATA);
    const int depth = out.OpenDepth();
    IOResult saved = IO_ERROR;
    std::wstring reason = CallGuarded([&] { saved = object->Save(&out); });
    if (saved != IO_OK || out.OpenDepth() != depth) {
        WStr name;
        object->GetClassName(name, false);
        WStr text;
        text.printf(L"object %d (%s) could not be saved%s%s", id, name.data(),
                    reason.empty() ? L"" : L": ", reason.c_str());
        error = text.str();
        return false;
    }
    out.EndChunk();

    // The reference count may depend on what Save did.
    const int count = object->NumRefs();
    std::vector<std::int32_t> refs(static_cast<std::size_t>(count > 0 ? count : 0), -1);
    for (int i = 0; i < count; ++i) {
        ReferenceTarget* target = object->GetReference(i);
        if (target && object->IsRealDependency(target))
            refs[static_cast<std::size_t>(i)] = Id(target);
    }
    out.BeginChunk(REFS);
    WriteU32(out, static_cast<std::uint32_t>(refs.size()));
    for (std::int32_t r : refs)
        WriteI32(out, r);
    out.EndChunk();

    // The custom attributes go with their owner (the container itself is no reference).
    if (ICustAttribContainer* container = object->GetCustAttribContainer()) {
        out.BeginChunk(CUSTATTRIBS);
        for (int i = 0; i < container->GetNumCustAttribs(); ++i)
            WriteI32(out, Id(container->GetCustAttrib(i)));
        out.EndChunk();
    }

    out.EndChunk();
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
