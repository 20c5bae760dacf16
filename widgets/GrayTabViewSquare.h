#pragma once

#include "widgets/GrayTabView.h"

// The grey tab view with a square box and a square-cornered first tab.
class GrayTabViewSquare : public GrayTabView
{
    Q_OBJECT
public:
    explicit GrayTabViewSquare(QWidget *parent = nullptr);
};
