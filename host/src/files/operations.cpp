// Save, open, merge, save-nodes, reset and new scene: the notifications around them, the
// scene-file state (path, save-required flag) and the error reporting.

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "maxscript/maxscript.h"
#include "scenereader.h"
#include "scenewriter.h"
#include "script.h"
#include "sdk/assetuser.h"
#include "sdk/filetime.h"
#include "sdk/hold.h"
#include "sdk/interface.h"
#include "sdk/notify.h"
#include "sdk/notifycodes.h"
#include "sdk/paths.h"
#include "sdk/scenefile.h"
#include "sdk/scenehost.h"
#include "src/files/faults.h"
#include "src/files/replacefile.h"
#include "src/os/readaccess.h"

namespace host {

namespace {

WStr& LastError() {
    static WStr error;
    return error;
}

// Records the failure and prints it to the listener; answers FALSE.
BOOL Fail(const wchar_t* action, const std::wstring& path, const std::wstring& reason) {
    WStr text;
    text.printf(L"%s \"%s\": %s", action, path.c_str(), reason.c_str());
    LastError() = text;
    maxscript::Listener().puts((L"-- " + text.str() + L"\n").c_str());
    return FALSE;
}

bool ReadFile(const std::wstring& path, std::vector<std::uint8_t>& bytes, std::wstring& error) {
    const std::filesystem::path native(ToNativePath(path));
    std::error_code ec;
    const int fd = std::filesystem::is_regular_file(native, ec) ? OpenForReading(native.c_str())
                                                                : (errno = ENOENT, -1);
    if (fd < 0) {
        error = errno == EBUSY ? std::wstring(kSharingViolationText)
                               : std::wstring(L"the file cannot be opened");
        return false;
    }
    // Read to its end: the size it had at the open may change while it is read.
    bytes.clear();
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    if (!ok) error = L"the file cannot be read";
    return ok;
}

bool WriteFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
               std::wstring& error) {
    return files::ReplaceFile(std::filesystem::path(ToNativePath(path)), bytes, error);
}

void SetFilePath(const std::wstring& path) {
    SetCurFilePath(WStr(path));
    files::UpdateScriptFileGlobals(path);
}

void AnnounceNodes(const std::vector<INode*>& nodes) {
    for (INode* node : nodes)
        BroadcastNotification(NOTIFY_NODE_CREATED, node);
}

// The pieces shared by save and save-nodes: 13, write, 14 (also after a failure; its call
// parameter names the file written, null when nothing was).
template <class Write>
BOOL SaveWith(const wchar_t* action, const wchar_t* path, Write write, bool isSceneSave) {
    std::wstring file = NormalizePath(path ? path : L"");
    BroadcastNotification(NOTIFY_FILE_PRE_SAVE, const_cast<wchar_t*>(file.c_str()));
    try {
        files::MaybeFail(isSceneSave ? test::FileOperation::Save : test::FileOperation::SaveNodes,
                         test::FaultPoint::Start);
    } catch (...) {
        BroadcastNotification(NOTIFY_FILE_POST_SAVE);
        throw;
    }
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    BOOL ok = TRUE;
    if (file.empty()) {
        ok = Fail(action, file, L"no file name");
    } else if (!write(bytes, error) || !WriteFile(file, bytes, error)) {
        ok = Fail(action, file, error);
    } else {
        LastError() = WStr();
        if (isSceneSave) {
            SetFilePath(file);
            GetCOREInterface()->SetSaveRequiredFlag(FALSE);
        }
    }
    BroadcastNotification(NOTIFY_FILE_POST_SAVE, ok ? const_cast<wchar_t*>(file.c_str()) : nullptr);
    return ok;
}

void ClearSceneFor(int pre, int post) {
    BroadcastNotification(pre);
    ClearScene();
    SetFilePath(L"");
    GetCOREInterface()->SetSaveRequiredFlag(FALSE);
    BroadcastNotification(post);
}

} // namespace

const WStr& LastSceneFileError() {
    return LastError();
}

BOOL SaveSceneFile(const wchar_t* path) {
    return SaveWith(L"Cannot save scene file", path, files::WriteScene, true);
}

BOOL SaveNodesToFile(const INodeTab* nodes, const wchar_t* path) {
    INodeTab none;
    const INodeTab& list = nodes ? *nodes : none;
    return SaveWith(
        L"Cannot save nodes to file", path,
        [&](std::vector<std::uint8_t>& bytes, std::wstring& error) {
            return files::WriteNodes(list, bytes, error);
        },
        false);
}

namespace {

// The open after the file was read (bytes null when it could not be; error says why).
BOOL Open(const std::wstring& file, std::vector<std::uint8_t>* bytes, std::wstring error) {
    int kind = 0;
    BroadcastNotification(NOTIFY_FILE_PRE_OPEN, &kind);
    try {
        files::MaybeFail(test::FileOperation::Open, test::FaultPoint::Start);
    } catch (...) {
        BroadcastNotification(NOTIFY_FILE_POST_OPEN);
        throw;
    }
    std::vector<INode*> nodes;
    files::SceneDataItems scriptData;
    bool read = false;
    {
        files::SceneReader reader;
        read = bytes && reader.Read(std::move(*bytes), error);
        if (read) {
            nodes = reader.Open();
            scriptData = reader.SceneData();
        }
    }
    if (!read) {
        Fail(L"Cannot open scene file", file, error);
    } else {
        SetFilePath(file);
        // Entries' files are found relative to the opened file too.
        INode* root = GetCOREInterface()->GetRootNode();
        for (int i = 0; i < root->GetXRefFileCount(); ++i)
            LoadXRefTree(i);
        ClearUndoBuffer();
        GetCOREInterface()->SetSaveRequiredFlag(FALSE);
        LastError() = WStr();
        AnnounceNodes(nodes);
        files::LoadSceneData(scriptData);
    }
    // Handlers may load and merge other files before the open returns.
    BroadcastNotification(NOTIFY_FILE_POST_OPEN);
    return read ? TRUE : FALSE;
}

BOOL Merge(const std::wstring& file, std::vector<std::uint8_t>* bytes, std::wstring error,
           BOOL selMerged, int dupAction, const Tab<WStr>* mrgList, int dupMtlAction) {
    const bool knownDup = dupAction == kMergeDupKeepBoth || dupAction == kMergeDupSkip ||
                          dupAction == kMergeDupDeleteOld || dupAction == kMergeDupRename;
    const bool knownMtl =
        dupMtlAction == kMergeDupMtlKeepMerged || dupMtlAction == kMergeDupMtlUseScene;
    if (!knownDup || !knownMtl)
        return Fail(L"Cannot merge scene file", file,
                    L"duplicate actions 1, 2, 3 and 1000, material actions 1000 and 1001 only");
    files::MaybeFail(test::FileOperation::Merge, test::FaultPoint::Start);

    std::vector<INode*> nodes;
    {
        files::SceneReader reader;
        if (!bytes || !reader.Read(std::move(*bytes), error))
            return Fail(L"Cannot merge scene file", file, error);
        nodes = reader.Merge(files::MergeOptions{mrgList, dupAction, dupMtlAction});
    }
    try {
        files::MaybeFail(test::FileOperation::Merge, test::FaultPoint::AfterContent);
    } catch (...) {
        // Nodes that entered the scene were announced, as the host does while it adds them.
        AnnounceNodes(nodes);
        throw;
    }
    ClearUndoBuffer();
    GetCOREInterface()->SetSaveRequiredFlag(TRUE);
    LastError() = WStr();
    if (selMerged) {
        INodeTab merged;
        merged.Append(static_cast<int>(nodes.size()), nodes.data());
        GetCOREInterface()->ClearNodeSelection(FALSE);
        GetCOREInterface()->SelectNodeTab(merged, TRUE, FALSE);
    }
    AnnounceNodes(nodes);
    // Handlers may merge again (nested loads) before this merge returns.
    BroadcastNotification(NOTIFY_FILE_POST_MERGE);
    return TRUE;
}

constexpr const wchar_t* kMemoryFile = L"<memory>";

} // namespace

BOOL LoadSceneFile(const wchar_t* path) {
    std::wstring file = NormalizePath(path ? path : L"");
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    bool read = ReadFile(file, bytes, error);
    return Open(file, read ? &bytes : nullptr, error);
}

BOOL MergeSceneFile(const wchar_t* path, BOOL mergeAll, BOOL selMerged, BOOL refresh, int dupAction,
                    const Tab<WStr>* mrgList, int dupMtlAction, int reparentAction,
                    BOOL includeFullGroup, BOOL last) {
    std::wstring file = NormalizePath(path ? path : L"");
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    bool read = ReadFile(file, bytes, error);
    return Merge(file, read ? &bytes : nullptr, error, selMerged, dupAction, mrgList, dupMtlAction);
}

BOOL ReadSceneFileNodeNames(const wchar_t* path, std::vector<std::wstring>& names) {
    std::wstring file = NormalizePath(path ? path : L"");
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    bool read = false;
    {
        files::SceneReader reader; // frees what it read: nothing joins the scene
        read = ReadFile(file, bytes, error) && reader.Read(std::move(bytes), error);
        if (read) names = reader.NodeNames();
    }
    return read ? TRUE : Fail(L"Cannot open scene file", file, error);
}

BOOL LoadXRefTree(int entry) {
    INode* root = GetCOREInterface()->GetRootNode();
    INode* tree = root->GetXRefTree(entry);
    // A disabled entry is never resolved: no file of its name is read.
    if (!tree || (root->GetXRefFlags(entry) & XREF_DISABLED)) return FALSE;
    const WStr full = root->GetXRefFile(entry).GetFullFilePath();
    if (full.isNull()) return FALSE; // a missing file leaves the tree as it is
    const std::wstring file = NormalizePath(full.data());
    BroadcastNotification(NOTIFY_MERGE_SUSPEND_BEGIN);
    std::vector<std::uint8_t> bytes;
    std::wstring error;
    BOOL ok = TRUE;
    {
        files::SceneReader reader;
        if (ReadFile(file, bytes, error) && reader.Read(std::move(bytes), error))
            reader.IntoTree(tree);
        else
            ok = Fail(L"Cannot load external reference", file, error);
    }
    BroadcastNotification(NOTIFY_MERGE_SUSPEND_END);
    return ok;
}

void ResetScene(BOOL) {
    ClearSceneFor(NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_POST_RESET);
}

void NewScene() {
    ClearSceneFor(NOTIFY_SYSTEM_PRE_NEW, NOTIFY_SYSTEM_POST_NEW);
}

namespace test {

BOOL LoadSceneFromBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    return Open(kMemoryFile, &bytes, {});
}

BOOL MergeSceneFromBytes(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    return Merge(kMemoryFile, &bytes, {}, FALSE, kMergeDupKeepBoth, nullptr,
                 kMergeDupMtlKeepMerged);
}

} // namespace test

} // namespace host
