/*
 * Shows a picture in a label used as a top-level window, and registers a factory through which
 * ImageWindow gets such windows.
 */
#include "document/EasterEggController.h"

#include "platform/MainThread.h"

#include <QLabel>
#include <QPixmap>

EasterEggController::EasterEggController() : m_window(std::make_unique<QLabel>())
{
    m_window->setWindowTitle(QStringLiteral("Corvalen"));
    m_window->setAlignment(Qt::AlignCenter);
}

EasterEggController::~EasterEggController() = default;

void EasterEggController::setImageData(const QByteArray &imageData)
{
    m_imageData = imageData;
    QPixmap picture;
    // Bytes that do not decode leave the pixmap null, so no picture shows although imageData still
    // answers them. The size is adjusted last because it follows the pixmap.
    picture.loadFromData(imageData);
    m_window->setPixmap(picture);
    m_window->adjustSize();
}

void EasterEggController::showWindow()
{
    m_window->show();
    m_window->raise();
}

void EasterEggController::install()
{
    // Windows belong to the main thread; elsewhere the model gets no window and shows nothing.
    ImageWindow::setFactory([]() -> std::unique_ptr<ImageWindow> {
        if (!MainThread::isMainThread())
            return nullptr;
        return std::make_unique<EasterEggController>();
    });
}
