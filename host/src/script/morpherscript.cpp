// The Morpher's script functions, as in the host (channels 1-based): WM3_MC_BuildFromNode,
// WM3_MC_Delete, WM3_MC_SetName, WM3_MC_GetName, WM3_MC_SetActive, WM3_MC_IsActive,
// WM3_MC_HasTarget, WM3_AddProgressiveMorphNode, WM3_NumberOfProgressiveMorphs and the
// progressive weight (named by its target node) and tension getters and setters.

#include "sdk/inode.h"
#include "sdk/morpher.h"
#include "src/script/registry.h"
#include "src/script/scriptvalues.h"

namespace host::script {

using maxscript::Args;
using maxscript::Value;

namespace {

Modifier* MorpherArg(const Args& args) {
    auto* m = dynamic_cast<Modifier*>(Unwrap(args[0], L"Morpher"));
    if (!m || !MaxMorphModifier(m).IsValidMorphModifier())
        maxscript::ThrowConversionError(args[0], L"Morpher");
    return m;
}

int ChannelArg(const Args& args) {
    const int c = args[1].ToInteger();
    if (c < 1 || c > MaxMorphModifier(MorpherArg(args)).NumMorphChannels())
        maxscript::ThrowRuntimeError(L"Morpher channel out of range: " + args[1].Print());
    return c - 1;
}

MaxMorphChannel ChannelOf(const Args& args) {
    return MaxMorphModifier(MorpherArg(args)).GetMorphChannel(ChannelArg(args));
}

// The index of node among the channel's progressive targets; an error when it is none.
int TargetIndex(const Args& args, INode* node) {
    MaxMorphChannel ch = ChannelOf(args);
    auto* m = dynamic_cast<IMorphChannels*>(MorpherArg(args));
    const int channel = ChannelArg(args);
    for (int j = 0; j < ch.NumProgressiveMorphTargets(); ++j)
        if (m->Target(channel, j) == node) return j;
    maxscript::ThrowRuntimeError(L"Not a progressive target of the channel: " + args[2].Print());
}

} // namespace

void InstallMorpherScripting() {
    SetSceneFunction(L"WM3_MC_BuildFromNode", [](const Args& args) {
        args.ExpectCount(3);
        AddMorphTarget(MorpherArg(args), ChannelArg(args), RequireNode(args[2]));
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_AddProgressiveMorphNode", [](const Args& args) {
        args.ExpectCount(3);
        if (!ChannelOf(args).GetMorphTarget()) return Value::Bool(false);
        AddMorphTarget(MorpherArg(args), ChannelArg(args), RequireNode(args[2]));
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_MC_Delete", [](const Args& args) {
        args.ExpectCount(2);
        DeleteMorphChannel(MorpherArg(args), ChannelArg(args));
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_MC_SetName", [](const Args& args) {
        args.ExpectCount(3);
        ChannelOf(args).SetName(WStr(args[2].ToString()), true);
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_MC_GetName", [](const Args& args) {
        args.ExpectCount(2);
        return Value::String(ChannelOf(args).GetName(true).data());
    });
    SetSceneFunction(L"WM3_MC_SetActive", [](const Args& args) {
        args.ExpectCount(3);
        ChannelOf(args).SetActive(args[2].ToBool());
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_MC_IsActive", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Bool(ChannelOf(args).IsActive());
    });
    SetSceneFunction(L"WM3_MC_HasTarget", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Bool(ChannelOf(args).GetMorphTarget() != nullptr);
    });
    SetSceneFunction(L"WM3_NumberOfProgressiveMorphs", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Integer(ChannelOf(args).NumProgressiveMorphTargets());
    });
    SetSceneFunction(L"WM3_GetProgressiveMorphWeight", [](const Args& args) {
        args.ExpectCount(3);
        const int j = TargetIndex(args, RequireNode(args[2]));
        return Value::Float(ChannelOf(args).GetProgressiveMorphWeight(j));
    });
    SetSceneFunction(L"WM3_SetProgressiveMorphWeight", [](const Args& args) {
        args.ExpectCount(4);
        const int j = TargetIndex(args, RequireNode(args[2]));
        ChannelOf(args).SetProgressiveMorphWeight(j, args[3].ToFloat());
        return Value::Bool(true);
    });
    SetSceneFunction(L"WM3_GetProgressiveMorphTension", [](const Args& args) {
        args.ExpectCount(2);
        return Value::Float(ChannelOf(args).GetProgressiveMorphTension());
    });
    SetSceneFunction(L"WM3_SetProgressiveMorphTension", [](const Args& args) {
        args.ExpectCount(3);
        ChannelOf(args).SetProgressiveMorphTension(args[2].ToFloat());
        return Value::Bool(true);
    });
}

} // namespace host::script
