#pragma once

#include "foundation/ImageWindow.h"

#include <QByteArray>
#include <memory>

class QLabel;

// The small picture window some item names reveal.
class EasterEggController : public ImageWindow
{
public:
    EasterEggController();
    ~EasterEggController() override;

    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray &imageData) override;
    void showWindow() override;
    QLabel *window() const { return m_window.get(); }

    // Makes the model's image window this one, on every thread that asks.
    static void install();

private:
    QByteArray m_imageData;
    std::unique_ptr<QLabel> m_window;
};
