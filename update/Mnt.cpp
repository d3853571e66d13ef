/*
 * Builds and runs the update window: a fixed-size form laid out by hand, and the UpdateView side
 * that the Atualizacao run calls back into. The constructor creates the run before any widget
 * exists, then the widgets, the paint throttle and the key preview, and lastly FormCreate copies
 * the options and target version shown into the start-up globals. Each activation of the window
 * repeats FormActivate, which either refuses an out-of-sequence schema or fills in the company and
 * versions. Executar hands control to Atualizacao::Executa and closes the window when it returns;
 * no close goes through while the run is in progress.
 */
#include "update/Mnt.h"

#include "base/Estado_Inicio.h"
#include "platform/os/System.h"
#include "platform/ui/Application.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"

#include <QCloseEvent>
#include <QLocale>
#include <QScreen>

Tfrm_Mnt* frm_Mnt = nullptr;

using platform::ui::Label;

namespace {

// Sizes are in pixels, to match the pixel geometry every widget is given below.
QFont arial(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The colour is set for the disabled group too, so labels inside the disabled panels and the
// disabled version group keep it.
void colour(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    palette.setColor(QPalette::Disabled, role, color);
    widget->setPalette(palette);
}

QFrame* panel(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setGeometry(geometry);
    return frame;
}

// The extra arguments go before the parent, so Widget needs a constructor taking them and then the
// parent, as a label or button with its text does.
template <typename Widget, typename... Args>
Widget* component(QWidget* parent, const QString& name, const QRect& geometry, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

// A custom window hint with only the title hint gives a title bar without close or size buttons;
// the close key in FormKeyDown is the way out.
Tfrm_Mnt::Tfrm_Mnt(Tdm& dados, const Plano_Atualizacao& plano, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), plano_(plano),
      execucao_(std::make_unique<Atualizacao>(*this, dados, plano)) {
    buildComponents();
    // A person sees no more than about 30 frames a second.
    pintura_ = new platform::ui::PaintThrottle(*this, 33);
    new platform::ui::KeyPreview(*this, [this](std::uint16_t& key, platform::ui::ShiftState shift) {
        FormKeyDown(key, shift);
    });
    // Last, because it reads the values the widgets were just given.
    FormCreate();
}

Tfrm_Mnt::~Tfrm_Mnt() = default;

void Tfrm_Mnt::buildComponents() {
    setObjectName(QStringLiteral("frm_Mnt"));
    setWindowTitle(QStringLiteral("Atualiza a Base de Dados"));
    setFont(arial(16));
    // The height is the three panels stacked: 230 + 66 + 40 = 336.
    setFixedSize(354, 336);

    pnl_Dad = panel(this, QStringLiteral("pnl_Dad"), {0, 0, 354, 230});
    lbl_Emp = component<Label>(pnl_Dad, QStringLiteral("lbl_Emp"), {2, 6, 350, 30},
                               QStringLiteral("E M P R E S A"));
    QFont empresa = arial(21, true);
    empresa.setUnderline(true);
    lbl_Emp->setFont(empresa);
    lbl_Emp->setAlignment(Qt::AlignCenter);
    lbl_Emp->setAutoFillBackground(true);
    colour(lbl_Emp, QPalette::Window, Qt::yellow);
    colour(lbl_Emp, QPalette::WindowText, QColor(0, 0, 128));

    lbl_Tot = component<Label>(pnl_Dad, QStringLiteral("lbl_Tot"), {14, 42, 70, 20},
                               QStringLiteral("Total"));
    gg_Tot = component<platform::ui::Gauge>(pnl_Dad, QStringLiteral("gg_Tot"), {14, 64, 70, 70});
    lbl_Par = component<Label>(pnl_Dad, QStringLiteral("lbl_Par"), {96, 42, 70, 20},
                               QStringLiteral("Parcial"));
    gg_Par = component<platform::ui::Gauge>(pnl_Dad, QStringLiteral("gg_Par"), {96, 64, 70, 70});
    for (auto* label : {lbl_Tot, lbl_Par})
        label->setAlignment(Qt::AlignCenter);
    for (auto* gauge : {gg_Tot, gg_Par})
        gauge->setFont(arial(19, true));
    gg_Tot->SetMinValue(0);
    // One mark per step number, up to step 22.
    gg_Tot->SetMaxValue(22);
    gg_Tot->SetProgress(0);

    grpbx_Ver = component<QGroupBox>(pnl_Dad, QStringLiteral("grpbx_Ver"), {180, 40, 164, 98});
    grpbx_Ver->setTitle(QStringLiteral("Versão dos Dados"));
    // The edits only display: the group is disabled, and colour() keeps their red and green text.
    grpbx_Ver->setEnabled(false);
    lbl_Bse_Atu = component<Label>(grpbx_Ver, QStringLiteral("lbl_Bse_Atu"), {10, 30, 60, 24},
                                   QStringLiteral("Atual"));
    jvclcedt_Dad_Atu = component<platform::ui::CalcEdit>(
        grpbx_Ver, QStringLiteral("jvclcedt_Dad_Atu"), {76, 28, 76, 28});
    lbl_Bse_Fut = component<Label>(grpbx_Ver, QStringLiteral("lbl_Bse_Fut"), {10, 64, 60, 24},
                                   QStringLiteral("Futura"));
    jvclcedt_Dad_Fut = component<platform::ui::CalcEdit>(
        grpbx_Ver, QStringLiteral("jvclcedt_Dad_Fut"), {76, 62, 76, 28});
    jvclcedt_Dad_Atu->setFont(arial(16, true));
    jvclcedt_Dad_Fut->setFont(arial(16, true));
    colour(jvclcedt_Dad_Atu, QPalette::Text, Qt::red);
    colour(jvclcedt_Dad_Fut, QPalette::Text, QColor(0, 128, 0));
    // FormCreate reads this value back into Ver_Dad_Fut, so the edit is how the plan's target
    // reaches that global.
    jvclcedt_Dad_Fut->SetValue(plano_.versao_futura);

    btbtn_Executar = component<QPushButton>(pnl_Dad, QStringLiteral("btbtn_Executar"),
                                            {14, 146, 330, 36}, QStringLiteral("Executar"));
    btbtn_Executar->setCursor(Qt::PointingHandCursor);
    // Return does not press the button by default; FormKeyDown presses it only when it has the
    // focus.
    btbtn_Executar->setAutoDefault(false);
    connect(btbtn_Executar, &QPushButton::clicked, this, [this] { btbtn_ExecutarClick(); });

    chckbx_Tes_Usu_Log =
        component<QCheckBox>(pnl_Dad, QStringLiteral("chckbx_Tes_Usu_Log"), {14, 186, 330, 20},
                             QStringLiteral("Testa usuários logados"));
    // The options show the plan but cannot be changed, except that FormCreate enables version
    // validation on a support machine.
    chckbx_Tes_Usu_Log->setEnabled(false);
    chckbx_Tes_Usu_Log->setChecked(plano_.testa_usuarios_logados);
    chckbx_Val_Atu_Ver =
        component<QCheckBox>(pnl_Dad, QStringLiteral("chckbx_Val_Atu_Ver"), {14, 206, 330, 20},
                             QStringLiteral("Valida e atualiza versão"));
    chckbx_Val_Atu_Ver->setEnabled(false);
    chckbx_Val_Atu_Ver->setChecked(plano_.valida_atualiza_versao);

    pnl_Avi = panel(this, QStringLiteral("pnl_Avi"), {0, 230, 354, 66});
    pnl_Avi->setEnabled(false);
    lbl_Avi = component<Label>(pnl_Avi, QStringLiteral("lbl_Avi"), pnl_Avi->rect(),
                               QStringLiteral("MENSAGEM  do  BACKUP"));
    lbl_Avi->setFont(arial(19, true));
    lbl_Avi->setAlignment(Qt::AlignCenter);
    colour(lbl_Avi, QPalette::WindowText, Qt::red);

    pnl_Atu = panel(this, QStringLiteral("pnl_Atu"), {0, 296, 354, 40});
    pnl_Atu->setEnabled(false);
    lbl_Atu = component<Label>(pnl_Atu, QStringLiteral("lbl_Atu"), pnl_Atu->rect(),
                               QStringLiteral("ATUALIZAÇÃO"));
    lbl_Atu->setFont(arial(16));
    lbl_Atu->setAlignment(Qt::AlignCenter);
    colour(lbl_Atu, QPalette::WindowText, Qt::blue);

    // Toggling every 500 ms makes the reminder blink once a second until Executar stops it.
    tmr_Avi = new QTimer(this);
    tmr_Avi->setObjectName(QStringLiteral("tmr_Avi"));
    tmr_Avi->setInterval(500);
    connect(tmr_Avi, &QTimer::timeout, this, [this] { tmr_AviTimer(); });
    tmr_Avi->start();
}

// Read once, at construction: ticking a box later does not change Tes_Usu_Log or Val_Atu_Ver.
void Tfrm_Mnt::FormCreate() {
    chckbx_Val_Atu_Ver->setEnabled(Maq_Sup);
    Tes_Usu_Log = chckbx_Tes_Usu_Log->isChecked();
    Val_Atu_Ver = chckbx_Val_Atu_Ver->isChecked();
    Ver_Dad_Fut = jvclcedt_Dad_Fut->AsInteger();
}

// Runs on every activation, not only the first; the fills repeat harmlessly and
// recusaForaDeSequencia refuses only once.
void Tfrm_Mnt::FormActivate() {
    if (Val_Atu_Ver && Verifica_Sequencia(plano_)) {
        recusaForaDeSequencia();
        return;
    }
    // The company caption is also used by the stock report to name its file.
    lbl_Emp->SetCaption(QLocale().toUpper(TVindaraToStr(Ide_Emp)));
    jvclcedt_Dad_Atu->SetValue(Ver_Dad_Atu);
    lbl_Avi->SetCaption(
        QStringLiteral("Sempre faça um \"BACKUP\" antes\r\nde realizar qualquer atualização."));
    // Without version handling the versions are not shown at all.
    grpbx_Ver->setVisible(Val_Atu_Ver);
    lbl_Atu->SetCaption(Maq_Sup ? QStringLiteral("Logado = Vindara")
                                : QStringLiteral("Atualização que será executada"));
}

// No step may run on a schema out of sequence: the error is shown once and the window closes.
void Tfrm_Mnt::recusaForaDeSequencia() {
    // Activation can come again before the deferred close, so the refusal is kept to one message.
    if (recusada_)
        return;
    recusada_ = true;
    btbtn_Executar->setEnabled(false);
    // Deferred to the event loop, so the message and close do not run inside the activation event.
    QTimer::singleShot(0, this, [this] {
        ShowMessage(265, QStringLiteral("\r\n") + Des_Err);
        close();
    });
}

// The key is taken by reference so SwallowFunctionKey can consume it after whichever branch ran.
void Tfrm_Mnt::FormKeyDown(std::uint16_t& key, platform::ui::ShiftState shift) {
    using namespace platform::ui;
    if (IsCloseKey(key, shift)) {
        // Marks that the close came from the key, not from a finished run or a refusal.
        Fechou_Tela = true;
        close();
    } else if (key == vk::Return && btbtn_Executar->hasFocus()) {
        btbtn_ExecutarClick();
    } else if (key == vk::F5 && btbtn_Executar->isEnabled()) {
        btbtn_ExecutarClick();
    }
    SwallowFunctionKey(key);
}

void Tfrm_Mnt::tmr_AviTimer() {
    // Shows the label when hidden and hides it when shown.
    lbl_Avi->setVisible(lbl_Avi->isHidden());
}

void Tfrm_Mnt::btbtn_ExecutarClick() {
    // Closes re-entry by key or click while ProcessMessages runs during the steps, and allows a
    // single run per window.
    if (recusada_ || execucao_->Em_Andamento() || execucao_->Executada())
        return;
    // An empty hook is skipped; a hook that answers false stops before the blink is stopped or
    // anything runs.
    if (Antes_Da_Execucao && !Antes_Da_Execucao())
        return;
    // The blink must stop, or it would hide the notices that ShowNotice forces visible during the
    // run.
    tmr_Avi->stop();
    try {
        // Only std::exception is caught here; anything else leaves the click handler.
        execucao_->Executa();
    } catch (const std::exception& erro) {
        // The steps went through but the new version could not be recorded: the error is
        // reported as it is and the window stays, with nothing left to run.
        btbtn_Executar->setEnabled(false);
        platform::dialogs::ShowException(erro);
        return;
    }
    lbl_Atu->SetCaption({});
    close();
}

bool Tfrm_Mnt::event(QEvent* event) {
    // FormActivate runs before the base class handles the activation.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(event);
}

// The window is the run's only face: it does not go away while the steps are working.
void Tfrm_Mnt::closeEvent(QCloseEvent* event) {
    // This holds for every close, the close key's included.
    if (execucao_->Em_Andamento())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

// A caption is on screen before the work it announces, which may block: a repaint, not an update.
void Tfrm_Mnt::ShowStep(const QString& caption) {
    lbl_Atu->SetCaption(caption);
    lbl_Atu->repaint();
}

QString Tfrm_Mnt::StepCaption() const {
    return lbl_Atu->Caption();
}

void Tfrm_Mnt::ShowNotice(const QString& caption) {
    // The blink may have left the label hidden, so it is shown before the notice is written.
    lbl_Avi->setVisible(true);
    lbl_Avi->SetCaption(caption);
    lbl_Avi->repaint();
}

QString Tfrm_Mnt::NoticeCaption() const {
    return lbl_Avi->Caption();
}

// The run's row loops set this gauge's maximum and add one per row; Total is the step gauge whose
// maximum is 22.
platform::ui::GaugeRange& Tfrm_Mnt::Partial() {
    return *gg_Par;
}

platform::ui::GaugeRange& Tfrm_Mnt::Total() {
    return *gg_Tot;
}

void Tfrm_Mnt::ProcessMessages() {
    platform::ui::ProcessMessages();
}

// A count reaches the screen no more often than a person can see it.
void Tfrm_Mnt::CountingRows(bool on) {
    // The stock report turns this on only around its row loop, and a scope guard turns it off
    // again.
    pintura_->SetActive(on);
}

void Tfrm_Mnt::BlockInput(bool block) {
    platform::os::BlockInput(block);
}

std::uint16_t Tfrm_Mnt::ShowMessage(std::uint16_t number, const QString& extra) {
    return Mensagem(number, extra);
}

QString Tfrm_Mnt::TargetVersionText() const {
    // The text as displayed, not the number behind it.
    return jvclcedt_Dad_Fut->DisplayText();
}

QString Tfrm_Mnt::CompanyCaption() const {
    return lbl_Emp->Caption();
}

// Only the boxes are unticked; the globals copied in FormCreate keep their values.
void Tfrm_Mnt::ClearOptions() {
    chckbx_Tes_Usu_Log->setChecked(false);
    chckbx_Val_Atu_Ver->setChecked(false);
}
