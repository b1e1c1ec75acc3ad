/*
 * Reads the few options that must work without a display. Arguments are scanned left to right:
 * --version or --help (or -h) prints its text and returns at once with exitNow set.
 * --exit-at-login sets a flag and the scan goes on. Every other argument, including Qt's and
 * "/autorun", is ignored here.
 */
#include "CommandLine.h"

#include "UpdateCheck.h"

#include <cstdio>
#include <cstring>

namespace {
// Printed to standard output exactly as written when --help or -h is seen.
const char kHelp[] = "Использование: orvelin [параметр]\n"
                     "ORVELIN — документооборот, бизнес-процессы и поручения.\n"
                     "\n"
                     "  --help           показать эту справку и выйти\n"
                     "  --version        показать версию и выйти\n"
                     "  --exit-at-login  открыть окно входа, проверить подключение к базе данных,\n"
                     "                   сообщить результат и выйти (проверка установки)\n"
                     "  /autorun         запуск при входе в систему (так запускает автозапуск)\n"
                     "\n"
                     "Установленная программа читает /etc/orvelin/config.ini и поверх него\n"
                     "~/.config/ORVELIN/config.ini; подробности: man orvelin.\n";
} // namespace

CommandLine::Options CommandLine::parse(int argc, char **argv) {
    Options o;
    // Index 0 is the program name. The first --version or --help ends the scan; for
    // "--exit-at-login --version" the result has both exitNow and exitAtLogin set.
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--version")) {
            std::printf("ORVELIN %s\n", UpdateCheck::kVersion);
            o.exitNow = true;
            return o;
        }
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(kHelp, stdout);
            o.exitNow = true;
            return o;
        }
        if (!std::strcmp(a, "--exit-at-login"))
            o.exitAtLogin = true;
    }
    // Nothing here sets exitCode, so it stays 0.
    return o;
}
