// The manager windows' modal and outside calls reach the host's seams: recorded with the
// window they belong to and answered by the test.
#include "ui_fixture.h"

#include "sdk/uirecorder.h"
#include "ui/TorvanesQtManager.h"
#include "ui/qtcalls.h"

#include <QAction>
#include <QMenu>
#include <QUrl>

namespace {

using host::ui::RequestKind;
using uitest::ManagerTest;

TEST_F(ManagerTest, EachCallIsOneRecordedRequest) {
    Open();
    host::test::QueueMessageBoxAnswer(6);
    host::test::QueueMessageBoxAnswer(7);
    host::test::QueueOpenFileAnswer(host::ui::OpenFileAnswer::Path(L"/s/a.max"));
    host::test::QueueSaveFileAnswer(L"/s/b.max");
    host::test::QueueMenuAnswer(L"&Select Nodes");
    EXPECT_TRUE(AskYesNo(window, QStringLiteral("Remove Reference"), QStringLiteral("Sure?")));
    EXPECT_FALSE(AskYesNo(window, QStringLiteral("Merge"), QStringLiteral("Sure?"), true));
    EXPECT_EQ(ChooseOpenFile(window, QStringLiteral("Select"), QString(), QStringLiteral("*.max")),
              QStringLiteral("/s/a.max"));
    EXPECT_EQ(ChooseSaveFile(window, QStringLiteral("Save"), QString(), QStringLiteral("*.max")),
              QStringLiteral("/s/b.max"));
    QMenu menu(window);
    QAction* select = menu.addAction(QStringLiteral("&Select Nodes"));
    EXPECT_EQ(RunMenu(&menu, QPoint()), select);
    EXPECT_TRUE(StartDetachedProcess(QStringLiteral("/max/3dsmax.exe"),
                                     {QStringLiteral("/s/a.max")}, QString()));
    EXPECT_TRUE(OpenInBrowser(QUrl(QStringLiteral("https://example.org"))));

    std::vector<RequestKind> kinds;
    for (const host::ui::Request& r : host::test::UiLog()) {
        kinds.push_back(r.kind);
        EXPECT_TRUE(r.fromQt);
    }
    EXPECT_EQ(kinds, (std::vector<RequestKind>{RequestKind::MessageBox, RequestKind::MessageBox,
                                               RequestKind::OpenFile, RequestKind::SaveFile,
                                               RequestKind::Menu, RequestKind::StartProcess,
                                               RequestKind::OpenUrl}));
    const auto boxes = host::test::UiRequests(RequestKind::MessageBox);
    EXPECT_EQ(boxes[0].style, 0x124u);
    EXPECT_EQ(boxes[1].style, 0x134u);
    EXPECT_EQ(boxes[0].ownerTitle, L"Torvanes");
}

} // namespace
