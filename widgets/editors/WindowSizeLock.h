#pragma once

class QWidget;

// Keeps a window from being resized while pop-up editors are shown over it. Locks nest (a
// calendar opened from the range editor locks the same window again); the window gets back the
// limits it had before the first lock when the last one is released.
class WindowSizeLock
{
public:
    static void lock(QWidget *window);
    static void unlock(QWidget *window);
    static bool isLocked(const QWidget *window);
};
