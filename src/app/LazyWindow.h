#pragma once
// A window that is built the first time something asks for it: a factory
// makes it, a wiring step (connections, language texts, hooks) runs once right
// after, and from then on the same window is handed out until the holder
// goes. A window closed by the operator is hidden, not destroyed, so it keeps
// its state between showings.

#include <concepts>
#include <functional>
#include <memory>

namespace quorva {

template <typename T>
class LazyWindow {
public:
    using Factory = std::function<std::unique_ptr<T>()>;
    using Wiring = std::function<void(T&)>;

    LazyWindow() = default;
    LazyWindow(const LazyWindow&) = delete;
    LazyWindow& operator=(const LazyWindow&) = delete;

    void define(Factory factory, Wiring wiring = {}) {
        m_factory = std::move(factory);
        m_wiring = std::move(wiring);
    }

    T& get() {
        if (!m_window) {
            m_window = m_factory();
            // Held before the wiring runs, so that wiring which reaches this
            // window again (through another window) finds it built.
            if (m_wiring) m_wiring(*m_window);
        }
        return *m_window;
    }
    T* ifBuilt() const { return m_window.get(); }

private:
    Factory m_factory;
    Wiring m_wiring;
    std::unique_ptr<T> m_window;
};

// How one window reaches another without owning it: `->` builds the window on
// first use, ifBuilt() looks without building. An empty handle reaches nothing.
template <typename T>
class WindowHandle {
public:
    WindowHandle() = default;
    template <typename U>
    requires std::derived_from<U, T> WindowHandle(
        LazyWindow<U>& window)  // NOLINT: a handle stands for its window
        : m_reach(
              [&window](bool build) -> T* { return build ? &window.get() : window.ifBuilt(); }) {}

    explicit operator bool() const { return bool(m_reach); }
    T* get() const { return m_reach ? m_reach(true) : nullptr; }
    T* operator->() const { return get(); }
    T* ifBuilt() const { return m_reach ? m_reach(false) : nullptr; }

private:
    std::function<T*(bool build)> m_reach;
};

}  // namespace quorva
