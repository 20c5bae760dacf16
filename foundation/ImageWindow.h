#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

// The little picture window some names reveal. The model only asks for it; the desktop layer
// supplies the window by installing a factory at start-up.
class ImageWindow
{
public:
    using Factory = std::function<std::unique_ptr<ImageWindow>()>;

    virtual ~ImageWindow() = default;
    virtual void setImageData(const QByteArray &imageData) = 0;
    virtual void showWindow() = 0;

    // The calling thread's single window, made by the installed factory on first use; null when
    // no factory is installed (headless runs, tests that do not care).
    static ImageWindow *egg();
    // Replaces the factory and forgets the calling thread's window made by the old one.
    static void setFactory(Factory factory);
};
