#pragma once
// Controllers with simple key storage: a constant value, or keys (time, value) with linear
// interpolation between them and the first / last key's value outside their span.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/chunkio.h"
#include "sdk/control.h"
#include "sdk/hold.h"
#include "src/controllers/keyvalue.h"

namespace host {

// Controllers send their change message with part 0.
constexpr PartID kControllerChangePart = 0;

template <class T> struct KeyState {
    T constant = KeyTraits<T>::Default();
    std::vector<std::pair<TimeValue, T>> keys; // ascending times
};

template <class T> class KeyedControl;

// Undo of a value or key change: the whole key state before and after.
template <class T> class KeyStateRestore : public RestoreObj {
public:
    KeyStateRestore(KeyedControl<T>* c, KeyState<T> before, KeyState<T> after)
        : c_(c), serial_(c->HostSerial()), before_(std::move(before)), after_(std::move(after)) {}
    void Restore(int) override { Apply(before_); }
    void Redo() override { Apply(after_); }

private:
    void Apply(const KeyState<T>& s) {
        if (IsLive(c_, serial_)) c_->RestoreState(s);
    }
    KeyedControl<T>* c_;
    std::uint64_t serial_;
    KeyState<T> before_, after_;
};

template <class T> class KeyedControl : public Control {
public:
    // The value at t; valid is narrowed to t itself between or on keys of an animated value.
    T ValueAt(TimeValue t, Interval& valid) const {
        const auto& keys = state_.keys;
        if (keys.empty()) return state_.constant;
        if (keys.size() > 1) valid &= Interval(t, t);
        if (t <= keys.front().first) return keys.front().second;
        if (t >= keys.back().first) return keys.back().second;
        auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](TimeValue v, const auto& k) { return v < k.first; });
        auto prev = next - 1;
        const float u =
            static_cast<float>(t - prev->first) / static_cast<float>(next->first - prev->first);
        return KeyTraits<T>::Interpolate(prev->second, next->second, u);
    }

    void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) override {
        const T v = ValueAt(t, valid);
        if (method == CTRL_RELATIVE)
            GetRelative(v, val);
        else
            *static_cast<T*>(val) = v;
    }

    void SetValue(TimeValue t, void* val, int commit, GetSetMethod method) override {
        Interval valid = FOREVER;
        T v = *static_cast<const T*>(val);
        if (method == CTRL_RELATIVE) v = KeyTraits<T>::Combine(ValueAt(t, valid), v);
        KeyState<T> next = state_;
        if (next.keys.empty() && !IsAnimating()) {
            next.constant = v;
        } else if (!IsAnimating()) {
            // Outside animate mode the change applies equally to every key.
            const T from = ValueAt(t, valid);
            for (auto& key : next.keys)
                key.second = KeyTraits<T>::Offset(key.second, from, v);
        } else {
            // Animating a constant keeps the constant as the key at time 0.
            if (next.keys.empty() && t != 0) next.keys.emplace_back(0, next.constant);
            SetKey(next, t, v);
        }
        Change(std::move(next));
    }

    void Copy(Control* from) override {
        if (!from || from == this || from->SuperClassID() != SuperClassID()) return;
        if (auto* keyed = dynamic_cast<KeyedControl<T>*>(from)) {
            Change(keyed->state_);
            return;
        }
        KeyState<T> next;
        Interval valid = FOREVER;
        from->GetValue(0, &next.constant, valid, CTRL_ABSOLUTE);
        Change(std::move(next));
    }

    // Gives the constant and every key the value f answers for it (with the key's time; the
    // constant's with constantTime), as one change.
    template <class F> void MapValues(TimeValue constantTime, F f) {
        KeyState<T> next = state_;
        next.constant = f(constantTime, next.constant);
        for (auto& [time, value] : next.keys)
            value = f(time, value);
        Change(std::move(next));
    }

    int NumKeys() override { return static_cast<int>(state_.keys.size()); }
    TimeValue GetKeyTime(int index) override {
        return index >= 0 && index < NumKeys() ? state_.keys[static_cast<std::size_t>(index)].first
                                               : 0;
    }
    BOOL IsKeyAtTime(TimeValue t) override { return Find(state_, t) >= 0; }
    void DeleteKeyAtTime(TimeValue t) override {
        KeyState<T> next = state_;
        const int i = Find(next, t);
        if (i < 0) return;
        // The last key's value stays as the constant.
        if (next.keys.size() == 1) next.constant = next.keys.front().second;
        next.keys.erase(next.keys.begin() + i);
        Change(std::move(next));
    }
    void DeleteKeys() override {
        if (state_.keys.empty()) return;
        KeyState<T> next;
        Interval valid = FOREVER;
        next.constant = ValueAt(0, valid);
        Change(std::move(next));
    }

    IOResult Save(ISave* isave) override {
        ULONG written = 0;
        isave->BeginChunk(kConstantChunk);
        isave->Write(&state_.constant, sizeof(T), &written);
        isave->EndChunk();
        if (!state_.keys.empty()) {
            isave->BeginChunk(kKeysChunk);
            for (const auto& [time, value] : state_.keys) {
                isave->Write(&time, sizeof(time), &written);
                isave->Write(&value, sizeof(T), &written);
            }
            isave->EndChunk();
        }
        return IO_OK;
    }

    IOResult Load(ILoad* iload) override {
        KeyState<T> loaded;
        IOResult res;
        while ((res = iload->OpenChunk()) == IO_OK) {
            ULONG read = 0;
            if (iload->CurChunkID() == kConstantChunk) {
                if (iload->Read(&loaded.constant, sizeof(T), &read) != IO_OK) return IO_ERROR;
            } else if (iload->CurChunkID() == kKeysChunk) {
                const ULONG itemSize = sizeof(TimeValue) + sizeof(T);
                if (iload->CurChunkLength() % itemSize) return IO_ERROR;
                for (ULONG n = iload->CurChunkLength() / itemSize; n > 0; --n) {
                    std::pair<TimeValue, T> key;
                    if (iload->Read(&key.first, sizeof(TimeValue), &read) != IO_OK ||
                        iload->Read(&key.second, sizeof(T), &read) != IO_OK)
                        return IO_ERROR;
                    SetKey(loaded, key.first, key.second);
                }
            }
            if (iload->CloseChunk() != IO_OK) return IO_ERROR;
        }
        if (res != IO_END) return IO_ERROR;
        state_ = std::move(loaded);
        return IO_OK;
    }

    RefTargetHandle Clone(RemapDir& remap) override {
        auto* copy = static_cast<KeyedControl<T>*>(MakeEmpty());
        copy->state_ = state_;
        BaseClone(this, copy, remap);
        return copy;
    }

    // Undo and redo put a whole state back.
    void RestoreState(const KeyState<T>& s) {
        state_ = s;
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

protected:
    // A new controller of the same class.
    virtual KeyedControl<T>* MakeEmpty() = 0;
    // A relative read: the default adds into a T; transform parts multiply into a Matrix3.
    virtual void GetRelative(const T& v, void* val) {
        *static_cast<T*>(val) = KeyTraits<T>::Combine(*static_cast<const T*>(val), v);
    }

private:
    static constexpr USHORT kConstantChunk = 0x0001;
    static constexpr USHORT kKeysChunk = 0x0002;

    static int Find(const KeyState<T>& s, TimeValue t) {
        for (std::size_t i = 0; i < s.keys.size(); ++i)
            if (s.keys[i].first == t) return static_cast<int>(i);
        return -1;
    }
    static void SetKey(KeyState<T>& s, TimeValue t, const T& v) {
        auto it = std::lower_bound(s.keys.begin(), s.keys.end(), t,
                                   [](const auto& k, TimeValue x) { return k.first < x; });
        if (it != s.keys.end() && it->first == t)
            it->second = v;
        else
            s.keys.insert(it, {t, v});
    }
    void Change(KeyState<T> next) {
        if (theHold.Holding()) theHold.Put(new KeyStateRestore<T>(this, state_, next));
        state_ = std::move(next);
        NotifyDependents(FOREVER, kControllerChangePart, REFMSG_CHANGE);
    }

    KeyState<T> state_;
};

} // namespace host
