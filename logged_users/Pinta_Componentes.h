#pragma once

#include <QColor>

class QWidget;

// Sky blue, the background of the control that holds the input focus.
inline const QColor Azul_Ceu{166, 202, 240};

// Colours the form's input controls by focus: the focused one sky blue (a grid the system's
// highlight-text colour), the others the system's colour for the background of input controls.
void Pinta_Componentes(QWidget& form);
