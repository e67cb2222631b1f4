#pragma once
// The program's settings: the environment above the user's file
// (~/.config/wexo/wexo.conf) above the system's (/etc/xdg/wexo/wexo.conf).
// The same names everywhere: WEXO_DATABASE in the environment is "database"
// in a file.
#include <QString>
#include <QStringList>
#include <stdexcept>

class EQVNConfigError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

namespace QVNConfig {
// The settings a file may hold: the part after "WEXO_" in lower case.
const QStringList &Keys();
// The value of a setting (WEXO_DATABASE, …): the environment's when set and
// not blank, else the user's file, else the system's; empty when none.
QString Value(const char *variable);
// The file a value was taken from, or empty (environment, default).
QString SourceOf(const char *variable);
// Reads both files again (after a test changed them or the folders).
void Reload();
// What stops a start: a file that cannot be read, is no settings file, a
// value of the wrong kind, a password in a file others may read. Throws
// EQVNConfigError with the reason in German; an unknown key is one line in
// the error log, once per file.
void Check();
} // namespace QVNConfig
