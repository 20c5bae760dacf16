/*
 * Fixes a window at its current size by setting both size limits to it, keeping the nesting depth
 * and the earlier limits as dynamic properties of the window. Each lock needs its own unlock, or
 * the window stays fixed.
 */
#include "widgets/editors/WindowSizeLock.h"

#include <QSize>
#include <QVariant>
#include <QWidget>

namespace {
// Kept on the window itself, so the lock dies with it.
const char *const DepthProperty = "corvalenSizeLockDepth";
const char *const MinimumProperty = "corvalenSizeLockMinimum";
const char *const MaximumProperty = "corvalenSizeLockMaximum";
} // namespace

void WindowSizeLock::lock(QWidget *window)
{
    if (!window)
        return;
    const int depth = window->property(DepthProperty).toInt();
    // Only the outermost lock saves the limits; a nested one would save the fixed size, and the
    // last unlock would then restore that.
    if (depth == 0) {
        window->setProperty(MinimumProperty, window->minimumSize());
        window->setProperty(MaximumProperty, window->maximumSize());
        const QSize size = window->size();
        window->setMinimumSize(size);
        window->setMaximumSize(size);
    }
    window->setProperty(DepthProperty, depth + 1);
}

void WindowSizeLock::unlock(QWidget *window)
{
    if (!window)
        return;
    const int depth = window->property(DepthProperty).toInt();
    // A property never set reads as 0, so an unlock without a lock changes nothing.
    if (depth <= 0)
        return;
    window->setProperty(DepthProperty, depth - 1);
    // This is the depth before the call, so 1 means the last lock has just gone.
    if (depth == 1) {
        window->setMinimumSize(window->property(MinimumProperty).toSize());
        window->setMaximumSize(window->property(MaximumProperty).toSize());
    }
}

bool WindowSizeLock::isLocked(const QWidget *window)
{
    return window && window->property(DepthProperty).toInt() > 0;
}
