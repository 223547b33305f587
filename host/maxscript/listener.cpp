#include "maxscript/maxscript.h"
#include "sdk/textconv.h"
#include "sdk/wstr.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace maxscript {

namespace {

void WriteToStandardOutput(const std::wstring& text) {
    std::string bytes = host::ToUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

ListenerSink& Sink() {
    static auto* sink = new ListenerSink(WriteToStandardOutput);
    return *sink;
}

} // namespace

void ListenerStream::printf(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = host::FormatWide(format, args);
    va_end(args);
    Sink()(text);
}

void ListenerStream::puts(const wchar_t* text) {
    if (text) Sink()(text);
}

void ListenerStream::flush() {
    std::fflush(stdout);
}

ListenerStream& Listener() {
    static ListenerStream stream;
    return stream;
}

ListenerSink SetListenerSink(ListenerSink sink) {
    return std::exchange(Sink(), sink ? std::move(sink) : ListenerSink(WriteToStandardOutput));
}

void ReportError(const ScriptError& error) {
    std::wstring text = error.Text() + L"\n";
    if (error.Line() > 0)
        text += L"-- Error occurred in line: " + std::to_wstring(error.Line()) + L"; column: " +
                std::to_wstring(error.Column()) + L"\n";
    Listener().puts(text);
}

} // namespace maxscript
