#include "foundation/ImageWindow.h"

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
    threadWindow.reset();
}
