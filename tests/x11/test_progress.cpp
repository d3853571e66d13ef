// Runs in a real X server (Xvfb): what the update window has on screen while its thread waits in a
// statement, read back from the server as a person would see it.
#include "base/Data_Module.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedDialogs.h"
#include "update/Mnt.h"

#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

// A part of a window as the X server holds it, read on a connection of its own: the window's
// thread may be blocked meanwhile.
QImage On_Screen(xcb_window_t window, const QRect& part) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        xcb_get_image_reply_t* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                          static_cast<int16_t>(part.x()), static_cast<int16_t>(part.y()),
                          static_cast<uint16_t>(part.width()), static_cast<uint16_t>(part.height()),
                          ~0u),
            nullptr);
        // Xvfb's depth 24 keeps a pixel in 32 bits, blue first, as Qt's RGB32 on this machine.
        if (reply && reply->depth == 24 &&
            xcb_get_image_data_length(reply) == part.width() * part.height() * 4)
            image =
                QImage(xcb_get_image_data(reply), part.width(), part.height(), QImage::Format_RGB32)
                    .copy();
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

QImage Painted(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Another session, on a thread of its own, locks a table; once a backend waits for that lock it
// runs enquanto_espera, then lets the lock go. It gives up after a minute.
class Bloqueio {
public:
    Bloqueio(const QString& tabela, std::function<void()> enquanto_espera)
        : thread_([this, tabela, enquanto_espera = std::move(enquanto_espera)] {
              segura(tabela, enquanto_espera);
          }) {
        while (!travou_)
            std::this_thread::sleep_for(1ms);
    }
    ~Bloqueio() { Espera(); }

    void Espera() {
        if (thread_.joinable())
            thread_.join();
    }
    bool Esperou() const { return esperou_; }

private:
    void segura(const QString& tabela, const std::function<void()>& enquanto_espera) {
        const QString nome = QStringLiteral("bloqueio_x11");
        {
            QSqlDatabase db = OpenClusterSession(nome);
            QSqlQuery q(db);
            const auto escalar = [&q](const QString& comando) { return ScalarOn(q, comando); };
            escalar(QStringLiteral("begin"));
            escalar(QStringLiteral("lock table %1 in exclusive mode").arg(tabela));
            travou_ = true;
            const auto limite = std::chrono::steady_clock::now() + 60s;
            while (!esperou_ && std::chrono::steady_clock::now() < limite) {
                // Inside a transaction the activity view keeps its first answer unless told not to.
                escalar(QStringLiteral("select pg_stat_clear_snapshot()"));
                esperou_ =
                    escalar(QStringLiteral("select count(*) from pg_stat_activity where "
                                           "pg_backend_pid() = any(pg_blocking_pids(pid))")) > 0;
                if (!esperou_)
                    std::this_thread::sleep_for(10ms);
            }
            if (esperou_)
                enquanto_espera();
            escalar(QStringLiteral("rollback"));
        }
        QSqlDatabase::removeDatabase(nome);
    }

    std::atomic<bool> travou_ = false;
    std::atomic<bool> esperou_ = false;
    std::thread thread_;
};

} // namespace

// Step 18 runs a statement in its pass 50, which waits for another session's lock: for the whole
// wait the screen shows that pass on the partial gauge, the step's caption and the run's notice,
// as painted before the statement was sent.
TEST(ProgressOnX11, PassThatWaitsForALockIsOnScreenForTheWholeWait) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ResetProgramState();
    ErpDatabase db;
    Plano_Atualizacao plano;
    plano.Liga(18).etapa_18.No_Passo(50, QStringLiteral("update ETQ set QDE = QDE"));
    ScriptedDialogs dialogs;
    Tfrm_Mnt update(db.dados, plano);
    update.show();
    update.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&update));

    const auto window = static_cast<xcb_window_t>(update.winId());
    const auto lugar = [&update](const QWidget* widget) {
        return QRect(widget->mapTo(&update, QPoint()), widget->size());
    };
    QImage gauge, caption, notice;
    Bloqueio bloqueio(db.schema.name() + QStringLiteral(".ETQ"), [&] {
        gauge = On_Screen(window, lugar(update.gg_Par));
        caption = On_Screen(window, lugar(update.pnl_Atu));
        notice = On_Screen(window, lugar(update.pnl_Avi));
    });
    update.btbtn_Executar->click();
    bloqueio.Espera();
    ASSERT_TRUE(bloqueio.Esperou());
    ASSERT_FALSE(gauge.isNull());

    // The pass whose gauge is the one on screen.
    QVector<int> shown;
    update.gg_Par->SetMaxValue(100);
    for (int pass = 0; pass <= 100; ++pass) {
        update.gg_Par->SetProgress(pass);
        if (Painted(*update.gg_Par) == gauge)
            shown.append(pass);
    }
    EXPECT_EQ(shown, QVector<int>{50});
    update.ShowStep(Atualizacao::Legenda_Etapa(18));
    EXPECT_TRUE(Painted(*update.pnl_Atu) == caption) << "not the step's caption";
    update.ShowNotice(Atualizacao::Avisos().at(0));
    EXPECT_TRUE(Painted(*update.pnl_Avi) == notice) << "not the run's notice";
    ResetProgramState();
}
