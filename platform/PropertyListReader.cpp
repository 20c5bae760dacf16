/*
 * Reads an XML property list by recursive descent over one forward-only token stream. The parser
 * passes the prolog, then turns the first element into a value, with containers calling back into
 * value() for their children. All parsing methods share the stream's position, so each must
 * consume exactly its own element. Problems are thrown as a Failure from any depth and become an
 * Error in read(), to which readFile() adds the path.
 */
#include "platform/PropertyListReader.h"

#include <QDateTime>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// Carries a message up through the recursion; read() catches it, so it does not reach callers.
struct Failure
{
    QString message;
};

class Parser
{
public:
    explicit Parser(const QByteArray &xml) : m_xml(xml) {}

    // Passes over comments and the XML declaration until the first element. A DTD is checked as
    // soon as it is met, before any value is read.
    QVariant document()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::DTD:
                refuseEntities();
                break;
            case QXmlStreamReader::StartElement:
                return root();
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
            default:
                break;
            }
        }
        fail(QStringLiteral("the document holds no value"));
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw Failure{QStringLiteral("Line %1, column %2: %3")
                          .arg(m_xml.lineNumber())
                          .arg(m_xml.columnNumber())
                          .arg(what)};
    }

    void refuseEntities() const
    {
        // Entity declarations are the way to a billion-laughs blow-up or a peek at local files;
        // no property list of ours needs one.
        if (!m_xml.entityDeclarations().isEmpty() || m_xml.text().contains(QLatin1String("<!ENTITY")))
            fail(QStringLiteral("entity declarations are not allowed in a property list"));
    }

    // The plist wrapper is optional: a bare value element as the document's root is accepted too.
    QVariant root()
    {
        if (m_xml.name() != QLatin1String("plist"))
            return finish(value(0));
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("the plist element holds no value"));
        QVariant result = value(0);
        // False here means either the closing plist tag or a stream error; finish() tells them
        // apart.
        if (m_xml.readNextStartElement())
            fail(QStringLiteral("the plist element holds more than one value"));
        return finish(result);
    }

    // Reads to the end before handing the value back, so that malformed XML after it still fails
    // the whole document. An error also makes atEnd() true, which is why hasError() is asked after
    // the loop.
    QVariant finish(QVariant result)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement())
                fail(QStringLiteral("unexpected element <%1> after the value").arg(m_xml.name()));
        }
        if (m_xml.hasError())
            fail(m_xml.errorString());
        return result;
    }

    // Element text read token by token: the stock reader quietly drops references to entities
    // a DOCTYPE might have declared, and a value must not lose characters without a word.
    QString text()
    {
        QString content;
        while (true) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters:
                content += m_xml.text();
                break;
            // Nested elements are refused below, so the first end tag met is the value's own.
            case QXmlStreamReader::EndElement:
                return content;
            case QXmlStreamReader::EntityReference:
                fail(QStringLiteral("the entity “&%1;” is not known").arg(m_xml.name()));
            case QXmlStreamReader::StartElement:
                fail(QStringLiteral("unexpected element <%1> inside a value").arg(m_xml.name()));
            case QXmlStreamReader::Invalid:
                fail(m_xml.errorString());
            default:
                break; // comments and processing instructions
            }
        }
    }

    // Expects the stream on the value's start tag and leaves it on the matching end tag, which the
    // container loops rely on to find the next sibling. The outermost value has depth 0, so depth
    // 256 is still read and 257 is refused, which bounds the recursion.
    QVariant value(int depth)
    {
        if (depth > PropertyListReader::MaximumDepth)
            fail(QStringLiteral("values are nested too deeply"));
        const QString tag = m_xml.name().toString();
        if (tag == QLatin1String("dict"))
            return dictionary(depth);
        if (tag == QLatin1String("array"))
            return array(depth);
        if (tag == QLatin1String("string"))
            return text();
        if (tag == QLatin1String("true") || tag == QLatin1String("false")) {
            // Calling text() also consumes the end tag, so it is needed even for an empty element.
            if (!text().trimmed().isEmpty())
                fail(QStringLiteral("<%1> must be empty").arg(tag));
            return tag == QLatin1String("true");
        }
        if (tag == QLatin1String("integer"))
            return integer();
        if (tag == QLatin1String("real"))
            return real();
        if (tag == QLatin1String("date"))
            return date();
        if (tag == QLatin1String("data"))
            return data();
        fail(QStringLiteral("unknown element <%1>").arg(tag));
    }

    QVariant dictionary(int depth)
    {
        QVariantMap result;
        // Each round takes a key and the value element after it. The result is a QVariantMap, so
        // entries come out sorted by key and not in document order.
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("key"))
                fail(QStringLiteral("expected <key> in a dictionary, found <%1>").arg(m_xml.name()));
            const QString key = text();
            if (!m_xml.readNextStartElement())
                fail(QStringLiteral("the key “%1” has no value").arg(key));
            // Inserting would silently replace the earlier value, so a repeated key fails the
            // document.
            if (result.contains(key))
                fail(QStringLiteral("the key “%1” appears twice").arg(key));
            result.insert(key, value(depth + 1));
        }
        checkClosed();
        return result;
    }

    QVariant array(int depth)
    {
        QVariantList result;
        while (m_xml.readNextStartElement())
            result.append(value(depth + 1));
        checkClosed();
        return result;
    }

    // The container loops stop on a closing tag and on a stream error alike; without this check a
    // truncated document would pass as a shorter container.
    void checkClosed() const
    {
        if (m_xml.hasError())
            fail(m_xml.errorString());
    }

    QVariant integer()
    {
        const QString content = text().trimmed();
        bool ok = false;
        // Base ten only; a number outside the 64-bit signed range, such as 9223372036854775808,
        // fails instead of wrapping.
        const qlonglong result = content.toLongLong(&ok);
        if (!ok)
            fail(QStringLiteral("“%1” is not an integer").arg(content));
        return result;
    }

    QVariant real()
    {
        const QString content = text().trimmed();
        bool ok = false;
        const double result = content.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("“%1” is not a number").arg(content));
        return result;
    }

    QVariant date()
    {
        const QString content = text().trimmed();
        const QDateTime result = QDateTime::fromString(content, Qt::ISODate);
        if (!result.isValid())
            fail(QStringLiteral("“%1” is not a date").arg(content));
        // A text ending in Z is already UTC; one without an offset is taken as local time and
        // converted.
        return result.toUTC();
    }

    QVariant data()
    {
        QByteArray encoded = text().toLatin1();
        // Base64 text is often wrapped and indented, and the strict decoding below would reject
        // that white space.
        encoded.replace(' ', "").replace('\n', "").replace('\t', "").replace('\r', "");
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QStringLiteral("the data is not valid base64"));
        return *decoded;
    }

    QXmlStreamReader m_xml;
};

} // namespace

QVariant PropertyListReader::read(const QByteArray &xml, Error *error)
{
    try {
        return Parser(xml).document();
    } catch (const Failure &failure) {
        if (error)
            *error = Error::withMessage(failure.message, ReadCorruptCode);
        // The invalid value is the failure signal; an empty string, array or dictionary is still a
        // valid QVariant.
        return {};
    }
}

QVariant PropertyListReader::readFile(const QString &path, Error *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = Error::withMessage(QStringLiteral("The property list “%1” could not be opened: %2")
                                            .arg(path, file.errorString()),
                                        ReadCorruptCode);
        return {};
    }
    // Collects the parser's message separately so that the path can be put in front of it; on
    // success the caller's error stays untouched.
    Error inner;
    QVariant result = read(file.readAll(), &inner);
    if (!result.isValid() && error)
        *error = Error::withMessage(
            QStringLiteral("The property list “%1” is damaged. %2").arg(path, inner.localizedDescription()),
            ReadCorruptCode);
    return result;
}
