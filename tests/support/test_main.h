#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

// The test programs are built into one executable, a few files to a compiler run,
// because most of each file's build went into the Qt and library templates they
// all share. `tarvik-tests NAME [QtTest arguments]` runs the program NAME in a
// process of its own, as if it had been built alone. Each file keeps its code in
// a namespace of its own (tarvik_tests::NAME) so its helpers do not meet another
// file's.
namespace tarvik_tests {

class TestRegistry
{
public:
    using Run = int (*)(int argc, char **argv);
    // `file` is the test's source file; the program's name is its base name.
    static bool add(const char *file, Run run);
    static int runMain(int argc, char **argv);
};

} // namespace tarvik_tests

#define TARVIK_TEST_CAT2(a, b) a##b
#define TARVIK_TEST_CAT(a, b) TARVIK_TEST_CAT2(a, b)

// What QTEST_MAIN does, run when the program is chosen. A test class's static
// initMain() runs before the application object is made (the place to set the
// environment that Qt reads as it starts).
#define TARVIK_TEST_REGISTER(TestObject, Application)                                          \
    static const bool TARVIK_TEST_CAT(tarvikTestRegistered, __COUNTER__) =                     \
        ::tarvik_tests::TestRegistry::add(__FILE__, [](int argc, char **argv) -> int {         \
            QTest::Internal::callInitMain<TestObject>();                                       \
            Application app(argc, argv);                                                       \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                           \
            TestObject tc;                                                                     \
            QTEST_SET_MAIN_SOURCE_PATH                                                         \
            return QTest::qExec(&tc, argc, argv);                                              \
        });

#define TARVIK_TEST_MAIN(TestObject) TARVIK_TEST_REGISTER(TestObject, QApplication)
#define TARVIK_TEST_GUILESS_MAIN(TestObject) TARVIK_TEST_REGISTER(TestObject, QCoreApplication)
