// The property panel: one selected reference shows its settings; several show what they share,
// mixed check states where they differ; nothing selected clears and disables the panel.
#include "ui_fixture.h"

#include "sdk/inode.h"
#include "sdk/iparamb2.h"
#include "ui/DisplayTristateCheckBox.h"
#include "ui/TorvanesQtManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using uitest::ManagerTest;
using uitest::RefSpec;

// The panel as the user sees it.
struct PanelState {
    QString name;
    bool nameEnabled = true;
    QString fileName;
    QString proxyFileName;
    Qt::CheckState active = Qt::Unchecked;
    Qt::CheckState prefix = Qt::Unchecked;
    Qt::CheckState viewport = Qt::Unchecked;
    Qt::CheckState render = Qt::Unchecked;
    Qt::CheckState persist = Qt::Unchecked;
    Qt::CheckState overlay = Qt::Unchecked;
    int reloadIndex = -1;
    bool reloadEnabled = false;
    bool panelEnabled = true;
    bool operator==(const PanelState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PanelState& s) {
    return os << "name '" << s.name.toStdString() << "'" << (s.nameEnabled ? "" : " (disabled)")
              << ", file '" << s.fileName.toStdString() << "', proxy '"
              << s.proxyFileName.toStdString() << "', boxes " << s.active << s.prefix << s.viewport
              << s.render << s.persist << s.overlay << ", reload " << s.reloadIndex
              << (s.reloadEnabled ? "" : " (disabled)")
              << (s.panelEnabled ? "" : ", panel disabled");
}

// One reference's parameters beyond RefSpec's, written directly.
struct Extra {
    int prefix = 0;
    int persist = 0;
    int overlay = 0;
    int reloadType = 0;
};

struct PanelCase {
    const char* name;
    std::vector<std::pair<RefSpec, Extra>> refs;
    std::vector<int> rows; // selected rows
    PanelState expected;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
    *os << c.name;
}

class PropertyPanel : public ManagerTest, public ::testing::WithParamInterface<PanelCase> {
protected:
    PanelState Shown() {
        PanelState s;
        s.name = window->editName->text();
        s.nameEnabled = window->editName->isEnabled();
        s.fileName = window->editFileName->text();
        s.proxyFileName = window->editProxyFileName->text();
        s.active = window->checkActive->checkState();
        s.prefix = window->checkUseNamePrefix->checkState();
        s.viewport = window->checkProxyViewport->checkState();
        s.render = window->checkProxyRender->checkState();
        s.persist = window->checkPersist->checkState();
        s.overlay = window->checkOverlay->checkState();
        s.reloadIndex = window->comboReloadType->currentIndex();
        s.reloadEnabled = window->comboReloadType->isEnabled();
        s.panelEnabled = window->propertiesPanel->isEnabled();
        return s;
    }
};

TEST_P(PropertyPanel, ShowsTheSelectedReferences) {
    for (const auto& [spec, extra] : GetParam().refs) {
        INode* node = AddRef(spec);
        IParamBlock2* block = Block(node);
        TorvanesHelper* helper = GetTorvanesHelperOf(node);
        helper->SetAccessorEnabled(0);
        block->SetValue(kHelperUseNamePrefix, 0, extra.prefix);
        block->SetValue(kHelperPersistRef, 0, extra.persist);
        block->SetValue(kHelperOverlay, 0, extra.overlay);
        block->SetValue(kHelperPersistReloadType, 0, extra.reloadType);
        helper->SetAccessorEnabled(1);
    }
    Open();
    for (std::size_t i = 0; i < GetParam().rows.size(); ++i)
        ClickRow(GetParam().rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    EXPECT_EQ(Shown(), GetParam().expected);
}

const RefSpec kStreet{.name = L"street",
                      .fileName = L"C:/refs/street.max",
                      .proxyFileName = L"C:/refs/street_proxy.max",
                      .proxyViewport = 1};
const RefSpec kCorner{.name = L"corner",
                      .fileName = L"C:/refs/street.max",
                      .proxyFileName = L"C:/refs/corner_proxy.max",
                      .active = 0,
                      .proxyRender = 1};
const RefSpec kLamp{.name = L"lamp", .fileName = L"C:/refs/lamp.max"};

INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyPanel,
    ::testing::Values(
        PanelCase{"OneReference",
                  {{kStreet, {.prefix = 1, .persist = 1, .overlay = 1, .reloadType = 2}}},
                  {0},
                  {.name = "street",
                   .fileName = "C:/refs/street.max",
                   .proxyFileName = "C:/refs/street_proxy.max",
                   .active = Qt::Checked,
                   .prefix = Qt::Checked,
                   .viewport = Qt::Checked,
                   .persist = Qt::Checked,
                   .overlay = Qt::Checked,
                   .reloadIndex = 2,
                   .reloadEnabled = true}},
        PanelCase{"OneNotPersisting",
                  {{kCorner, {.reloadType = 1}}},
                  {0},
                  {.name = "corner",
                   .fileName = "C:/refs/street.max",
                   .proxyFileName = "C:/refs/corner_proxy.max",
                   .render = Qt::Checked,
                   .reloadIndex = 1}},
        PanelCase{"StoredReloadTypeOutOfRange",
                  {{kLamp, {.persist = 1, .reloadType = 3}}},
                  {0},
                  {.name = "lamp",
                   .fileName = "C:/refs/lamp.max",
                   .active = Qt::Checked,
                   .persist = Qt::Checked,
                   .reloadIndex = -1,
                   .reloadEnabled = true}},
        PanelCase{"SameFileDifferentProxiesAndStates",
                  {{kStreet, {.persist = 1, .reloadType = 1}}, {kCorner, {.reloadType = 1}}},
                  {0, 1},
                  {.name = "<Multiple Selected>",
                   .nameEnabled = false,
                   .fileName = "C:/refs/street.max",
                   .proxyFileName = "",
                   .active = Qt::PartiallyChecked,
                   .viewport = Qt::PartiallyChecked,
                   .render = Qt::PartiallyChecked,
                   .persist = Qt::PartiallyChecked,
                   .reloadIndex = 1,
                   .reloadEnabled = true}},
        PanelCase{"ThreeWithNothingShared",
                  {{kStreet, {.overlay = 1, .reloadType = 0}},
                   {kCorner, {.overlay = 1, .reloadType = 0}},
                   {kLamp, {.overlay = 1, .reloadType = 2}}},
                  {2, 0, 1},
                  {.name = "<Multiple Selected>",
                   .nameEnabled = false,
                   .active = Qt::PartiallyChecked,
                   .viewport = Qt::PartiallyChecked,
                   .render = Qt::PartiallyChecked,
                   .overlay = Qt::Checked}},
        PanelCase{"NothingSelected",
                  {{kStreet, {.persist = 1}}},
                  {},
                  {.nameEnabled = false, .panelEnabled = false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManagerTest, DeselectingClearsUnchecksAndDisablesThePanel) {
    AddRef({.name = L"street", .fileName = L"C:/refs/street.max", .selected = 1});
    Open();
    ASSERT_TRUE(window->propertiesPanel->isEnabled());
    ASSERT_EQ(window->editName->text(), QStringLiteral("street"));
    table->clearSelection();
    EXPECT_FALSE(window->propertiesPanel->isEnabled());
    EXPECT_TRUE(window->editName->text().isEmpty());
    EXPECT_TRUE(window->editFileName->text().isEmpty());
    EXPECT_EQ(window->checkActive->checkState(), Qt::Unchecked);
    EXPECT_EQ(window->comboReloadType->currentIndex(), -1);
    EXPECT_FALSE(window->comboReloadType->isEnabled());
    EXPECT_FALSE(window->updatingControls);
}

TEST_F(ManagerTest, AMixedBoxIsCheckedByAClickAndUncheckedByTheNext) {
    AddRef({.name = L"on", .active = 1, .selected = 1});
    AddRef({.name = L"off", .active = 0, .selected = 1});
    Open();
    DisplayTristateCheckBox* box = window->checkActive;
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->checkState(), Qt::Checked);
}

} // namespace
