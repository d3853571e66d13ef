/*
 * Writes the seven backup and restore scripts of an installation into the folder D.
 * Gera_Backup_Restore builds one Backup_Restore, calls Prepara_Backup once to fix the backup
 * folder B, the optional second share S, the prefix R and the four backup names, and then calls
 * Grava_Arquivo for each file name in a fixed order. Grava_Arquivo opens the file, picks its lines
 * by the file's name and expands each line kind through Grava_Linha from those fields. Any
 * exception ends the run with message 239 naming the file being written.
 */
#include "shared/Backup.h"

#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/Exception.h"
#include "platform/os/AnsiText.h"
#include "platform/os/Process.h"
#include "shared/Configuracao.h"
#include "shared/Funcoes.h"
#include "shared/Mensagem.h"
#include "shared/Vindara.h"

#include <array>
#include <optional>

namespace {

enum class Tipo_Linha {
    Texto,          // the text as given
    Chama_Sql_Plus, // R + SQLPLUS @Drop_Create_User.sql
    Exporta,        // EXPDP parfile=Parametros
    Importa,        // R + IMPDP parfile=Parametros
    Pausa,          // R + PAUSE
    Copia_Saida,    // the dump to B + the backup name
    Copia_Segunda,  // the dump to S + the backup name, when there is an S
    Copia_Entrada,  // R + the dump from B back into the dump folder
};

// Uses the shared request state: it sets the method path and parameter 4, leaves Srv_Met at its
// "/" (GET) default and lets Requisita_Servidor send it. An empty answer throws with the server's
// error text, or with a fixed text when there is none.
QString Pasta_Do_Servidor() {
    Srv_Cam = QStringLiteral("TCon_Srv_Funcoes/Pth_Pst");
    Srv_Par[3] = QStringLiteral("PST_BKP");
    const QJsonArray resposta = Requisita_Servidor();
    if (resposta.isEmpty())
        throw platform::Exception(Des_Err.isEmpty()
                                      ? QStringLiteral("O servidor não informou a pasta de backup")
                                      : Des_Err);
    // Vob_Srv is replaced by the value object of the first element, and its folder is turned back
    // with Devolver, because the server hides "\" and "/" behind "^" and "~" in transit.
    Vob_Srv = JsonToVob(resposta.first());
    return Troca_Caracteres(Vob_Srv->Pst, Mod_Devolver);
}

// The query is left open, as it always was.
QString Pasta_Dos_Parametros(Tdm& dados) {
    auto& q = dados.fdqry_Funcao;
    // The query object is shared on the data module, so its old SQL text is cleared first;
    // otherwise the new statement would be appended to it.
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("select PST_BKP from PRM_GER"));
    q.Open();
    return q.FieldByName(QStringLiteral("PST_BKP")).AsString();
}

// Only a to z are raised, by subtracting 32 from each code; accented letters stay as they are, so
// "ação" gives "AçãO".
QString Maiusculas_Ascii(QString texto) {
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return texto;
}

// Both paths are quoted so folders with spaces survive, and /y overwrites an existing target
// without asking. For example, ("C:\a\X.DMP", "D:\b\N.DMP") gives COPY /y "C:\a\X.DMP"
// "D:\b\N.DMP".
QString Copia(const QString& origem, const QString& destino) {
    return QStringLiteral("COPY /y \"") + origem + QStringLiteral("\" \"") + destino + u'"';
}

// One call: Prepara_Backup fixes the working values, then every file is written from them.
class Backup_Restore {
public:
    Backup_Restore(Tdm& dados, const QString& sistema, const QString& versao,
                   const QString& instalacao)
        : dados_(dados), sistema_(sistema), versao_(versao), instalacao_(instalacao) {}

    void Prepara_Backup();
    void Grava_Arquivo(const QString& nome);
    // Set before the file is opened, so an error raised while opening or writing still names that
    // file.
    const QString& Arquivo_Atual() const { return arquivo_atual_; }

private:
    void Grava_Linha(Tipo_Linha tipo, const QString& texto = {});

    Tdm& dados_;
    const QString sistema_, versao_, instalacao_;

    // Script folder, dump folder, dump file, backup folder, second backup folder, line prefix and
    // the backup names: manual, morning, afternoon, night.
    const QString D = QStringLiteral("C:\\Vindara\\Dados\\");
    // Fixed at construction, unlike B, S, R and the names, which stay empty until Prepara_Backup
    // runs.
    const QString U = Pasta_Data_Pump();
    const QString X = QStringLiteral("X.DMP");
    QString B, S, R, N0, N1, N2, N3;

    QString arquivo_atual_;
    // Holds at most one open file. Grava_Arquivo constructs it to open the file and resets it
    // after closing; Grava_Linha needs it engaged.
    std::optional<platform::os::AnsiTextFile> arquivo_;
};

void Backup_Restore::Prepara_Backup() {
    // May throw, through the server request or the database query, before anything is written.
    B = Pasta_Backup(dados_, sistema_);
    // The second share is used only off a support machine, and only when the installation's
    // identifier converts to Instalacao_Dois_Backups. In every other case S stays empty and
    // Copia_Segunda writes nothing.
    if (!Maq_Sup && StrToTVindara(instalacao_) == Instalacao_Dois_Backups)
        S = QStringLiteral("\\\\") + Servidor_Segundo_Backup() +
            QStringLiteral("\\Backup\\Vindara\\");
    // Off a support machine, every restore line starts with "rem ", which makes it a remark and
    // does nothing; on a support machine the lines run as written.
    R = Maq_Sup ? QString() : QStringLiteral("rem ");
    const QString empresa = Maiusculas_Ascii(instalacao_);
    // On a support machine the manual backup keeps the dump's own name. Otherwise, versao "5.2"
    // and instalacao "acme" give "5.2-ACME.DMP", and N1 to N3 give "ACME-1M.DMP", "ACME-2T.DMP"
    // and "ACME-3N.DMP".
    N0 = Maq_Sup ? X : versao_ + u'-' + empresa + QStringLiteral(".DMP");
    N1 = empresa + QStringLiteral("-1M.DMP");
    N2 = empresa + QStringLiteral("-2T.DMP");
    N3 = empresa + QStringLiteral("-3N.DMP");
}

void Backup_Restore::Grava_Linha(Tipo_Linha tipo, const QString& texto) {
    switch (tipo) {
    case Tipo_Linha::Texto:
        return arquivo_->WriteLine(texto);
    case Tipo_Linha::Chama_Sql_Plus:
        return arquivo_->WriteLine(R + QStringLiteral("SQLPLUS @Drop_Create_User.sql"));
    case Tipo_Linha::Exporta:
        return arquivo_->WriteLine(QStringLiteral("EXPDP parfile=Parametros"));
    case Tipo_Linha::Importa:
        return arquivo_->WriteLine(R + QStringLiteral("IMPDP parfile=Parametros"));
    case Tipo_Linha::Pausa:
        return arquivo_->WriteLine(R + QStringLiteral("PAUSE"));
    case Tipo_Linha::Copia_Saida:
        // Copies the fresh export from the dump folder to the backup folder under the name given
        // in texto.
        return arquivo_->WriteLine(Copia(U + X, B + texto));
    case Tipo_Linha::Copia_Segunda:
        if (!S.isEmpty())
            arquivo_->WriteLine(Copia(U + X, S + texto));
        return;
    case Tipo_Linha::Copia_Entrada:
        // The restore always reads the fixed name X from B, never one of the named backups, and
        // puts it back in the dump folder for the import.
        return arquivo_->WriteLine(R + Copia(B + X, U + X));
    }
}

void Backup_Restore::Grava_Arquivo(const QString& nome) {
    arquivo_atual_ = nome;
    // Opens D + nome for writing. A name that none of the branches below matches still gets an
    // empty file.
    arquivo_.emplace(D + nome);
    const QStringList lotes_de_backup{QStringLiteral("0-Backup.bat"), QStringLiteral("1-Manha.bat"),
                                      QStringLiteral("2-Tarde.bat"), QStringLiteral("3-Noite.bat")};
    if (nome == QLatin1String("Parametros")) {
        for (const char* linha : {"USERID=SYSTEM/HORVAQ", "DIRECTORY=DATA_PUMP_DIR",
                                  "DUMPFILE=X.DMP", "SCHEMAS=TALORIN", "GRANTS=Y"})
            Grava_Linha(Tipo_Linha::Texto, QString::fromLatin1(linha));
    } else if (const qsizetype lote = lotes_de_backup.indexOf(nome); lote >= 0) {
        // The index in the list picks the name in the same position, so "2-Tarde.bat" gives lote 2
        // and N2.
        const QString nome_backup = std::array{N0, N1, N2, N3}[lote];
        // Export first, so that the copies that follow take the dump just written.
        Grava_Linha(Tipo_Linha::Exporta);
        Grava_Linha(Tipo_Linha::Copia_Saida, nome_backup);
        // The manual backup is never copied to the second share.
        if (lote > 0)
            Grava_Linha(Tipo_Linha::Copia_Segunda, nome_backup);
    } else if (nome == QLatin1String("0-Restore.bat")) {
        // Order of the restore: bring the dump back, drop and recreate the schema user, import
        // into it, then pause so the window stays open.
        Grava_Linha(Tipo_Linha::Copia_Entrada);
        Grava_Linha(Tipo_Linha::Chama_Sql_Plus);
        Grava_Linha(Tipo_Linha::Importa);
        Grava_Linha(Tipo_Linha::Pausa);
    } else if (nome == QLatin1String("Drop_Create_User.sql")) {
        for (const char* linha :
             {"SYSTEM/HORVAQ", "ALTER SESSION SET \"_ORACLE_SCRIPT\" = TRUE;",
              "DROP USER TALORIN CASCADE;",
              "CREATE USER TALORIN IDENTIFIED BY KWEZBOL DEFAULT TABLESPACE USERS TEMPORARY "
              "TABLESPACE TEMP QUOTA UNLIMITED ON USERS;",
              "GRANT DBA TO TALORIN;", "EXIT;"})
            Grava_Linha(Tipo_Linha::Texto, R + QString::fromLatin1(linha));
    }
    arquivo_->Close();
    arquivo_.reset();
}

} // namespace

QString Pasta_Data_Pump() {
    return QStringLiteral("C:\\app\\vindara\\product\\21c\\admin\\XE\\dpdump\\");
}

QString Pasta_Backup(Tdm& dados, const QString& sistema) {
    // Checked first, so a support machine never touches the server or the database.
    if (Maq_Sup)
        return QStringLiteral("C:\\Bases\\");
    if (sistema == Sis_Vindara)
        return Pasta_Do_Servidor() + QStringLiteral("\\Vindara\\");
    if (sistema == Sis_Manutencao)
        return Pasta_Dos_Parametros(dados) + QStringLiteral("\\Vindara\\");
    return {};
}

bool Gera_Backup_Restore(Tdm& dados, const QString& sistema, const QString& versao,
                         const QString& instalacao) {
    // Built outside the try so that the catch can still ask which file was being written.
    Backup_Restore backup(dados, sistema, versao, instalacao);
    try {
        backup.Prepara_Backup();
        // Same names that Grava_Arquivo recognises; Parametros and Drop_Create_User.sql are the
        // files the scripts refer to.
        for (const char* nome : {"Parametros", "0-Backup.bat", "1-Manha.bat", "2-Tarde.bat",
                                 "3-Noite.bat", "0-Restore.bat", "Drop_Create_User.sql"})
            backup.Grava_Arquivo(QString::fromLatin1(nome));
        return true;
    } catch (const std::exception& erro) {
        // Message 239 is So_Extra in the catalogue, so this text is the whole dialog text.
        Mensagem(239, QStringLiteral("BACKUP/RESTORE\r\n\r\nNão foi possivel localizar, alterar "
                                     "ou criar este arquivo de Backup/Restore!\r\n\r\n") +
                          backup.Arquivo_Atual() + QStringLiteral("\r\n\r\n") +
                          platform::MessageOf(erro));
        // Termination is only requested, so control comes back here and false is still returned.
        platform::os::Terminate();
        return false;
    }
}
