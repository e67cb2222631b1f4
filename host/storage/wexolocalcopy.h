#pragma once
// This workstation's copy of what a start reads (parameters, settings, the
// window layout, clients, menu items, permissions, quick entries, the last
// counts), kept beside its local settings. A start whose server cannot be
// reached opens the window from it; it never holds a password and never
// grants anything: once connected, the server's answers replace it.
#include "storage/wexostore.h"

#include <QString>
#include <optional>

namespace WexoLocalCopy {
// The file for this database address (shown form, without password) and workstation.
QString PathFor(const QString &display, const QString &terminal);
// The copy, or nothing when there is none or it is damaged, of another
// release or of another address (then it is left to be written anew).
std::optional<TWexoSnapshot> Read(const QString &path, const QString &display, const QString &terminal);
// Written whole or not at all (QSaveFile); false when it could not be written.
bool Write(const QString &path, const QString &display, const QString &terminal, const TWexoSnapshot &copy);
// The parts of `read` replace those of `copy`.
void Merge(TWexoSnapshot &copy, const TWexoSnapshot &read);
} // namespace WexoLocalCopy
