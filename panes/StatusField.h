#pragma once

#include "finance/plans/StatusTarget.h"

#include <QLineEdit>
#include <functional>

// The read-only field where a run shows the date it has reached.
class StatusField : public QLineEdit, public StatusTarget
{
    Q_OBJECT
public:
    explicit StatusField(QWidget *parent = nullptr) : QLineEdit(parent)
    {
        setReadOnly(true);
        setFrame(false);
        setFocusPolicy(Qt::NoFocus);
        setMaximumWidth(110);
    }
    QString text() const override { return QLineEdit::text(); }
    void setText(const QString &text) override
    {
        QLineEdit::setText(text);
        if (onStatus)
            onStatus();
    }
    void postedFromRun() override
    {
        if (onPostedFromRun)
            onPostedFromRun();
    }
    // Runs on the main thread at every status the run posts.
    std::function<void()> onStatus;
    // Runs on the run's thread after each status it posts; set before the run starts.
    std::function<void()> onPostedFromRun;
};
