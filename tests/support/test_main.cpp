#include "shared/Traducao.h"

#include <QApplication>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

#ifdef MANUTENCAO_FALHA_COM_AVISO_QT
namespace {

// In the windows' tests a warning from Qt is a fault: it fails the test that was running (the
// whole run, when none was), and is printed as always. Only the offscreen platform's word that it
// keeps no size hints, which it says of every window a layout sizes, is no fault of ours.
QtMessageHandler impressor = nullptr;
std::atomic<bool> aviso_fora_de_teste = false;

bool Aviso_Da_Plataforma(const QString& texto) {
    return QGuiApplication::platformName() == QLatin1String("offscreen") &&
           texto == QLatin1String("This plugin does not support propagateSizeHints()");
}

void Falha_Com_Aviso(QtMsgType tipo, const QMessageLogContext& contexto, const QString& texto) {
    if ((tipo == QtWarningMsg || tipo == QtCriticalMsg) && !Aviso_Da_Plataforma(texto)) {
        if (::testing::UnitTest::GetInstance()->current_test_info())
            ADD_FAILURE() << "Qt: " << texto.toStdString();
        else
            aviso_fora_de_teste = true;
    }
    if (impressor)
        impressor(tipo, contexto, texto);
}

} // namespace
#endif

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a runtime folder of the user's own and warns without one; the programs the tests
    // start inherit this one.
    std::optional<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime.emplace();
        if (runtime->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
#ifdef MANUTENCAO_FALHA_COM_AVISO_QT
    impressor = qInstallMessageHandler(Falha_Com_Aviso);
#endif
    Instala_Traducao();
    int codigo = 0;
    {
        QApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        codigo = RUN_ALL_TESTS();
    }
#ifdef MANUTENCAO_FALHA_COM_AVISO_QT
    if (aviso_fora_de_teste && codigo == 0) {
        fprintf(stderr, "Qt warned outside any test.\n");
        codigo = 1;
    }
#endif
    return codigo;
}
