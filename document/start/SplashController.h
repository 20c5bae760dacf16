#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

class GradientBarView;
class QStandardItemModel;
class QTableView;

// The start window shown while no document is open: the recent documents that still exist, and
// the ways in (open the selection, a new household, the demo, help and feedback).
class SplashController : public QWidget
{
    Q_OBJECT
public:
    struct RecentDocument
    {
        QString path;
        QDateTime lastModified;
        int order = 0;
    };

    explicit SplashController(QWidget *parent = nullptr);
    ~SplashController() override;

    // The existing files of the recent list, numbered from 1 without gaps.
    static QList<RecentDocument> recentDocumentsFrom(const QStringList &paths);
    void updateRecentDocuments();
    const QList<RecentDocument> &recentDocuments() const { return m_recentDocuments; }

    // Each action closes the window only when it got a document open; a failure is shown and the
    // window stays.
    void openSelectedDocument();
    void newDocument();
    void openDemoFile();
    void openTutorials();
    void openDocumentation();
    void contactSupport();
    void clearDocuments();
    // Closed by the program (a document opened), not by the user.
    void closeWindow();

    QTableView *recentTable() const { return m_recentTable; }
    GradientBarView *statusBar() const { return m_statusBar; }
    static QString versionNumber();

signals:
    // The user closed the window while it was the only thing on the screen.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void selectionChanged();
    void centreOnScreen();

    QTableView *m_recentTable;
    QStandardItemModel *m_model;
    GradientBarView *m_statusBar;
    QList<RecentDocument> m_recentDocuments;
    bool m_closingForDocument = false;
};
