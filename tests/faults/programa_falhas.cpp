// The program as the administrator starts it, built with the fault tests' plan, clicking Executar
// itself once its window is active, and answering every dialog at once. It writes each dialog's
// text to standard output after the main block returns, and exits with the main block's status.

#include "app/Janela_Manutencao.h"
#include "platform/db/Connection.h"
#include "shared/Traducao.h"
#include "tests/faults/Plano_Falha.h"
#include "tests/support/ScriptedDialogs.h"
#include "update/Mnt.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[]) {
    Instala_Traducao();
    QApplication application(argc, argv);
    ScriptedDialogs dialogos;

    const Plano_Atualizacao plano = Plano_Falha();
    auto ambiente = Ambiente_Manutencao::Do_Processo();
    ambiente.conexao = platform::db::ParseParams(qEnvironmentVariable("MANUTENCAO_CONEXAO"));
    ambiente.plano = &plano;
    ambiente.cria_janela = Janela_Manutencao;
    QTimer::singleShot(0, [] {
        if (frm_Mnt && QTest::qWaitForWindowActive(frm_Mnt))
            frm_Mnt->btbtn_Executar->click();
    });
    const int saida = Manutencao(ambiente);
    for (const auto& dialogo : dialogos.shown)
        std::printf("%s\n", dialogo.request.text.toUtf8().constData());
    return saida;
}
