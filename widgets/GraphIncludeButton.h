#pragma once

#include <QPushButton>
#include <functional>

class CorvalenDocument;
class QMenu;

// The graph pane's choice of which plans it runs and draws, by plan or by performance group,
// kept in the document's metadata.
class GraphIncludeButton : public QPushButton
{
    Q_OBJECT
public:
    static inline const QString IncludedGraphsKey = QStringLiteral("includedGraphs");

    // `running` tells whether the graph pane is drawing; the document must outlive the button.
    GraphIncludeButton(CorvalenDocument &document, std::function<bool()> running, QWidget *parent = nullptr);

    QMenu *contextMenu(QWidget *parent);
    // "Include all" / "Include none" (plan -1 / -2) or one plan.
    void toggleVisible(int plan);
    // A group: all of it on when none was, else all of it off.
    void toggleBySpeed(int speed);
    Qt::CheckState speedState(int speed) const;
    bool isIncluded(int plan) const;

    static constexpr int IncludeAll = -1;
    static constexpr int IncludeNone = -2;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void store(const QVariantMap &included);

    CorvalenDocument &m_document;
    std::function<bool()> m_running;
};
