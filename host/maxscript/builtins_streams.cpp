// Streams: string streams (`stringStream ""`) and text files (`createFile`, `openFile`), the
// `to:` keyword of print and format, and reading lines and characters back.

#include "maxscript/runtime.h"
#include "sdk/textconv.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace maxscript::detail {

namespace {

// A script's path as the file system takes it: UTF-8 whatever the locale, "\\" as "/".
std::filesystem::path StreamFilePath(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return std::filesystem::path(host::ToUtf8(path));
}

// Text with a read position; a file stream writes its text back when flushed or closed.
class Stream : public HostObject {
public:
    // file: the file's path as the script named it ("" for a string stream).
    Stream(std::wstring text, std::wstring file, bool writable)
        : text_(std::move(text)), file_(std::move(file)), writable_(writable) {}

    bool IsFile() const { return !file_.empty(); }

    std::wstring ClassName() const override { return IsFile() ? L"FileStream" : L"StringStream"; }
    std::wstring SuperClassName() const override { return L"CharStream"; }
    std::wstring PrintForm() const override {
        if (IsFile()) return L"<File:" + file_ + L">";
        return L"StringStream:" + Value::String(text_).Print();
    }
    std::optional<Value> ConvertTo(const std::wstring& className) override {
        if (SameName(className, L"String")) return Value::String(text_);
        return std::nullopt;
    }

    void Write(const std::wstring& text) {
        CheckOpen();
        if (!writable_)
            ThrowRuntimeError(L"FileStream cannot write to a stream opened for reading");
        text_.replace(std::min(position_, text_.size()), text.size(), text);
        position_ += text.size();
        dirty_ = true;
    }
    bool AtEnd() const { return position_ >= text_.size(); }
    std::wstring ReadLine() {
        CheckOpen();
        std::size_t end = text_.find(L'\n', position_);
        std::wstring line = text_.substr(position_, end == std::wstring::npos ? std::wstring::npos
                                                                              : end - position_);
        position_ = end == std::wstring::npos ? text_.size() : end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        return line;
    }
    std::wstring ReadChars(std::size_t n) {
        CheckOpen();
        std::wstring s = text_.substr(std::min(position_, text_.size()), n);
        position_ += s.size();
        return s;
    }
    void Seek(const Value& where) {
        if (where.IsName() && SameName(where.AsName(), L"eof"))
            position_ = text_.size();
        else
            position_ = std::min<std::size_t>(
                static_cast<std::size_t>(std::max(0, where.ToInteger())), text_.size());
    }
    int Position() const { return static_cast<int>(position_); }
    // Answers the text's 1-based position past `what`, or undefined (position unchanged).
    Value SkipTo(const std::wstring& what) {
        std::size_t at = text_.find(what, position_);
        if (at == std::wstring::npos) return Value();
        position_ = at + what.size();
        return Value::Ok();
    }
    void Flush() {
        if (!IsFile() || !dirty_ || closed_) return;
        std::ofstream out(StreamFilePath(file_), std::ios::binary | std::ios::trunc);
        std::string bytes = host::ToUtf8(text_);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) ThrowRuntimeError(L"cannot write the file: " + file_);
        dirty_ = false;
    }
    void Close() {
        Flush();
        closed_ = true;
    }

private:
    void CheckOpen() const {
        if (closed_) ThrowRuntimeError(L"Attempt to access a closed file: " + file_);
    }

    std::wstring text_;
    std::wstring file_;
    bool writable_;
    std::size_t position_ = 0;
    bool dirty_ = false;
    bool closed_ = false;
};

Stream& StreamArgument(const Args& args, std::size_t i) {
    auto* stream = args[i].IsObject() ? dynamic_cast<Stream*>(args[i].AsObject().get()) : nullptr;
    if (!stream)
        throw ScriptError(ErrorKind::NoFunction,
                          L"No \"\"" + args.name + L"\"\" function for " + args[i].Print());
    return *stream;
}

std::optional<std::wstring> ReadText(const std::wstring& name) {
    const std::filesystem::path file = StreamFilePath(name);
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    if (!in || std::filesystem::is_directory(file, ec)) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return host::FromUtf8(bytes.str());
}

// openFile's modes: "r" reads, "w" starts empty, "a" appends, "r+"/"w+"/"a+" also read.
Value OpenFile(const Args& args) {
    args.ExpectCount(1);
    const std::wstring file = args[0].ToString();
    std::wstring mode = args.keywords.Get(L"mode", Value::String(L"r")).ToString();
    if (mode.empty() || std::wstring(L"rwa").find(mode[0]) == std::wstring::npos)
        ThrowRuntimeError(L"openFile: unknown mode: " + mode);
    auto text = ReadText(file);
    if (mode[0] == L'r' && !text) return Value();
    if (mode[0] == L'w') text = L"";
    if (!text) text = L"";
    const bool writable = mode[0] != L'r' || mode.find(L'+') != std::wstring::npos;
    auto stream = std::make_shared<Stream>(std::move(*text), file, writable);
    if (mode[0] == L'a') stream->Seek(Value::Name(L"eof"));
    if (mode[0] == L'w') {
        stream->Write(L""); // creates the file even when nothing is written
        stream->Flush();
    }
    return Value::Object(stream);
}

} // namespace

void WriteOutput(const Args& args, const std::wstring& text) {
    const Value* to = args.keywords.Find(L"to");
    if (!to || to->IsUndefined() ||
        (to->IsObject() && to->AsObject()->ClassName() == L"WindowStream")) {
        Listener().puts(text);
        return;
    }
    auto* stream = to->IsObject() ? dynamic_cast<Stream*>(to->AsObject().get()) : nullptr;
    if (!stream) ThrowConversionError(*to, L"CharStream");
    stream->Write(text);
}

void AddStreamBuiltins(Runtime& rt) {
    rt.AddHostFunction(L"stringStream", [](const Args& args) {
        args.ExpectCount(1);
        auto stream = std::make_shared<Stream>(args[0].ToString(), std::wstring(), true);
        stream->Seek(Value::Name(L"eof"));
        return Value::Object(stream);
    });
    rt.AddHostFunction(L"createFile", [](const Args& args) {
        args.ExpectCount(1);
        Args opened = args;
        opened.keywords = Keywords();
        opened.keywords.Set(L"mode", Value::String(L"w"));
        try {
            return OpenFile(opened);
        } catch (const ScriptError&) {
            return Value();
        }
    });
    rt.AddHostFunction(L"openFile", OpenFile);
    rt.AddHostFunction(L"close", [](const Args& args) {
        args.ExpectCount(1);
        StreamArgument(args, 0).Close();
        return Value::Ok();
    });
    rt.AddHostFunction(L"flush", [](const Args& args) {
        args.ExpectCount(1);
        StreamArgument(args, 0).Flush();
        return Value::Ok();
    });
    rt.AddHostFunction(L"eof", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Bool(StreamArgument(args, 0).AtEnd());
    });
    rt.AddHostFunction(L"readLine", [](const Args& args) {
        args.ExpectCount(1);
        return Value::String(StreamArgument(args, 0).ReadLine());
    });
    rt.AddHostFunction(L"readChar", [](const Args& args) {
        args.ExpectCount(1);
        return Value::String(StreamArgument(args, 0).ReadChars(1));
    });
    rt.AddHostFunction(L"readChars", [](const Args& args) {
        args.ExpectCount(2);
        return Value::String(StreamArgument(args, 0).ReadChars(
            static_cast<std::size_t>(std::max(0, args[1].ToInteger()))));
    });
    rt.AddHostFunction(L"seek", [](const Args& args) {
        args.ExpectCount(2);
        StreamArgument(args, 0).Seek(args[1]);
        return Value::Ok();
    });
    rt.AddHostFunction(L"filePos", [](const Args& args) {
        args.ExpectCount(1);
        return Value::Integer(StreamArgument(args, 0).Position());
    });
    rt.AddHostFunction(L"skipToString", [](const Args& args) {
        args.ExpectCount(2);
        return StreamArgument(args, 0).SkipTo(args[1].ToString());
    });
}

} // namespace maxscript::detail
