// Application data of animatables, kept on their property lists.

#include "sdk/appdata.h"

#include <memory>

namespace {

// An identifier of the stand-in's own outside the plug-ins' families.
constexpr DWORD kAppDataProperty = 0x00484144;

struct AppDataProperty : AnimProperty {
    DWORD ID() override { return kAppDataProperty; }
    std::vector<std::unique_ptr<AppDataChunk>> chunks;
};

AppDataProperty* PropertyOf(Animatable* anim, bool make) {
    if (!anim) return nullptr;
    const int at = anim->aprops.FindProperty(kAppDataProperty);
    if (at >= 0) return static_cast<AppDataProperty*>(anim->aprops[at]);
    if (!make) return nullptr;
    auto* property = new AppDataProperty;
    AnimProperty* added = property;
    anim->aprops.Append(1, &added);
    return property;
}

bool SameKeys(const AppDataChunk& chunk, Class_ID cid, SClass_ID sid, DWORD sub) {
    return chunk.classID == cid && chunk.superClassID == sid && chunk.subID == sub;
}

} // namespace

void AddAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub, DWORD length,
                     const void* data) {
    AppDataProperty* property = PropertyOf(anim, true);
    if (!property) return;
    RemoveAppDataChunk(anim, cid, sid, sub);
    auto chunk = std::make_unique<AppDataChunk>();
    chunk->classID = cid;
    chunk->superClassID = sid;
    chunk->subID = sub;
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes) chunk->data.assign(bytes, bytes + length);
    property->chunks.push_back(std::move(chunk));
}

const AppDataChunk* GetAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub) {
    if (AppDataProperty* property = PropertyOf(anim, false))
        for (const auto& chunk : property->chunks)
            if (SameKeys(*chunk, cid, sid, sub)) return chunk.get();
    return nullptr;
}

BOOL RemoveAppDataChunk(Animatable* anim, Class_ID cid, SClass_ID sid, DWORD sub) {
    AppDataProperty* property = PropertyOf(anim, false);
    if (!property) return FALSE;
    return std::erase_if(property->chunks,
                         [&](const auto& chunk) { return SameKeys(*chunk, cid, sid, sub); }) > 0
               ? TRUE
               : FALSE;
}

namespace host {

std::vector<const AppDataChunk*> AppDataChunksOf(Animatable* anim) {
    std::vector<const AppDataChunk*> out;
    if (AppDataProperty* property = PropertyOf(anim, false))
        for (const auto& chunk : property->chunks)
            out.push_back(chunk.get());
    return out;
}

} // namespace host
