#pragma once

// Small COM helpers: an owning interface pointer, a reference-counted base
// for objects we hand to the runtime, and a handler object around a lambda.

#include <windows.h>

#include <unknwn.h>

#include <atomic>
#include <functional>
#include <utility>

namespace dravna {

template <class T>
class ComPtr {
public:
    ComPtr() = default;
    explicit ComPtr(T* owned) : p_(owned) {}
    ComPtr(const ComPtr& other) : p_(other.p_) {
        if (p_) p_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    // Adds a reference of our own to a borrowed pointer.
    static ComPtr borrow(T* p) {
        if (p) p->AddRef();
        return ComPtr(p);
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // For out-parameters: drops what is held and answers the slot.
    T** put() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->Release();
    }
    template <class U>
    ComPtr<U> query() const {
        ComPtr<U> out;
        if (p_) p_->QueryInterface(__uuidof(U), reinterpret_cast<void**>(out.put()));
        return out;
    }

private:
    T* p_ = nullptr;
};

// Reference counting and QueryInterface for an object built on Impl (an
// interface, or a class deriving from one by single inheritance), answering
// for IUnknown and each interface listed.
template <class Impl, class... Interfaces>
class ComObject : public Impl {
public:
    virtual ~ComObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == __uuidof(IUnknown) || ((iid == __uuidof(Interfaces)) || ...)) {
            *out = static_cast<Impl*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// A handler interface (one Invoke) whose Invoke runs a function.
template <class I, class Invoke = decltype(&I::Invoke)>
class Handler;

template <class I, class C, class... Args>
class Handler<I, HRESULT (STDMETHODCALLTYPE C::*)(Args...)> final : public ComObject<I, I> {
public:
    explicit Handler(std::function<HRESULT(Args...)> f) : f_(std::move(f)) {}
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return f_(args...); }

private:
    std::function<HRESULT(Args...)> f_;
};

template <class I, class F>
ComPtr<I> makeHandler(F f) {
    return ComPtr<I>(new Handler<I>(std::move(f)));
}

}  // namespace dravna
