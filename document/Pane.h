#pragma once

class QWidget;
class ViewMaster;

// What the pane switcher and the document need of a pane. The panes themselves live in a higher
// layer; the pane base there implements this and every pane derives from it.
class Pane
{
public:
    virtual ~Pane() = default;

    virtual QWidget *view() const = 0;
    virtual void setViewMaster(ViewMaster *viewMaster) = 0;

    // Sent in this order on every selection: initializeView, loadSavedViewSize, (the view is
    // installed), activateView. deactivateView goes to the pane being left; false keeps it shown.
    virtual void initializeView() = 0;
    virtual void loadSavedViewSize() = 0;
    virtual void activateView() = 0;
    virtual bool deactivateView() = 0;

    virtual void viewDidResize() = 0;
    virtual void saveViewSize() = 0;
    // How much wider the shown view would have to be for its lists to show every column whole;
    // 0 when nothing is cut, and when the pane keeps a size the user gave it.
    virtual int missingContentWidth() const { return 0; }

    virtual bool canPrint() const = 0;
    virtual void print() = 0;
    virtual void exportItems() = 0;
    // Only the scenario report pane answers this.
    virtual bool canChangeFileType() const { return false; }
    virtual void changeFileType() {}
};
