// The settings window on real widgets, with the key in a real gnome-keyring of
// the test's private D-Bus session.

#include "app/app_notifiers.h"
#include "app/app_shell.h"
#include "app/app_theme.h"
#include "app/tarvik_app.h"
#include "screens/settings_state.h"
#include "services/ai/api_key_service.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/secret_tool.h"
#include "support/test_main.h"
#include "views/api_key_field.h"
#include "views/settings_dialog.h"

#include <QApplication>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tarvik_tests::settings_dialog_test {

using namespace tarvik;

namespace {

const QString kConsoleNote = QStringLiteral("Get a key at ") + SettingsState::keyConsoleAddress();

template<typename Widget>
Widget *named(QWidget *root, const QString &name)
{
    for (Widget *widget : root->findChildren<Widget *>()) {
        if (widget->accessibleName() == name)
            return widget;
    }
    return nullptr;
}

// Picks an entry as the user does, with the keyboard, so that only `activated`
// (the user's choice) reaches the dialog.
void choose(QComboBox *combo, const QString &text)
{
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), target);
}

// On the box and its text: a switch stretched across the row takes clicks there.
void toggle(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { SecretTool::clearApiKey(); }

    void cleanup()
    {
        delete m_dialog.data();
        // A key check may still be under way: the services outlive it, as the
        // program's own live for the whole run.
        m_retired.push_back(std::move(m_keys));
        m_retiredPreferences.push_back(std::move(m_preferences));
        SecretTool::clearApiKey();
        themeNotifier().setValue(AppThemeMode::system);
        thumbnailScaleNotifier().setValue(1);
    }

    void defaultsWithNoPreferences()
    {
        open({});
        QCOMPARE(combo("Theme")->currentText(), QStringLiteral("System"));
        QCOMPARE(combo("Thumbnail size")->currentText(), QStringLiteral("Small"));
        for (const char *name : {"Prepend date to filename", "File-to-file date drag",
                                 "Confirm before applying",
                                 "Preserve modified date on location changes",
                                 "Write title & caption to image metadata"}) {
            QVERIFY2(check(name)->isChecked(), name);
            QVERIFY2(check(name)->isEnabled(), name);
        }
        QCOMPARE(combo("Offset target date")->currentText(), QStringLiteral("No offset"));
        QCOMPARE(combo("Model")->currentText(), QStringLiteral("Sonnet"));
        QVERIFY(named<QLabel>(m_dialog, "Model: Sonnet"));
        QVERIFY(!check("Ask me to identify people")->isChecked());
        QVERIFY(named<QLabel>(m_dialog, "People memory: 0 people"));
        QVERIFY(!named<QPushButton>(m_dialog, "Clear people memory")->isEnabled());
        QTRY_COMPARE(keyField()->note()->text(), kConsoleNote);
        QVERIFY(keyField()->removeButton()->isHidden());
        QCOMPARE(keyField()->field()->echoMode(), QLineEdit::Password);
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Settings"));
        // Shown as written, not with "&" taken for a shortcut mark.
        QCOMPARE(check("Write title & caption to image metadata")->text(),
                 QStringLiteral("Write title && caption to image metadata"));
        // Opening stores nothing.
        QVERIFY(writes().isEmpty());
    }

    void dragOffDisablesItsChildrenAndKeepsTheirValues()
    {
        open({{"file_date_drag_confirm", false}, {"file_date_drag_offset_seconds", qint64(60)}});
        QCOMPARE(combo("Offset target date")->currentText(), QStringLiteral("+1 minute"));

        toggle(check("File-to-file date drag"));
        QCOMPARE(m_preferences->fileDateDragEnabled(), false);
        QVERIFY(!check("Confirm before applying")->isEnabled());
        QVERIFY(!combo("Offset target date")->isEnabled());
        QCOMPARE(writes(), QStringList{"write file_date_drag_enabled"});
        QVERIFY(!check("Confirm before applying")->isChecked());
        QCOMPARE(combo("Offset target date")->currentText(), QStringLiteral("+1 minute"));

        toggle(check("File-to-file date drag"));
        QVERIFY(check("Confirm before applying")->isEnabled());
        QVERIFY(combo("Offset target date")->isEnabled());
    }

    void storedValuesOutsideTheChoices_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("shown"); // "" for no choice
        QTest::addColumn<QString>("label");

        QTest::newRow("offset 7200") << "file_date_drag_offset_seconds" << QVariant(qint64(7200))
                                     << "Offset target date" << "No offset" << "";
        QTest::newRow("theme Ocean, capitalised") << "app_theme" << QVariant("Ocean") << "Theme"
                                                  << "System" << "";
        QTest::newRow("thumbnail scale 9") << "thumbnail_scale" << QVariant(qint64(9))
                                           << "Thumbnail size" << "" << "";
        QTest::newRow("unknown model") << "ai_model" << QVariant("claude-next-1") << "Model" << ""
                                       << "Model: claude-next-1";
        QTest::newRow("other opus") << "ai_model" << QVariant("claude-opus-9") << "Model" << ""
                                    << "Model: Opus";
    }

    void storedValuesOutsideTheChoices()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, control);
        QFETCH(QString, shown);
        QFETCH(QString, label);

        open({{key, stored}});
        QCOMPARE(combo(control)->currentText(), shown);
        if (!label.isEmpty())
            QVERIFY2(named<QLabel>(m_dialog, label), qPrintable(label));
        // Touching another control keeps the odd value stored as it was.
        toggle(check("Prepend date to filename"));
        QCOMPARE(m_store->entries().value(key), stored);
        QCOMPARE(writes(), QStringList{"write prepend_date"});
    }

    void eachControlStoresAtOnce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("choice"); // a drop-down's entry, "" for a switch
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("prepend") << "Prepend date to filename" << "" << "prepend_date"
                                 << QVariant(false);
        QTest::newRow("drag") << "File-to-file date drag" << "" << "file_date_drag_enabled"
                              << QVariant(false);
        QTest::newRow("confirm") << "Confirm before applying" << "" << "file_date_drag_confirm"
                                 << QVariant(false);
        QTest::newRow("offset") << "Offset target date" << "-1 hour"
                                << "file_date_drag_offset_seconds" << QVariant(qint64(-3600));
        QTest::newRow("preserve") << "Preserve modified date on location changes" << ""
                                  << "location_preserve_modified" << QVariant(false);
        QTest::newRow("title") << "Write title & caption to image metadata" << ""
                               << "write_exif_title_caption" << QVariant(false);
        QTest::newRow("identify") << "Ask me to identify people" << "" << "ai_interactive_mode"
                                  << QVariant(true);
        QTest::newRow("model") << "Model" << "Haiku" << "ai_model"
                               << QVariant("claude-haiku-3-5-20241022");
        QTest::newRow("size") << "Thumbnail size" << "Extra Large" << "thumbnail_scale"
                              << QVariant(qint64(4));
        QTest::newRow("theme") << "Theme" << "Golden" << "app_theme" << QVariant("golden");
    }

    void eachControlStoresAtOnce()
    {
        QFETCH(QString, control);
        QFETCH(QString, choice);
        QFETCH(QString, key);
        QFETCH(QVariant, value);

        open({});
        if (choice.isEmpty())
            toggle(check(control));
        else
            choose(combo(control), choice);
        QCOMPARE(m_store->entries().value(key), value);
        if (key == QLatin1String("ai_model"))
            QVERIFY(named<QLabel>(m_dialog, "Model: Haiku"));
        if (key == QLatin1String("thumbnail_scale"))
            QCOMPARE(thumbnailScaleNotifier().value(), qint64(4));
        if (key == QLatin1String("app_theme"))
            QCOMPARE(themeNotifier().value(), AppThemeMode::golden);
    }

    // A screen reader's "toggle" flips a switch without a click; it stores all the same.
    void switchesAnswerAScreenReadersToggle()
    {
        const QList<std::pair<QString, QString>> switches{
            {"Prepend date to filename", "prepend_date"},
            {"Confirm before applying", "file_date_drag_confirm"},
            {"Preserve modified date on location changes", "location_preserve_modified"},
            {"Write title & caption to image metadata", "write_exif_title_caption"},
            {"Ask me to identify people", "ai_interactive_mode"},
            {"File-to-file date drag", "file_date_drag_enabled"},
        };
        open({});
        for (const auto &[name, key] : switches) {
            QCheckBox *box = check(name);
            const bool was = box->isChecked();
            QAccessibleInterface *access = QAccessible::queryAccessibleInterface(box);
            QVERIFY(access && access->actionInterface());
            access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QTRY_COMPARE(box->isChecked(), !was);
            QCOMPARE(m_store->entries().value(key), QVariant(!was));
        }
        // Its children follow the drag switch as they do after a click.
        QVERIFY(!check("Confirm before applying")->isEnabled());
    }

    void clearEmptiesThePeopleMemory()
    {
        open({{"person_profiles", R"([{"name":"Jorvi","description":"tall"},)"
                                  R"({"name":"Ana","description":"red coat"}])"}});
        QVERIFY(named<QLabel>(m_dialog, "People memory: 2 people"));
        QPushButton *clear = named<QPushButton>(m_dialog, "Clear people memory");
        QCOMPARE(clear->text(), QStringLiteral("Clear"));
        QVERIFY(clear->isEnabled());
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(named<QLabel>(m_dialog, "People memory: 0 people"));
        QVERIFY(!clear->isEnabled());
        QVERIFY(!m_store->entries().contains("person_profiles"));
    }

    void typedKeyIsSavedAndTheBinRemovesIt()
    {
        open({});
        const QString key = QStringLiteral("sk-ant-typed-42");
        QTRY_COMPARE(keyField()->note()->text(), kConsoleNote);
        QTest::keyClicks(keyField()->field(), key);
        QTRY_COMPARE(keyField()->note()->text(), QStringLiteral("API key saved"));
        QTRY_COMPARE(SecretTool::lookupApiKey(), key);
        QVERIFY(!keyField()->removeButton()->isHidden());
        QCOMPARE(keyField()->removeButton()->toolTip(), QStringLiteral("Remove API key"));
        QVERIFY(!m_store->entries().contains("anthropic_api_key"));

        // The eye shows only what was typed here.
        QToolButton *eye = keyField()->eyeButton();
        QCOMPARE(eye->toolTip(), QStringLiteral("Show"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(keyField()->field()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), QStringLiteral("Hide"));
        QCOMPARE(eye->accessibleName(), QStringLiteral("Hide"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(keyField()->field()->echoMode(), QLineEdit::Password);

        QTest::mouseClick(keyField()->removeButton(), Qt::LeftButton);
        QTRY_COMPARE(keyField()->note()->text(), kConsoleNote);
        QVERIFY(keyField()->field()->text().isEmpty());
        QVERIFY(keyField()->removeButton()->isHidden());
        QVERIFY(!SecretTool::lookupApiKey());
    }

    void typingThenDeletingLeavesNoKey()
    {
        open({});
        const QString key = QStringLiteral("sk-ant-short");
        QTest::keyClicks(keyField()->field(), key);
        for (int i = 0; i < key.size(); ++i)
            QTest::keyClick(keyField()->field(), Qt::Key_Backspace);
        QVERIFY(keyField()->field()->text().isEmpty());
        // A read waits for every write issued before it, so this sees the end state.
        QVERIFY(!QCoro::waitFor(m_keys->hasApiKey()));
        QVERIFY(!SecretTool::lookupApiKey());
        QTRY_COMPARE(keyField()->note()->text(), kConsoleNote);
        QVERIFY(keyField()->removeButton()->isHidden());
    }

    void savedKeyIsNeverShown()
    {
        const QString key = QStringLiteral("sk-ant-saved-earlier");
        {
            PreferencesService preferences;
            ApiKeyService keys(preferences);
            QVERIFY(QCoro::waitFor(keys.setApiKey(key)).saved);
        }
        open({});
        QTRY_COMPARE(keyField()->note()->text(), QStringLiteral("API key saved"));
        QVERIFY(keyField()->field()->text().isEmpty());
        QCOMPARE(keyField()->field()->echoMode(), QLineEdit::Password);
        QVERIFY(!keyField()->removeButton()->isHidden());
        for (QLabel *label : m_dialog->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(key));
    }

    // From the menu, as the user does it: Ctrl+, opens the window, and the theme
    // and thumbnail size change the running window at once.
    void shortcutOpensTheDialogAndTheWindowFollowsAtOnce()
    {
        QMainWindow window;
        auto *app = new TarvikApp(&window, [] { return Brightness::light; });
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(qobject_cast<SettingsDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());

        choose(named<QComboBox>(dialog, "Theme"), "Ocean");
        QCOMPARE(themeNotifier().value(), AppThemeMode::ocean);
        QCOMPARE(preferencesService().appTheme(), QStringLiteral("ocean"));
        QCOMPARE(window.palette().color(QPalette::Window), AppTheme::ocean().windowBackground());
        QCOMPARE(dialog->palette().color(QPalette::Window), AppTheme::ocean().windowBackground());

        choose(named<QComboBox>(dialog, "Thumbnail size"), "Large");
        QCOMPARE(thumbnailScaleNotifier().value(), qint64(3));
        QCOMPARE(preferencesService().thumbnailScale(), qint64(3));

        QTest::mouseClick(named<QPushButton>(dialog, "Done"), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        delete app;
    }

    // Opened over a 1200x800 window, the dialog lies within the window and the
    // screen, and its body scrolls down to the last field, the API key, which
    // then shows whole and takes typing.
    void fitsTheWindowAndScrollsToTheKey()
    {
        QMainWindow window;
        auto *app = new TarvikApp(&window, [] { return Brightness::light; });
        window.setGeometry(QRect(QPoint(0, 0), QSize(1200, 800)));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_VERIFY(qobject_cast<SettingsDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        const QRect bounds =
            window.frameGeometry().intersected(window.screen()->availableGeometry());
        QVERIFY2(bounds.contains(dialog->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5,%6 %7x%8")
                                .arg(dialog->frameGeometry().x()).arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height()).arg(bounds.x())
                                .arg(bounds.y()).arg(bounds.width()).arg(bounds.height())));

        auto *field = dialog->findChild<ApiKeyField *>();
        QVERIFY(field);
        auto *scroll = dialog->findChild<QScrollArea *>();
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QApplication::processEvents();
        QLineEdit *edit = field->field();
        const QRect shown(edit->mapTo(scroll->viewport(), QPoint(0, 0)), edit->size());
        QVERIFY2(scroll->viewport()->rect().contains(shown),
                 qPrintable(QStringLiteral("key field at %1..%2, viewport %3 high")
                                .arg(shown.top()).arg(shown.bottom())
                                .arg(scroll->viewport()->height())));
        QVERIFY(edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        QTest::mouseClick(named<QPushButton>(dialog, "Done"), Qt::LeftButton);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        delete app;
    }

    // Copying a file's dates onto another gives the target's EXIF the source's
    // created date; the setting says so rather than promise the source's EXIF.
    void dateDragSaysWhatItCopies()
    {
        open({});
        const QString line = check("File-to-file date drag")->accessibleDescription();
        QVERIFY2(line.contains(QStringLiteral("EXIF dates get the source's created date")),
                 qPrintable(line));
    }

private:
    void open(const QVariantMap &entries)
    {
        m_store = std::make_shared<MemoryPreferenceStore>(entries);
        m_preferences = std::make_unique<PreferencesService>();
        QCoro::waitFor(m_preferences->init(m_store));
        m_writesBefore = m_store->log().size(); // the start-up's own bookkeeping
        m_keys = std::make_unique<ApiKeyService>(*m_preferences);
        m_dialog = new SettingsDialog(new SettingsState(*m_preferences, *m_keys));
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    QCheckBox *check(const QString &name)
    {
        QCheckBox *box = named<QCheckBox>(m_dialog, name);
        if (!box)
            qFatal("no switch %s", qPrintable(name));
        return box;
    }

    QComboBox *combo(const QString &name)
    {
        QComboBox *box = named<QComboBox>(m_dialog, name);
        if (!box)
            qFatal("no drop-down %s", qPrintable(name));
        return box;
    }

    // What the dialog wrote to the store since it opened.
    QStringList writes() const { return m_store->log().mid(m_writesBefore); }

    ApiKeyField *keyField() { return m_dialog->findChild<ApiKeyField *>(); }

    std::shared_ptr<MemoryPreferenceStore> m_store;
    qsizetype m_writesBefore = 0;
    std::unique_ptr<PreferencesService> m_preferences;
    std::unique_ptr<ApiKeyService> m_keys;
    QPointer<SettingsDialog> m_dialog;
    std::vector<std::unique_ptr<ApiKeyService>> m_retired;
    std::vector<std::unique_ptr<PreferencesService>> m_retiredPreferences;
};

} // namespace tarvik_tests::settings_dialog_test

TARVIK_TEST_MAIN(tarvik_tests::settings_dialog_test::SettingsDialogTest)
#include "settings_dialog_test.moc"
