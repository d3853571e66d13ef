// The program with the plans of the end-to-end tests, chosen by MANUTENCAO_ENSAIO:
//   estrutura  step 05 creates ENSAIO (COD, NME) with its key in pass 1
//   falha      step 05 creates ENSAIO with a type the database does not know, in pass 50
#include "app/Programa.h"

#include <QString>

namespace {

Plano_Atualizacao Plano_Ensaio(const QString& nome) {
    Plano_Atualizacao plano;
    plano.Liga(5);
    if (nome == QLatin1String("falha"))
        plano.etapa_05.No_Passo(50, {"ENSAIO", "COD TIPO_QUE_NAO_EXISTE", "COD"});
    else
        plano.etapa_05.No_Passo(1, {"ENSAIO", "COD NUMBER(6) not null, NME VARCHAR2(40)", "COD"});
    return plano;
}

} // namespace

int main(int argc, char* argv[]) {
    static const Plano_Atualizacao plano = Plano_Ensaio(qEnvironmentVariable("MANUTENCAO_ENSAIO"));
    return Programa(argc, argv, plano);
}
