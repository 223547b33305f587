#include "host/files/scenefiles.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "sdk/assetuser.h"
#include "sdk/layer.h"
#include "sdk/namedsel.h"
#include "sdk/object.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "src/files/format.h"

namespace filetest {

void SceneFileTest::SetUp() {
    host::test::ResetSceneForTest();
    host::test::ClearNotificationLog();
    ip = GetCOREInterface13();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    folder_ = host::PrivateTempDir() + L"/" + std::wstring(name.begin(), name.end());
    std::filesystem::create_directories(std::filesystem::path(folder_));
}

void SceneFileTest::TearDown() {
    host::test::ResetSceneForTest();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder_), ignored);
}

std::wstring SceneFileTest::PathOf(const wchar_t* name) const {
    return folder_ + L"/" + name;
}

INode* SceneFileTest::MakeNode(const wchar_t* name, INode* parent) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
    if (parent) parent->AttachChild(node, FALSE);
    return node;
}

std::vector<int> SceneFileTest::Logged(std::initializer_list<int> codes) {
    std::vector<int> out;
    for (int c : host::test::NotificationLog())
        for (int k : codes)
            if (c == k) out.push_back(c);
    return out;
}

std::wstring DescribeScene() {
    std::wstring out;
    std::function<void(INode*, int)> node = [&](INode* n, int depth) {
        WStr cls = L"-";
        if (Object* obj = n->GetObjectRef()) obj->GetClassName(cls, false);
        ILayer* layer = n->GetLayer();
        out += std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + n->GetName() + L":" +
               cls.str() + L"[" + (layer ? layer->GetName().str() : L"-") + L"]" +
               (n->IsHidden() ? L" hidden" : L"") + L"\n";
        for (int i = 0; i < n->NumberOfChildren(); ++i)
            node(n->GetChildNode(i), depth + 1);
    };
    INode* root = GetCOREInterface()->GetRootNode();
    for (int i = 0; i < root->NumberOfChildren(); ++i)
        node(root->GetChildNode(i), 0);

    ILayerManager* layers = GetCOREInterface13()->GetLayerManager();
    for (int i = 0; i < layers->GetLayerCount(); ++i) {
        ILayer* l = layers->GetLayer(i);
        ILayer* p = l->GetParentLayer();
        out += L"layer " + l->GetName().str() + (p ? L" in " + p->GetName().str() : L"") + L"\n";
    }
    out += L"current " + layers->GetCurrentLayer()->GetName().str() + L"\n";

    INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
    for (int i = 0; i < sets->GetNumNamedSelSets(); ++i) {
        out += std::wstring(L"set ") + sets->GetNamedSelSetName(i) + L":";
        for (int j = 0; j < sets->GetNamedSelSetItemCount(i); ++j)
            out += std::wstring(L" ") + sets->GetNamedSelSetItem(i, j)->GetName();
        out += L"\n";
    }
    for (int i = 0; i < root->GetXRefFileCount(); ++i) {
        out += L"xref " + root->GetXRefFile(i).GetFileName().str() +
               (root->IsXRefHidden(i) ? L" hidden" : L"") +
               ((root->GetXRefFlags(i) & XREF_DISABLED) ? L" disabled" : L"") + L" with " +
               std::to_wstring(root->GetXRefTree(i)->NumberOfChildren()) + L" nodes\n";
    }
    out += L"effects " + std::to_wstring(GetCOREInterface()->NumEffects()) + L"\n";
    return out;
}

std::vector<INode*> SceneNodes() {
    std::vector<INode*> nodes;
    std::function<void(INode*)> walk = [&](INode* n) {
        nodes.push_back(n);
        for (int i = 0; i < n->NumberOfChildren(); ++i)
            walk(n->GetChildNode(i));
    };
    walk(GetCOREInterface()->GetRootNode());
    return nodes;
}

std::size_t ChunkAt(const std::vector<std::uint8_t>& b,
                    std::initializer_list<std::pair<USHORT, int>> path) {
    using namespace host::files;
    std::size_t pos = kPreambleSize, end = b.size(), found = b.size();
    for (auto [id, nth] : path) {
        for (;;) {
            if (pos + 6 > end) return b.size();
            auto cid = static_cast<USHORT>(b[pos] | (b[pos + 1] << 8));
            std::size_t len = b[pos + 2] | (b[pos + 3] << 8) | (b[pos + 4] << 16) |
                              (std::size_t(b[pos + 5]) << 24);
            if (cid == id && nth-- == 0) {
                found = pos;
                end = pos + 6 + len;
                pos += 6 + (id == CLASS ? 12 : id == OBJECT ? 8 : id == XREF ? 4 : 0);
                break;
            }
            pos += 6 + len;
        }
    }
    return found;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> ReadBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace filetest
