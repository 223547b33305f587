#include "src/scene/coreinterface.h"

#include <algorithm>
#include <filesystem>

#include "sdk/classdesc.h"
#include "sdk/paths.h"
#include "sdk/tempdir.h"
#include "sdk/textconv.h"
#include "sdk/ui.h"
#include "src/layers/layersinternal.h"
#include "src/scene/reflist.h"
#include "src/scene/scenestate.h"

namespace host {

CoreInterface& CoreInterface::Get() {
    static CoreInterface* core = new CoreInterface();
    return *core;
}

INode* CoreInterface::GetRootNode() {
    return SceneState::Get().Root();
}

INode* CoreInterface::GetINodeByHandle(ULONG handle) {
    return SceneState::Get().ByHandle(handle);
}

INode* CoreInterface::GetINodeByName(const wchar_t* name) {
    return SceneState::Get().ByName(name);
}

void* CoreInterface::CreateInstance(SClass_ID superID, Class_ID classID) {
    return host::CreateInstance(superID, classID);
}

TimeValue CoreInterface::GetTime() {
    return SceneState::Get().time;
}

void CoreInterface::SetTime(TimeValue t, BOOL) {
    SceneState::Get().time = t;
}

BOOL CoreInterface::GetQuietMode(BOOL checkServerMode) {
    const SceneState& scene = SceneState::Get();
    return scene.quiet || (checkServerMode && scene.networkServer);
}

void CoreInterface::SetQuietMode(BOOL onOff) {
    SceneState::Get().quiet = onOff != 0;
}

BOOL CoreInterface::IsNetworkRenderServer() {
    return SceneState::Get().networkServer;
}

void CoreInterface::SetNetworkRenderServer(BOOL onOff) {
    SceneState::Get().networkServer = onOff != 0;
}

const WStr& CoreInterface::GetCurFilePath() {
    return SceneState::Get().filePath;
}

const WStr& CoreInterface::GetCurFileName() {
    return SceneState::Get().fileName;
}

BOOL CoreInterface::IsSceneSaveRequired() {
    return SceneState::Get().saveRequired;
}

void CoreInterface::SetSaveRequiredFlag(BOOL required) {
    SceneState::Get().saveRequired = required != 0;
}

namespace {

WStr DefaultDir(int which) {
    std::error_code ec;
    switch (which) {
    case APP_SCENE_DIR:
        return WStr(std::filesystem::current_path(ec).wstring());
    case APP_MAXROOT_DIR:
        return WStr(std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().wstring());
    case APP_TEMP_DIR:
        return WStr(PrivateTempDir());
    default:
        return WStr();
    }
}

} // namespace

const wchar_t* CoreInterface::GetDir(int which) {
    auto& dirs = SceneState::Get().dirs;
    auto it = dirs.find(which);
    if (it == dirs.end()) it = dirs.emplace(which, DefaultDir(which)).first;
    return it->second.data();
}

HWND CoreInterface::GetMAXHWnd() {
    // The user interface's main window, the owner of the host's dialogs.
    return ::GetMAXHWnd();
}

int CoreInterface::NumEffects() {
    return SceneState::Get().Effects()->NumRefs();
}

ReferenceTarget* CoreInterface::GetEffect(int i) {
    return SceneState::Get().Effects()->GetReference(i);
}

void CoreInterface::AddEffect(ReferenceTarget* effect) {
    if (effect) SceneState::Get().Effects()->Append(effect);
}

void CoreInterface::DeleteEffect(int i) {
    RefList* effects = SceneState::Get().Effects();
    if (i < 0 || i >= effects->NumRefs()) return;
    ReferenceTarget* effect = effects->GetReference(i);
    effects->Put(i, nullptr);
    effects->Compact();
    if (effect) effect->MaybeAutoDelete();
}

ILayerManager* CoreInterface::GetLayerManager() {
    return &SceneLayers();
}

namespace {

WStr WithoutTrailingSeparators(const WStr& path) {
    std::wstring p = path.str();
    while (p.size() > 1 && (p.back() == L'/' || p.back() == L'\\'))
        p.pop_back();
    return WStr(p);
}

} // namespace

void SetDir(int which, const WStr& path) {
    SceneState::Get().dirs[which] = WithoutTrailingSeparators(path);
}

void SetProjectFolder(const WStr& path) {
    const WStr folder = WithoutTrailingSeparators(path);
    SceneState::Get().projectFolder = folder;
    SetDir(APP_SCENE_DIR, WStr(PathJoin(folder.str(), L"scenes")));
}

const WStr& GetProjectFolder() {
    WStr& folder = SceneState::Get().projectFolder;
    if (folder.isNull()) {
        std::error_code ec;
        folder = WStr(FromUtf8(std::filesystem::current_path(ec).string()));
    }
    return folder;
}

void SetCurFilePath(const WStr& path) {
    std::wstring p = path.str();
    std::replace(p.begin(), p.end(), L'\\', L'/');
    SceneState& scene = SceneState::Get();
    scene.filePath = WStr(p);
    const std::size_t slash = p.find_last_of(L'/');
    scene.fileName = WStr(slash == std::wstring::npos ? p : p.substr(slash + 1));
}

void SetCurFilePath(const std::filesystem::path& path) {
    SetCurFilePath(WStr(path.wstring()));
}

} // namespace host

Interface* GetCOREInterface() {
    return &host::CoreInterface::Get();
}

Interface7* GetCOREInterface7() {
    return &host::CoreInterface::Get();
}

Interface9* GetCOREInterface9() {
    return &host::CoreInterface::Get();
}

Interface13* GetCOREInterface13() {
    return &host::CoreInterface::Get();
}
