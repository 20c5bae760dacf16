#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// One column of a list or outline: the key path of the row object it shows (its identifier, also
// its sort key), its header title and how a value becomes text. Without a formatter a value
// shows as its own description (ValueDescription).
struct ListColumn
{
    using Formatter = std::function<QString(const QVariant &)>;

    QString keyPath;
    QString title;
    // The key path whose value a cell shows and copies as text, when that is not the column's own
    // value (which edits and sorts still use); empty: the column's own.
    QString textKeyPath;
    Formatter formatter;
    bool editable = false;
    bool sortable = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;

    ListColumn() = default;
    ListColumn(QString keyPath, QString title, Formatter formatter = {}, bool editable = false)
        : keyPath(std::move(keyPath)), title(std::move(title)), formatter(std::move(formatter)),
          editable(editable)
    {
    }

    // The text of a value in this column: empty for a missing value, else the formatter's text,
    // else the value's own description.
    QString textForValue(const QVariant &value) const;
    // What a list cell answers for a display, copy, edit, value or alignment role, given the
    // column's value read from the row's object; other roles answer nothing.
    QVariant dataForRole(int role, const QVariant &value) const;
    // The key path a role reads from the row's object.
    const QString &keyPathForRole(int role) const;
};
