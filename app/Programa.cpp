/*
 * Turns the command line into a mode and flags, then prints the usage text and stops for --help or
 * a line it cannot read. Otherwise it builds the one application object the mode needs: a core
 * application and the text view for --executar and --simular, a core application with text dialogs
 * when no window system exists, or the widgets application with window dialogs. It then fills
 * Ambiente_Manutencao from the environment and the flags, opens the run journal and hands
 * everything to Manutencao. Fim_Do_Processo decides afterwards whether main may return normally.
 */
#include "app/Programa.h"

#include "app/Diario.h"
#include "app/Janela_Manutencao.h"
#include "app/Tela_Texto.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/TextDialogs.h"
#include "platform/os/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/WidgetDialogs.h"
#include "shared/Traducao.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Printed to standard output for --help, and to standard error after the refusal reason; the exit
// codes it names are those of Saida_Manutencao.
const char* const Uso =
    "Uso: manutencao [--executar | --simular] [--desconectar-usuarios] [--base-restaurada]\n"
    "                [--repetir] [--sem-backup-recente]\n"
    "     manutencao --help\n"
    "\n"
    "Sem opções abre a janela de atualização da base de dados.\n"
    "\n"
    "  --executar  atualiza a base de dados sem janela, pelo terminal: as mesmas verificações\n"
    "              de início e as mesmas etapas, com a empresa, as versões, cada etapa e a\n"
    "              mensagem final impressas. Termina com 0 quando a atualização não teve erros,\n"
    "              1 quando falhou (mensagem 265) ou quando os scripts de backup não puderam\n"
    "              ser gravados (mensagem 239) e 2 quando não pôde começar.\n"
    "  --simular   mostra o que a atualização faria, sem gravar nada: as mesmas verificações e\n"
    "              as mesmas instruções numa transação desfeita ao fim, cada instrução que\n"
    "              altera linhas com a sua contagem e um resumo por etapa e tabela. O que não se\n"
    "              desfaz (estrutura no Oracle, arquivos, versão, scripts de backup) é listado\n"
    "              como \"não simulado\"; os relatórios vão para uma pasta temporária.\n"
    "              Termina com 0, 1 ou 2 como --executar.\n"
    "  --desconectar-usuarios\n"
    "              com \"Testa usuários logados\" marcado, desconecta os usuários logados (como\n"
    "              F8 na janela) em vez de recusar a atualização.\n"
    "  --base-restaurada\n"
    "              a base de dados foi restaurada do backup depois de uma atualização\n"
    "              interrompida ou que falhou: sem esta opção, a atualização não começa\n"
    "              enquanto o diário mostrar uma assim como a última desta base de dados.\n"
    "  --repetir   executa de novo uma atualização que o diário mostra concluída nesta base\n"
    "              de dados, quando a versão não é verificada (sem esta opção, não começa).\n"
    "  --sem-backup-recente\n"
    "              executa mesmo quando nem a pasta de backup (PST_BKP de PRM_GER, ou\n"
    "              C:\\Bases\\ numa máquina de suporte) nem a do Data Pump têm um backup (*.DMP)\n"
    "              das últimas MANUTENCAO_BACKUP_HORAS horas; sem ela a atualização é recusada\n"
    "              (2). A simulação apenas avisa.\n"
    "  --help      mostra este texto.\n"
    "\n"
    "O diário de execução vai para C:\\Vindara\\Dados\\ (ou para a pasta temporária, quando\n"
    "aquela não existe ou não pode ser gravada), um arquivo por execução.\n"
    "\n"
    "Variáveis de ambiente (vazias ou ausentes valem o padrão):\n"
    "  MANUTENCAO_CONEXAO         a conexão, pares Nome=Valor separados por ';' (padrão: o Oracle\n"
    "                             do módulo de dados); um valor com ';' vai entre aspas duplas,\n"
    "                             uma aspa dentro dele escrita duas vezes: Password=\"a;b\"\"c\"\n"
    "  MANUTENCAO_DRIVES          fora do Windows, a pasta das letras de unidade (padrão /mnt)\n"
    "  MANUTENCAO_SERVIDOR        o endereço REST do servidor de aplicação\n"
    "                             (padrão http://localhost:8080/rest/)\n"
    "  MANUTENCAO_SERVIDOR_TEMPO  espera do servidor, em milissegundos (padrão 999999999)\n"
    "  MANUTENCAO_SERVIDOR_BACKUP o servidor do segundo backup (padrão SRVADM)\n"
    "  MANUTENCAO_CLIENTE_ERP     fora do Windows, o executável do cliente do ERP que desconectar\n"
    "                             um usuário encerra (padrão Vindara.exe)\n"
    "  MANUTENCAO_BLOQUEIO_ESPERA quanto uma instrução espera o bloqueio de outra sessão antes de\n"
    "                             ser cancelada, em segundos (padrão 600; 0 espera sempre)\n"
    "  MANUTENCAO_BACKUP_HORAS    a idade máxima, em horas, do backup mais recente para que a\n"
    "                             atualização comece sem perguntar (padrão 24; 0 não verifica)\n"
    "  MANUTENCAO_TESTA_USUARIOS_LOGADOS\n"
    "                             1 marca a opção \"Testa usuários logados\"\n"
    "  MANUTENCAO_SIMULAR_COMO_ORACLE\n"
    "                             1 aplica em --simular a regra do Oracle em qualquer base: a\n"
    "                             estrutura não é simulada\n"
    "  TMPDIR (TEMP no Windows)   a pasta temporária\n";

// Janela is the mode when no mode option is given; Ajuda and Invalido end the program before any
// application object exists.
enum class Modo { Janela, Terminal, Simulacao, Ajuda, Invalido };

struct Linha_De_Comando {
    Modo modo = Modo::Janela;
    bool desconectar_usuarios = false;
    bool base_restaurada = false;
    bool repetir = false;
    bool sem_backup_recente = false;
    // Filled only when modo becomes Invalido, and printed before the usage text.
    QString recusada; // why the command line was not understood
};

// Each flag is taken at most once: a repeated one fails its "&& !flag" test, falls to the last
// branch and is refused as unknown. The mode options exclude one another, and the flags are
// checked against the mode only after the whole line has been read.
Linha_De_Comando Le_Linha(int argc, char* argv[]) {
    Linha_De_Comando linha;
    // Returns a copy of the line so every refusal can end the parse with "return invalida(...)".
    const auto invalida = [&linha](const QString& motivo) {
        linha.modo = Modo::Invalido;
        linha.recusada = motivo;
        return linha;
    };
    for (int i = 1; i < argc; ++i) {
        const QString opcao = QString::fromLocal8Bit(argv[i]);
        // Every branch that reaches the mode check below sets modo; the unknown-option branch
        // returns first.
        Modo modo = Modo::Invalido;
        if (opcao == QLatin1String("--executar"))
            modo = Modo::Terminal;
        else if (opcao == QLatin1String("--simular"))
            modo = Modo::Simulacao;
        else if (opcao == QLatin1String("--help"))
            modo = Modo::Ajuda;
        else if (opcao == QLatin1String("--desconectar-usuarios") && !linha.desconectar_usuarios) {
            linha.desconectar_usuarios = true;
            continue;
        } else if (opcao == QLatin1String("--base-restaurada") && !linha.base_restaurada) {
            linha.base_restaurada = true;
            continue;
        } else if (opcao == QLatin1String("--repetir") && !linha.repetir) {
            linha.repetir = true;
            continue;
        } else if (opcao == QLatin1String("--sem-backup-recente") && !linha.sem_backup_recente) {
            linha.sem_backup_recente = true;
            continue;
        } else
            return invalida(QStringLiteral("opção desconhecida: ") + opcao);
        // A second mode option is refused because linha.modo has already left Janela. So
        // "--executar --simular" fails at --simular, and --help must stand alone: "--repetir
        // --help" has argc 3 and is refused.
        if (linha.modo != Modo::Janela || (modo == Modo::Ajuda && argc > 2))
            return invalida(QStringLiteral("opção fora de lugar: ") + opcao);
        linha.modo = modo;
    }
    // Because this check runs after the loop, "--repetir --executar" is accepted. A flag without a
    // terminal mode, as in "--help --repetir", is refused here with its own reason.
    const bool pelo_terminal = linha.modo == Modo::Terminal || linha.modo == Modo::Simulacao;
    for (const auto& [dada, nome] :
         {std::pair{linha.desconectar_usuarios, "--desconectar-usuarios"},
          std::pair{linha.base_restaurada, "--base-restaurada"},
          std::pair{linha.repetir, "--repetir"},
          std::pair{linha.sem_backup_recente, "--sem-backup-recente"}})
        if (dada && !pelo_terminal)
            return invalida(
                QStringLiteral("%1 só vale com --executar ou --simular").arg(QLatin1String(nome)));
    return linha;
}

// What comes from outside the code: the database of tests and of the sample installation, and
// where the drive letters live off Windows.
Ambiente_Manutencao Ambiente() {
    // Starts from the process defaults. An empty or absent variable leaves them unchanged, as the
    // usage text promises.
    auto ambiente = Ambiente_Manutencao::Do_Processo();
    if (const QString conexao = qEnvironmentVariable("MANUTENCAO_CONEXAO"); !conexao.isEmpty())
        ambiente.conexao = platform::db::ParseParams(conexao);
    if (const QString raiz = qEnvironmentVariable("MANUTENCAO_DRIVES"); !raiz.isEmpty())
        platform::os::SetDriveRoot(raiz);
    return ambiente;
}

} // namespace

int Programa(int argc, char* argv[], const Plano_Atualizacao& plano) {
    platform::os::ReadTimeZoneOnce();
    // The line is read before any Qt application exists, so help and refusals print without one.
    const Linha_De_Comando linha = Le_Linha(argc, argv);
    const Modo modo = linha.modo;
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    if (modo == Modo::Ajuda) {
        saida << Uso;
        return Saida_Sucesso;
    }
    if (modo == Modo::Invalido) {
        erros << "manutencao: " << linha.recusada << '\n' << Uso;
        // Refusals of the command line share exit status 2 with refused start-ups.
        return Saida_Partida_Recusada;
    }
    const bool pelo_terminal = modo == Modo::Terminal || modo == Modo::Simulacao;

    Instala_Traducao();
    // No window system is needed, nor reached, for a run from the terminal. Where the window has
    // none, Qt would end the process in its own words: the start-up fails instead, in text.
    const bool sem_tela = !pelo_terminal && !platform::ui::WindowSystemAvailable();
    // Only some of these are created for a given mode. All live until Manutencao returns, and they
    // are destroyed in reverse order: the terminal view first, restoring the presenter it
    // replaced, and the application object last.
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<platform::ui::WidgetDialogs> janelas_de_dialogo;
    std::unique_ptr<platform::dialogs::TextDialogs> dialogos_de_texto;
    std::unique_ptr<Tela_Texto> terminal;
    // The text view makes itself the presenter in its constructor. It is interactive, with a
    // progress line rewritten in place, only when standard output is a terminal.
    if (pelo_terminal) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        terminal =
            std::make_unique<Tela_Texto>(saida, erros, platform::os::StandardOutputIsTerminal());
    } else if (sem_tela) {
        application = std::make_unique<QCoreApplication>(argc, argv);
        dialogos_de_texto = std::make_unique<platform::dialogs::TextDialogs>(saida, erros);
        platform::dialogs::SetPresenter(dialogos_de_texto.get());
    } else {
        // Only the window mode creates a widgets application; the other two never need a display.
        application = std::make_unique<QApplication>(argc, argv);
        janelas_de_dialogo = std::make_unique<platform::ui::WidgetDialogs>();
        platform::dialogs::SetPresenter(janelas_de_dialogo.get());
        platform::ui::InstallBusyCursor();
    }
    // Set once an application object exists, in every mode that gets this far.
    QCoreApplication::setApplicationName(QStringLiteral("manutencao"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MANUTENCAO_VERSAO));

    // The build's plan, with the stored option "Testa usuários logados" ticked when asked: the
    // sample installation shows its logins so.
    Plano_Atualizacao plano_do_programa = plano;
    // Only the exact value "1" ticks the option. The plan is copied so the build's const plan
    // stays as it is; ambiente.plano points at this local copy, which stays valid until Manutencao
    // returns.
    if (qEnvironmentVariable("MANUTENCAO_TESTA_USUARIOS_LOGADOS") == QLatin1String("1"))
        plano_do_programa.testa_usuarios_logados = true;
    auto ambiente = Ambiente();
    ambiente.plano = &plano_do_programa;
    ambiente.terminal = terminal.get();
    // Set in every mode; when terminal is set, the terminal view takes the window's place.
    ambiente.cria_janela = Janela_Manutencao;
    ambiente.simulacao = modo == Modo::Simulacao;
    ambiente.simula_como_oracle =
        qEnvironmentVariable("MANUTENCAO_SIMULAR_COMO_ORACLE") == QLatin1String("1");
    ambiente.desconectar_usuarios = linha.desconectar_usuarios;
    ambiente.base_restaurada = linha.base_restaurada;
    ambiente.repetir = linha.repetir;
    ambiente.sem_backup_recente = linha.sem_backup_recente;
    // Only in window mode without a window system; Manutencao then fails with the general error
    // and this text as its cause.
    if (sem_tela)
        ambiente.erro_previo =
            QStringLiteral("não há tela disponível; use --executar ou --simular");
    // The journal may not open; diario is then null and the run goes on without one.
    const auto diario = Abre_Diario(erros);
    ambiente.diario = diario.get();
    // The folder where the journal actually opened is appended too, since it may be the temporary
    // folder rather than Pasta_Diario, so the last run's journal is looked for in both.
    ambiente.pastas_diario = {Pasta_Diario()};
    if (diario)
        ambiente.pastas_diario.append(QFileInfo(diario->fileName()).absolutePath());
    // The application object, the dialogs and the journal declared above stay alive for the whole
    // run.
    return Manutencao(ambiente);
}

// Called with main's exit status. std::_Exit skips static destructors and atexit handlers and need
// not flush streams, so every C output stream is flushed first; without an abandoned session the
// status simply returns.
int Fim_Do_Processo(int codigo) {
    if (platform::db::Connection::AnyAbandoned()) {
        std::fflush(nullptr);
        std::_Exit(codigo);
    }
    return codigo;
}
