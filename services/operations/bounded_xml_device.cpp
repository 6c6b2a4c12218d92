/*
 * Passes the source's bytes on unchanged while a state machine measures the current piece of XML.
 * readData() gives each chunk to scan(), which keeps its state in members, so a piece or a marker
 * may be split between reads at any byte. When a piece passes the limit, that chunk is withheld
 * and later reads fail as well.
 */
#include "services/operations/bounded_xml_device.h"

#include <cstring>

namespace tarvik {

namespace {

const QByteArray commentStart = QByteArrayLiteral("!--");
const QByteArray cdataStart = QByteArrayLiteral("![CDATA[");

} // namespace

BoundedXmlDevice::BoundedXmlDevice(QIODevice &source, qint64 maxPiece)
    : m_source(source), m_maxPiece(maxPiece)
{
    // The source is held by reference and must outlive this device.
    open(QIODevice::ReadOnly);
}

qint64 BoundedXmlDevice::readData(char *data, qint64 maxSize)
{
    if (m_overran)
        return -1;
    const qint64 got = m_source.read(data, maxSize);
    if (got <= 0)
        return got;
    if (!scan(data, got)) {
        m_overran = true;
        setErrorString(QStringLiteral("a piece of the XML runs over %1 bytes").arg(m_maxPiece));
        return -1;
    }
    return got;
}

bool BoundedXmlDevice::scan(const char *bytes, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n')
            ++m_line;
        switch (m_state) {
        case State::Markup:
            if (c == '<') {
                // A tag and the text after it count as one piece: `<name>abc` makes 9 bytes, the
                // '<' included.
                m_piece = 0;
                m_pieceLine = m_line;
                m_opening.clear();
                m_state = State::Opening;
            } else if (c != '\n') {
                // Plain text up to the next '<', the common case, at memchr's pace.
                const void *next = std::memchr(bytes + i, '<', size_t(size - i));
                const qint64 end = next ? static_cast<const char *>(next) - bytes : size;
                // The byte at `i` is no newline here, so no line is counted twice.
                for (qint64 k = i; k < end; ++k) {
                    if (bytes[k] == '\n')
                        ++m_line;
                }
                m_piece += end - i;
                if (m_piece > m_maxPiece)
                    return false;
                // The loop's increment lands on the '<', and `continue` skips the count below, as
                // the run is already added.
                i = end - 1;
                continue;
            }
            break;
        case State::Opening:
            if (c == '<') { // a new piece (not well formed; the reader will say so)
                m_piece = 0;
                m_pieceLine = m_line;
                m_opening.clear();
                break;
            }
            m_opening.append(c);
            if (m_opening == commentStart) {
                m_state = State::Comment;
                // Starting empty keeps the opening's dashes out of the end mark, so `<!-->` does
                // not close the comment.
                m_tail.clear();
            } else if (m_opening == cdataStart) {
                m_state = State::Cdata;
                m_tail.clear();
            } else if (m_opening == "?") {
                m_state = State::Instruction;
                // `<t` is settled at its first byte; `<!D` only at the 'D', because '!' could
                // still open a comment or CDATA.
                m_tail.clear();
            } else if (!commentStart.startsWith(m_opening) && !cdataStart.startsWith(m_opening)) {
                m_state = State::Markup;
            }
            break;
        case State::Comment:
        case State::Cdata:
        case State::Instruction: {
            m_tail.append(c);
            // Three bytes are enough for the longest end mark.
            if (m_tail.size() > 3)
                m_tail.remove(0, m_tail.size() - 3);
            const bool closed = (m_state == State::Comment && m_tail.endsWith("-->"))
                || (m_state == State::Cdata && m_tail.endsWith("]]>"))
                || (m_state == State::Instruction && m_tail.endsWith("?>"));
            if (closed)
                m_state = State::Markup;
            break;
        }
        }
        ++m_piece;
        if (m_piece > m_maxPiece)
            return false;
    }
    return true;
}

} // namespace tarvik
