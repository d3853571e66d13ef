// The program with the plans of the end-to-end tests, chosen by MANUTENCAO_ENSAIO:
//   estrutura  step 05 creates ENSAIO (COD, NME) with its key in pass 1
//   falha      step 05 creates ENSAIO with a type the database does not know, in pass 50
//   dados      the shipped step 09, the stock and weight corrections
//   arquivos   files deleted (14) and renamed (15) below C:\Vindara\Temp\, the column report (21),
//              the romaneio report (22), and the new version 16 with the backup scripts
//   usuarios   as estrutura, with the stored option "Testa usuários logados" ticked
//   versao     as estrutura, then the new version 16 with the backup scripts
//   sessao     step 18 adds branch 7 in pass 1 and ends its own session's server process in pass
//              2 (PostgreSQL only), so that nothing can roll the session back from the program
#include "app/Programa.h"

#include <QString>

namespace {

Plano_Atualizacao Plano_Ensaio(const QString& nome) {
    Plano_Atualizacao plano;
    if (nome == QLatin1String("dados")) {
        plano.Liga(9);
        return plano;
    }
    if (nome == QLatin1String("sessao")) {
        plano.Liga(18);
        plano.etapa_18.No_Passo(
            1, QStringLiteral("insert into FIL (COD, NME) values (7, 'Filial 7')"));
        plano.etapa_18.No_Passo(2, QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
        return plano;
    }
    if (nome == QLatin1String("arquivos")) {
        plano.Liga(14).Liga(15).Liga(21).Liga(22);
        plano.etapa_14.No_Passo(1, QStringLiteral("C:\\Vindara\\Temp\\*.tmp"));
        plano.etapa_15.No_Passo(1, {"C:\\Vindara\\Temp\\", "_old", "_", ".txt"});
        plano.etapa_21 = QStringLiteral("PSO_");
        plano.valida_atualiza_versao = true;
        plano.versao_futura = 16;
        return plano;
    }
    plano.Liga(5);
    plano.testa_usuarios_logados = nome == QLatin1String("usuarios");
    if (nome == QLatin1String("versao")) {
        plano.valida_atualiza_versao = true;
        plano.versao_futura = 16;
    }
    if (nome == QLatin1String("falha"))
        plano.etapa_05.No_Passo(50, {"ENSAIO", "COD TIPO_QUE_NAO_EXISTE", "COD"});
    else
        plano.etapa_05.No_Passo(1, {"ENSAIO", "COD NUMBER(6) not null, NME VARCHAR2(40)", "COD"});
    return plano;
}

} // namespace

int main(int argc, char* argv[]) {
    static const Plano_Atualizacao plano = Plano_Ensaio(qEnvironmentVariable("MANUTENCAO_ENSAIO"));
    return Fim_Do_Processo(Programa(argc, argv, plano));
}
