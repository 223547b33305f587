// The listener stream: Windows wide-format rules for printf, and the replaceable sink.

#include "script_fixture.h"
#include "sdk/mxs.h"

namespace maxscript::testing {
namespace {

TEST_F(ScriptTest, PrintfReadsPercentSAsAWideString) {
    Listener().printf(L"%s has %d nodes (%S, %hs) %5.2f%%\n", L"scene", 3, "narrow", "short", 1.5);
    EXPECT_EQ(output, L"scene has 3 nodes (narrow, short)  1.50%\n");
}

TEST_F(ScriptTest, PrintfHandlesCharactersAndLongText) {
    std::wstring longText(5000, L'x');
    Listener().printf(L"%c%C|%ls|%s", L'w', 'n', L"wide", longText.c_str());
    EXPECT_EQ(output, L"wn|wide|" + longText);
}

TEST_F(ScriptTest, PutsWritesTextUnchanged) {
    Listener().puts(L"100% done\n");
    Listener().puts(std::wstring(L"second"));
    Listener().flush();
    EXPECT_EQ(output, L"100% done\nsecond");
}

TEST_F(ScriptTest, PluginsWriteThroughTheListenerWindowsEditStream) {
    the_listener->edit_stream->printf(L"\nRefNode: %s - %d\n", L"Box01", 7);
    the_listener->edit_stream->puts(L"done");
    the_listener->edit_stream->flush();
    Listener().puts(L"!");
    EXPECT_EQ(output, L"\nRefNode: Box01 - 7\ndone!");
}

TEST(ListenerSink, DefaultSinkWritesUtf8ToStandardOutput) {
    ListenerSink previous = SetListenerSink(nullptr);
    ::testing::internal::CaptureStdout();
    Listener().puts(L"caf\u00e9\n");
    Listener().flush();
    std::string written = ::testing::internal::GetCapturedStdout();
    SetListenerSink(previous);
    EXPECT_EQ(written, "caf\xc3\xa9\n");
}

} // namespace
} // namespace maxscript::testing
