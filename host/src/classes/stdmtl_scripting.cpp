// The standard material's map channels as scripts see them: `maps`, `mapEnables` and
// `mapAmounts` indexed from 1 in the maps rollout's order, and each channel's named properties
// (`diffuseMap`, `bumpMapEnable`, `opacityMapAmount`, ...) reaching the same slot, so that
// `m.diffuseMap` and `m.maps[2]` are one map. The diffuse channel's map is the block's own
// diffuse-map parameter (the material's first sub-map); the other channels are the items of the
// maps table.

#include "src/classes/stdmtl_scripting.h"

#include <array>
#include <optional>

#include "maxscript/maxscript.h"
#include "sdk/interface.h"
#include "sdk/iparamb2.h"
#include "sdk/mtl.h"
#include "sdk/scriptwrap.h"

namespace host::script {

using maxscript::SameName;
using maxscript::Value;

namespace {

// The channel names in the order of the maps rollout (maps[1] .. maps[12]).
constexpr std::array<const wchar_t*, STDMTL_NUM_MAP_CHANNELS> kChannels = {
    L"ambient", L"diffuse", L"specular", L"specularLevel", L"glossiness", L"selfIllum",
    L"opacity", L"filter",  L"bump",     L"reflection",    L"refraction", L"displacement"};
constexpr int kDiffuseChannel = 1;

enum class Part { Map, Enable, Amount };

struct ChannelName {
    int channel;
    Part part;
};

// "diffuseMap" → (1, Map), "bumpMapEnable" → (8, Enable), "opacityMapAmount" → (6, Amount).
std::optional<ChannelName> ParseChannelName(const std::wstring& name) {
    static const std::array<std::pair<const wchar_t*, Part>, 3> suffixes = {
        {{L"Map", Part::Map}, {L"MapEnable", Part::Enable}, {L"MapAmount", Part::Amount}}};
    for (int c = 0; c < STDMTL_NUM_MAP_CHANNELS; ++c) {
        const std::wstring channel = kChannels[static_cast<std::size_t>(c)];
        for (const auto& [suffix, part] : suffixes)
            if (SameName(name, channel + suffix)) return ChannelName{c, part};
    }
    return std::nullopt;
}

IParamBlock2* Block(ReferenceTarget* t) {
    return t->NumParamBlocks() > 0 ? t->GetParamBlock(0) : nullptr;
}

TimeValue Now() {
    return GetCOREInterface()->GetTime();
}

Texmap* GetMap(IParamBlock2* pb, int channel) {
    if (channel == kDiffuseChannel) return pb->GetTexmap(STDMTL_DIFFUSE_MAP, Now());
    return pb->GetTexmap(STDMTL_MAPS, Now(), channel);
}

Texmap* ToTexmap(const Value& v) {
    ReferenceTarget* t = Unwrap(v, L"Texture map");
    if (t && t->SuperClassID() != SCLASS_TEXMAP) maxscript::ThrowConversionError(v, L"TextureMap");
    return static_cast<Texmap*>(t);
}

void SetMap(IParamBlock2* pb, int channel, Texmap* map) {
    if (channel == kDiffuseChannel)
        pb->SetValue(STDMTL_DIFFUSE_MAP, Now(), map);
    else
        pb->SetValue(STDMTL_MAPS, Now(), map, channel);
}

std::optional<Value> GetPart(IParamBlock2* pb, const ChannelName& c) {
    switch (c.part) {
    case Part::Map:
        return Wrap(GetMap(pb, c.channel));
    case Part::Enable:
        return Value::Bool(pb->GetInt(STDMTL_MAP_ENABLES, Now(), c.channel) != 0);
    case Part::Amount:
        return Value::Float(pb->GetFloat(STDMTL_MAP_AMOUNTS, Now(), c.channel));
    }
    return std::nullopt;
}

void SetPart(IParamBlock2* pb, const ChannelName& c, const Value& v) {
    switch (c.part) {
    case Part::Map:
        SetMap(pb, c.channel, ToTexmap(v));
        break;
    case Part::Enable:
        pb->SetValue(STDMTL_MAP_ENABLES, Now(), v.ToBool() ? 1 : 0, c.channel);
        break;
    case Part::Amount:
        pb->SetValue(STDMTL_MAP_AMOUNTS, Now(), v.ToFloat(), c.channel);
        break;
    }
}

// A whole array written to `maps`: only the slots whose map changes are set, so that
// `m.maps[3] = t` (which writes the changed copy back) changes one slot.
void SetMaps(IParamBlock2* pb, const Value& v) {
    if (!v.IsArray()) maxscript::ThrowConversionError(v, L"Array");
    const std::vector<Value> items = v.AsArray();
    if (items.size() != kChannels.size())
        maxscript::ThrowRuntimeError(L"The standard material has 12 map slots, got " +
                                     std::to_wstring(items.size()));
    std::vector<Texmap*> maps;
    for (const Value& item : items)
        maps.push_back(ToTexmap(item));
    for (int c = 0; c < STDMTL_NUM_MAP_CHANNELS; ++c)
        if (GetMap(pb, c) != maps[static_cast<std::size_t>(c)])
            SetMap(pb, c, maps[static_cast<std::size_t>(c)]);
}

} // namespace

Provider StandardMaterialProvider() {
    Provider p;
    p.get = [](ReferenceTarget* t, const std::wstring& name) -> std::optional<Value> {
        IParamBlock2* pb = Block(t);
        if (!pb) return std::nullopt;
        if (SameName(name, L"maps")) {
            std::vector<Value> items;
            for (int c = 0; c < STDMTL_NUM_MAP_CHANNELS; ++c)
                items.push_back(Wrap(GetMap(pb, c)));
            return Value::Array(std::move(items));
        }
        if (auto c = ParseChannelName(name)) return GetPart(pb, *c);
        return std::nullopt;
    };
    p.set = [](ReferenceTarget* t, const std::wstring& name, const Value& v) {
        IParamBlock2* pb = Block(t);
        if (!pb) return false;
        if (SameName(name, L"maps")) {
            SetMaps(pb, v);
            return true;
        }
        auto c = ParseChannelName(name);
        if (!c) return false;
        SetPart(pb, *c, v);
        return true;
    };
    return p;
}

} // namespace host::script
