#pragma once

#include <QMainWindow>
#include <functional>

// A document's window. It only reports what happens to it; the document decides.
class DocumentWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DocumentWindow(QWidget *parent = nullptr);

    std::function<void()> onMove;
    std::function<void()> onResize;
    // Answers whether the window may close.
    std::function<bool()> onClose;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
