/*
 * Checks how text from the AI model becomes rename suggestions and person profiles, and what those
 * objects then give: date buckets, JSON, prompt text and review items. Most tests come in pairs,
 * where a _data slot fills a table and the slot of the same name runs once for each row. The two
 * ways in fail differently: an unreadable model reply gives no value or an empty list, while a
 * malformed stored profile raises std::invalid_argument. The tests share no state and can run in
 * any order.
 */
#include "models/ai_rename_review_item.h"
#include "models/ai_rename_suggestion.h"
#include "models/person_profile.h"
#include "support/test_main.h"

#include <QTest>

namespace tarvik_tests::ai_rename_models_test {

using namespace tarvik;

using OptionalText = std::optional<QString>;
} // namespace tarvik_tests::ai_rename_models_test

// The macro has to stand at global scope, which is why the namespace is closed before it and
// opened again after it. Qt Test needs the type declared before a table can have a column of it.
Q_DECLARE_METATYPE(tarvik_tests::ai_rename_models_test::OptionalText)

namespace tarvik_tests::ai_rename_models_test {

class AiRenameModelsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows that must not parse leave the remaining columns blank, because the test returns before
    // it reads them.
    void parsesSuggestion_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<QStringList>("people");
        // The same object is wrapped in different ways by the rows below, so a failing row points
        // to the wrapping and not to the content.
        const QString object = QStringLiteral(
            "{\"filename\":\"Beach Day\",\"date_estimate\":\"1985\",\"people\":[\"Jorvi\"],\"location\":null,\"confidence\":\"high\"}");
        QTest::newRow("bare object") << object << true << "Beach Day" << "high" << QStringList{"Jorvi"};
        QTest::newRow("fenced with json") << "```json\n" + object + "\n```" << true << "Beach Day" << "high"
                                          << QStringList{"Jorvi"};
        // Neither the spaces around the fence nor the missing language word may get in the way.
        QTest::newRow("fenced without word") << "  ```\n" + object + "\n```  " << true << "Beach Day"
                                             << "high" << QStringList{"Jorvi"};
        // Models say a word around the value however they are asked; it is still read.
        QTest::newRow("words before the fence") << "Here you go:\n```json\n" + object + "\n```" << true
                                                << "Beach Day" << "high" << QStringList{"Jorvi"};
        QTest::newRow("prose before and after") << "Sure! " + object + "\nHope this helps." << true
                                                << "Beach Day" << "high" << QStringList{"Jorvi"};
        // The first pair of braces is not JSON. Reading must go on past {two} to the real object
        // instead of giving up there.
        QTest::newRow("braces in the prose first") << "I see {two} people: " + object << true
                                                   << "Beach Day" << "high" << QStringList{"Jorvi"};
        // The braces hold valid JSON, but the name is a number. That refuses the whole reply; the
        // default name is only for a missing one.
        QTest::newRow("wrong shape inside prose") << "Here: {\"filename\": 3} done" << false << ""
                                                  << "" << QStringList();
        QTest::newRow("prose with an unclosed brace") << "Here: {\"filename\": \"a\"" << false
                                                      << "" << "" << QStringList();
        // Shows the values used when a field is missing: the photo's original name, medium
        // confidence and, for null people, an empty list.
        QTest::newRow("defaults") << "{\"people\":null}" << true << "IMG_1.JPG" << "medium" << QStringList();
        // A number is not turned into text here, even though 1985 would read well as a date. One
        // field of the wrong kind refuses the whole suggestion.
        QTest::newRow("number where text belongs") << "{\"filename\":\"a\",\"date_estimate\":1985}" << false
                                                   << "" << "" << QStringList();
        QTest::newRow("people as text") << "{\"filename\":\"a\",\"people\":\"Jorvi\"}" << false << "" << ""
                                        << QStringList();
        // The list itself must be a list, as the row above shows, but its elements are looser: the
        // number 1 becomes the text "1".
        QTest::newRow("people of mixed kinds") << "{\"filename\":\"a\",\"people\":[1,\"Jorvi\"]}" << true << "a"
                                               << "medium" << QStringList{"1", "Jorvi"};
        // Confidence is not checked against a set of known words, so code that reads it must
        // expect other values than high or medium.
        QTest::newRow("other confidence kept") << "{\"filename\":\"a\",\"confidence\":\"certain\"}" << true << "a"
                                               << "certain" << QStringList();
        // Parsing neither trims the name nor removes dots and slashes, so what comes out is the
        // model's text and not yet a usable file name.
        QTest::newRow("name kept unchanged") << "{\"filename\":\"  ../x/y  \"}" << true << "  ../x/y  "
                                             << "medium" << QStringList();
        QTest::newRow("array") << "[1,2]" << false << "" << "" << QStringList();
        QTest::newRow("prose") << "I cannot see the image." << false << "" << "" << QStringList();
        QTest::newRow("empty") << "" << false << "" << "" << QStringList();
        // Characters that stand for undecodable text are kept as they are and do not make the
        // reply unreadable.
        QTest::newRow("replacement characters") << QStringLiteral("{\"filename\":\"a\ufffd\ufffdb\"}") << true
                                                << QStringLiteral("a\ufffd\ufffdb") << "medium" << QStringList();
        // Two million characters must come through whole: parsing neither cuts nor refuses a name
        // of this length.
        QTest::newRow("huge") << "{\"filename\":\"" + QString(2'000'000, QLatin1Char('x')) + "\"}" << true
                              << QString(2'000'000, QLatin1Char('x')) << "medium" << QStringList();
        // A hundred thousand opening brackets that are never closed must end in no value, not in a
        // stack overflow.
        QTest::newRow("deeply nested") << QString(100'000, QLatin1Char('[')) << false << "" << ""
                                       << QStringList();
    }

    void parsesSuggestion()
    {
        QFETCH(QString, reply);
        QFETCH(bool, parses);
        // The last two arguments describe the photo, not the reply: its name is the fallback for a
        // missing file name, and its path is carried along unchanged.
        const auto suggestion = AiRenameSuggestion::fromApiResponse(reply, QStringLiteral("IMG_1.JPG"),
                                                                    QStringLiteral("/p/IMG_1.JPG"));
        QCOMPARE(suggestion.has_value(), parses);
        // There is no suggestion to look into when parsing was refused, and reading an empty
        // optional would be undefined.
        if (!parses)
            return;
        QTEST(suggestion->filename, "filename");
        QTEST(suggestion->confidence, "confidence");
        QTEST(suggestion->people, "people");
        QCOMPARE(suggestion->originalPath, QStringLiteral("/p/IMG_1.JPG"));
    }

    // A decade becomes one year inside it: early adds 2, late adds 7, and mid or no word adds 5.
    // So "late 1990s" gives 1997, "Early 2000s" gives 2002 and "1960s" gives 1965.
    void dateBucketFromEstimate_data()
    {
        QTest::addColumn<OptionalText>("estimate");
        QTest::addColumn<QString>("label"); // empty: nothing
        QTest::newRow("year") << OptionalText("1985") << "1985";
        QTest::newRow("month with spaces") << OptionalText("  2019-07 ") << "2019-07";
        QTest::newRow("full date") << OptionalText("2019-07-04") << "2019-07-04";
        QTest::newRow("late decade") << OptionalText("late 1990s") << "1997";
        QTest::newRow("early decade") << OptionalText("Early 2000s") << "2002";
        QTest::newRow("mid decade") << OptionalText("mid 1960s") << "1965";
        QTest::newRow("plain decade") << OptionalText("1960s") << "1965";
        // Joined by a hyphen, the word no longer counts, so this is read as a plain decade: 1990
        // plus 5.
        QTest::newRow("hyphen keeps the word out") << OptionalText("late-1990s") << "1995";
        QTest::newRow("embedded year") << OptionalText("summer of 1987") << "1987";
        QTest::newRow("year out of range") << OptionalText("1750") << "";
        // Guesses no photo can have: no estimate, the file keeps its own dates.
        QTest::newRow("decade out of range") << OptionalText("3000s") << "";
        QTest::newRow("late 0000s") << OptionalText("late 0000s") << "";
        QTest::newRow("year zero") << OptionalText("0000-01-01") << "";
        // An impossible day drops the whole estimate; it is not cut back to 2019-02 or 2019.
        QTest::newRow("not on the calendar") << OptionalText("2019-02-31") << "";
        // Together with the next two rows this marks out the range: 1850 is refused, 1900 is
        // taken, and so is 2097, which is 2090 plus 7.
        QTest::newRow("before photography took hold") << OptionalText("1850") << "";
        QTest::newRow("first year taken") << OptionalText("1900-01-01") << "1900-01-01";
        QTest::newRow("last year taken") << OptionalText("late 2090s") << "2097";
        QTest::newRow("leap day") << OptionalText("2020-02-29") << "2020-02-29";
        QTest::newRow("no four digits") << OptionalText("the eighties") << "";
        // An estimate that was never given is an empty optional, not an empty text, and it too
        // leads to no bucket.
        QTest::newRow("absent") << OptionalText() << "";
    }

    void dateBucketFromEstimate()
    {
        QFETCH(OptionalText, estimate);
        QFETCH(QString, label);
        // Only the estimate is filled in, so the bucket has to come from that field alone.
        AiRenameSuggestion suggestion;
        suggestion.dateEstimate = estimate;
        const std::optional<DateBucket> bucket = suggestion.dateBucket();
        // An empty label in the table stands for no bucket, so the two must agree before the label
        // itself is compared.
        QCOMPARE(bucket.has_value(), !label.isEmpty());
        if (bucket)
            QCOMPARE(bucket->label(), label);
    }

    void profileJsonRoundTrip()
    {
        // The stored text leaves out lastUpdated, has a number among the aliases and a null
        // relationship, so one profile covers a default, a conversion and an absent value.
        const auto stored = nlohmann::ordered_json::parse(
            "{\"name\":\"Jorvi\",\"description\":\"tall\",\"aliases\":[\"Jorvald\",7],\"relationship\":null}");
        // Taken before parsing, because a profile without a stored time gets the current one. The
        // check below allows one millisecond of slack.
        const QDateTime before = QDateTime::currentDateTime();
        const PersonProfile profile = PersonProfile::fromJson(stored);
        QCOMPARE(profile.aliases, (QStringList{"Jorvald", "7"}));
        QVERIFY(!profile.relationship);
        QVERIFY(profile.lastUpdated >= before.addMSecs(-1));

        const nlohmann::ordered_json written = profile.toJson();
        QStringList keys;
        for (const auto &item : written.items())
            keys << QString::fromStdString(item.key());
        // The order of the keys is checked too, which works because ordered_json keeps them as
        // they were inserted. An absent relationship is left out and not written as null.
        QCOMPARE(keys, (QStringList{"name", "description", "aliases", "lastUpdated"}));
        const PersonProfile again = PersonProfile::fromJson(written);
        // Equal times after writing and reading show that the three decimals in the text lose
        // nothing of what the profile holds.
        QCOMPARE(again.lastUpdated, profile.lastUpdated);
        QCOMPARE(QString::fromStdString(written["lastUpdated"].get<std::string>()),
                 profile.lastUpdated.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    }

    void profileLastUpdatedForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("local"); // empty: rejected
        QTest::newRow("milliseconds") << "2021-03-04T05:06:07.089" << "2021-03-04T05:06:07.089";
        // Digits past the milliseconds are dropped: .089123 becomes .089. The next row has no
        // fraction at all and gets .000.
        QTest::newRow("microseconds") << "2021-03-04T05:06:07.089123" << "2021-03-04T05:06:07.089";
        QTest::newRow("seconds") << "2021-03-04T05:06:07" << "2021-03-04T05:06:07.000";
        QTest::newRow("not a date") << "yesterday" << "";
    }

    void profileLastUpdatedForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, local);
        // Name and description are valid in each row, so only the time can make reading fail.
        nlohmann::ordered_json object{{"name", "a"}, {"description", "b"}, {"lastUpdated", text.toStdString()}};
        if (local.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PersonProfile::fromJson(object));
            return;
        }
        QCOMPARE(PersonProfile::fromJson(object).lastUpdated.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")),
                 local);
    }

    // Each row breaks one thing in a stored profile. The last one is valid JSON, a plain text, so
    // it gets through the JSON parser and has to be refused by fromJson itself.
    void malformedProfilesRaise_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no name") << "{\"description\":\"b\"}";
        QTest::newRow("name a number") << "{\"name\":1,\"description\":\"b\"}";
        QTest::newRow("aliases text") << "{\"name\":\"a\",\"description\":\"b\",\"aliases\":\"c\"}";
        QTest::newRow("relationship a number") << "{\"name\":\"a\",\"description\":\"b\",\"relationship\":2}";
        QTest::newRow("not an object") << "\"a\"";
    }

    void malformedProfilesRaise()
    {
        QFETCH(QString, json);
        // A JSON syntax error is a different exception type in nlohmann, so a mistyped row would
        // fail here instead of passing by accident.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PersonProfile::fromJson(nlohmann::ordered_json::parse(json.toStdString())));
    }

    void peopleFromReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("fenced list") << "```json\n[{\"name\":\"Jorvi\",\"description\":\"tall\"},"
                                        "{\"name\":\"Lissel\",\"description\":\"short\",\"relationship\":\"wife\"}]\n```"
                                     << QStringList{"Jorvi", "Lissel"};
        // All or nothing: one element that is not a profile empties the result, including the good
        // one before it.
        QTest::newRow("one bad element spoils all")
            << "[{\"name\":\"Jorvi\",\"description\":\"tall\"},\"Lissel\"]" << QStringList();
        // A single profile is not taken as a list of one, although the object itself is well
        // formed.
        QTest::newRow("object, not list") << "{\"name\":\"Jorvi\",\"description\":\"tall\"}" << QStringList();
        QTest::newRow("prose") << "Nobody was named." << QStringList();
        QTest::newRow("list inside prose")
            << "The people: [{\"name\":\"Jorvi\",\"description\":\"tall\"}] as asked."
            << QStringList{"Jorvi"};
        // Gives the same result as an unreadable reply, so a caller cannot tell from the list
        // which of the two it was.
        QTest::newRow("empty list") << "[]" << QStringList();
    }

    void peopleFromReply()
    {
        QFETCH(QString, reply);
        QStringList names;
        for (const PersonProfile &profile : PersonProfile::fromApiResponse(reply))
            names << profile.name;
        QTEST(names, "names");
    }

    void systemPromptSection()
    {
        // With nobody known there is no heading either, so adding the section leaves a prompt as
        // it was.
        QCOMPARE(PersonProfile::toSystemPromptSection({}), QString());
        // One profile has an alias and no relationship, the other the reverse, so each optional
        // part is seen both present and absent. The time is needed to build a profile but does not
        // appear in the text.
        PersonProfile jorvi{QStringLiteral("Jorvi"), QStringLiteral("tall"), {QStringLiteral("Jorvald")},
                            std::nullopt, QDateTime::currentDateTime()};
        PersonProfile lissel{QStringLiteral("Lissel"), QStringLiteral("short"), {}, QStringLiteral("wife"),
                             QDateTime::currentDateTime()};
        // Starts with two line breaks, which set the section apart from whatever prompt text
        // stands before it.
        const QString heading = QStringLiteral(
            "\n\n## Known People (from previous sessions)\nThese are people the user has previously "
            "identified. Use these descriptions to recognize them in new images:\n\n");
        QCOMPARE(PersonProfile::toSystemPromptSection({jorvi}),
                 heading + "- Jorvi (also known as: Jorvald): tall\n");
        // Each person takes one line with its own line break, in the order given. Aliases stand in
        // round brackets before the description, the relationship in square brackets after it.
        QCOMPARE(PersonProfile::toSystemPromptSection({jorvi, lissel}),
                 heading + "- Jorvi (also known as: Jorvald): tall\n- Lissel: short [wife]\n");
    }

    // The extension is the part from the last dot, in lower case and with the dot: a.b.Png gives
    // .png. A name without a dot gives an empty extension.
    void reviewItemStartsAccepted_data()
    {
        QTest::addColumn<QString>("originalName");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper-case JPG") << "IMG_1.JPG" << ".jpg";
        QTest::newRow("two dots") << "a.b.Png" << ".png";
        QTest::newRow("none") << "README" << "";
    }

    void reviewItemStartsAccepted()
    {
        QFETCH(QString, originalName);
        AiRenameSuggestion suggestion;
        suggestion.originalName = originalName;
        // The suggested name has no extension, so the one expected below can only come from the
        // original name.
        suggestion.filename = QStringLiteral("Beach Day");
        const AiRenameReviewItem item(suggestion);
        // An item counts as accepted from the moment it is built, so leaving one out takes a
        // deliberate change.
        QVERIFY(item.accepted);
        QCOMPARE(item.nameController, QStringLiteral("Beach Day"));
        QTEST(item.extension, "extension");
    }
};

} // namespace tarvik_tests::ai_rename_models_test

// Nothing here opens a window, so the tests run without a GUI application.
TARVIK_TEST_GUILESS_MAIN(tarvik_tests::ai_rename_models_test::AiRenameModelsTest)
#include "ai_rename_models_test.moc"
