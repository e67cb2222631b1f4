#pragma once
// The administrator's check of this workstation's set-up (wexo --pruefen):
// settings, connection, server, encryption, pooler, schema, write access and
// round-trip time, written to `report`. 0 when this workstation will work,
// 1 when not (the reason is the report's last line).
#include <QString>

int WexoCheckSetUp(QString &report);

// The administrator's schema change (wexo --schema-umstellen): says what the
// pending steps change, asks on the terminal unless `confirmed`, then applies
// them. Without a terminal and without --ja nothing is changed.
int WexoChangeSchema(bool confirmed, QString &report);
