#include "support/test_main.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tarvik_tests {

namespace {

// Filled by static initialisers, so it is made on first use.
std::map<std::string, TestRegistry::Run> &programs()
{
    static std::map<std::string, TestRegistry::Run> all;
    return all;
}

std::string baseName(const char *file)
{
    std::string name(file);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool TestRegistry::add(const char *file, Run run)
{
    return programs().emplace(baseName(file), run).second;
}

int TestRegistry::runMain(int argc, char **argv)
{
    const auto found = argc > 1 ? programs().find(argv[1]) : programs().end();
    if (found == programs().end()) {
        std::fprintf(stderr, "usage: %s TEST [QtTest arguments]\n", argc > 0 ? argv[0] : "");
        if (argc > 1)
            std::fprintf(stderr, "no test program is called \"%s\"\n", argv[1]);
        std::fprintf(stderr, "test programs:\n");
        for (const auto &[name, run] : programs())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // The chosen program sees itself as argv[0], as when it was built alone (Qt
    // names the application and its settings after it).
    std::vector<char *> arguments(argv + 1, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

} // namespace tarvik_tests

int main(int argc, char **argv)
{
    return tarvik_tests::TestRegistry::runMain(argc, argv);
}
