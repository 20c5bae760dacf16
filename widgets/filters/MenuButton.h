#pragma once

#include <QPushButton>

class QMenu;

// A button that drops down a menu built afresh at every press (by mouse or keyboard), so the
// menu always shows the present state.
class MenuButton : public QPushButton
{
    Q_OBJECT
public:
    static inline const QString MenuTitle = QStringLiteral("Contextual Menu");

    using QPushButton::QPushButton;

    // A new menu as it is at this moment, owned by the caller.
    virtual QMenu *buildMenu() = 0;
    // The menu shown by the last press; null once it has closed.
    QMenu *shownMenu() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void popUpMenu();
};
