/*
 * Keeps one picture window per thread, built on first use by a shared factory that a mutex guards,
 * and shows it when an item is given the hidden name.
 */
#include "foundation/ImageWindow.h"

#include <QFile>
#include <mutex>

namespace {
std::mutex factoryMutex;
ImageWindow::Factory &factory()
{
    static ImageWindow::Factory instance;
    return instance;
}
thread_local std::unique_ptr<ImageWindow> threadWindow;
} // namespace

ImageWindow *ImageWindow::egg()
{
    if (!threadWindow) {
        // The factory is copied under the lock and called after its release, so a factory that
        // itself calls setFactory cannot deadlock.
        Factory make;
        {
            std::lock_guard guard(factoryMutex);
            make = factory();
        }
        if (make)
            threadWindow = make();
    }
    return threadWindow.get();
}

void ImageWindow::setFactory(Factory newFactory)
{
    {
        std::lock_guard guard(factoryMutex);
        factory() = std::move(newFactory);
    }
    // Windows made on other threads stay until those threads end or call setFactory themselves.
    threadWindow.reset();
}

bool ImageWindow::revealForName(const QString &name, const QString &pictureName)
{
    if (name != HiddenName)
        return false;
    ImageWindow *window = egg();
    if (!window)
        return false;
    window->setImageData(pictureData(pictureName));
    window->showWindow();
    return true;
}

QByteArray ImageWindow::pictureData(const QString &pictureName)
{
    QFile picture(QStringLiteral(":/%1.svg").arg(pictureName));
    return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
}
