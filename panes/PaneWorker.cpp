/*
 * Supplies the non-template half of PaneWorker: the save before a run, the question asked before
 * work is abandoned, and the text for a failure caught on a worker thread.
 */
#include "panes/PaneWorker.h"

#include "platform/Exception.h"

#include <QMainWindow>
#include <QMessageBox>

PaneWorker::SaveFirst PaneWorker::saveDocumentFirst()
{
    // An untitled document gives NotNeeded even with unsaved changes, so a caller that cares must
    // test the path itself.
    if (m_document.filePath().isEmpty() || !m_document.hasStoredChanges())
        return SaveFirst::NotNeeded;
    Error error;
    if (m_document.saveDocument(&error))
        return SaveFirst::Saved;
    m_document.displayError(error, QStringLiteral("The document could not be saved"));
    return SaveFirst::Failed;
}

bool PaneWorker::confirmAbandon(const QString &title, const QString &message) const
{
    if (m_askTerminate)
        return m_askTerminate();
    QMessageBox box(QMessageBox::Warning, title, message, QMessageBox::Ok | QMessageBox::Cancel,
                    m_document.window());
    box.setDefaultButton(QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Ok;
}

bool PaneWorker::mayLeave(bool underWay, const QString &title, const QString &message,
                          const std::function<void()> &stop) const
{
    if (!underWay)
        return true;
    if (!confirmAbandon(title, message))
        return false;
    // Reached only after consent. stop() merely asks, so the work may still be running when this
    // returns true.
    stop();
    return true;
}

QString PaneWorker::failureText(const std::exception_ptr &failure)
{
    try {
        // Rethrowing recovers the exception's type for the handlers below; `failure` must not be
        // null.
        std::rethrow_exception(failure);
    } catch (const Exception &e) {
        return e.reason().isEmpty() ? e.name() : e.reason();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}
