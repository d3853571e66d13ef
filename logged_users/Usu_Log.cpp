#include "logged_users/Usu_Log.h"

#include "base/Data_Module.h"
#include "logged_users/Pinta_Componentes.h"
#include "logged_users/Usuarios_Logados.h"
#include "platform/Formats.h"
#include "platform/dialogs/Dialogs.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QStyle>
#include <QTimer>

bool Tem_Usu_Log = false;
Tfrm_Usu_Log* frm_Usu_Log = nullptr;

using platform::ui::GridColumn;

namespace {

// A panel with a raised outer and a lowered inner bevel and a border between them; answers the
// layout of its inside.
QBoxLayout* painel(QFrame* externo, const QString& nome, int borda) {
    externo->setObjectName(nome);
    externo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* moldura = new QVBoxLayout(externo);
    moldura->setContentsMargins(borda, borda, borda, borda);
    auto* interno = new QFrame(externo);
    interno->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    moldura->addWidget(interno);
    auto* conteudo = new QHBoxLayout(interno);
    conteudo->setContentsMargins(0, 0, 0, 0);
    conteudo->setSpacing(0);
    return conteudo;
}

// A flat button with a picture 20 pixels from its caption, a hand cursor and a hint: the short
// part before the bar as its tool tip, the rest for the status line.
platform::ui::SpeedButton* botao(QWidget* pai, const QString& nome, const QString& legenda,
                                 QStyle::StandardPixmap figura, const QString& dica) {
    auto* botao = new platform::ui::SpeedButton(pai);
    botao->setObjectName(nome);
    botao->setText(legenda);
    botao->setIcon(pai->style()->standardIcon(figura));
    botao->setIconSize({24, 24});
    botao->SetSpacing(20);
    botao->setCursor(Qt::PointingHandCursor);
    botao->setToolTip(dica.section(u'|', 0, 0).trimmed());
    botao->setStatusTip(dica.section(u'|', 1).trimmed());
    botao->setFixedHeight(50);
    return botao;
}

// Shown before the program sets its own short date format: the machine's regional one.
QString dataHoraRegional(const platform::db::Field& campo) {
    return campo.IsNull() ? QString() : platform::RegionalDateTime(campo.AsDateTime());
}

// A failure in an event handler is reported as the application reports any that nobody caught;
// the window stays.
template <typename Acao> void relatando(Acao&& acao) {
    try {
        acao();
    } catch (const std::exception& erro) {
        platform::dialogs::ShowException(erro);
    }
}

} // namespace

Tfrm_Usu_Log::Tfrm_Usu_Log(Tdm& dados, platform::os::ProcessTreeEnder encerra_processo,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      fdqry_Usu_Log(dados.FDConnection, QStringLiteral("fdqry_Usu_Log"),
                    platform::db::FetchMode::All),
      dados_(dados), encerra_processo_(std::move(encerra_processo)) {
    fdqry_Usu_Log.SQL().Add(Consulta_Usuarios_Logados());
    buildComponents();
    new platform::ui::KeyPreview(*this, [this](std::uint16_t& key, platform::ui::ShiftState shift) {
        FormKeyDown(key, shift);
    });
    FormCreate();
}

void Tfrm_Usu_Log::buildComponents() {
    setObjectName(QStringLiteral("frm_Usu_Log"));
    setWindowTitle(QStringLiteral("003 - Usuários Logados"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setFixedSize(489, 377);

    auto* janela = new QVBoxLayout(this);
    janela->setContentsMargins(0, 0, 0, 0);
    janela->setSpacing(0);

    pnl_Dad = new QFrame(this);
    QBoxLayout* dados = painel(pnl_Dad, QStringLiteral("pnl_Dad"), 1);
    dtsrc_Dis = new platform::ui::DataSource(
        fdqry_Usu_Log,
        {GridColumn{QStringLiteral("PID"), QStringLiteral("PID"), 45},
         GridColumn{QStringLiteral("USU"), QStringLiteral("USUÁRIO"), 110},
         GridColumn{QStringLiteral("CPU"), QStringLiteral("COMPUTADOR"), 150},
         GridColumn{QStringLiteral("TRS"), QStringLiteral("TRS"), 30},
         GridColumn{QStringLiteral("LGN"), QStringLiteral("LOGON"), 110, dataHoraRegional}},
        this);
    dtsrc_Dis->setObjectName(QStringLiteral("dtsrc_Dis"));
    dbgrd = new platform::ui::DataGrid(pnl_Dad);
    dbgrd->setObjectName(QStringLiteral("dbgrd"));
    dbgrd->SetDataSource(dtsrc_Dis);
    dados->addWidget(dbgrd);
    janela->addWidget(pnl_Dad);

    pnl_Sair = new QFrame(this);
    pnl_Sair->setFixedHeight(60);
    QBoxLayout* sair = painel(pnl_Sair, QStringLiteral("pnl_Sair"), 3);
    spdbtn_Atualizar = botao(pnl_Sair, QStringLiteral("spdbtn_Atualizar"),
                             QStringLiteral("&Atualizar"), QStyle::SP_BrowserReload,
                             QStringLiteral("<F5> - Atualizar | Atualiza os dados da tela"));
    spdbtn_Atualizar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    spdbtn_Desconectar =
        botao(pnl_Sair, QStringLiteral("spdbtn_Desconectar"), QStringLiteral("&Desconectar"),
              QStyle::SP_DialogCancelButton,
              QStringLiteral("<F8> - Desconectar | Desconecta o registro selecionado"));
    spdbtn_Desconectar->setFixedWidth(192);
    sair->addWidget(spdbtn_Atualizar);
    sair->addWidget(spdbtn_Desconectar);
    janela->addWidget(pnl_Sair);

    connect(spdbtn_Atualizar, &QAbstractButton::clicked, this,
            [this] { relatando([this] { spdbtn_AtualizarClick(); }); });
    connect(spdbtn_Desconectar, &QAbstractButton::clicked, this,
            [this] { relatando([this] { spdbtn_DesconectarClick(); }); });
}

void Tfrm_Usu_Log::FormCreate() {
    spdbtn_AtualizarClick();
}

void Tfrm_Usu_Log::FormActivate() {
    Pinta_Componentes(*this);
}

void Tfrm_Usu_Log::FormKeyDown(std::uint16_t& key, platform::ui::ShiftState shift) {
    using namespace platform::ui;
    if (IsCloseKey(key, shift)) {
        Fechou_Tela = true;
        close();
    } else if (key == vk::F5) {
        spdbtn_Atualizar->click();
    } else if (key == vk::F8) {
        spdbtn_Desconectar->click();
    }
    SwallowFunctionKey(key);
}

void Tfrm_Usu_Log::spdbtn_AtualizarClick() {
    dtsrc_Dis->Reopen();
    Tem_Usu_Log = fdqry_Usu_Log.RecordCount() > 0;
    // Ends the modal loop without a close request, which is the user's alone (Fechou_Tela).
    if (!Tem_Usu_Log)
        reject();
}

void Tfrm_Usu_Log::spdbtn_DesconectarClick() {
    const int linha = dbgrd->CurrentRow();
    if (linha < 0)
        return;
    const platform::db::Field pid = dtsrc_Dis->Value(linha, QStringLiteral("PID"));
    const platform::db::Field cpu = dtsrc_Dis->Value(linha, QStringLiteral("CPU"));
    Desconecta_Usuario(dados_, encerra_processo_, pid, cpu);
    spdbtn_AtualizarClick();
}

bool Tfrm_Usu_Log::event(QEvent* event) {
    // The focus moves to the window's control after the activation: colour once it has.
    if (event->type() == QEvent::WindowActivate)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(event);
}

// The close button of the title bar (the window manager's close, on X11).
void Tfrm_Usu_Log::closeEvent(QCloseEvent* event) {
    Fechou_Tela = true;
    QDialog::closeEvent(event);
}

// The window is not minimized or maximized: where the window manager did it, it is undone.
void Tfrm_Usu_Log::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && windowState() != Qt::WindowNoState)
        QTimer::singleShot(0, this, [this] { setWindowState(Qt::WindowNoState); });
}

// On Windows the window takes no system command but a close: it stays where it was placed, centred
// on the screen, and its window menu does not open from the keyboard. Elsewhere these belong to
// the window manager, which the program cannot forbid.
#ifdef Q_OS_WIN
bool Tfrm_Usu_Log::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    if (platform::ui::IsDroppedSystemCommand(message)) {
        *result = 0;
        return true;
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif
