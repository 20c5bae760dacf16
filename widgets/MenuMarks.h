#pragma once

#include <QIcon>

// The marks menus draw before a group's title: a tick when all of it is on, a dash when some is.
class MenuMarks
{
public:
    static QIcon icon(Qt::CheckState state);
};
