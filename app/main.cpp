#include "app/Manutencao.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/WidgetDialogs.h"
#include "shared/Traducao.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    Instala_Traducao();
    QApplication application(argc, argv);
    platform::ui::WidgetDialogs dialogos;
    platform::dialogs::SetPresenter(&dialogos);
    platform::ui::InstallBusyCursor();

    auto ambiente = Ambiente_Manutencao::Do_Processo();
    // Tests and the sample installation name their database here; production uses Oracle.
    if (const QString conexao = qEnvironmentVariable("MANUTENCAO_CONEXAO"); !conexao.isEmpty())
        ambiente.conexao = platform::db::ParseParams(conexao);
    // The sample installation shows its logins with the stored option "Testa usuários logados"
    // ticked.
    if (qEnvironmentVariable("MANUTENCAO_TESTA_USUARIOS_LOGADOS") == QLatin1String("1"))
        ambiente.plano = &Plano_Testa_Usuarios_Logados();
    if (const QString raiz = qEnvironmentVariable("MANUTENCAO_DRIVES"); !raiz.isEmpty())
        platform::os::SetDriveRoot(raiz);
    return Manutencao(ambiente);
}
