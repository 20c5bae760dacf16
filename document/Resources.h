#pragma once

#include <QString>
#include <QStringList>

// Files the program loads by name: compiled-in resources first, then any folder added (the test
// suites add the source tree's resources folder, since the resources are built into the program).
class Resources
{
public:
    static QString path(const QString &name, const QString &type);
    static void addSearchFolder(const QString &folder);
    static QStringList searchFolders();
};
