#pragma once
// The plug-in loaded once per program and Qt started on the offscreen platform (a test
// environment); each test gets a fresh INI file, an empty scene and a cleared recorder that
// fails on unanswered requests, and leaves the windows hidden.

#include <gtest/gtest.h>

#include <QPoint>
#include <QString>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helper/TorvanesHelper.h"
#include "sdk/interface.h"
#include "sdk/mxs.h"
#include "support/torvanes_loaded.h"

class QTableWidget;
class TorvanesQtManager;

namespace uitest {

// A reference's settings as a test makes them (with the helper's reactions off).
struct RefSpec {
    const wchar_t* name = L"ref";
    const wchar_t* fileName = L"";
    const wchar_t* proxyFileName = L"";
    int active = 1;
    int proxyViewport = 0;
    int proxyRender = 0;
    int selected = 0;
    INode* parent = nullptr;
};

// Scene files to reference, made by a script with the host's classes: a town (two boxes, one
// bent, a light, a dummy and a camera), its proxy (one box) and a file with two nodes of the same
// name.
struct ReferencedFiles {
    std::wstring town;
    std::wstring townProxy;
    std::wstring twins;
};

// The nodes' names, in their order.
std::vector<std::wstring> Names(const std::vector<INode*>& nodes);

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the script text and answers its value as text; a script error fails the test.
    std::wstring Run(const std::wstring& script);
    // Makes the referenced files in a folder of the test's own (removed by TearDown) and leaves
    // an empty scene.
    ReferencedFiles MakeReferencedFiles();
    // OpenTorvanesManager() through the script engine; answers the window.
    TorvanesQtManager* Open();

    // A helper node made by the helper's class, its parameters written directly.
    INode* AddRef(const RefSpec& spec);
    INode* Dummy(const wchar_t* name, INode* parent = nullptr);
    static IParamBlock2* Block(INode* node);
    static int Param(INode* node, ParamID id);
    // Writes a parameter as a script would: under an undo step, the helper reacting.
    static void WriteParam(INode* node, ParamID id, int value, const wchar_t* label = L"edit");

    // The helper nodes of the scene in depth-first order, walked here independently.
    std::vector<INode*> HelperNodesInOrder();
    std::vector<std::wstring> RowTexts(int column);
    std::vector<int> SelectedRows();
    std::vector<int> SelectedFlags();
    // A click on row's first cell, with the keyboard modifiers held.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // INI keys of the section "Torvanes", as the plug-in reads them; nullopt when missing.
    std::optional<int> Ini(const wchar_t* key);
    void SetIni(const wchar_t* key, int value);
    // The texts of the INI writes in the script log since the fixture started it.
    std::vector<std::wstring> IniWrites();

    // A reference made and loaded as the static interface's AddTorvane makes it.
    static INode* Load(const std::wstring& file, const std::wstring& proxy = L"",
                       bool active = true, bool proxyViewport = false);
    // The scene nodes that a reference merged (its node records' nodes).
    static std::vector<INode*> Content(INode* helperNode);
    static INode* ContentNamed(INode* helperNode, const std::wstring& name);
    // The shot's overrides on a loaded town, each its own undo step: "Base" renamed "Base
    // local", "Tower" coloured, "Lamp" moved. HasOverrides tells whether all three are there.
    static void Override(INode* helperNode);
    static bool HasOverrides(INode* helperNode);
    // Every node of the scene, root excluded, depth first.
    std::vector<INode*> SceneNodes();

    // The folder where the tests leave their pictures.
    static QString Artefacts();

    TorvanesQtManager* window = nullptr;
    QTableWidget* table = nullptr;
    Interface13* ip = GetCOREInterface13();
    std::unique_ptr<host::test::ExecutedScriptLog> scripts;

private:
    std::filesystem::path ini_;
    std::filesystem::path files_;
};

} // namespace uitest
