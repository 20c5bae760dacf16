#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The little picture window some names reveal. The model only asks for it; the desktop layer
// supplies the window by installing a factory at start-up.
class ImageWindow
{
public:
    using Factory = std::function<std::unique_ptr<ImageWindow>()>;

    // Giving an item exactly this name reveals the window.
    static inline const QString HiddenName = QStringLiteral("ipzffaab znkqil");
    // The pictures it shows: expenses show the first, every other kind of item the second.
    static inline const QString ExpensePicture = QStringLiteral("easteregg");
    static inline const QString ItemPicture = QStringLiteral("eastereggb");

    virtual ~ImageWindow() = default;
    virtual void setImageData(const QByteArray &imageData) = 0;
    virtual void showWindow() = 0;

    // The calling thread's single window, made by the installed factory on first use; null when
    // no factory is installed (headless runs, tests that do not care).
    static ImageWindow *egg();
    // When `name` is exactly the hidden name, gives the calling thread's window the application
    // picture `pictureName` and shows it; answers whether it did.
    static bool revealForName(const QString &name, const QString &pictureName);
    // The bytes of an application picture (compiled into the program); empty when missing.
    static QByteArray pictureData(const QString &pictureName);
    // Replaces the factory and forgets the calling thread's window made by the old one.
    static void setFactory(Factory factory);
};
