#pragma once

#include "widgets/GrayTabViewSquare.h"

#include <QPointer>

class QLineEdit;

// The square grey tab view with a search field at the top-right of its box, shown only while
// the first tab is selected and a search delegate is set. The field calls the delegate's
// function named by searchFunction (default "searchFromTabView", taking the field) as the user
// types; the delegate tells its tab views apart by the field's parent.
class GrayTabViewSquareSearch : public GrayTabViewSquare
{
    Q_OBJECT
public:
    static inline const QString DefaultSearchFunction = QStringLiteral("searchFromTabView");

    explicit GrayTabViewSquareSearch(QWidget *parent = nullptr);
    ~GrayTabViewSquareSearch() override;

    QLineEdit *searchField() const { return m_searchField; }
    QObject *searchDelegate() const { return m_searchDelegate; }
    void setSearchDelegate(QObject *delegate);
    QString searchFunction() const { return m_searchFunction; }
    void setSearchFunction(const QString &name);

    // Whether the field shows now (as of the last draw).
    bool showsSearchField() const;
    // The small grey square drawn beside the field's corner.
    QRectF searchCornerRect() const { return QRectF(width() - 24, 0, 15, 15); }

protected:
    void drawExtras(QPainter &painter) override;

private:
    void sendSearch();
    void placeSearchField(bool show);

    QLineEdit *m_searchField;
    QPointer<QObject> m_searchDelegate;
    QString m_searchFunction = DefaultSearchFunction;
};
