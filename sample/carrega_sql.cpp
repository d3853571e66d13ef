// Loads SQL scripts written for Oracle into the database named by MANUTENCAO_CONEXAO, through the
// same connection layer as the tool (and so through its Oracle emulation on PostgreSQL).
//   carrega_sql [SCRIPT...]
// Without scripts it only connects, which installs the emulation when an administrator connects.

#include "platform/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Script.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString conexao = qEnvironmentVariable("MANUTENCAO_CONEXAO");
    if (conexao.isEmpty()) {
        std::fprintf(stderr, "usage: MANUTENCAO_CONEXAO=... carrega_sql [SCRIPT...]\n");
        return 2;
    }
    platform::db::Connection connection(QStringLiteral("carga"));
    connection.Params() = platform::db::ParseParams(conexao);
    try {
        connection.Open();
    } catch (const platform::Exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    platform::db::Query query(connection, QStringLiteral("carga"));
    for (const QString& name : QCoreApplication::arguments().mid(1)) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot be read\n", qPrintable(name));
            return 1;
        }
        const QString script = QString::fromUtf8(file.readAll());
        for (const QString& statement : platform::db::SplitScript(script)) {
            try {
                query.SQL().Clear();
                query.SQL().Add(statement);
                query.ExecSQL();
            } catch (const platform::Exception& error) {
                std::fprintf(stderr, "%s: %s\n  in: %s\n", qPrintable(name), error.what(),
                             qPrintable(statement));
                return 1;
            }
        }
    }
    return 0;
}
