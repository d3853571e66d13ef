#include "app/Programa.h"

#include "app/Diario.h"
#include "app/Manutencao.h"
#include "app/Tela_Texto.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/WidgetDialogs.h"
#include "shared/Traducao.h"

#include <QApplication>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

const char* const Uso =
    "Uso: manutencao [--executar | --help]\n"
    "\n"
    "Sem opções abre a janela de atualização da base de dados.\n"
    "\n"
    "  --executar  atualiza a base de dados sem janela, pelo terminal: as mesmas verificações\n"
    "              de início e as mesmas etapas, com a empresa, as versões, cada etapa e a\n"
    "              mensagem final impressas. Termina com 0 quando a atualização não teve erros,\n"
    "              1 quando falhou (mensagem 265) e 2 quando não pôde começar.\n"
    "  --help      mostra este texto.\n"
    "\n"
    "O diário de execução vai para C:\\Vindara\\Dados\\ (ou para a pasta temporária, quando\n"
    "aquela não existe ou não pode ser gravada), um arquivo por execução.\n";

enum class Modo { Janela, Terminal, Ajuda, Invalido };

Modo Modo_Da_Linha(int argc, char* argv[]) {
    if (argc == 1)
        return Modo::Janela;
    if (argc > 2)
        return Modo::Invalido;
    if (std::strcmp(argv[1], "--executar") == 0)
        return Modo::Terminal;
    if (std::strcmp(argv[1], "--help") == 0)
        return Modo::Ajuda;
    return Modo::Invalido;
}

// What comes from outside the code: the database of tests and of the sample installation, and
// where the drive letters live off Windows.
Ambiente_Manutencao Ambiente() {
    auto ambiente = Ambiente_Manutencao::Do_Processo();
    if (const QString conexao = qEnvironmentVariable("MANUTENCAO_CONEXAO"); !conexao.isEmpty())
        ambiente.conexao = platform::db::ParseParams(conexao);
    if (const QString raiz = qEnvironmentVariable("MANUTENCAO_DRIVES"); !raiz.isEmpty())
        platform::os::SetDriveRoot(raiz);
    return ambiente;
}

} // namespace

int Programa(int argc, char* argv[], const Plano_Atualizacao& plano) {
    const Modo modo = Modo_Da_Linha(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    if (modo == Modo::Ajuda || modo == Modo::Invalido) {
        (modo == Modo::Ajuda ? saida : erros) << Uso;
        return modo == Modo::Ajuda ? Saida_Sucesso : Saida_Partida_Recusada;
    }

    Instala_Traducao();
    // No window system is needed, nor reached, for a run from the terminal.
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<platform::ui::WidgetDialogs> janelas_de_dialogo;
    std::unique_ptr<Tela_Texto> terminal;
    if (modo == Modo::Terminal) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        terminal = std::make_unique<Tela_Texto>(saida, erros);
    } else {
        application = std::make_unique<QApplication>(argc, argv);
        janelas_de_dialogo = std::make_unique<platform::ui::WidgetDialogs>();
        platform::dialogs::SetPresenter(janelas_de_dialogo.get());
        platform::ui::InstallBusyCursor();
    }
    QCoreApplication::setApplicationName(QStringLiteral("manutencao"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MANUTENCAO_VERSAO));

    auto ambiente = Ambiente();
    ambiente.plano = &plano;
    // The sample installation shows its logins with the stored option "Testa usuários logados"
    // ticked.
    if (qEnvironmentVariable("MANUTENCAO_TESTA_USUARIOS_LOGADOS") == QLatin1String("1"))
        ambiente.plano = &Plano_Testa_Usuarios_Logados();
    ambiente.terminal = terminal.get();
    const auto diario = Abre_Diario(erros);
    ambiente.diario = diario.get();
    return Manutencao(ambiente);
}
