// Feeds every fuzz target the inputs of its committed corpus, in the ordinary
// build: a target that no longer links, or a seed that now breaks a target's
// property (each target aborts on one), fails here. Usage: tarvik-fuzz-replay
// CORPUS_DIR [TARGET...], where CORPUS_DIR holds a folder per target.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#define FUZZ_TARGET(name) extern "C" int fuzz_##name(const uint8_t *data, size_t size);
#include "fuzz_targets.h"
#undef FUZZ_TARGET

namespace {

struct Target
{
    const char *name;
    int (*run)(const uint8_t *, size_t);
};

constexpr Target targets[] = {
#define FUZZ_TARGET(name) {#name, fuzz_##name},
#include "fuzz_targets.h"
#undef FUZZ_TARGET
};

// The input being run, for the message when a property aborts.
char current[4096];

extern "C" void sayWhich(int signal)
{
    const char prefix[] = "fuzz_corpus_replay: failed on ";
    (void)!write(2, prefix, sizeof prefix - 1);
    (void)!write(2, current, strlen(current));
    (void)!write(2, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [TARGET...]\n", argv[0]);
        return 2;
    }
    const QDir corpus(QString::fromLocal8Bit(argv[1]));
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, sayWhich);

    int failures = 0;
    for (const Target &target : targets) {
        const QString name = QString::fromLatin1(target.name);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        const QString folder = corpus.filePath(name);
        if (!QFileInfo(folder).isDir()) {
            std::fprintf(stderr, "%s: no corpus at %s\n", target.name, qPrintable(folder));
            ++failures;
            continue;
        }
        int inputs = 0;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "%s: cannot read %s\n", target.name, qPrintable(path));
                ++failures;
                continue;
            }
            const QByteArray bytes = file.readAll();
            std::snprintf(current, sizeof current, "%s %s", target.name, qPrintable(path));
            target.run(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
            ++inputs;
        }
        std::printf("%s: %d inputs\n", target.name, inputs);
    }
    return failures == 0 ? 0 : 1;
}
