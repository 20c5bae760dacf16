#pragma once

#include "platform/store/ObjectId.h"

#include <QHash>
#include <QVariantMap>

class ManagedObject;

// Brings the changes of an object into its counterpart in another context on the same file, for
// any stored object. Undo registration of the receiver's context is off while copying, and values
// go in without the entities' own setters, so no side effect (a colour, a cascade) runs twice.
class ObjectCopier
{
public:
    // Options: includeTransient (YES: copy transient attributes), includeUpdates (YES: copy the
    // stored attributes changed in the source since its last save), includeAll (NO: copy every
    // attribute), copyAttributes (a list of names; all when absent). A transient attribute is
    // copied only with includeTransient or includeAll. A value equal to the receiver's is left alone.
    static void copyAttributes(ManagedObject &receiver, const ManagedObject &source,
                               const QVariantMap &options);

    // Copies the changed to-one relationships (copyRelationships limits them by name). A related
    // object newly inserted in the source's context is found through the mapping (source id to
    // receiver id), any other by its own id. A relationship cleared in the source is cleared in the
    // receiver, and moving one takes the receiver out of its former target's inverse set, so a
    // copy never shows an object in two owners. Throws CorvalenException when no counterpart
    // exists; what was copied before stays.
    static void copyRelationships(ManagedObject &receiver, const ManagedObject &source,
                                  const QHash<ObjectId, ObjectId> &mapping, const QVariantMap &options);
};
