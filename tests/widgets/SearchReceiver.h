#pragma once

#include <QLineEdit>
#include <QObject>
#include <QStringList>

// Stands for the ledger pane: receives the search field's calls by name.
class SearchReceiver : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void searchFromTabView(QLineEdit *field) { searches << field->text(); }
    QStringList searches;
};
