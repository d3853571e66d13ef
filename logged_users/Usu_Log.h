#pragma once

#include "platform/db/Query.h"
#include "platform/os/Process.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/KeyPreview.h"

#include <QDialog>
#include <QFrame>

class Tdm;

// The last refresh of the logged-users window found at least one login.
extern bool Tem_Usu_Log;

// The users logged in to the ERP, from USU_LOG, with the means to disconnect them: the user's
// process on this machine is ended and the login deleted. Creating the window reads the list; it
// closes by itself once the list is empty.
class Tfrm_Usu_Log : public QDialog {
public:
    Tfrm_Usu_Log(Tdm& dados, platform::os::ProcessTreeEnder encerra_processo,
                 QWidget* parent = nullptr);

    platform::db::Query fdqry_Usu_Log;
    QFrame* pnl_Dad;
    platform::ui::DataSource* dtsrc_Dis;
    platform::ui::DataGrid* dbgrd;
    QFrame* pnl_Sair;
    platform::ui::SpeedButton* spdbtn_Desconectar;
    platform::ui::SpeedButton* spdbtn_Atualizar;

    bool Fechou_Tela = false; // the user closed the window

    void FormCreate();
    void FormActivate();
    void FormKeyDown(std::uint16_t& key, platform::ui::ShiftState shift);
    void spdbtn_AtualizarClick();
    void spdbtn_DesconectarClick();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    void buildComponents();

    Tdm& dados_;
    platform::os::ProcessTreeEnder encerra_processo_;
};

extern Tfrm_Usu_Log* frm_Usu_Log;
