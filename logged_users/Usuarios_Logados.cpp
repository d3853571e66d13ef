/*
 * Reads and removes the logins of USU_LOG. The window and the windowless reader share one
 * statement. A disconnection first ends the process named by the row's PID, then builds a delete
 * that matches that row's PID and CPU through igual.
 */
#include "logged_users/Usuarios_Logados.h"

#include "base/Data_Module.h"
#include "base/Sql.h"

namespace {

// "PID = 1234": a number as it stands, any other text quoted, and a null matched as null.
QString igual(const QString& coluna, const platform::db::Field& campo, bool numerico) {
    if (campo.IsNull())
        return coluna + QStringLiteral(" is null");
    const QString valor = campo.AsString();
    bool numero = false;
    // Only a value that converts to a whole number stands bare. For PID "12a" the text goes
    // through Aspas, and a CPU is never bare: a machine named "42" is compared as text.
    valor.toLongLong(&numero);
    return coluna + QStringLiteral(" = ") + (numerico && numero ? valor : Aspas(valor));
}

} // namespace

QString Consulta_Usuarios_Logados() {
    return QStringLiteral("select * from USU_LOG order by TRS desc, CPU, LGN");
}

QVector<Usuario_Logado> Le_Usuarios_Logados(Tdm& dados) {
    platform::db::Query consulta(dados.FDConnection, QStringLiteral("fdqry_Usu_Log"),
                                 platform::db::FetchMode::All);
    consulta.SQL().Add(Consulta_Usuarios_Logados());
    consulta.Open();
    QVector<Usuario_Logado> usuarios;
    // Eof is checked before each row is read, so an empty table gives an empty vector.
    for (; !consulta.Eof(); consulta.Next())
        usuarios.append({consulta.FieldByName(QStringLiteral("PID")),
                         consulta.FieldByName(QStringLiteral("USU")),
                         consulta.FieldByName(QStringLiteral("CPU")),
                         consulta.FieldByName(QStringLiteral("TRS")),
                         consulta.FieldByName(QStringLiteral("LGN"))});
    return usuarios;
}

void Desconecta_Usuario(Tdm& dados, const platform::os::ProcessTreeEnder& encerra_processo,
                        const platform::db::Field& pid, const platform::db::Field& cpu) {
    bool numero = false;
    // A PID of "0", "-3" or "abc" ends no process, but its login is still deleted below.
    const qint64 processo = pid.AsString().toLongLong(&numero);
    if (numero && processo > 0)
        encerra_processo(processo);
    // fdqry_Atualiza belongs to the data module, so the text of whatever statement it last ran is
    // cleared first.
    dados.fdqry_Atualiza.SQL().Clear();
    dados.fdqry_Atualiza.SQL().Add(
        QStringLiteral("delete from USU_LOG where ") + igual(QStringLiteral("PID"), pid, true) +
        QStringLiteral(" and ") + igual(QStringLiteral("CPU"), cpu, false));
    dados.fdqry_Atualiza.ExecSQL();
}
