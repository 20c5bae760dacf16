/*
 * Restyles a push button through its font and palette, leaving its behaviour alone.
 */
#include "widgets/HTMLButton.h"

#include <QApplication>

HTMLButton::HTMLButton(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    applyLinkStyle();
}

void HTMLButton::applyLinkStyle()
{
    // Starting from the application font drops any font set earlier on the button.
    QFont font = QApplication::font();
    font.setPointSizeF(LinkPointSize);
    font.setUnderline(true);
    setFont(font);
    QPalette palette = this->palette();
    // The disabled group is left out, so a disabled button keeps its usual text colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::ButtonText, linkColor());
    setPalette(palette);
}
