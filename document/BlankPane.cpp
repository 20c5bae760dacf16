/*
 * Gives the empty pane a plain widget, 720 by 480 at first.
 */
#include "document/BlankPane.h"

#include <QWidget>

BlankPane::BlankPane() : m_view(std::make_unique<QWidget>())
{
    m_view->resize(720, 480);
}

BlankPane::~BlankPane() = default;
