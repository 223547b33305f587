// Raising errors with their cause, the "Reference Error" dialog as the recorder sees it, quiet
// mode, and the descriptions of dependents that error texts include.

#include "core/errors.h"

#include "blockowner.h"
#include "core/dependents.h"
#include "refanim/RefAnim.h"
#include "resources/resource.h"
#include "scene_fixture.h"
#include "sdk/ui.h"

#include <cstdint>
#include <limits>
#include <regex>
#include <string>

namespace {

using host::ui::RequestKind;
using Type = host::ui::DialogAction::Type;

class ErrorsTest : public coretest::SceneFixture {};

TEST(ThrowWithCauseTest, AppendsTheInnerMessage) {
    try {
        const MAXException inner(L"disk full", 7);
        ThrowWithCause(L"Saving failed", &inner);
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message.str(), L"Saving failed\n\ndisk full");
        EXPECT_EQ(e.error_code, 0);
    }
    EXPECT_THROW(ThrowWithCause(L"alone", nullptr), MAXException);
    try {
        ThrowWithCause(L"alone", nullptr);
    } catch (const MAXException& e) {
        EXPECT_EQ(e.message.str(), L"alone");
    }
}

struct ReportCase {
    const char* name;
    int opId;
    const wchar_t* inner;
    const wchar_t* shown;
};

void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportErrorTest : public ErrorsTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ReportErrorTest, ComposesTheTextAndShowsTheDialog) {
    const ReportCase& c = GetParam();
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});
    const MAXException inner(c.inner ? c.inner : L"");
    ReportError(L"Unable to unload\nRef01", c.opId, c.inner ? &inner : nullptr);

    const auto& log = host::test::UiLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, RequestKind::Beep);
    EXPECT_EQ(log[0].style, 0x10u);
    const auto& dialog = log[1];
    EXPECT_EQ(dialog.kind, RequestKind::Dialog);
    EXPECT_EQ(dialog.templateId, 132);
    EXPECT_EQ(dialog.caption, L"Reference Error");
    EXPECT_EQ(dialog.owner, GetMAXHWnd());
    EXPECT_TRUE(dialog.centred);
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(dialog.controls.at(IDC_TEXT).text, c.shown);
    EXPECT_EQ(GetErrorDialogText().str(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReportErrorTest,
    ::testing::Values(
        ReportCase{"TextAlone", -1, nullptr, L"Unable to unload\r\nRef01"},
        ReportCase{"WithStep", 93, nullptr,
                   L"Unable to unload\r\nRef01\r\nLast Operation: Hold Checked"},
        ReportCase{"WithCause", -1, L"bad chunk\nat 12",
                   L"Unable to unload\r\nRef01\r\n\r\nbad chunk\r\nat 12"},
        ReportCase{"WithStepAndCause", 93, L"bad chunk",
                   L"Unable to unload\r\nRef01\r\nLast Operation: Hold Checked\r\n\r\nbad chunk"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorsTest, QuietHostShowsNothingAndSoundsNothing) {
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, IDC_OK}});
    ShowErrorDialog(L"earlier");
    host::test::ClearUi();
    host::test::SetFailWhenUnanswered(true);
    ip->SetQuietMode(TRUE);
    ReportError(L"hidden", 93, nullptr);
    ShowErrorDialog(L"hidden too");
    EXPECT_FALSE(IsHostNotQuiet());
    EXPECT_TRUE(host::test::UiLog().empty());
    EXPECT_EQ(GetErrorDialogText().str(), L"earlier"); // nothing stored either
    ip->SetQuietMode(FALSE);

    ip->SetNetworkRenderServer(TRUE); // a render server counts as quiet
    EXPECT_FALSE(IsHostNotQuiet());
    ShowErrorDialog(L"server");
    EXPECT_TRUE(host::test::UiLog().empty());
    ip->SetNetworkRenderServer(FALSE);
    EXPECT_TRUE(IsHostNotQuiet());
}

TEST_F(ErrorsTest, DialogClosesOnOkAndOnTheCloseButtonOnly) {
    host::test::QueueDialogAnswer(IDD_REFERENCE_ERROR, {{Type::Command, 1023}, {Type::Close}});
    ShowErrorDialog(L"text");
    const auto& dialog = host::test::UiLog().back();
    EXPECT_EQ(dialog.result, 1);
    EXPECT_EQ(host::test::PendingAnswerCount(), 0);
    EXPECT_EQ(host::test::UnansweredCount(), 0);
}

TEST_F(ErrorsTest, NullIsDescribedAsNull) {
    EXPECT_EQ(DescribeDependents(nullptr).str(), L"NULL");
}

// The first line of a description with its address left out: class name, "(#)", superclass
// and Class_ID. Addresses differ from run to run, so they are never compared.
std::wstring Line(ReferenceMaker* maker, const wchar_t* className) {
    WStr line;
    line.printf(L"%s(#) SuperClassID:%d ClassID:(%d,%d)", className,
                static_cast<int>(maker->SuperClassID()), static_cast<int>(maker->ClassID().PartA()),
                static_cast<int>(maker->ClassID().PartB()));
    return line.str();
}

// The description with every address replaced by "#". Each address must be printed as a 32-bit
// signed decimal number, the way "%d" prints it.
std::wstring WithoutAddresses(const WStr& description) {
    static const std::wregex address(L"\\((-?[0-9]+)\\) SuperClassID:");
    const std::wstring& text = description.str();
    for (std::wsregex_iterator it(text.begin(), text.end(), address), end; it != end; ++it) {
        const long long value = std::stoll((*it)[1].str());
        EXPECT_GE(value, std::numeric_limits<std::int32_t>::min()) << (*it)[1].str();
        EXPECT_LE(value, std::numeric_limits<std::int32_t>::max()) << (*it)[1].str();
    }
    return std::regex_replace(text, address, L"(#) SuperClassID:");
}

TEST_F(ErrorsTest, BlockListsItsDependentsButNotItsRecords) {
    auto* owner = new coretest::BlockOwner(SCLASS_REFMAKER, Class_ID(0x7e57, 9));
    IParamBlock2* pb = owner->Block();
    auto* record = new RefAnim();
    record->ReplaceReference(0, pb);

    // Only the owner besides the record: the owner is described, the record is not.
    const std::wstring text = WithoutAddresses(DescribeDependents(pb));
    EXPECT_EQ(text, Line(pb, L"ParamBlock2") + L"\n<Dependents:\n" + Line(owner, L"") + L"\n>");

    // A block whose only dependent is a record: an empty dependents part.
    owner->DeleteReference(0);
    auto* lone = new coretest::BlockOwner(SCLASS_REFMAKER, Class_ID(0x7e57, 9));
    IParamBlock2* other = lone->Block();
    record->ReplaceReference(0, other);
    lone->DeleteReference(0);
    EXPECT_EQ(WithoutAddresses(DescribeDependents(other)),
              Line(other, L"ParamBlock2") + L"\n<Dependents:\n>");
    record->DeleteMe();
    owner->DeleteMe();
    lone->DeleteMe();
}

// A target of the class whose description lists two of its collected dependents.
class Listed : public ReferenceTarget {
public:
    Class_ID ClassID() override { return Class_ID(0x402c7c2d, 0x0f9c3c6d); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    void GetClassName(WStr& s, bool) const override { s = L"Listed"; }
};

class Holder : public ReferenceTarget {
public:
    explicit Holder(ReferenceTarget* t) { ReplaceReference(0, t); }
    ~Holder() override { DeleteAllRefs(); }
    SClass_ID SuperClassID() override { return SCLASS_REFMAKER; }
    Class_ID ClassID() override { return Class_ID(0x7e57, 10); }
    void GetClassName(WStr& s, bool) const override { s = L"Holder"; }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return held_; }

protected:
    void SetReference(int, RefTargetHandle t) override { held_ = t; }

private:
    ReferenceTarget* held_ = nullptr;
};

TEST_F(ErrorsTest, ListedClassDescribesTheCollectedDependentsAtPositionsOneAndTwo) {
    auto* listed = new Listed;
    listed->SetAFlag(A_LOCK_TARGET);
    auto* a = new Holder(listed);
    auto* b = new Holder(a);
    auto* c = new Holder(b);
    RefMakerTab collected;
    CollectDependents(listed, &collected);
    ASSERT_EQ(collected.Count(), 4);
    EXPECT_EQ(WithoutAddresses(DescribeDependents(listed)),
              Line(listed, L"Listed") + L"\n<Dependents:\n" + Line(a, L"Holder") + L"\n" +
                  Line(b, L"Holder") + L"\n>");
    c->DeleteMe(); // b and a go with it: nothing else references them
    listed->DeleteMe();
}

// A class whose name cannot be given.
class Broken : public ReferenceTarget {
public:
    void GetClassName(WStr&, bool) const override { throw MAXException(L"no name"); }
};

TEST_F(ErrorsTest, FailureWhileDescribingGivesAFixedText) {
    Broken broken;
    EXPECT_EQ(DescribeDependents(&broken).str(), L"Unable To Retrieve Data");
}

} // namespace
