// The tool with the catalogue and report steps 20 to 22 switched on, to watch them on the sample
// installation (scripts/run.sh relatorios). The shipped build runs step 09 only.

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

    Plano_Atualizacao plano;
    plano.Liga(20).Liga(21).Liga(22);
    plano.etapa_21 = QStringLiteral("PSO_");
    auto ambiente = Ambiente_Manutencao::Do_Processo();
    ambiente.plano = &plano;
    ambiente.conexao = platform::db::ParseParams(qEnvironmentVariable("MANUTENCAO_CONEXAO"));
    platform::os::SetDriveRoot(qEnvironmentVariable("MANUTENCAO_DRIVES"));
    return Manutencao(ambiente);
}
