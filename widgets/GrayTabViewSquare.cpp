/*
 * Swaps two flag values at construction; all drawing stays in GrayTabView.
 */
#include "widgets/GrayTabViewSquare.h"

GrayTabViewSquare::GrayTabViewSquare(QWidget *parent) : GrayTabView(parent)
{
    setBoxConstant(0);
    setWaveStartConstant(96);
}
