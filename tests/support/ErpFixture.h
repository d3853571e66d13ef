#pragma once

#include "base/Data_Module.h"
#include "platform/db/StatementJournal.h"
#include "tests/support/TestDatabase.h"

#include <QStringList>

// The statements of a script in tests/fixtures, or of the sample installation's ("sample/...").
QStringList FixtureStatements(const QString& name);

// A fresh schema loaded with the ERP's tables, and the program's data module connected to it with
// its statements journaled.
class ErpDatabase {
public:
    ErpDatabase();

    // Runs statements as the program would (through the Oracle translation), not journaled.
    void load(const QStringList& statements);
    void load(const QString& statements) { load(statements.split(u';', Qt::SkipEmptyParts)); }
    // The installation the program starts on: branch 1 "Pomar_Coxilha_Fria" at data version 15,
    // then the extra statements.
    void loadInstallation(const QString& extra = {});

    FreshSchema schema;
    Tdm dados;
    platform::db::StatementJournal journal;
};
