#pragma once

#include "platform/Decimal.h"
#include "platform/Observable.h"

#include <QList>
#include <QObject>
#include <QPointer>

class ArrayController;
class ManagedObject;

// The sum of one money key over a list controller's arranged objects, announced whenever it may
// have changed: when an arranged object's value changes, and when objects join, leave or move in
// the arrangement (filtering, archiving, adding, deleting). A missing value counts as zero.
class ArrangedSum : public QObject, public Observer
{
    Q_OBJECT
public:
    explicit ArrangedSum(QString key, QObject *parent = nullptr);
    ~ArrangedSum() override;

    void setController(ArrayController *controller);
    ArrayController *controller() const { return m_controller; }
    const QString &key() const { return m_key; }
    Decimal sum() const;

    void observeValueForKeyPath(const QString &keyPath, Observable *object,
                                const ValueChange &change) override;

signals:
    void changed();

private:
    void arrangementChanged();
    void watchArrangedObjects();
    void stopWatching();

    QString m_key;
    QPointer<ArrayController> m_controller;
    QList<ManagedObject *> m_watched;
    QList<QMetaObject::Connection> m_connections;
};
