/*
 * Pins down when ObservableValue calls its listeners: on a change to a different value, in the
 * order they were added, and no longer once they are removed or their owner is deleted. The
 * listeners write to local logs and counters, so a call too many shows up as well as a missing
 * one.
 */
#include "app/observable_value.h"
#include "support/test_main.h"

#include <QTest>

#include <optional>

namespace tarvik_tests::observable_value_test {

using namespace tarvik;

class ObservableValueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void differentValueCallsEachListenerOnceInOrder()
    {
        ObservableValue<std::optional<QString>> value;
        QStringList heard;
        value.addListener([&](const std::optional<QString> &v) { heard << "a:" + v.value_or("-"); });
        value.addListener([&](const std::optional<QString> &v) { heard << "b:" + v.value_or("-"); });
        value.setValue(QStringLiteral("/photos"));
        value.setValue(QStringLiteral("/photos")); // equal: nothing
        value.setValue(std::nullopt);
        QCOMPARE(heard, QStringList({"a:/photos", "b:/photos", "a:-", "b:-"}));
        QCOMPARE(value.value(), std::nullopt);
    }

    void removedAndOrphanedListenersAreNotCalled()
    {
        ObservableValue<int> value(1);
        int plain = 0;
        int owned = 0;
        const int id = value.addListener([&](int) { ++plain; });
        auto *owner = new QObject;
        // Tied to owner instead of an id: deleting owner is what ends this listener.
        value.addListener(owner, [&](int) { ++owned; });
        value.setValue(2);
        value.removeListener(id);
        delete owner;
        value.setValue(3);
        QCOMPARE(plain, 1);
        QCOMPARE(owned, 1);
    }

    void listenerAddedDuringANotificationWaitsForTheNextChange()
    {
        ObservableValue<int> value;
        int late = 0;
        // Each change adds one more inner listener. The second change calls the one added during
        // the first, while the one it adds itself must wait, so late is 1 and not 2.
        value.addListener([&](int) { value.addListener([&](int) { ++late; }); });
        value.setValue(1);
        QCOMPARE(late, 0);
        value.setValue(2);
        QCOMPARE(late, 1);
    }
};

} // namespace tarvik_tests::observable_value_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::observable_value_test::ObservableValueTest)
#include "observable_value_test.moc"
