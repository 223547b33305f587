#include "maxscript/bitarray.h"

#include "maxscript/maxscript.h"
#include <algorithm>

namespace maxscript {
namespace {

class BitArrayObject : public HostObject {
public:
    explicit BitArrayObject(std::vector<bool> bits) : bits_(std::move(bits)) {}

    std::wstring ClassName() const override { return L"BitArray"; }
    std::wstring SuperClassName() const override { return L"Value"; }
    // Runs of set bits as `a..b`, e.g. #{1..3, 5}.
    std::wstring PrintForm() const override {
        std::wstring out = L"#{";
        bool first = true;
        const int n = static_cast<int>(bits_.size());
        for (int i = 0; i < n; ++i) {
            if (!bits_[static_cast<std::size_t>(i)]) continue;
            int j = i;
            while (j + 1 < n && bits_[static_cast<std::size_t>(j + 1)])
                ++j;
            if (!first) out += L", ";
            first = false;
            out += std::to_wstring(i + 1);
            if (j > i) out += L".." + std::to_wstring(j + 1);
            i = j;
        }
        return out + L"}";
    }
    Value GetProperty(const std::wstring& name) override {
        if (SameName(name, L"count")) return Value::Integer(static_cast<int>(bits_.size()));
        if (SameName(name, L"numberSet")) {
            int set = 0;
            for (bool b : bits_)
                set += b ? 1 : 0;
            return Value::Integer(set);
        }
        return HostObject::GetProperty(name);
    }
    void SetProperty(const std::wstring& name, const Value& value) override {
        if (!SameName(name, L"count")) return HostObject::SetProperty(name, value);
        const int n = value.ToInteger();
        if (n < 0 || n > kMaxBitNumber) ThrowRuntimeError(L"bit array size out of range");
        bits_.resize(static_cast<std::size_t>(n), false);
    }
    Value GetIndexed(const Value& index) override {
        const int i = Number(index);
        return Value::Bool(i <= static_cast<int>(bits_.size()) &&
                           bits_[static_cast<std::size_t>(i - 1)]);
    }
    void SetIndexed(const Value& index, const Value& value) override {
        const int i = Number(index);
        if (i > static_cast<int>(bits_.size())) bits_.resize(static_cast<std::size_t>(i), false);
        bits_[static_cast<std::size_t>(i - 1)] = value.ToBool();
    }
    std::optional<std::vector<Value>> Items() override {
        std::vector<Value> numbers;
        for (std::size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i]) numbers.push_back(Value::Integer(static_cast<int>(i) + 1));
        return numbers;
    }
    // Equal when the same numbers are set (trailing clear bits do not count).
    bool SameObject(const HostObject& other) const override {
        auto* o = dynamic_cast<const BitArrayObject*>(&other);
        if (!o) return false;
        const std::size_t n = std::max(bits_.size(), o->bits_.size());
        for (std::size_t i = 0; i < n; ++i)
            if (At(i) != o->At(i)) return false;
        return true;
    }

    std::vector<bool> bits_;

private:
    bool At(std::size_t i) const { return i < bits_.size() && bits_[i]; }
    static int Number(const Value& index) {
        const int i = index.ToInteger();
        if (i < 1 || i > kMaxBitNumber)
            ThrowRuntimeError(L"bit number out of range: " + index.Print());
        return i;
    }
};

} // namespace

Value MakeBitArray(std::vector<bool> bits) {
    return Value::Object(std::make_shared<BitArrayObject>(std::move(bits)));
}

const std::vector<bool>* BitArrayBits(const Value& value) {
    if (!value.IsObject()) return nullptr;
    auto* b = dynamic_cast<const BitArrayObject*>(value.AsObject().get());
    return b ? &b->bits_ : nullptr;
}

} // namespace maxscript
