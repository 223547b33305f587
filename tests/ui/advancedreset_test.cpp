// The advanced-reset window: its controls and their states, its INI keys, the question, the
// reset it hands on with the chosen bits, and its undo keys.
#include "ui_fixture.h"

#include "sdk/bitarray.h"
#include "sdk/hold.h"
#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "sdk/ui.h"
#include "sdk/uirecorder.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/TorvanesQtAdvancedReset.h"
#include "ui/TorvanesQtManager.h"
#include "ui/hostwidgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

using host::ui::RequestKind;
using uitest::ManagerTest;

constexpr int kYes = 6;
constexpr int kNo = 7;

const QStringList kCategoryLabels{"Geometry", "Shapes",      "Lights",           "Cameras",
                                  "Helpers",  "Space Warps", "Particle Systems", "Bone Objects"};
const QStringList kParameterLabels{"Base Object",       "Modifiers", "Transform", "Material",
                                   "Object Properties", "Parenting", "Name",      "Layer",
                                   "Deleted Nodes"};
const std::vector<std::wstring> kKeys{L"AdvReset_Selection",     L"AdvReset_UIGeometry",
                                      L"AdvReset_UIShapes",      L"AdvReset_UILights",
                                      L"AdvReset_UICameras",     L"AdvReset_UIHelpers",
                                      L"AdvReset_UISpaceWarps",  L"AdvReset_UIParticleSystems",
                                      L"AdvReset_UIBoneObjects", L"AdvReset_UIBaseObject",
                                      L"AdvReset_UIModifiers",   L"AdvReset_UITransform",
                                      L"AdvReset_UIMaterial",    L"AdvReset_UIObjectProperties",
                                      L"AdvReset_UIParenting",   L"AdvReset_UIName",
                                      L"AdvReset_UILayer",       L"AdvReset_UIDeletedNodes"};

std::vector<bool> Checks(const QList<QCheckBox*>& boxes) {
    std::vector<bool> out;
    for (const QCheckBox* b : boxes)
        out.push_back(b->isChecked());
    return out;
}

std::vector<bool> Enabled(const QList<QCheckBox*>& boxes) {
    std::vector<bool> out;
    for (const QCheckBox* b : boxes)
        out.push_back(b->isEnabled());
    return out;
}

std::vector<bool> Bits(const BitArray& bits) {
    std::vector<bool> out;
    for (int i = 0; i < bits.GetSize(); ++i)
        out.push_back(bits[i]);
    return out;
}

struct ResetCall {
    int mode;
    std::vector<bool> categories;
    std::vector<bool> parameters;
};

// The window as the manager's command opens it.
class AdvancedResetTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        Open();
        window->actionAdvancedReset->trigger();
        dialog = AdvancedResetWindow;
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->isVisible());
        real = dialog->runReset;
    }
    void TearDown() override {
        if (dialog) dialog->runReset = real;
        ManagerTest::TearDown();
    }
    // Replaces the reset by a recorder of its calls.
    void RecordCalls() {
        dialog->runReset = [this](int mode, const BitArray& c, const BitArray& p) {
            calls.push_back({mode, Bits(c), Bits(p)});
        };
    }
    // On the indicator: a box stretched by its grid takes clicks on its indicator and text only.
    void Click(QAbstractButton* button) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier,
                          QPoint(std::min(8, button->width() / 2), button->height() / 2));
    }
    // Hides and shows the window again (the next show reads the INI file).
    void ShowAgain() {
        dialog->hide();
        window->actionAdvancedReset->trigger();
    }
    TorvanesQtAdvancedReset* dialog = nullptr;
    std::function<void(int, const BitArray&, const BitArray&)> real;
    std::vector<ResetCall> calls;
};

TEST_F(AdvancedResetTest, TitleFixedSizeAndTexts) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Torvanes Advanced Reset"));
    EXPECT_EQ(dialog->minimumSize(), QSize(300, 420));
    EXPECT_EQ(dialog->maximumSize(), QSize(300, 420));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog->parentWidget(), HostMainWidget());
    EXPECT_EQ(dialog->selectionGroup->title(), QStringLiteral("Selection:"));
    EXPECT_EQ(dialog->categoryGroup->title(), QStringLiteral("Category:"));
    EXPECT_EQ(dialog->parametersGroup->title(), QStringLiteral("Parameters:"));
    EXPECT_EQ(dialog->radioReferences->text(), QStringLiteral("Selected References"));
    EXPECT_EQ(dialog->radioNodes->text(), QStringLiteral("Selected Nodes"));
    EXPECT_EQ(dialog->selectionButtons->id(dialog->radioReferences), 1);
    EXPECT_EQ(dialog->selectionButtons->id(dialog->radioNodes), 2);
    EXPECT_TRUE(dialog->selectionButtons->exclusive());
    EXPECT_EQ(dialog->categoryAll->text(), QStringLiteral("All"));
    EXPECT_EQ(dialog->parametersAll->text(), QStringLiteral("All"));
    QStringList labels;
    for (QCheckBox* b : dialog->categoryBoxes)
        labels << b->text();
    EXPECT_EQ(labels, kCategoryLabels);
    labels.clear();
    for (QCheckBox* b : dialog->parameterBoxes)
        labels << b->text();
    EXPECT_EQ(labels, kParameterLabels);
    // The grids fill the first column, then the second.
    EXPECT_EQ(dialog->categoryBoxes[3]->x(), dialog->categoryBoxes[0]->x());
    EXPECT_GT(dialog->categoryBoxes[4]->x(), dialog->categoryBoxes[3]->x());
    EXPECT_EQ(dialog->categoryBoxes[4]->y(), dialog->categoryBoxes[0]->y());
    EXPECT_EQ(dialog->parameterBoxes[4]->x(), dialog->parameterBoxes[0]->x());
    EXPECT_EQ(dialog->parameterBoxes[5]->y(), dialog->parameterBoxes[0]->y());
    EXPECT_EQ(dialog->buttonReset->text(), QStringLiteral("Reset"));
    EXPECT_EQ(dialog->buttonClose->text(), QStringLiteral("Close"));
    EXPECT_LT(dialog->buttonReset->x(), dialog->buttonClose->x());
}

TEST_F(ManagerTest, AdvancedResetSizeAtAScaleOfOneAndAHalf) {
    host::test::SetUIScaleFactor(1.5f);
    TorvanesQtAdvancedReset own(HostMainWidget());
    EXPECT_EQ(own.minimumSize(), QSize(450, 630));
    EXPECT_EQ(own.maximumSize(), QSize(450, 630));
}

TEST_F(AdvancedResetTest, WithoutKeysEverythingIsChosenForTheReferences) {
    EXPECT_TRUE(dialog->radioReferences->isChecked());
    EXPECT_EQ(Checks(dialog->categoryBoxes), std::vector<bool>(8, true));
    EXPECT_EQ(Checks(dialog->parameterBoxes), std::vector<bool>(9, true));
    EXPECT_EQ(dialog->categoryAll->checkState(), Qt::Checked);
    EXPECT_EQ(dialog->parametersAll->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog->categoryGroup->isEnabled());
    EXPECT_TRUE(IniWrites().empty()) << "showing writes nothing";
}

TEST_F(AdvancedResetTest, NodesModeDisablesCategoriesAndDeletedNodesButKeepsTheirMarks) {
    Click(dialog->categoryBoxes[1]);
    ASSERT_FALSE(dialog->categoryBoxes[1]->isChecked());
    const std::vector<bool> categories = Checks(dialog->categoryBoxes);
    Click(dialog->radioNodes);
    EXPECT_FALSE(dialog->categoryGroup->isEnabled());
    EXPECT_FALSE(dialog->categoryAll->isEnabled());
    EXPECT_EQ(Enabled(dialog->categoryBoxes), std::vector<bool>(8, false));
    std::vector<bool> parameters(9, true);
    parameters[8] = false;
    EXPECT_EQ(Enabled(dialog->parameterBoxes), parameters);
    EXPECT_TRUE(dialog->parametersAll->isEnabled());
    EXPECT_EQ(Checks(dialog->categoryBoxes), categories);
    EXPECT_TRUE(dialog->parameterBoxes[8]->isChecked());
    EXPECT_EQ(dialog->categoryAll->checkState(), Qt::PartiallyChecked);
    Click(dialog->radioReferences);
    EXPECT_TRUE(dialog->categoryGroup->isEnabled());
    EXPECT_EQ(Enabled(dialog->categoryBoxes), std::vector<bool>(8, true));
    EXPECT_EQ(Enabled(dialog->parameterBoxes), std::vector<bool>(9, true));
    EXPECT_EQ(Checks(dialog->categoryBoxes), categories);
}

TEST_F(AdvancedResetTest, TheAllBoxesGoPartialAndCycle) {
    struct Group {
        DisplayTristateCheckBox* all;
        QList<QCheckBox*> boxes;
    };
    for (const Group& g : {Group{dialog->categoryAll, dialog->categoryBoxes},
                           Group{dialog->parametersAll, dialog->parameterBoxes}}) {
        const std::size_t n = g.boxes.size();
        Click(g.boxes[2]);
        EXPECT_EQ(g.all->checkState(), Qt::PartiallyChecked);
        Click(g.all);
        EXPECT_EQ(Checks(g.boxes), std::vector<bool>(n, true));
        EXPECT_EQ(g.all->checkState(), Qt::Checked);
        Click(g.all);
        EXPECT_EQ(Checks(g.boxes), std::vector<bool>(n, false));
        EXPECT_EQ(g.all->checkState(), Qt::Unchecked);
        Click(g.boxes[0]);
        EXPECT_EQ(g.all->checkState(), Qt::PartiallyChecked);
        Click(g.all);
        EXPECT_EQ(Checks(g.boxes), std::vector<bool>(n, true));
    }
    EXPECT_FALSE(dialog->updating);
}

TEST_F(AdvancedResetTest, NoResetsNothingAndWritesNoKey) {
    RecordCalls();
    host::test::QueueMessageBoxAnswer(kNo);
    Click(dialog->buttonReset);
    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Advance Reset");
    EXPECT_EQ(boxes[0].text,
              L"Are you sure you want to reset the selected references?, this operation can't "
              L"be undone.");
    EXPECT_EQ(boxes[0].style, 0x124u);
    EXPECT_EQ(boxes[0].ownerTitle, L"Torvanes Advanced Reset");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(IniWrites().empty());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(AdvancedResetTest, YesWritesAllKeysAndPassesTheBitsDisabledBoxesIncluded) {
    RecordCalls();
    Click(dialog->categoryBoxes[2]);  // Lights off
    Click(dialog->parameterBoxes[6]); // Name off
    Click(dialog->radioNodes);
    host::test::QueueMessageBoxAnswer(kYes);
    Click(dialog->buttonReset);
    EXPECT_EQ(host::test::UiRequests(RequestKind::MessageBox)[0].text,
              L"Are you sure you want to reset the selected nodes?, this operation can't be "
              L"undone.");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mode, 2);
    EXPECT_EQ(calls[0].categories,
              (std::vector<bool>{true, true, false, true, true, true, true, true}));
    EXPECT_EQ(calls[0].parameters,
              (std::vector<bool>{true, true, true, true, true, true, false, true, true}));
    std::vector<std::wstring> expected;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const int value = i == 0 ? 2 : (i == 3 || i == 15) ? 0 : 1;
        expected.push_back(L"SetINISetting (getMAXIniFile()) \"Torvanes\" \"" + kKeys[i] +
                           L"\" \"" + std::to_wstring(value) + L"\";");
    }
    EXPECT_EQ(IniWrites(), expected);
    EXPECT_TRUE(dialog->isVisible()) << "the window stays open";
}

TEST_F(AdvancedResetTest, CloseWritesTheKeysAndTheNextShowReadsThemBack) {
    Click(dialog->parameterBoxes[0]);
    Click(dialog->buttonClose);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(IniWrites().size(), 18u);
    EXPECT_EQ(Ini(L"AdvReset_UIBaseObject"), 0);
    // Edited between two showings.
    SetIni(L"AdvReset_Selection", 2);
    SetIni(L"AdvReset_UIGeometry", 0);
    SetIni(L"AdvReset_UIBaseObject", 1);
    ShowAgain();
    EXPECT_TRUE(dialog->radioNodes->isChecked());
    EXPECT_FALSE(dialog->categoryBoxes[0]->isChecked());
    EXPECT_TRUE(dialog->parameterBoxes[0]->isChecked());
    EXPECT_FALSE(dialog->categoryGroup->isEnabled());
    EXPECT_EQ(dialog->categoryAll->checkState(), Qt::PartiallyChecked);
}

// Escape rejects the dialog: hidden without its close handler, so no key is written.
TEST_F(AdvancedResetTest, EscapeHidesWithoutWritingAndTheNextShowReadsAgain) {
    Click(dialog->categoryBoxes[0]);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(IniWrites().empty());
    ShowAgain();
    EXPECT_TRUE(dialog->categoryBoxes[0]->isChecked()) << "read again from the INI file";
}

TEST_F(AdvancedResetTest, UndoAndRedoKeysRunTheHostsCommands) {
    INode* node = AddRef({.name = L"street"});
    WriteParam(node, kHelperOverlay, 1, L"overlay");
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    scripts->Clear();
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Param(node, kHelperOverlay), 0);
    QTest::keyClick(dialog, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(Param(node, kHelperOverlay), 1);
    EXPECT_EQ(scripts->Texts(), (std::vector<std::wstring>{L"max undo", L"max redo"}));
}

// ---- On the shot -------------------------------------------------------------------------------

class AdvancedResetShot : public AdvancedResetTest {
protected:
    void SetUp() override {
        AdvancedResetTest::SetUp();
        files = MakeReferencedFiles();
        town = Load(files.town);
        other = Load(files.town);
        WriteParam(other, kHelperSelectedInManager, 0);
        Override(town);
        Override(other);
        window->PopulateReferences();
        ASSERT_EQ(SelectedRows(), std::vector<int>{0});
    }
    // Chooses exactly these boxes of a list.
    void Choose(const QList<QCheckBox*>& boxes, const std::vector<int>& chosen) {
        for (int i = 0; i < boxes.size(); ++i) {
            const bool want = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
            if (boxes[i]->isChecked() != want) Click(boxes[i]);
        }
    }
    Point3 LampPosition(INode* ref) { return ContentNamed(ref, L"Lamp")->GetNodeTM(0).GetTrans(); }
    uitest::ReferencedFiles files;
    INode* town = nullptr;
    INode* other = nullptr;
};

TEST_F(AdvancedResetShot, ReferencesModeResetsWhatTheBitsNameOnTheSelectedReference) {
    Choose(dialog->categoryBoxes, {0});     // Geometry
    Choose(dialog->parameterBoxes, {2, 6}); // Transform, Name
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    host::test::QueueMessageBoxAnswer(kYes);
    Click(dialog->buttonReset);
    EXPECT_NE(ContentNamed(town, L"Base"), nullptr) << "a geometry's name";
    EXPECT_EQ(LampPosition(town), Point3(7, 8, 50)) << "a light is not a chosen category";
    EXPECT_EQ(ContentNamed(town, L"Tower")->GetWireColor(), 0x00123456u) << "kept";
    EXPECT_TRUE(HasOverrides(other)) << "not selected";
    EXPECT_GE(rebuilds.count(), 1);
}

TEST_F(AdvancedResetShot, NodesModeResetsTheNodesSelectedInTheScene) {
    INode* lamp = ContentNamed(other, L"Lamp");
    ip->ClearNodeSelection(FALSE);
    ip->SelectNode(lamp);
    Click(dialog->radioNodes);
    Choose(dialog->parameterBoxes, {2}); // Transform
    QSignalSpy rebuilds(table->model(), &QAbstractItemModel::rowsInserted);
    host::test::QueueMessageBoxAnswer(kYes);
    Click(dialog->buttonReset);
    EXPECT_GE(rebuilds.count(), 1) << "the manager's table follows";
    EXPECT_EQ(LampPosition(other), Point3(0, 0, 50));
    EXPECT_NE(ContentNamed(other, L"Base local"), nullptr);
    EXPECT_TRUE(HasOverrides(town)) << "the table's selection plays no part";
}

} // namespace
