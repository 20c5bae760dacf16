#pragma once

#include <QString>
#include <functional>

// An application-modal alert with one default button ("OK"). The model may not reach the
// widgets, so the application installs the presenter at start-up; until then an alert only goes
// to the log.
class ModalAlert
{
public:
    using Presenter = std::function<void(const QString &title, const QString &message)>;

    // An empty presenter removes the installed one. Returns the previous presenter.
    static Presenter setPresenter(Presenter presenter);
    // Runs on the main thread and returns once the alert is dismissed.
    static void run(const QString &title, const QString &message);
};
