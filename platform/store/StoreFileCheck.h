#pragma once

#include "platform/Error.h"

#include <QString>

// What the store does with a document file before it trusts it, and the temporary files of a
// fresh write. The checks refuse another program's files before any connection that could leave
// side files beside them; a file left unfinished by a killed save is rolled back to its last
// committed state, the way SQLite itself recovers it, and only then checked as a document.
class StoreFileCheck
{
public:
    // Error codes are SqliteStore::ErrorCode; every message names the file and the reason.
    static bool checkDocument(const QString &path, Error *error);

    // The file a save through `path` really writes: a symbolic link's target, so the link stays.
    static QString resolvedTarget(const QString &path);

    // A temporary file for a fresh copy of `target`, created empty beside it and locked for as
    // long as this lives, so that removeLeftovers() never takes a file another save still writes.
    class TemporaryFile
    {
    public:
        explicit TemporaryFile(const QString &target);
        ~TemporaryFile();
        TemporaryFile(const TemporaryFile &) = delete;
        TemporaryFile &operator=(const TemporaryFile &) = delete;
        bool isValid() const { return m_fd >= 0; }
        const QString &path() const { return m_path; }
        const QString &failure() const { return m_failure; }
        // Gives the file the target's permissions (when the target exists) and moves it over the
        // target in one step; false with failure() set when that fails.
        bool replace(const QString &target);
        void remove();

    private:
        QString m_path;
        QString m_failure;
        int m_fd = -1;
    };

    // Removes what interrupted saves of ours left beside `path` (".<name>.<id>.tmp" and its
    // journal), leaving alone a temporary file that a running save holds.
    static void removeLeftovers(const QString &path);
};
