// The text shape record: the text table (bit, label, change, stored value) read by the change
// marks and by Override, undo of every mark, the "Arial" fallback, the font applied with the
// reloaded flags, and its chunks.

#include <functional>

#include "placed_record.h"
#include "records/records_fixture.h"
#include "sdk/hold.h"
#include "sdk/textobject.h"
#include "types/RefAnimText.h"

namespace {

using namespace recordstest;
using typestest::Placed;
using typestest::StateScope;
using T = RefAnimText;

// Tests RefAnimText, which keeps a mask of text settings the user changed outside an operation and
// writes only those settings into the shape reloaded from file. A reloaded shape is assigned to
// record->next, then Override is called under StateScope(OpLoad), after which the record's anim is
// that shape. kTextCases drives one parameterised test per setting, which checks the bit, the
// REFANIM_MODIFIED flag, the last line of GetDataText, the written value and that undo clears the
// mark. Other tests cover the Arial fallback, the reloaded font flags, marks suppressed during
// operations and the saved chunks.
class TextRecordTest : public RecordsFixture {
protected:
    void SetUp() override {
        RecordsFixture::SetUp();
        shape = NewText();
        // The record watches the fixture's shape through SetAnim, so edits to shape reach it.
        record = new Placed<RefAnimText>;
        record->SetAnim(shape);
    }
    void TearDown() override {
        record->DeleteMe();
        // A test may make the Symbols font refuse text, and resetting it here restores it even if
        // that test stops early.
        host::SetFontRefusesText(L"Symbols", false);
        RecordsFixture::TearDown();
    }
    // The instance is cast through Animatable to ShapeObject, with the shape superclass and the
    // text class ID.
    ShapeObject* NewText() {
        return static_cast<ShapeObject*>(
            static_cast<Animatable*>(ip->CreateInstance(SCLASS_SHAPE, TEXT_SHAPE_CLASS_ID)));
    }
    // Callers pass only shapes made by NewText, whose I_TEXTOBJECT interface the tests use for
    // every text setting.
    static ITextObject* Text(ShapeObject* s) {
        return static_cast<ITextObject*>(s->GetInterface(I_TEXTOBJECT));
    }
    ShapeObject* shape = nullptr;
    Placed<RefAnimText>* record = nullptr;
};

// One row per setting: its bit and label, the user's change, and the check of a shape that
// carries the local value.
struct TextCase {
    // The mask bit that the change is expected to set.
    BYTE bit;
    // The text expected after "Overridden Params: " in the last line of GetDataText, trailing
    // comma and space included.
    const wchar_t* label;
    // Applies the user's edit to the watched shape, through either the ShapeObject or the
    // ITextObject.
    std::function<void(ShapeObject*, ITextObject*)> change;
    // Tells whether a reloaded shape now carries the local value written by Override.
    std::function<bool(ShapeObject*, ITextObject*)> local;
};

// Each row sets exactly one bit. The RWMS row edits the ShapeObject itself rather than the text
// interface.
const TextCase kTextCases[] = {
    {T::kText, L"text, ", [](ShapeObject*, ITextObject* t) { t->ChangeText(L"Local"); },
     [](ShapeObject*, ITextObject* t) { return t->GetString() == L"Local"; }},
    {T::kFontName, L"fontName, ", [](ShapeObject*, ITextObject* t) { t->ChangeFont(L"Mono", 0); },
     [](ShapeObject*, ITextObject* t) { return t->GetFont() == L"Mono"; }},
    {T::kItalic, L"italic, ", [](ShapeObject*, ITextObject* t) { t->SetItalic(TRUE); },
     [](ShapeObject*, ITextObject* t) { return t->GetItalic() != 0; }},
    {T::kUnderline, L"underline, ", [](ShapeObject*, ITextObject* t) { t->SetUnderline(TRUE); },
     [](ShapeObject*, ITextObject* t) { return t->GetUnderline() != 0; }},
    {T::kAlignment, L"alignment, ",
     [](ShapeObject*, ITextObject* t) { t->SetAlignment(TEXTOBJ_ALIGN_RIGHT); },
     [](ShapeObject*, ITextObject* t) { return t->GetAlignment() == TEXTOBJ_ALIGN_RIGHT; }},
    {T::kRWMS, L"RWMS, ", [](ShapeObject* s, ITextObject*) { s->SetUsePhysicalScaleUVs(TRUE); },
     [](ShapeObject* s, ITextObject*) { return s->GetUsePhysicalScaleUVs() != 0; }},
};

class TextRow : public TextRecordTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextRow, MarkedWithUndoAndWrittenIntoTheReloadedShape) {
    const TextCase& c = GetParam();
    // The edit is held so that the undo at the end of the test can take the mark back.
    theHold.Begin();
    c.change(shape, Text(shape));
    theHold.Accept(L"Edit");
    EXPECT_EQ(record->GetTextChanged(), c.bit);
    EXPECT_TRUE(record->TestOverriddenFlag(REFANIM_MODIFIED));
    const std::wstring text = record->GetDataText().str();
    // Only the text from the last newline on is compared, so the earlier lines of the data text do
    // not matter here.
    EXPECT_EQ(text.substr(text.rfind(L'\n')), std::wstring(L"\nOverridden Params: ") + c.label);

    // The reloaded shape has the file's values; only this setting is written.
    ShapeObject* reloaded = NewText();
    Text(reloaded)->ChangeText(L"FromFile");
    // Override is expected to take the reloaded shape from record->next and make it the record's
    // anim.
    record->next = reloaded;
    {
        StateScope load(OpLoad);
        record->Override(nullptr);
    }
    EXPECT_TRUE(c.local(reloaded, Text(reloaded)));
    EXPECT_EQ(record->GetAnim(), reloaded);
    // Only the marked setting is written, so for every row except the text row, the reloaded
    // string stays the file's "FromFile".
    if (c.bit != T::kText) {
        EXPECT_EQ(Text(reloaded)->GetString(), WStr(L"FromFile"));
    }

    // An undone edit leaves no mark: the next reload takes the file's value.
    ASSERT_TRUE(host::Undo());
    EXPECT_EQ(record->GetTextChanged(), 0);
    EXPECT_FALSE(record->TestOverriddenFlag(REFANIM_MODIFIED));
}

INSTANTIATE_TEST_SUITE_P(Settings, TextRow, ::testing::ValuesIn(kTextCases));

TEST_F(TextRecordTest, AnUndoneTextEditIsLostToTheFilesNewText) {
    theHold.Begin();
    Text(shape)->ChangeText(L"Local");
    theHold.Accept(L"Text");
    ASSERT_TRUE(host::Undo());
    // Undoing the text edit refreshes the stored text as well as clearing the bit, so only the
    // later italic edit is marked below.
    EXPECT_EQ(record->GetTextString(), WStr(L"Text")) << "undo refreshes the stored text";
    theHold.Begin();
    Text(shape)->SetItalic(TRUE);
    theHold.Accept(L"Italic");
    EXPECT_EQ(record->GetTextChanged(), T::kItalic);

    ShapeObject* reloaded = NewText();
    Text(reloaded)->ChangeText(L"NewFileText");
    record->next = reloaded;
    StateScope load(OpLoad);
    record->Override(nullptr);
    // The text bit was cleared by the undo, so the reloaded shape keeps the file's new text and
    // gets only the local italic.
    EXPECT_EQ(Text(reloaded)->GetString(), WStr(L"NewFileText"));
    EXPECT_TRUE(Text(reloaded)->GetItalic());
    const std::wstring text = record->GetDataText().str();
    EXPECT_EQ(text.substr(text.rfind(L'\n')), L"\nOverridden Params: italic, ");
}

TEST_F(TextRecordTest, ARefusingFontFallsBackToArialForTheLocalText) {
    Text(shape)->ChangeText(L"Local");
    ShapeObject* reloaded = NewText();
    Text(reloaded)->ChangeFont(L"Symbols", TEXTOBJ_UNDERLINE);
    // The Symbols font now refuses text, so writing the local text with the reloaded font is
    // expected to fall back to Arial.
    host::SetFontRefusesText(L"Symbols", true);
    record->next = reloaded;
    StateScope load(OpLoad);
    record->Override(nullptr);
    EXPECT_EQ(Text(reloaded)->GetString(), WStr(L"Local"));
    EXPECT_EQ(Text(reloaded)->GetFont(), WStr(L"Arial"));
    EXPECT_TRUE(Text(reloaded)->GetUnderline()) << "the reloaded flags go with the fallback";
}

TEST_F(TextRecordTest, ALocalFontTakesTheReloadedFlagsAndLaterLocalItalic) {
    Text(shape)->ChangeFont(L"Mono", 0);
    ShapeObject* reloaded = NewText();
    // The reloaded shape carries both italic and underline flags with its font.
    Text(reloaded)->ChangeFont(L"Serif", TEXTOBJ_ITALIC | TEXTOBJ_UNDERLINE);
    record->next = reloaded;
    StateScope load(OpLoad);
    record->Override(nullptr);
    // The local font name wins, but the flags come from the reloaded shape, so both italic and
    // underline are set even though the local font was given 0.
    EXPECT_EQ(Text(reloaded)->GetFont(), WStr(L"Mono"));
    EXPECT_TRUE(Text(reloaded)->GetItalic());
    EXPECT_TRUE(Text(reloaded)->GetUnderline());
}

TEST_F(TextRecordTest, NoMarksWhileAnOperationRunsOrWithoutChanges) {
    {
        StateScope load(OpLoad);
        // The change is made during OpLoad, and the scope restores the previous state when the
        // block ends, so no mark is set.
        Text(shape)->ChangeText(L"During load");
    }
    EXPECT_EQ(record->GetTextChanged(), 0);
    const std::wstring text = record->GetDataText().str();
    EXPECT_EQ(text.substr(text.rfind(L'\n')), L"\nOverridden Params: none, ");
}

TEST_F(TextRecordTest, SavesNineStyleBytesAndRoundTrips) {
    Text(shape)->ChangeText(L"Local");
    Text(shape)->SetItalic(TRUE);
    Text(shape)->SetAlignment(TEXTOBJ_ALIGN_CENTER);
    // Three settings are changed, so the saved mask is expected to carry three bits.
    const auto bytes = SaveBytes(record);
    std::vector<USHORT> ids;
    ULONG style = 0;
    for (const auto& [id, size] : ChunkList(bytes)) {
        ids.push_back(id);
        // The size of the style chunk is kept so the byte count can be checked; the other chunks
        // are only listed.
        if (id == T::kStyleChunk) style = size;
    }
    EXPECT_EQ(ids, (std::vector<USHORT>{0x29, 0x2a, 0x2b, 0x2c, 0x2d, 0x2e}));
    EXPECT_EQ(style, 9u);
    auto* loaded = new RefAnimText;
    ASSERT_EQ(LoadBytes(loaded, bytes), IO_OK);
    // The loaded mask is the OR of the three bits set before saving.
    EXPECT_EQ(loaded->GetTextChanged(), T::kText | T::kItalic | T::kAlignment);
    EXPECT_EQ(loaded->GetTextString(), WStr(L"Local"));
    // The font was never changed, and its stored name reads back as Arial.
    EXPECT_EQ(loaded->GetFontName(), WStr(L"Arial"));
    EXPECT_EQ(loaded->GetItalic(), 1);
    EXPECT_EQ(loaded->GetAlignment(), TEXTOBJ_ALIGN_CENTER);
    loaded->DeleteMe();

    // A short style chunk is a load error; unknown chunks are skipped.
    auto* broken = new RefAnimText;
    // The style chunk here holds four bytes and is preceded by an unknown chunk. Loading is
    // expected to skip the unknown chunk but fail on the short one.
    EXPECT_NE(LoadBytes(broken, Bytes({{0x70, Int32(1)}, {0x2d, Int32(1)}})), IO_OK);
    // Even though the load fails, the italic value read from the short chunk stays, so a failed
    // load does not leave the record untouched.
    EXPECT_EQ(broken->GetItalic(), 1);
    broken->DeleteMe();
}

} // namespace
