#pragma once
// The administrator's check of this workstation's set-up (wexo --pruefen):
// settings, connection, server, encryption, pooler, schema, write access and
// round-trip time, written to `report`. 0 when this workstation will work,
// 1 when not (the reason is the report's last line).
#include <QString>

int WexoCheckSetUp(QString &report);
