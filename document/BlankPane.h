#pragma once

#include "document/Pane.h"

#include <memory>

// Stands in for a pane whose pane file has no registered factory: an empty view that does nothing.
class BlankPane : public Pane
{
public:
    BlankPane();
    ~BlankPane() override;

    QWidget *view() const override { return m_view.get(); }
    void setViewMaster(ViewMaster *) override {}
    void initializeView() override {}
    void loadSavedViewSize() override {}
    void activateView() override {}
    bool deactivateView() override { return true; }
    void viewDidResize() override {}
    void saveViewSize() override {}
    bool canPrint() const override { return false; }
    void print() override {}
    void exportItems() override {}

private:
    std::unique_ptr<QWidget> m_view;
};
