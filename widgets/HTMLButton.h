#pragma once

#include <QPushButton>

// A push button that reads as a web link: its title in blue, underlined, 12-point system font.
// Everything else (bezel, size, what it does when clicked) stays the button's own.
class HTMLButton : public QPushButton
{
    Q_OBJECT
public:
    static constexpr qreal LinkPointSize = 12;

    explicit HTMLButton(const QString &title = QString(), QWidget *parent = nullptr);

    // Applies the link look to the current title; call again after changing the title's font.
    void applyLinkStyle();
    static QColor linkColor() { return QColor::fromRgbF(0, 0, 1); }
};
