#pragma once

#include <QIODevice>

namespace tarvik {

// Reads a track log's XML from another device for QXmlStreamReader and cuts it
// off where one token would run over `maxPiece` bytes: the reader gathers a
// token whole (an element's text, a tag, a comment or CDATA section) before it
// hands it on, so a 1 GB element would otherwise be held in memory whole. A
// token ends at the next '<', but comments, CDATA sections and processing
// instructions, which may hold '<', run to their own ends.
class BoundedXmlDevice : public QIODevice
{
public:
    BoundedXmlDevice(QIODevice &source, qint64 maxPiece);

    // True once the source was cut off; the reader then reports an early end.
    bool overran() const { return m_overran; }
    // The line (from 1) where the piece that ran over began.
    qint64 overrunLine() const { return m_pieceLine; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class State { Markup, Opening, Comment, Cdata, Instruction };

    // Counts `bytes`; false when a piece runs over the limit.
    bool scan(const char *bytes, qint64 size);

    QIODevice &m_source;
    qint64 m_maxPiece;
    State m_state = State::Markup;
    QByteArray m_opening; // what follows '<' while it may still open a comment or CDATA
    QByteArray m_tail;    // the last bytes seen inside a comment, CDATA or instruction
    qint64 m_piece = 0;   // bytes since the current piece began
    qint64 m_line = 1;
    qint64 m_pieceLine = 1;
    bool m_overran = false;
};

} // namespace tarvik
