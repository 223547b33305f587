// The property edits: each control of the panel writes its parameter on every selected
// reference as one undo step, or nothing where nothing changed.
#include "ui_fixture.h"

#include "core/settings.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/uirecorder.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/TorvanesQtManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

using host::ui::RequestKind;
using uitest::ManagerTest;

const WStr kLabel(L"Torvane Parameter Change");

std::vector<std::wstring> UndoLabels() {
    std::vector<std::wstring> labels;
    for (int i = 0; i < host::test::UndoEntryCount(); ++i)
        labels.push_back(host::test::UndoLabel(i).data());
    return labels;
}

// Three references to the town, its proxy named but not shown; the first two selected.
class Edits : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        files = MakeReferencedFiles();
        // The file with two nodes of one name would warn at every load.
        SetShowDuplicatedNamesWarning(0);
        for (INode*& ref : refs)
            ref = Load(files.town, files.townProxy);
        WriteParam(refs[2], kHelperSelectedInManager, 0);
    }
    void Retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    std::wstring Str(INode* node, ParamID id) {
        const wchar_t* s = Block(node)->GetStr(id, 0, 0);
        return s ? s : L"";
    }
    void SetQuietly(INode* node, ParamID id, int value) {
        GetTorvanesHelperOf(node)->SetAccessorEnabled(0);
        Block(node)->SetValue(id, 0, value);
        GetTorvanesHelperOf(node)->SetAccessorEnabled(1);
    }
    uitest::ReferencedFiles files;
    INode* refs[3] = {};
};

// ---- The six boxes --------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    DisplayTristateCheckBox* TorvanesQtManager::*box;
    void (TorvanesQtManager::*slot)(Qt::CheckState);
    ParamID id;
    bool repopulates;
    bool reacts; // the helper loads or reloads on a change, which clears the undo buffer
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class Boxes : public Edits, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(Boxes, AClickWritesEverySelectedReferenceAndAPartialStateNothing) {
    const BoxCase& c = GetParam();
    SetQuietly(refs[0], c.id, 1);
    SetQuietly(refs[1], c.id, 0);
    SetQuietly(refs[2], c.id, 0);
    Open();
    DisplayTristateCheckBox* box = window->*c.box;
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    const int entries = host::test::UndoEntryCount();

    // The partial state comes only from the window: it writes nothing.
    (window->*c.slot)(Qt::PartiallyChecked);
    EXPECT_EQ(host::test::UndoEntryCount(), entries);
    EXPECT_EQ(Param(refs[0], c.id), 1);
    EXPECT_EQ(Param(refs[1], c.id), 0);

    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(Param(refs[0], c.id), 1);
    EXPECT_EQ(Param(refs[1], c.id), 1);
    EXPECT_EQ(Param(refs[2], c.id), 0) << "not selected";
    if (!c.reacts) {
        EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
        EXPECT_EQ(host::test::UndoLabel(0), kLabel);
    }
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(Param(refs[0], c.id), 0);
    EXPECT_EQ(Param(refs[1], c.id), 0);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    if (!c.reacts) {
        // Each click one step: undo restores the values the click found.
        ASSERT_TRUE(host::Undo());
        EXPECT_EQ(Param(refs[0], c.id), 1);
        EXPECT_EQ(Param(refs[1], c.id), 1);
    }

    // The window's own rebuild, apart from the refreshes the helpers ask for while it is shown.
    window->hide();
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    (window->*c.slot)(Qt::Checked);
    EXPECT_EQ(rebuilds.count(), c.repopulates ? 1 : 0);
    EXPECT_EQ(Param(refs[0], c.id), 1);
    EXPECT_EQ(Param(refs[1], c.id), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, Boxes,
    ::testing::Values(
        BoxCase{"Active", &TorvanesQtManager::checkActive, &TorvanesQtManager::OnActiveToggled,
                kHelperActive, true, true},
        BoxCase{"UseNamePrefix", &TorvanesQtManager::checkUseNamePrefix,
                &TorvanesQtManager::OnUseNamePrefixToggled, kHelperUseNamePrefix, false, true},
        BoxCase{"UseInViewport", &TorvanesQtManager::checkProxyViewport,
                &TorvanesQtManager::OnProxyViewportToggled, kHelperUseProxyInViewport, true, true},
        BoxCase{"UseInRender", &TorvanesQtManager::checkProxyRender,
                &TorvanesQtManager::OnProxyRenderToggled, kHelperUseProxyInRender, true, false},
        BoxCase{"PersistInScene", &TorvanesQtManager::checkPersist,
                &TorvanesQtManager::OnPersistToggled, kHelperPersistRef, false, false},
        BoxCase{"Overlay", &TorvanesQtManager::checkOverlay, &TorvanesQtManager::OnOverlayToggled,
                kHelperOverlay, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Persist and the reload policy ----------------------------------------------------------

TEST_F(Edits, UncheckingPersistDisablesTheReloadChoiceBeforeTheWrite) {
    for (INode* ref : refs)
        SetQuietly(ref, kHelperPersistRef, 1);
    Open();
    ASSERT_TRUE(window->comboReloadType->isEnabled());
    // What the first reference holds when the choice is disabled.
    std::vector<int> seen;
    struct Watcher : QObject {
        std::function<void()> onChange;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::EnabledChange) onChange();
            return false;
        }
    } watcher;
    watcher.onChange = [&] {
        if (!window->comboReloadType->isEnabled())
            seen.push_back(Param(refs[0], kHelperPersistRef));
    };
    window->comboReloadType->installEventFilter(&watcher);
    QTest::mouseClick(window->checkPersist, Qt::LeftButton);
    window->comboReloadType->removeEventFilter(&watcher);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 1);
    EXPECT_FALSE(window->comboReloadType->isEnabled());
    EXPECT_EQ(Param(refs[0], kHelperPersistRef), 0);
}

TEST_F(Edits, ReloadManuallyWritesTwo) {
    for (INode* ref : refs)
        SetQuietly(ref, kHelperPersistRef, 1);
    Open();
    const int entries = host::test::UndoEntryCount();
    window->comboReloadType->setFocus();
    QTest::keyClick(window->comboReloadType, Qt::Key_End);
    ASSERT_EQ(window->comboReloadType->currentText(), QStringLiteral("Reload manually"));
    EXPECT_EQ(Param(refs[0], kHelperPersistReloadType), 2);
    EXPECT_EQ(Param(refs[1], kHelperPersistReloadType), 2);
    EXPECT_EQ(Param(refs[2], kHelperPersistReloadType), 0);
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
    EXPECT_EQ(host::test::UndoLabel(0), kLabel);
}

// ---- The file names -----------------------------------------------------------------------

TEST_F(Edits, RetypingTheCurrentFileNameWritesNothing) {
    Open();
    const std::vector<INode*> content = Content(refs[0]);
    const int entries = host::test::UndoEntryCount();
    const QString current = QString::fromStdWString(files.town);
    for (const QString& typed : {current, QStringLiteral("  ") + current + QStringLiteral(" ")}) {
        Retype(window->editFileName, typed);
        EXPECT_EQ(host::test::UndoEntryCount(), entries);
        EXPECT_EQ(Content(refs[0]), content) << "not reloaded";
        EXPECT_FALSE(window->editFileName->isModified());
    }
}

// The proxy's file has no reaction while the proxy is off: one undo restores all three.
TEST_F(Edits, OneEditOfThreeReferencesIsOneUndoStep) {
    WriteParam(refs[2], kHelperSelectedInManager, 1);
    Open();
    ASSERT_EQ(SelectedRows().size(), 3u);
    const int entries = host::test::UndoEntryCount();
    Retype(window->editProxyFileName, QStringLiteral("  /refs/other proxy.max  "));
    for (INode* ref : refs)
        EXPECT_EQ(Str(ref, kHelperProxyFileName), L"/refs/other proxy.max");
    EXPECT_EQ(RowTexts(5), std::vector<std::wstring>(3, L"/refs/other proxy.max"));
    ASSERT_EQ(host::test::UndoEntryCount(), entries + 1);
    EXPECT_EQ(host::test::UndoLabel(0), kLabel);
    ASSERT_TRUE(host::Undo());
    for (INode* ref : refs)
        EXPECT_EQ(Str(ref, kHelperProxyFileName), files.townProxy);
}

// A new file name reloads every selected reference, and the reload clears the undo buffer.
TEST_F(Edits, ANewFileNameReloadsEverySelectedReference) {
    WriteParam(refs[2], kHelperSelectedInManager, 1);
    Override(refs[0]);
    Open();
    const std::vector<std::wstring> before = UndoLabels();
    ASSERT_FALSE(before.empty());
    Retype(window->editFileName, QString::fromStdWString(files.twins));
    for (INode* ref : refs) {
        EXPECT_EQ(Str(ref, kHelperFileName), files.twins);
        EXPECT_NE(ContentNamed(ref, L"Twin"), nullptr) << "reloaded from the new file";
    }
    EXPECT_EQ(RowTexts(4), std::vector<std::wstring>(3, files.twins));
    EXPECT_LT(host::test::UndoEntryCount(), static_cast<int>(before.size()) + 1);
    for (const std::wstring& label : UndoLabels())
        EXPECT_NE(label, L"Rename") << "an entry from before the edit survived";
}

TEST_F(Edits, ActiveOffUnloadsAndOnLoadsEverySelectedReference) {
    Open();
    QTest::mouseClick(window->checkActive, Qt::LeftButton);
    ASSERT_EQ(window->checkActive->checkState(), Qt::Unchecked);
    for (INode* ref : {refs[0], refs[1]}) {
        EXPECT_EQ(Param(ref, kHelperActive), 0);
        EXPECT_TRUE(Content(ref).empty());
    }
    EXPECT_EQ(RowTexts(1), (std::vector<std::wstring>{L"No", L"No", L"Yes"}));
    Override(refs[2]);
    QTest::mouseClick(window->checkActive, Qt::LeftButton);
    for (INode* ref : {refs[0], refs[1]})
        EXPECT_EQ(Content(ref).size(), 5u);
    for (const std::wstring& label : UndoLabels())
        EXPECT_NE(label, L"Move") << "an entry from before the edit survived";
}

TEST_F(Edits, BrowseWritesThePathAsTheDialogAnsweredIt) {
    Open();
    // Reference file: the current file chosen again is written again (and reloads).
    const std::vector<INode*> content = Content(refs[0]);
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(files.town));
    QTest::mouseClick(window->buttonBrowseFile, Qt::LeftButton);
    auto asked = host::test::UiRequests(RequestKind::OpenFile);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Select Reference File");
    EXPECT_EQ(asked[0].folder, files.town);
    EXPECT_EQ(asked[0].parameters, L"3ds Max (*.max);;All Files (*.*)");
    EXPECT_EQ(asked[0].ownerTitle, L"Torvanes");
    EXPECT_NE(Content(refs[0]), content) << "written, so reloaded";

    // Proxy file: no trimming, no change of separators.
    const int entries = host::test::UndoEntryCount();
    const std::wstring odd = L"/refs/Odd Proxy .max";
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(odd));
    QTest::mouseClick(window->buttonBrowseProxyFile, Qt::LeftButton);
    asked = host::test::UiRequests(RequestKind::OpenFile);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].caption, L"Select Proxy File");
    EXPECT_EQ(asked[1].folder, files.townProxy);
    EXPECT_EQ(Str(refs[0], kHelperProxyFileName), odd);
    EXPECT_EQ(Str(refs[1], kHelperProxyFileName), odd);
    EXPECT_EQ(Str(refs[2], kHelperProxyFileName), files.townProxy);
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);

    // Cancel writes nothing.
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Cancel());
    QTest::mouseClick(window->buttonBrowseProxyFile, Qt::LeftButton);
    EXPECT_EQ(Str(refs[0], kHelperProxyFileName), odd);
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
}

// ---- The name ------------------------------------------------------------------------------

TEST_F(Edits, TheNameRenamesOnlyOneSelectedNodeTrimmed) {
    Open();
    const std::wstring first = refs[0]->GetName();
    // Two selected: the field is disabled, and its slot drops what it finds.
    window->editName->setText(QStringLiteral("Two"));
    window->editName->setModified(true);
    window->OnNameEdited();
    EXPECT_EQ(std::wstring(refs[0]->GetName()), first);
    EXPECT_FALSE(window->editName->isModified());

    ClickRow(0);
    const int entries = host::test::UndoEntryCount();
    Retype(window->editName, QStringLiteral("  Main Street "));
    EXPECT_EQ(std::wstring(refs[0]->GetName()), L"Main Street");
    EXPECT_EQ(RowTexts(0)[0], L"Main Street");
    EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
    EXPECT_EQ(host::test::UndoLabel(0), kLabel);

    for (const QString& dropped : {QStringLiteral("   "), QStringLiteral("Main Street")}) {
        Retype(window->editName, dropped);
        EXPECT_EQ(std::wstring(refs[0]->GetName()), L"Main Street");
        EXPECT_EQ(host::test::UndoEntryCount(), entries + 1);
    }
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(std::wstring(refs[0]->GetName()), first);
}

} // namespace
