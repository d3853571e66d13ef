/*
 * Prepares the ERP database the update tests run on: fixture SQL scripts are read from disk, split
 * into statements and executed through the data module's temporary query. Construction connects
 * the module to a fresh schema and loads the ERP schema script before any test adds rows.
 */
#include "tests/support/ErpFixture.h"

#include "platform/db/Script.h"
#include "shared/Criptografa.h"

#include <QFile>
#include <stdexcept>

#ifndef MANUTENCAO_FIXTURES
#error "MANUTENCAO_FIXTURES must name the fixtures folder"
#endif

QStringList FixtureStatements(const QString& name) {
    // A name starting with "sample/" resolves two folders above the fixtures folder; any other
    // name resolves inside it.
    QFile file(name.startsWith(QLatin1String("sample/"))
                   ? QStringLiteral(MANUTENCAO_FIXTURES "/../../") + name
                   : QStringLiteral(MANUTENCAO_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read fixture " + file.fileName()).toStdString());
    return platform::db::SplitScript(QString::fromUtf8(file.readAll()));
}

ErpDatabase::ErpDatabase() {
    dados.FDConnection.Params() = schema.params();
    load(FixtureStatements(QStringLiteral("erp_schema.sql")));
}

void ErpDatabase::load(const QStringList& statements) {
    // Detaching the journal keeps fixture statements out of what tests later read as sent by the
    // program.
    dados.FDConnection.SetJournal(nullptr);
    for (const QString& statement : statements) {
        if (statement.trimmed().isEmpty())
            continue;
        dados.fdqry_Temp.SQL().Clear();
        dados.fdqry_Temp.SQL().Add(statement.trimmed());
        dados.fdqry_Temp.ExecSQL();
    }
    dados.FDConnection.SetJournal(&journal);
}

void ErpDatabase::loadInstallation(const QString& extra) {
    load(QStringLiteral("insert into FIL (COD, NME, SGL) values (1, 'Pomar_Coxilha_Fria', 'PCF');"
                        "insert into CFG values ('") +
         Criptografa(QStringLiteral("C"), QStringLiteral("15"), Chave) + QStringLiteral("');") +
         extra);
}
