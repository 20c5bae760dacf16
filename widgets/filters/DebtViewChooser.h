#pragma once

class PaneHost;

// What the debt pane's gear button needs of the pane: which view it shows, whether the debt can
// be shown simply, the switches, and the document whose settings record the choice.
class DebtViewChooser
{
public:
    virtual ~DebtViewChooser() = default;

    virtual bool displayingComplexView() const = 0;
    virtual bool debtIsComplex() const = 0;
    virtual void chooseSimple() = 0;
    virtual void chooseComplex() = 0;
    virtual PaneHost &chooserDocument() const = 0;
};
