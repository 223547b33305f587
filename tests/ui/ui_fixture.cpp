#include "ui_fixture.h"

#include "core/classids.h"
#include "core/scriptliteral.h"
#include "core/settings.h"
#include "helper/TorvanesInterface.h"
#include "maxscript/maxscript.h"
#include "qt/qtbridge.h"
#include "qt/qthelpers.h"
#include "sdk/fpscript.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/matrix3.h"
#include "sdk/scenehost.h"
#include "sdk/tempdir.h"
#include "sdk/uirecorder.h"
#include "ui/TorvanesManager.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/TorvanesQtManager.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTest>

namespace {

// Qt for the whole program, on the offscreen platform; at the end the host's main window goes
// (and the plug-in's windows with it), then the application.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { host::qt::Application(); }
    void TearDown() override { host::qt::Shutdown(); }
};

[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

int testNumber = 0;

void HideWindows() {
    if (ManagerWindow) ManagerWindow->hide();
    if (AdvancedResetWindow) AdvancedResetWindow->hide();
}

} // namespace

namespace uitest {

std::vector<std::wstring> Names(const std::vector<INode*>& nodes) {
    std::vector<std::wstring> names;
    for (INode* node : nodes)
        names.push_back(node->GetName());
    return names;
}

void ManagerTest::SetUp() {
    LoadTorvanes();
    host::InstallScriptBridge();
    HideWindows();
    ini_ = std::filesystem::path(host::PrivateTempDir()) /
           ("ui-test-" + std::to_string(++testNumber) + ".ini");
    std::filesystem::remove(ini_);
    maxscript::SetMaxIniFile(ini_);
    host::test::ResetSceneForTest();
    host::ClearUndoBuffer();
    // The host's installation folder: where the build installs the plug-in's icons.
    host::SetDir(APP_MAXROOT_DIR, WStr(QStringLiteral(TORVANES_HOST_ROOT).toStdWString().c_str()));
    host::test::ClearUi();
    host::test::ClearHostIconRequests();
    host::test::SetFailWhenUnanswered(true);
    scripts = std::make_unique<host::test::ExecutedScriptLog>();
}

void ManagerTest::TearDown() {
    HideWindows();
    EXPECT_TRUE(host::test::UiRequests(host::ui::RequestKind::UnexpectedWindow).empty())
        << "a modal window opened outside the seams";
    scripts.reset();
    host::test::SetFailWhenUnanswered(false);
    host::test::ClearUi();
    host::test::ResetSceneForTest();
    host::ClearUndoBuffer();
    std::filesystem::remove(ini_);
    if (!files_.empty()) std::filesystem::remove_all(files_);
}

std::wstring ManagerTest::Run(const std::wstring& script) {
    try {
        return maxscript::Execute(script).Print();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "script failed: " << e.what();
    }
    return L"";
}

ReferencedFiles ManagerTest::MakeReferencedFiles() {
    files_ =
        std::filesystem::path(host::PrivateTempDir()) / ("ui-files-" + std::to_string(testNumber));
    std::filesystem::create_directories(files_);
    const ReferencedFiles files{(files_ / "town.max").wstring(),
                                (files_ / "town_proxy.max").wstring(),
                                (files_ / "twins.max").wstring()};
    const auto literal = [](const std::wstring& path) {
        return std::wstring(MaxScriptStringLiteral(WStr(path.c_str())).data());
    };
    Run(L"resetMaxFile #noPrompt\n"
        L"base = Box name:\"Base\" length:40 width:40 height:4\n"
        L"tower = Box name:\"Tower\" length:10 width:10 height:30 pos:[0,0,4]\n"
        L"addModifier tower (Bend angle:15)\n"
        L"Omnilight name:\"Lamp\" pos:[0,0,50]\n"
        L"Dummy name:\"Marker\"\n"
        L"Freecamera name:\"View\" pos:[0,-100,20]\n"
        L"saveMaxFile " +
        literal(files.town) +
        L"\n"
        L"resetMaxFile #noPrompt\n"
        L"Box name:\"Block\" length:40 width:40 height:34\n"
        L"saveMaxFile " +
        literal(files.townProxy) +
        L"\n"
        L"resetMaxFile #noPrompt\n"
        L"Box name:\"Twin\"\n"
        L"Sphere name:\"Twin\"\n"
        L"saveMaxFile " +
        literal(files.twins) +
        L"\n"
        L"resetMaxFile #noPrompt\n");
    return files;
}

TorvanesQtManager* ManagerTest::Open() {
    EXPECT_EQ(Run(L"OpenTorvanesManager()"), L"OK");
    window = ManagerWindow;
    table = window ? window->table : nullptr;
    return window;
}

INode* ManagerTest::AddRef(const RefSpec& spec) {
    auto* helper = static_cast<TorvanesHelper*>(
        static_cast<Animatable*>(ip->CreateInstance(SCLASS_HELPER, TORVANESHELPER_CLASS_ID)));
    INode* node = ip->CreateObjectNode(helper, spec.name);
    if (spec.parent) spec.parent->AttachChild(node);
    IParamBlock2* block = helper->GetParamBlock(0);
    helper->SetAccessorEnabled(0);
    block->SetValue(kHelperActive, 0, spec.active);
    block->SetValue(kHelperFileName, 0, spec.fileName);
    block->SetValue(kHelperProxyFileName, 0, spec.proxyFileName);
    block->SetValue(kHelperUseProxyInViewport, 0, spec.proxyViewport);
    block->SetValue(kHelperUseProxyInRender, 0, spec.proxyRender);
    block->SetValue(kHelperSelectedInManager, 0, spec.selected);
    helper->SetAccessorEnabled(1);
    return node;
}

INode* ManagerTest::Dummy(const wchar_t* name, INode* parent) {
    INode* node = ip->CreateObjectNode(host::NewDummyObject(), name);
    if (parent) parent->AttachChild(node);
    return node;
}

IParamBlock2* ManagerTest::Block(INode* node) {
    TorvanesHelper* helper = GetTorvanesHelperOf(node);
    return helper ? helper->GetParamBlock(0) : nullptr;
}

int ManagerTest::Param(INode* node, ParamID id) {
    IParamBlock2* block = Block(node);
    return block ? block->GetInt(id, 0) : -1;
}

void ManagerTest::WriteParam(INode* node, ParamID id, int value, const wchar_t* label) {
    theHold.Begin();
    Block(node)->SetValue(id, 0, value);
    theHold.Accept(label);
}

std::vector<INode*> ManagerTest::HelperNodesInOrder() {
    std::vector<INode*> out;
    std::vector<INode*> stack{ip->GetRootNode()};
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        if (GetTorvanesHelperOf(node)) out.push_back(node);
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChildNode(i));
    }
    return out;
}

std::vector<std::wstring> ManagerTest::RowTexts(int column) {
    std::vector<std::wstring> texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem* item = table->item(row, column);
        texts.push_back(item ? item->text().toStdWString() : L"<none>");
    }
    return texts;
}

std::vector<int> ManagerTest::SelectedRows() {
    std::vector<int> rows;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->selectionModel()->isRowSelected(row, QModelIndex())) rows.push_back(row);
    return rows;
}

std::vector<int> ManagerTest::SelectedFlags() {
    std::vector<int> flags;
    for (INode* node : HelperNodesInOrder())
        flags.push_back(Param(node, kHelperSelectedInManager));
    return flags;
}

void ManagerTest::ClickRow(int row, Qt::KeyboardModifiers modifiers) {
    const QRect cell = table->visualRect(table->model()->index(row, 0));
    ASSERT_TRUE(cell.isValid()) << "row " << row << " is not shown";
    QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
}

std::optional<int> ManagerTest::Ini(const wchar_t* key) {
    int value = 0;
    if (!GetIniInt(WStr(key), &value)) return std::nullopt;
    return value;
}

void ManagerTest::SetIni(const wchar_t* key, int value) {
    SetIniInt(WStr(key), value);
}

std::vector<std::wstring> ManagerTest::IniWrites() {
    std::vector<std::wstring> writes;
    for (const std::wstring& text : scripts->Texts())
        if (text.rfind(L"SetINISetting", 0) == 0) writes.push_back(text);
    return writes;
}

INode* ManagerTest::Load(const std::wstring& file, const std::wstring& proxy, bool active,
                         bool proxyViewport) {
    return AddTorvane(WStr(file), WStr(proxy), TRUE, active ? TRUE : FALSE,
                      proxyViewport ? TRUE : FALSE, FALSE);
}

std::vector<INode*> ManagerTest::Content(INode* helperNode) {
    std::vector<INode*> nodes;
    TorvanesHelper* helper = GetTorvanesHelperOf(helperNode);
    if (!helper) return nodes;
    const Tab<INode*> own = helper->GetNodes();
    for (int i = 0; i < own.Count(); ++i)
        if (own[i]) nodes.push_back(own[i]);
    return nodes;
}

INode* ManagerTest::ContentNamed(INode* helperNode, const std::wstring& name) {
    for (INode* node : Content(helperNode))
        if (name == node->GetName()) return node;
    return nullptr;
}

namespace {
constexpr DWORD kLocalWire = 0x00123456;
const Point3 kLocalLampPos(7, 8, 50);
} // namespace

void ManagerTest::Override(INode* helperNode) {
    INode* base = ContentNamed(helperNode, L"Base");
    INode* tower = ContentNamed(helperNode, L"Tower");
    INode* lamp = ContentNamed(helperNode, L"Lamp");
    ASSERT_TRUE(base && tower && lamp);
    theHold.Begin();
    base->SetName(L"Base local");
    theHold.Accept(L"Rename");
    theHold.Begin();
    tower->SetWireColor(kLocalWire);
    theHold.Accept(L"Wire colour");
    theHold.Begin();
    Matrix3 tm = lamp->GetNodeTM(0);
    tm.SetTrans(kLocalLampPos);
    lamp->SetNodeTM(0, tm);
    theHold.Accept(L"Move");
}

bool ManagerTest::HasOverrides(INode* helperNode) {
    INode* tower = ContentNamed(helperNode, L"Tower");
    INode* lamp = ContentNamed(helperNode, L"Lamp");
    return ContentNamed(helperNode, L"Base local") && !ContentNamed(helperNode, L"Base") && tower &&
           tower->GetWireColor() == kLocalWire && lamp &&
           lamp->GetNodeTM(0).GetTrans() == kLocalLampPos;
}

std::vector<INode*> ManagerTest::SceneNodes() {
    std::vector<INode*> out;
    std::vector<INode*> stack{ip->GetRootNode()};
    while (!stack.empty()) {
        INode* node = stack.back();
        stack.pop_back();
        if (node != ip->GetRootNode()) out.push_back(node);
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i)
            stack.push_back(node->GetChildNode(i));
    }
    return out;
}

QString ManagerTest::Artefacts() {
    const QString dir = QStringLiteral(TORVANES_TEST_ARTEFACTS);
    QDir().mkpath(dir);
    return dir;
}

} // namespace uitest
