/*
 * Pulls fixes out of a location-history JSON document without building it in memory. nlohmann's
 * SAX parser takes its bytes from BudgetedInput and reports to HistorySax, which gathers fields
 * per open object and hands a fix to the TrackBuilder when an object with both coordinates closes.
 * The two are coupled: the handler's events renew the byte budget that the input spends. read()
 * runs the parser once and then judges the flags both left behind, in an order that matters,
 * because an exhausted budget or a failed read looks to the parser like the end of the file.
 */
#include "services/operations/location_history_reader.h"

#include "services/operations/track_input_limits.h"


#include <nlohmann/json.hpp>

#include <algorithm>
#include <istream>
#include <limits>
#include <streambuf>
#include <vector>

namespace tarvik {

namespace {

enum class Key { other, latitudeE7, longitudeE7, timestamp, timestampMs, altitude };

Key keyOf(const std::string &name)
{
    if (name == "latitudeE7")
        return Key::latitudeE7;
    if (name == "longitudeE7")
        return Key::longitudeE7;
    if (name == "timestamp")
        return Key::timestamp;
    if (name == "timestampMs")
        return Key::timestampMs;
    if (name == "altitude")
        return Key::altitude;
    return Key::other;
}

// Some exports wrote coordinates beyond ±90/±180 degrees as the unsigned form of
// a 32-bit integer; the signed value is the position meant.
double fromE7(qint64 value, qint64 limit)
{
    // Only values above the limit are shifted: longitude 3094967296 exceeds 1800000000, so
    // 4294967296 is taken off, leaving -1200000000, which is -120°. A value below the negative
    // limit passes unchanged.
    if (value > limit * 10000000)
        value -= qint64(1) << 32;
    return double(value) / 1e7;
}

// The file as nlohmann reads it, a buffer at a time, with a budget of bytes
// that every parser event renews: a value (or a gap between values) that runs
// over it ends the input, before the parser holds it whole.
class BudgetedInput : public std::streambuf
{
public:
    explicit BudgetedInput(QIODevice &source) : m_source(source), m_buffer(1 << 16) {}

    void renew()
    {
        m_left = trackLimits::maxPieceBytes;
        // The device has already read to the end of the buffer, so the bytes the parser has not
        // taken yet are subtracted to get the file offset of the next one.
        m_start = m_source.pos() - (egptr() - gptr());
    }
    // Where the piece that ran over began.
    qint64 overrunAt() const { return m_start; }
    bool overran() const { return m_overran; }
    bool failed() const { return m_failed; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        // What the parser took of the last buffer counts against the budget.
        m_left -= m_given;
        m_given = 0;
        if (m_left <= 0) {
            m_overran = true;
            return traits_type::eof();
        }
        const qint64 want = std::min<qint64>(qint64(m_buffer.size()), m_left);
        const qint64 got = m_source.read(m_buffer.data(), want);
        if (got < 0)
            m_failed = true;
        if (got <= 0)
            return traits_type::eof();
        m_given = got;
        setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + got);
        return traits_type::to_int_type(*gptr());
    }

private:
    QIODevice &m_source;
    std::vector<char> m_buffer;
    qint64 m_left = trackLimits::maxPieceBytes;
    qint64 m_given = 0;
    qint64 m_start = 0;
    bool m_overran = false;
    bool m_failed = false;
};

// One open object: the fields of a record found directly in it so far. Keys of
// objects nested in it (an activity's own timestamp) stay with those objects.
struct OpenObject
{
    Key key = Key::other;
    std::optional<qint64> latitudeE7;
    std::optional<qint64> longitudeE7;
    std::optional<qint64> msecs;
    std::optional<double> altitude;
    // Set when the last time value tried for the object could not be understood. An object with no
    // time key keeps it false and still becomes a fix, only without a time.
    bool badTime = false;
};

// Keeps a stack with one OpenObject per object the parser is inside, so that back() is the one
// directly around the current value. Returning false from an event stops the parse; that happens
// for too deep nesting and for a syntax error. The builder and the input are only referenced and
// must outlive it.
class HistorySax : public nlohmann::json_sax<nlohmann::json>
{
public:
    HistorySax(TrackBuilder &builder, BudgetedInput &input) : m_builder(builder), m_input(input)
    {
    }

    QString error;
    qsizetype records = 0;
    bool tooDeep = false;
    qint64 errorAt = 0; // where the parser stopped; past the end for a file cut off

    bool null() override { return scalar(std::nullopt, nullptr); }
    bool boolean(bool) override { return scalar(std::nullopt, nullptr); }
    bool number_integer(number_integer_t value) override
    {
        return scalar(double(value), nullptr, qint64(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        // nlohmann reports non-negative integers here and negative ones through number_integer. A
        // value above the qint64 range is passed on without an integer, so as a coordinate it
        // counts as missing instead of wrapping to a negative number.
        return scalar(double(value), nullptr,
                      value <= number_unsigned_t(std::numeric_limits<qint64>::max())
                          ? std::optional<qint64>(qint64(value))
                          : std::nullopt);
    }
    bool number_float(number_float_t value, const string_t &) override
    {
        return scalar(double(value), nullptr);
    }
    bool string(string_t &value) override { return scalar(std::nullopt, &value); }
    bool binary(binary_t &) override { return scalar(std::nullopt, nullptr); }

    bool start_object(std::size_t) override
    {
        m_input.renew();
        if (!enter())
            return false;
        if (!m_open.empty())
            m_open.back().key = Key::other;
        m_open.emplace_back();
        return true;
    }
    bool key(string_t &name) override
    {
        m_input.renew();
        m_open.back().key = keyOf(name);
        return true;
    }
    bool end_object() override
    {
        m_input.renew();
        --m_depth;
        const OpenObject object = m_open.back();
        m_open.pop_back();
        if (!object.latitudeE7 || !object.longitudeE7)
            return true;
        // Counted before the time is checked, so a file whose records all have unreadable times is
        // not reported as holding none.
        ++records;
        if (object.badTime) {
            m_builder.addUnreadable();
            return true;
        }
        TrackFix fix;
        fix.latitude = fromE7(*object.latitudeE7, 90);
        fix.longitude = fromE7(*object.longitudeE7, 180);
        if (object.altitude)
            fix.altitude = *object.altitude;
        if (object.msecs)
            fix.msecs = *object.msecs;
        m_builder.add(fix);
        return true;
    }
    bool start_array(std::size_t) override
    {
        m_input.renew();
        if (!enter())
            return false;
        // Without this, scalars inside the array would be taken for the key's value: for
        // "altitude": [5, 6] the 5 would become the altitude.
        if (!m_open.empty())
            m_open.back().key = Key::other;
        return true;
    }
    bool end_array() override
    {
        m_input.renew();
        --m_depth;
        return true;
    }
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &e) override
    {
        // nlohmann's text repeats the position; its last part says what was wrong.
        QString what = QString::fromUtf8(e.what());
        const qsizetype colon = what.indexOf(QStringLiteral(": "));
        if (colon >= 0)
            what = what.mid(colon + 2);
        error = QStringLiteral("not valid JSON at byte %1: %2").arg(position).arg(what);
        errorAt = qint64(position);
        return false;
    }

private:
    // Files one value under the key before it, then forgets the key. A value of the wrong kind
    // clears the coordinate or altitude it names: a latitudeE7 given as text or as 481173000.5
    // leaves none, and the object is then no record.
    bool scalar(std::optional<double> number, const string_t *text,
                std::optional<qint64> integer = std::nullopt)
    {
        m_input.renew();
        if (m_open.empty())
            return true;
        OpenObject &object = m_open.back();
        const Key key = object.key;
        object.key = Key::other;
        switch (key) {
        case Key::latitudeE7:
            object.latitudeE7 = integer;
            break;
        case Key::longitudeE7:
            object.longitudeE7 = integer;
            break;
        case Key::altitude:
            object.altitude = number;
            break;
        case Key::timestamp:
            // A timestamp that is not text is ignored, while a timestampMs of the wrong kind marks
            // the time bad. When both keys hold usable values, the later one in the file decides.
            if (text) {
                object.msecs = TrackBuilder::parseTime(QString::fromUtf8(text->data(),
                                                                         qsizetype(text->size())));
                object.badTime = !object.msecs;
            }
            break;
        case Key::timestampMs:
            if (text) {
                bool ok = false;
                const qint64 ms = QByteArray::fromRawData(text->data(), qsizetype(text->size()))
                                      .toLongLong(&ok);
                object.msecs = ok ? std::optional<qint64>(ms) : std::nullopt;
            } else {
                object.msecs = integer;
            }
            object.badTime = !object.msecs;
            break;
        case Key::other:
            break;
        }
        return true;
    }

    bool enter()
    {
        // Arrays and objects share this counter; end_object and end_array give the level back.
        // Exceeding the limit leaves error empty, so read() has to look at tooDeep itself.
        if (++m_depth <= trackLimits::maxJsonDepth)
            return true;
        tooDeep = true;
        return false;
    }

    TrackBuilder &m_builder;
    BudgetedInput &m_input;
    std::vector<OpenObject> m_open;
    int m_depth = 0;
};

} // namespace

std::optional<QString> LocationHistoryReader::read(QIODevice &file, TrackBuilder &builder)
{
    BudgetedInput input(file);
    std::istream stream(&input);
    HistorySax sax(builder, input);
    try {
        const bool parsed = nlohmann::json::sax_parse(stream, &sax);
        // Checked first: the early end caused by an exhausted budget also produces a parse error,
        // and that message would hide the cause. Fixes found before any of these errors have
        // already gone to the builder.
        if (input.overran())
            return QStringLiteral("a value at byte %1 runs over %2 MB")
                .arg(input.overrunAt())
                .arg(trackLimits::maxPieceBytes / (1024 * 1024));
        if (sax.tooDeep)
            return QStringLiteral("nested deeper than %1 levels").arg(trackLimits::maxJsonDepth);
        // Has to precede the cut-short case, which could otherwise take a device error for a
        // truncated export and return success.
        if (input.failed())
            return QStringLiteral("cannot be read to its end: ") + file.errorString();
        // A history cut off (an export that did not finish) keeps the records before.
        if (!parsed && !input.overran() && sax.errorAt >= file.size() && sax.records > 0) {
            builder.noteCutShort(QStringLiteral("byte %1").arg(file.size()));
            return std::nullopt;
        }
        if (!parsed)
            return sax.error.isEmpty() ? QStringLiteral("not valid JSON") : sax.error;
    } catch (const std::exception &e) {
        return QStringLiteral("not valid JSON: ") + QString::fromUtf8(e.what());
    }
    if (sax.records == 0)
        return QStringLiteral("holds no records with latitudeE7 and longitudeE7");
    return std::nullopt;
}

} // namespace tarvik
