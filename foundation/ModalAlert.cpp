/*
 * Hands an alert to the installed presenter on the main thread and waits for it, or logs the text
 * when there is none.
 */
#include "foundation/ModalAlert.h"

#include "platform/MainThread.h"

#include <QDebug>
#include <mutex>

namespace {

std::mutex presenterMutex;

ModalAlert::Presenter &installedPresenter()
{
    static ModalAlert::Presenter presenter;
    return presenter;
}

} // namespace

ModalAlert::Presenter ModalAlert::setPresenter(Presenter presenter)
{
    std::lock_guard<std::mutex> guard(presenterMutex);
    std::swap(installedPresenter(), presenter);
    return presenter;
}

void ModalAlert::run(const QString &title, const QString &message)
{
    // The lock is released before presenting, so an open alert does not block setPresenter, even
    // when called from the presenter itself.
    Presenter presenter;
    {
        std::lock_guard<std::mutex> guard(presenterMutex);
        presenter = installedPresenter();
    }
    if (!presenter) {
        qWarning().noquote() << title << ":" << message;
        return;
    }
    MainThread::perform([&] { presenter(title, message); }, true);
}
