// Holder of a secondary window that exists from its first use until it is destroyed.
// Any use, a mere write into one of its controls included, creates it hidden; the create
// function builds the window and runs its load handling, so that runs once per creation.
// Hiding keeps the window and its contents; destroy discards them and the next use builds
// a new one. A window that deletes itself (for instance on its close box) counts as
// destroyed as well.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelmora {

template <class Window> class SecondaryWindow
{
    static_assert(std::is_base_of_v<QWidget, Window>, "a secondary window is a QWidget");

public:
    using Create = std::function<std::unique_ptr<Window>()>;

    explicit SecondaryWindow(Create create) : create_(std::move(create)) {}
    SecondaryWindow(const SecondaryWindow&) = delete;
    SecondaryWindow& operator=(const SecondaryWindow&) = delete;

    ~SecondaryWindow()
    {
        delete window_.data();
        for (const QPointer<Window>& old : discarded_)
            delete old.data();
    }

    // The window, created hidden (load handling included) if it does not exist.
    Window& use()
    {
        if (window_.isNull())
            window_ = create_().release();
        return *window_;
    }
    Window* operator->() { return &use(); }

    bool exists() const { return !window_.isNull(); }
    // The window if it exists, without creating it.
    Window* existing() const { return window_.data(); }

    void show()
    {
        Window& window = use();
        window.show();
        window.raise();
        window.activateWindow();
    }
    void hide() { use().hide(); }

    // Discards the window and its contents. Safe to call from one of the window's own
    // handlers (its cancel button): the object is deleted once control is back in the event
    // loop, but the holder forgets it at once.
    void destroy()
    {
        if (window_.isNull())
            return;
        Window* window = window_.data();
        window_.clear();
        window->hide();
        window->deleteLater();
        discarded_.erase(std::remove_if(discarded_.begin(), discarded_.end(),
                                        [](const QPointer<Window>& p) { return p.isNull(); }),
                         discarded_.end());
        discarded_.emplace_back(window);
    }

private:
    Create create_;
    QPointer<Window> window_;
    std::vector<QPointer<Window>> discarded_; // awaiting deferred deletion
};

} // namespace pelmora
