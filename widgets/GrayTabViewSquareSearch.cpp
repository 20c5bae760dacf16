/*
 * Decides during painting whether the search field belongs on the view, and attaches or detaches
 * it to match. Setting a delegate or switching tabs requests a repaint, and drawExtras then does
 * the switch. Typing calls the delegate's method by name.
 */
#include "widgets/GrayTabViewSquareSearch.h"

#include <QLineEdit>
#include <QPainter>

GrayTabViewSquareSearch::GrayTabViewSquareSearch(QWidget *parent)
    : GrayTabViewSquare(parent), m_searchField(new QLineEdit)
{
    // Runs after the base constructor, so 64 replaces the 0 set there.
    setBoxConstant(64);
    m_searchField->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_searchField->setPlaceholderText(QStringLiteral("Search"));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->resize(150, 22);
    connect(m_searchField, &QLineEdit::textChanged, this, &GrayTabViewSquareSearch::sendSearch);
}

// A detached field is no child of this widget, so Qt's child cleanup would miss it; an attached
// one is left to that cleanup.
GrayTabViewSquareSearch::~GrayTabViewSquareSearch()
{
    // The field is ours whether or not it is shown.
    if (m_searchField->parent() != this)
        delete m_searchField;
}

void GrayTabViewSquareSearch::setSearchDelegate(QObject *delegate)
{
    // Held in a QPointer, so a destroyed delegate reads as null and the next paint removes the
    // field.
    m_searchDelegate = delegate;
    update();
}

void GrayTabViewSquareSearch::setSearchFunction(const QString &name)
{
    m_searchFunction = name;
}

bool GrayTabViewSquareSearch::showsSearchField() const
{
    return m_searchField->parent() == this && m_searchField->isVisibleTo(this);
}

void GrayTabViewSquareSearch::sendSearch()
{
    // The name must belong to a slot or invokable method taking a QLineEdit pointer. The direct
    // call finishes before textChanged returns.
    if (m_searchDelegate && !m_searchFunction.isEmpty())
        QMetaObject::invokeMethod(m_searchDelegate, m_searchFunction.toLatin1().constData(),
                                  Qt::DirectConnection, Q_ARG(QLineEdit *, m_searchField));
}

void GrayTabViewSquareSearch::placeSearchField(bool show)
{
    if (!show) {
        if (m_searchField->parent() == this) {
            m_searchField->hide();
            m_searchField->setParent(nullptr);
        }
        return;
    }
    const QSize size = m_searchField->size();
    // In a view 400 wide, the 150-wide field starts at 400 - 150 - 9 = 241.
    const QRect place(width() - size.width() - 9, 8, size.width(), size.height());
    if (m_searchField->parent() != this)
        m_searchField->setParent(this);
    if (m_searchField->geometry() != place)
        m_searchField->setGeometry(place);
    if (!m_searchField->isVisible())
        m_searchField->show();
}

void GrayTabViewSquareSearch::drawExtras(QPainter &painter)
{
    const bool show = m_searchDelegate && count() > 0 && selectedIndex() == 0;
    if (show)
        painter.fillRect(searchCornerRect(), QColor::fromRgbF(0.5, 0.5, 0.5));
    placeSearchField(show);
}
