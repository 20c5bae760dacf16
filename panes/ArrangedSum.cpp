/*
 * Adds up one key over a controller's arranged objects on request and signals when the result may
 * differ. setController moves the connections and observations to the new controller. A notice
 * about the arrangement takes a fresh list of observed objects before changed() goes out, while a
 * notice about a value leads straight to changed(). No total is stored, so a listener calls sum()
 * again after the signal.
 */
#include "panes/ArrangedSum.h"

#include "panes/ArrayController.h"
#include "platform/store/ManagedObject.h"

ArrangedSum::ArrangedSum(QString key, QObject *parent) : QObject(parent), m_key(std::move(key)) {}

ArrangedSum::~ArrangedSum()
{
    stopWatching();
}

void ArrangedSum::setController(ArrayController *controller)
{
    if (controller == m_controller)
        return;
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    stopWatching();
    m_controller = controller;
    if (controller) {
        QAbstractItemModel *arranged = controller->arrangedModel();
        const auto changedArrangement = [this] { arrangementChanged(); };
        m_connections << connect(controller, &ArrayController::arrangedObjectsChanged, this,
                                 changedArrangement)
                      << connect(arranged, &QAbstractItemModel::rowsInserted, this, changedArrangement)
                      << connect(arranged, &QAbstractItemModel::rowsRemoved, this, changedArrangement)
                      << connect(arranged, &QAbstractItemModel::modelReset, this, changedArrangement)
                      << connect(arranged, &QAbstractItemModel::layoutChanged, this, changedArrangement);
        watchArrangedObjects();
    }
    emit changed();
}

Decimal ArrangedSum::sum() const
{
    Decimal total;
    if (!m_controller)
        return total;
    for (ManagedObject *object : m_controller->arrangedObjects()) {
        const QVariant value = object->value(m_key);
        // A value that is missing or cannot become a Decimal adds nothing: 5, missing, 7 gives 12.
        if (value.isValid() && value.canConvert<Decimal>())
            total = total + value.value<Decimal>();
    }
    return total;
}

void ArrangedSum::observeValueForKeyPath(const QString &keyPath, Observable *, const ValueChange &)
{
    if (keyPath == m_key)
        emit changed();
}

void ArrangedSum::arrangementChanged()
{
    // The model signals are connected without their arguments, so the whole list is taken again.
    watchArrangedObjects();
    emit changed();
}

void ArrangedSum::watchArrangedObjects()
{
    stopWatching();
    if (!m_controller)
        return;
    // A snapshot, so that stopWatching() releases the objects registered here even after the
    // arrangement has changed.
    m_watched = m_controller->arrangedObjects();
    for (ManagedObject *object : std::as_const(m_watched))
        observeObject(object, {m_key});
}

void ArrangedSum::stopWatching()
{
    // An object deleted meanwhile has already unregistered itself; only live ones are touched.
    for (ManagedObject *object : std::as_const(m_watched))
        if (isObserving(object))
            stopObservingObject(object, {m_key});
    m_watched.clear();
}
