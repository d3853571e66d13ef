#include "logged_users/Pinta_Componentes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

enum class Tipo { Entrada, Grade, Nenhum };

// Grids; single-line, date and calculator edits, memos, list boxes, combo boxes, check boxes. Qt
// draws a control's focus whether or not the keyboard was used, so nothing needs showing it.
Tipo tipoDe(const QWidget& widget) {
    if (qobject_cast<const QTableView*>(&widget))
        return Tipo::Grade;
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QDateTimeEdit*>(&widget) ||
        qobject_cast<const QTextEdit*>(&widget) || qobject_cast<const QPlainTextEdit*>(&widget) ||
        qobject_cast<const QListView*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
        qobject_cast<const QCheckBox*>(&widget))
        return Tipo::Entrada;
    return Tipo::Nenhum;
}

void pinta(QWidget& controle, const QColor& cor) {
    QPalette paleta = controle.palette();
    paleta.setColor(QPalette::Base, cor);
    // A control drawn on the window's background (a check box) is filled with the colour.
    if (controle.backgroundRole() != QPalette::Base) {
        paleta.setColor(controle.backgroundRole(), cor);
        controle.setAutoFillBackground(true);
    }
    controle.setPalette(paleta);
}

// The form's controls in the order they were made; the parts inside a coloured control are its
// own business.
void percorre(QWidget& pai, const QPalette& sistema) {
    for (QObject* filho : pai.children()) {
        auto* controle = qobject_cast<QWidget*>(filho);
        if (!controle || controle->isWindow())
            continue;
        switch (tipoDe(*controle)) {
        case Tipo::Entrada:
            pinta(*controle, controle->hasFocus() ? Azul_Ceu : sistema.color(QPalette::Base));
            break;
        case Tipo::Grade:
            pinta(*controle,
                  sistema.color(controle->hasFocus() ? QPalette::HighlightedText : QPalette::Base));
            break;
        case Tipo::Nenhum:
            percorre(*controle, sistema);
            break;
        }
    }
}

} // namespace

void Pinta_Componentes(QWidget& form) {
    percorre(form, QApplication::palette());
}
