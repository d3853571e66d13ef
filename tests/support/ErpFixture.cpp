#include "tests/support/ErpFixture.h"

#include <QFile>
#include <stdexcept>

#ifndef MANUTENCAO_FIXTURES
#error "MANUTENCAO_FIXTURES must name the fixtures folder"
#endif

QStringList FixtureStatements(const QString& name) {
    QFile file(QStringLiteral(MANUTENCAO_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read fixture " + file.fileName()).toStdString());
    QStringList statements;
    QString current;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            statements.append(current.trimmed().chopped(1));
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

ErpDatabase::ErpDatabase() {
    dados.FDConnection.Params() = schema.params();
    load(FixtureStatements(QStringLiteral("erp_schema.sql")));
}

void ErpDatabase::load(const QStringList& statements) {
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
